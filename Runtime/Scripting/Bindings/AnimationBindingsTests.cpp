// The animation internal calls. The animator's: the name hash, parameter writes by name that stay
// silent without a controller and reach the played controller with one, the controller query and
// null targets. The legacy component's: states by name and index (out of bounds raises), one
// script object a state, times and speeds through it, and a freed state raising "GetRef".
#include <gtest/gtest.h>

#include <cstring>

#include "Content/AnimationWriter.h"
#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "Runtime/Animation/Controller/AnimatorControllerTestSupport.h"
#include "Runtime/Animation/Legacy/Animation.h"
#include "Runtime/Animation/Legacy/AnimationState.h"
#include "Runtime/Animation/Legacy/LegacyAnimationTestSupport.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Animator/Animator.h"
#include "Runtime/Animator/Playables/AnimatorControllerPlayable.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Hashing/CRC32.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/Scripting/ScriptingTestAssembly.h"
#include "Runtime/Scripting/ScriptingTestBridges.h"
#include "ScriptAPI/Animator.h"
#include "ScriptAPI/InternalCalls.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Testing/TimeManagerStandIn.h"

namespace animation_bindings_tests
{
namespace Calls = KolviEngine::InternalCalls;
using namespace pelvaro;
using namespace pelvaro::animation;

// The fixture hashes these names into the controller and the tests pass the same names as script
// strings, so both sides must use the same constants to meet.
constexpr const char* kCountName = "Count";
constexpr const char* kJumpName = "Jump";
constexpr const char* kRunName = "Run";
constexpr const char* kSpeedName = "Speed";

// Takes the CRC directly instead of through the bindings. If the bindings hashed names
// differently, their writes would miss the parameters registered with this function and the tests
// would fail.
uint32_t Hash(const char* name)
{
    return ComputeCRC32(name, std::strlen(name));
}

// Builds a controller with one layer, two states and three parameters, and an animator that does
// not play it yet. A test that needs the controller connects it itself, through Play(&playable) or
// SetControllerReference, so the behaviour without a controller can be tested on the same fixture.
class AnimatorBindingsTest : public ::testing::Test
{
protected:
    AnimatorBindingsTest()
    {
        // The bridges and the engine's script assembly are set up before any engine object is
        // created, so Twin() can give script objects in every test.
        InstallScriptBridgesForTest();
        GetAssemblyManager().LoadAssemblies({kEngineScriptAssembly});
        clip = &fixtures::CreateAnimatorFloatClip();
        controller = CreateObject<AnimatorController>(kMemAnimation);
        animationwriter::ControllerDescription description;
        description.layers.resize(1);
        animationwriter::StateDescription idle;
        // Idle comes first and is the state the layer starts in. Its ID is a plain number instead
        // of a name's hash, so a test can tell it from Run at a glance.
        idle.nameID = idle.pathID = 0xA0;
        idle.clips = {0};
        animationwriter::StateDescription run;
        // Run's ID is the hash of its name, so a jump to Animator_StringToHash("Run") finds it.
        run.nameID = run.pathID = Hash(kRunName);
        run.clips = {0};
        description.stateMachines = {{idle, run}};
        // Each parameter is keyed by its name's hash, the same key the bindings write with. Having
        // one integer, one trigger and one float also lets a test write the wrong type to a
        // parameter that exists.
        description.parameters = {{Hash(kCountName), kIntType, 3},
                                  {Hash(kJumpName), kTriggerType, 0},
                                  {Hash(kSpeedName), kFloatType, 0}};
        // The constant is allocated from the controller's own allocator, and both it and the clip
        // list are filled in before the playable takes the controller.
        controller->m_Controller = animationwriter::CreateControllerConstant(description, controller->m_Allocator);
        controller->m_AnimationClips.push_back(PPtr<AnimationClip>(clip));
        playable.SetController(controller);
        animator = CreateGameObject("Animated", {"Transform", "Animator"}).QueryComponent<::Animator>();
    }
    ~AnimatorBindingsTest() override
    {
        // The animator goes first, then the playable lets go of the controller. The playable is a
        // member and outlives this body, so it would otherwise still refer to a controller that
        // DestroyAllLiveObjects has destroyed.
        DestroyGameObjectHierarchy(animator->GetGameObject());
        playable.SetController(nullptr);
        DestroyAllLiveObjects();
        UninstallScriptBridgesForTest();
    }
    // Static so that its address can be given to m_Environment, which is built before the
    // constructor's body runs.
    static void RegisterClasses(ClassRegistry& registry)
    {
        RegisterScriptingClasses(registry);
        RegisterAnimatorClasses(registry);
    }
    KolviEngine::Animator* Twin() const { return static_cast<KolviEngine::Animator*>(ToScriptObject(animator)); }

    // Members are built in this order and destroyed in reverse: the classes are registered before
    // the assembly manager and the pool exist, and the pool closes before either of the other two
    // goes.
    ObjectModelEnvironment m_Environment{&RegisterClasses};
    BridgeTestAssembly::ScopedAssemblyManager m_AssemblyManager;
    sr::PoolScope m_Pool;
    AnimationClip* clip = nullptr;
    AnimatorController* controller = nullptr;
    AnimatorControllerPlayable playable;
    ::Animator* animator = nullptr;
};

TEST_F(AnimatorBindingsTest, NamesHashByTheirUtf8CrcAndNoNameIsZero)
{
    // This is 0x352441C2, the standard CRC-32 of the three bytes of "abc". It is below 2^31, so it
    // stays positive as a signed integer.
    EXPECT_EQ(Calls::Animator_StringToHash(ToScriptString("abc")), 891568578);
    EXPECT_EQ(Calls::Animator_StringToHash(ToScriptString("")), 0);
    // A null name never reaches the CRC: the call returns 0 before it converts anything.
    EXPECT_EQ(Calls::Animator_StringToHash(nullptr), 0);
    // "é" is two bytes in UTF-8.
    EXPECT_EQ(uint32_t(Calls::Animator_StringToHash(ToScriptString("\xC3\xA9"))), ComputeCRC32("\xC3\xA9", 2));
}

TEST_F(AnimatorBindingsTest, ParameterWritesWithoutAControllerAreSilent)
{
    // The fixture's playable has a controller, but this test never calls animator->Play, so the
    // animator has nothing to pass the writes to.
    LogCapture log;
    Calls::Animator_SetFloatString(Twin(), ToScriptString(kSpeedName), 0.5f);
    Calls::Animator_SetIntegerString(Twin(), ToScriptString(kCountName), 5);
    Calls::Animator_SetTriggerString(Twin(), ToScriptString(kJumpName));
    Calls::Animator_ResetTriggerString(Twin(), ToScriptString(kJumpName));
    Calls::Animator_Play(Twin(), int32_t(0xA0), 0, 0.0f);
    EXPECT_TRUE(log.GetMessages().empty());
    EXPECT_EQ(Calls::Animator_get_runtimeAnimatorController(Twin()).Get(), nullptr);
}

TEST_F(AnimatorBindingsTest, ParameterWritesByNameReachThePlayedController)
{
    // From here the animator's writes land in the playable. The checks read the playable directly
    // by hash, so they do not depend on the bindings under test.
    animator->Play(&playable);
    LogCapture log;
    Calls::Animator_SetIntegerString(Twin(), ToScriptString(kCountName), 9);
    int32_t count = 0;
    EXPECT_EQ(playable.GetInteger(Hash(kCountName), count), kParameterDone);
    EXPECT_EQ(count, 9);
    Calls::Animator_SetFloatString(Twin(), ToScriptString(kSpeedName), 0.75f);
    float speed = 0;
    EXPECT_EQ(playable.GetFloat(Hash(kSpeedName), speed), kParameterDone);
    EXPECT_EQ(speed, 0.75f);
    Calls::Animator_SetTriggerString(Twin(), ToScriptString(kJumpName));
    uint8_t jump = 0;
    // A trigger is read back as a bool: 1 once set, 0 after the reset.
    EXPECT_EQ(playable.GetBool(Hash(kJumpName), jump), kParameterDone);
    EXPECT_EQ(jump, 1);
    Calls::Animator_ResetTriggerString(Twin(), ToScriptString(kJumpName));
    EXPECT_EQ(playable.GetBool(Hash(kJumpName), jump), kParameterDone);
    EXPECT_EQ(jump, 0);
    // A wrong type or an unknown name is answered by a code the call does not report.
    Calls::Animator_SetIntegerString(Twin(), ToScriptString(kJumpName), 1);
    Calls::Animator_SetIntegerString(Twin(), ToScriptString("Missing"), 1);
    // Count exists but is an integer, so this float write is a wrong type, as the integer write to
    // the trigger above is. The log must stay empty after all three.
    Calls::Animator_SetFloatString(Twin(), ToScriptString(kCountName), 1.0f);
    EXPECT_TRUE(log.GetMessages().empty());
    // Pairs with the Play above, so the animator stops using the fixture's playable before
    // teardown.
    animator->Stop();
}

TEST_F(AnimatorBindingsTest, TheCurrentStateIsThePlayedOneOnceTheControllerHasStepped)
{
    LogCapture log;
    // Read before anything plays, so this is the case without a controller.
    KolviEngine::AnimatorStateInfo info = Calls::Animator_GetCurrentAnimatorStateInfo(Twin(), 0);
    EXPECT_EQ(info.m_Name, 0) << "no controller: zeros";
    EXPECT_EQ(info.m_Length, 0.0f);
    EXPECT_TRUE(log.GetMessages().empty());

    animator->Play(&playable);
    info = Calls::Animator_GetCurrentAnimatorStateInfo(Twin(), 0);
    EXPECT_EQ(info.m_Name, 0xA0) << "the default state before any jump";
    // Layer -1 names no particular layer, and the jump shows up on layer 0, the only one there is.
    Calls::Animator_Play(Twin(), Calls::Animator_StringToHash(ToScriptString(kRunName)), -1,
                         KolviEngine::Animator::kNoTime);
    EXPECT_EQ(Calls::Animator_GetCurrentAnimatorStateInfo(Twin(), 0).m_Name, 0xA0) << "a jump waits for the next step";
    // The playable is stepped by hand, by one frame of 1/60 s. This is the step that carries out
    // the waiting jump.
    playable.EvaluateController(1.0f / 60);
    info = Calls::Animator_GetCurrentAnimatorStateInfo(Twin(), 0);
    EXPECT_TRUE(info.IsName(ToScriptString(kRunName)));
    // Jump is a parameter and not a state, so IsName must answer false for it even though the
    // controller knows the name.
    EXPECT_FALSE(info.IsName(ToScriptString(kJumpName)));
    EXPECT_TRUE(log.GetMessages().empty());

    // A layer the controller lacks warns and answers zeros.
    info = Calls::Animator_GetCurrentAnimatorStateInfo(Twin(), 3);
    EXPECT_EQ(info.m_FullPath, 0);
    // The log was empty just before the query of layer 3, so this one message comes from that
    // query.
    EXPECT_EQ(log.GetMessages().size(), 1u);
    animator->Stop();
}

TEST_F(AnimatorBindingsTest, TheControllerQueryGivesTheControllersTwin)
{
    // Only the reference is set and nothing plays: the query answers from the controller the
    // animator refers to.
    animator->SetControllerReference(PPtr<RuntimeAnimatorController>(controller));
    sr::Ref<KolviEngine::RuntimeAnimatorController> twin = Calls::Animator_get_runtimeAnimatorController(Twin());
    ASSERT_NE(twin.Get(), nullptr);
    // Going back from the script object must give the very same controller, which shows more than
    // a non-null result would.
    EXPECT_EQ(EngineObjectOrNull<RuntimeAnimatorController>(twin.Get()), controller);
}

TEST_F(AnimatorBindingsTest, ANullAnimatorRaisesNullReference)
{
    // Covers the seven animator calls that take a target. StringToHash is left out because it has
    // none and answers null with 0.
    const char* kNullReference = "System.NullReferenceException";
    EXPECT_EQ(sr::RaisedClassName([] { Calls::Animator_SetFloatString(nullptr, ToScriptString(kSpeedName), 1.0f); }),
              kNullReference);
    EXPECT_EQ(sr::RaisedClassName([] { Calls::Animator_SetIntegerString(nullptr, ToScriptString(kCountName), 1); }),
              kNullReference);
    EXPECT_EQ(sr::RaisedClassName([] { Calls::Animator_SetTriggerString(nullptr, ToScriptString(kJumpName)); }),
              kNullReference);
    EXPECT_EQ(sr::RaisedClassName([] { Calls::Animator_ResetTriggerString(nullptr, ToScriptString(kJumpName)); }),
              kNullReference);
    EXPECT_EQ(sr::RaisedClassName([] { Calls::Animator_Play(nullptr, 0, 0, 0.0f); }), kNullReference);
    EXPECT_EQ(sr::RaisedClassName([] { Calls::Animator_get_runtimeAnimatorController(nullptr); }), kNullReference);
    EXPECT_EQ(sr::RaisedClassName([] { Calls::Animator_GetCurrentAnimatorStateInfo(nullptr, 0); }), kNullReference);
}
// An Animation component with two clips of different lengths, 2 s and 4 s, so a state can be
// recognised by its length. No default clip is set, which the test of PlayDefaultAnimation relies
// on.
class LegacyAnimationBindingsTest : public ::testing::Test
{
protected:
    LegacyAnimationBindingsTest()
    {
        InstallScriptBridgesForTest();
        GetAssemblyManager().LoadAssemblies({kEngineScriptAssembly});
        walk = &legacyanimation::testing::NewTimelineClip("Walk", 0, 2);
        run = &legacyanimation::testing::NewTimelineClip("Run", 0, 4);
        Kolvi::GameObject& gameObject = CreateGameObject("Animated", {"Transform", "Animation"});
        animation = gameObject.QueryComponent<::Animation>();
        // The states follow the order of the clips: Walk is at index 0 and Run at index 1.
        animation->SetClips({PPtr<AnimationClip>(walk), PPtr<AnimationClip>(run)});
    }
    ~LegacyAnimationBindingsTest() override
    {
        // Destroying the states runs the hook that clears and frees their script objects' handles,
        // so it happens while the bridges are still installed.
        DestroyAllLiveObjects();
        UninstallScriptBridgesForTest();
    }
    static void RegisterClasses(ClassRegistry& registry)
    {
        RegisterScriptingClasses(registry);
        RegisterAnimatorClasses(registry);
        RegisterRendererClasses(registry);
        RegisterLegacyAnimationClasses(registry);
    }
    KolviEngine::Animation* Twin() const { return static_cast<KolviEngine::Animation*>(ToScriptObject(animation)); }

    ObjectModelEnvironment m_Environment{&RegisterClasses};
    TimeManagerStandIn m_Clocks;
    BridgeTestAssembly::ScopedAssemblyManager m_AssemblyManager;
    sr::PoolScope m_Pool;
    AnimationClip* walk = nullptr;
    AnimationClip* run = nullptr;
    ::Animation* animation = nullptr;
};

TEST_F(LegacyAnimationBindingsTest, StatesByIndexStayInBoundsAndByNameAreOneScriptObjectEach)
{
    ASSERT_EQ(Calls::Animation_GetStateCount(Twin()), 2);
    // With two states the valid indices are 0 and 1, so these are the nearest values outside on
    // either side.
    for (int32_t index : {-1, 2})
    {
        std::string message;
        EXPECT_EQ(sr::RaisedClassName([&] { Calls::Animation_GetStateAtIndex(Twin(), index); }, &message),
                  "KolviEngine.KolviException")
            << index;
        EXPECT_EQ(message, "Animation State out of bounds!") << index;
    }
    sr::Ref<KolviEngine::AnimationState> last = Calls::Animation_GetStateAtIndex(Twin(), 1);
    ASSERT_NE(last.Get(), nullptr);
    // The lookup by index has already made Run's script object. This lookup by name must find it
    // through the state's handle instead of making a second one.
    sr::Ref<KolviEngine::AnimationState> byName = Calls::Animation_GetState(Twin(), ToScriptString("Run"));
    EXPECT_EQ(byName.Get(), last.Get()) << "the state keeps its script object";
    // A missing name gives null without raising, unlike an index out of range.
    EXPECT_EQ(Calls::Animation_GetState(Twin(), ToScriptString("Swim")).Get(), nullptr);
    EXPECT_EQ(Calls::AnimationState_get_length(last.Get()), 4.0f);
}

TEST_F(LegacyAnimationBindingsTest, TimesAndSpeedsGoThroughTheStatesScriptObject)
{
    sr::Ref<KolviEngine::AnimationState> state = Calls::Animation_GetState(Twin(), ToScriptString("Walk"));
    ASSERT_NE(state.Get(), nullptr);
    ::AnimationState& engineState = *animation->GetState("Walk");
    // The times and speeds in this test are exact in binary floating point, so they can be
    // compared for equality without a tolerance.
    Calls::AnimationState_set_time(state.Get(), 0.5f);
    EXPECT_EQ(Calls::AnimationState_get_time(state.Get()), 0.5f);
    Calls::AnimationState_set_normalizedTime(state.Get(), 0.75f);
    // Read from the engine's state and not through the script object, so the check covers the
    // conversion from 0.75 to seconds as well as the write.
    EXPECT_EQ(engineState.GetTime(), 1.5) << "three quarters of the 2 s clip";
    Calls::AnimationState_set_speed(state.Get(), -2.0f);
    EXPECT_EQ(engineState.GetSpeed(), -2.0f);
}

TEST_F(LegacyAnimationBindingsTest, PlayAnswersTrueAlsoForAMissingClipAndStopEndsPlaying)
{
    EXPECT_FALSE(Calls::Animation_get_isPlaying(Twin()));
    // The answer is true although nothing starts, so only isPlaying tells a script whether the
    // name was found.
    EXPECT_TRUE(Calls::Animation_Play(Twin(), ToScriptString("Missing"), KolviEngine::PlayMode(0)));
    EXPECT_FALSE(Calls::Animation_get_isPlaying(Twin()));
    EXPECT_TRUE(Calls::Animation_Play(Twin(), ToScriptString("Walk"), KolviEngine::PlayMode(0)));
    EXPECT_TRUE(Calls::Animation_get_isPlaying(Twin()));
    Calls::Animation_INTERNAL_CALL_Stop(Twin());
    EXPECT_FALSE(Calls::Animation_get_isPlaying(Twin()));
    // Unlike Play by name, this call reports the component's own result.
    EXPECT_FALSE(Calls::Animation_PlayDefaultAnimation(Twin(), KolviEngine::PlayMode(0))) << "no default clip";
}

TEST_F(LegacyAnimationBindingsTest, AFreedStateRaisesGetRef)
{
    // The reference keeps the script object alive after its state is destroyed with the game
    // object below. The call then meets a live object whose pointer was cleared, which is the
    // "GetRef" case.
    sr::Ref<KolviEngine::AnimationState> state = Calls::Animation_GetState(Twin(), ToScriptString("Walk"));
    ASSERT_NE(state.Get(), nullptr);
    DestroyGameObjectHierarchy(animation->GetGameObject());
    std::string message;
    EXPECT_EQ(sr::RaisedClassName([&] { Calls::AnimationState_get_time(state.Get()); }, &message),
              "System.NullReferenceException");
    EXPECT_EQ(message, "GetRef");
    // A null script object is caught by the earlier check in RequireState, before any pointer is
    // read.
    EXPECT_EQ(sr::RaisedClassName([] { Calls::AnimationState_get_time(nullptr); }), "System.NullReferenceException");
    // The component calls resolve their target through RequireEngineObject instead, so a null
    // Animation is checked separately.
    EXPECT_EQ(sr::RaisedClassName([] { Calls::Animation_GetStateCount(nullptr); }), "System.NullReferenceException");
}
} // namespace animation_bindings_tests
