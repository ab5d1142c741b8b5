/*
 * Steps animators through frames of a fake 60 Hz clock and compares what lands in the transforms
 * with values worked out by hand. A frame advances the clock, updates the time manager and runs
 * the director's phases, in which the state machine pass comes before the write pass. The clips
 * are linear, so an expected position is the clip's end times the playing time, with no tolerance
 * for curve shape. The fixture owns the clip, the controller and the root transforms, and
 * characters have to go before the assets and playables they use. The second fixture builds on the
 * first and runs a full transform hierarchy beside a flattened one, taking the full one as the
 * reference.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "Runtime/Animation/Avatar/Avatar.h"
#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/Animation/Controller/AnimatorControllerTestSupport.h"
#include "Runtime/Animator/AnimationModule.h"
#include "Runtime/Animator/Animator.h"
#include "Runtime/Animator/AnimatorUpdateTestSupport.h"
#include "Runtime/Animator/Director/DirectorManager.h"
#include "Runtime/Animator/HumanoidWalkerTestSupport.h"
#include "Runtime/Animator/Evaluation/AvatarEvaluation.h"
#include "Runtime/Animator/Evaluation/SkeletonOperations.h"
#include "Runtime/Animator/Playables/AnimationClipPlayable.h"
#include "Runtime/Animator/Playables/AnimationMixerPlayable.h"
#include "Runtime/Animator/Playables/AnimatorControllerPlayable.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/GameObjects/MessageIdentifiers.h"
#include "Runtime/Core/GameObjects/Messages.h"
#include "Runtime/Core/GameObjects/RootMotionRecord.h"
#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Renderers/Skinning/SkinJob.h"
#include "Runtime/Renderers/Skinning/SkinnedArmTestSupport.h"
#include "Testing/FakeClock.h"
#include "Testing/FakeMachineClock.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace animator_update_tests
{
using namespace pelvaro;
using namespace pelvaro::animation;

// Hears the animator's root motion and IK messages; asks for "OnAnimatorMove" when told to, and
// takes the built-in root motion when told to.
class RootMotionReceiver : public Behaviour
{
    KV_DECLARE_OBJECT_CLASS_WITH_ID(RootMotionReceiver, Behaviour, 39, false)
public:
    RootMotionReceiver(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // Handed to the class registry by RegisterUpdateTestClasses. The handlers are static functions
    // that get the receiver as a plain Object, which is why each of them casts it back before
    // touching a counter.
    static void InitializeClass()
    {
        RegisterMessageHandler(kClassID, kOnAnimatorMove, &OnMove, kOnAnimatorMove.parameterType);
        RegisterMessageHandler(kClassID, kOnAnimatorMoveBuiltin, &OnBuiltin, kOnAnimatorMoveBuiltin.parameterType);
        RegisterMessageHandler(kClassID, kOnAnimatorIK, &OnIK, kOnAnimatorIK.parameterType);
    }
    // The animator's bits for "OnAnimatorMove" and "OnAnimatorIK" receivers.
    uint32_t GetSupportedMessages() override { return wantsMove ? 0x40u | 0x80u : 0x80u; }

    // GetSupportedMessages answers from this flag, so a test that changes it on an attached
    // component calls UpdateSupportedMessages on the game object afterwards.
    bool wantsMove = false;
    bool takesBuiltin = false;
    int32_t moves = 0;
    int32_t builtins = 0;
    std::vector<int32_t> ikLayers;
    // The record as it arrived: OnBuiltin copies it before it sets handled, so this copy does not
    // show the receiver's own answer.
    RootMotionRecord lastRecord;

protected:
    ~RootMotionReceiver() override = default;
    // Both manager hooks are left empty: the receiver takes part in no per-behaviour update and
    // acts solely when a message reaches it.
    void AddToManager() override {}
    void RemoveFromManager() override {}

private:
    static void OnMove(Object& receiver, int32_t, MessageData&) { ++static_cast<RootMotionReceiver&>(receiver).moves; }
    static void OnBuiltin(Object& receiver, int32_t, MessageData& data)
    {
        RootMotionReceiver& self = static_cast<RootMotionReceiver&>(receiver);
        ++self.builtins;
        // A reference to the sender's record, not a copy, so that setting handled below is seen by
        // the animator once the message returns.
        RootMotionRecord& record = *static_cast<RootMotionRecord*>(data.value.pointer);
        self.lastRecord = record;
        if (self.takesBuiltin)
            record.handled = 1;
    }
    static void OnIK(Object& receiver, int32_t, MessageData& data)
    {
        static_cast<RootMotionReceiver&>(receiver).ikLayers.push_back(data.GetInt());
    }
};

// Passed to the environment member of the fixture. The renderer classes are needed for the
// MeshRenderer and SkinnedMeshRenderer components created by name, and the time manager because
// the fixture creates one itself.
void RegisterUpdateTestClasses(ClassRegistry& registry)
{
    RegisterAnimatorClasses(registry);
    RegisterRendererClasses(registry);
    RegisterClassCallbacksOf<TimeManager>(registry);
    RegisterClassCallbacksOf<RootMotionReceiver>(registry, &RootMotionReceiver::InitializeClass);
}

// The one answer RendererVisibleForTest gives for whatever renderer is asked about. It is global
// because the query is a plain function without state, so tests that set it put it back to false
// at their end.
bool g_RenderersVisible = false;
bool RendererVisibleForTest(const Object&)
{
    return g_RenderersVisible;
}

using animatortest::CreateArmClip;
using animatortest::kArmEnd;

// Common ground of the tests: one clip, one controller playing it, and helpers that build
// characters and step frames. Hierarchies built by the helpers are listed in roots and destroyed
// with the fixture; a test that destroys one earlier has to take it off that list.
struct AnimatorUpdateTest : ::testing::Test
{
    AnimatorUpdateTest()
    {
        // The manager slot merely points at the time manager, which belongs to the fixture. The
        // destructor therefore clears the slot before it destroys the object.
        SetManagerAt(kTimeManagerSlot, time);
        // The clock is reset and updated once before any animator exists, so the frames counted by
        // the tests begin after this update.
        time->ResetTime(true);
        time->Update();
        clip = &CreateArmClip();
        controller = &fixtures::CreateControllerPlaying({PPtr<AnimationClip>(clip)});
        controller->AwakeFromLoad(kDefaultAwakeFromLoad);
        // A queue that already exists is used as it is. ownsQueue records whether this fixture
        // made it, so that the destructor does not take down a queue belonging to someone else.
        if (!JobQueueExists())
        {
            CreateJobQueue("Animator tests", "Animator test worker");
            ownsQueue = true;
        }
    }
    ~AnimatorUpdateTest() override
    {
        // Users go before what they use: first the characters, then the controller, the clip the
        // controller refers to, and the walker's assets. Reversing this would destroy assets under
        // animators that still play them.
        for (Transform* root : roots)
            DestroyGameObjectHierarchy(root->GetGameObject());
        // Runs the director once with the characters gone but their controller and clips still
        // alive. Remove and the tests that destroy characters inside a loop do the same.
        GetDirectorManager().RunPhase(kDirectorPhaseUpdate);
        // A test that destroys the controller itself sets this pointer to null, which keeps the
        // same object from being destroyed a second time here.
        Object::DestroySingle(controller);
        Object::DestroySingle(clip);
        walker.reset();
        SetManagerAt(kTimeManagerSlot, nullptr);
        Object::DestroySingle(time);
        if (ownsQueue)
            DestroyJobQueue();
        DestroyAllLiveObjects();
    }

    // Plain pointers into a hierarchy that roots keeps track of; they dangle once that hierarchy
    // is destroyed.
    struct Character
    {
        Animator* animator = nullptr;
        Transform* arm = nullptr;
    };
    // An animator without a controller over a root and its child "Arm" (held at (5, 5, 5)); with a
    // renderer on the arm when asked.
    Character Rigged(bool renderer, bool receiver = false)
    {
        Kolvi::GameObject& gameObject =
            receiver ? CreateGameObject("Animated", {"Transform", "Animator", "RootMotionReceiver"})
                     : CreateGameObject("Animated", {"Transform", "Animator"});
        Transform* root = gameObject.QueryTransform();
        roots.push_back(root);
        Kolvi::GameObject& arm = renderer ? CreateGameObject("Arm", {"Transform", "MeshRenderer"})
                                          : CreateGameObject("Arm", {"Transform"});
        arm.QueryTransform()->SetParent(root);
        // Off the clip's line, which runs through (t, 2t, 3t) for t from 0 to 1. An arm still at 5
        // has therefore not been written, and in the blend tests the 5 shows how much weight was
        // left to the default.
        arm.QueryTransform()->SetLocalPosition(Vector3f(5, 5, 5));
        return {gameObject.QueryComponent<Animator>(), arm.QueryTransform()};
    }
    // The same playing the controller.
    Character Animated(int32_t cullingMode, bool renderer, int32_t updateMode = Animator::kUpdateNormal,
                       bool receiver = false)
    {
        const Character character = Rigged(renderer, receiver);
        Animator& animator = *character.animator;
        animator.SetCullingMode(cullingMode);
        animator.SetUpdateMode(updateMode);
        // The arm was put under the root after the animator had been created, so the list of
        // renderers is built again here. The culling tests depend on the arm's renderer being on
        // it.
        animator.RebuildRenderers();
        // Comes last, so the modes and the renderer list are in place when the controller starts
        // to play.
        animator.SetControllerReference(PPtr<RuntimeAnimatorController>(controller));
        return character;
    }

    // A second clip on "Arm": from (0, 0, 0) at 0 s to kOtherEnd at 1 s, linearly.
    static constexpr float kOtherEnd[3] = {-2, 0, 4};
    // The caller owns the result and destroys it, after the characters whose graphs play it have
    // been removed.
    static AnimationClip& CreateOtherClip()
    {
        return animatortest::CreatePositionClip({"Arm"}, {kOtherEnd[0], kOtherEnd[1], kOtherEnd[2]}, 1);
    }
    // A rigged character playing the root (a graph without a controller) for that many frames.
    Character PlayWithoutController(Playable& root, int32_t frames)
    {
        // The root playable belongs to the caller and has to outlive the character, which is why
        // callers end with Remove while the playable is still in scope.
        const Character character = Rigged(false);
        character.animator->Play(&root);
        for (int32_t frame = 1; frame <= frames; ++frame)
            Frame(*character.animator);
        return character;
    }
    // Destroys a character made by the test before the playables it plays leave.
    void Remove(const Character& character)
    {
        Kolvi::GameObject& gameObject = character.animator->GetGameObject();
        // Looked up before the hierarchy is destroyed, while the transform can still be asked for.
        // The character has to be on the list: erasing the end iterator is undefined, so a
        // character must not be removed twice.
        roots.erase(std::find(roots.begin(), roots.end(), gameObject.QueryTransform()));
        DestroyGameObjectHierarchy(gameObject);
        GetDirectorManager().RunPhase(kDirectorPhaseUpdate);
    }

    // The written walker under an animator with a receiver; the fixture destroys it.
    Animator& Walking()
    {
        Kolvi::GameObject& root = CreateGameObject("Walker", {"Transform", "Animator", "RootMotionReceiver"});
        roots.push_back(root.QueryTransform());
        // Replacing the content of an optional destroys the old one first, so a second call in the
        // same test would pull the assets from under the first walker. Call this once per test.
        walker.emplace();
        return walkertest::MakeWalker(root, *walker);
    }

    // One frame at 60 Hz: the clocks, then the frame's director phases. The graph's time after it.
    double Frame(const Animator& animator)
    {
        // Steps the whole director, not just the given animator: every animator alive gets the
        // frame. The argument merely picks whose graph time is returned.
        animatortest::StepAnimatorFrame(clock, *time);
        // An animator that plays nothing has no graph, and -1 stands for that.
        return animator.GetGraph() ? animator.GetGraph()->m_FrameData.m_Time : -1.0;
    }

    // The order of these members matters. The environment registers the classes before the time
    // manager is created below, and the machine clock takes a reference to the clock declared
    // above it. Members leave in reverse, so the environment outlasts them all.
    ObjectModelEnvironment environment{&RegisterUpdateTestClasses};
    FakeClock clock{10.0};
    FakeMachineClock machineClock{clock};
    TimeManager* time = CreateObject<TimeManager>(kMemManager);
    AnimationClip* clip = nullptr;
    AnimatorController* controller = nullptr;
    std::optional<walkertest::WalkerAssets> walker;
    // The root of each hierarchy still to be destroyed by the fixture. Tests that make one
    // character per loop pass pop the last entry, which works because the character just made is
    // the one at the back.
    std::vector<Transform*> roots;
    bool ownsQueue = false;
};

TEST_F(AnimatorUpdateTest, TheControllerPlaysItsClipIntoTheBoundTransformsAt60Hz)
{
    // The arm has no renderer and culling is off, so nothing but the clocks and the controller
    // decides what is written.
    const Character character = Animated(Animator::kCullAlwaysAnimate, false);
    Animator& animator = *character.animator;
    // Checked before the first frame: setting the controller reference is enough to make the owned
    // playable and to start its graph.
    ASSERT_NE(animator.GetOwnedControllerPlayable(), nullptr);
    ASSERT_NE(animator.GetGraph(), nullptr) << "the owned controller plays";
    EXPECT_EQ(animator.GetBoundPlayable(), animator.GetOwnedControllerPlayable());
    for (int32_t frame = 1; frame <= 45; ++frame)
    {
        const double graphTime = Frame(animator);
        ASSERT_TRUE(animator.HasCompleteEvaluationData());
        // Frames on both sides of half a second (29/60 is about 0.483, 31/60 about 0.517) and one
        // well past it. The remaining frames are checked for complete evaluation data alone.
        if (frame != 29 && frame != 31 && frame != 45)
            continue;
        // The state plays from 0 by the graph's deltas: the clip's sample at the graph's time.
        const Vector3f position = character.arm->GetLocalPosition();
        // The clip's ends are 1, 2 and 3 at one second, so at t = 0.75 the arm belongs at (0.75,
        // 1.5, 2.25). The graph's own time is used instead of frame / 60 because the first frame
        // can be a little longer.
        const float t = float(graphTime);
        EXPECT_NEAR(position.x, kArmEnd[0] * t, 1e-5f) << "frame " << frame;
        EXPECT_NEAR(position.y, kArmEnd[1] * t, 1e-5f) << "frame " << frame;
        EXPECT_NEAR(position.z, kArmEnd[2] * t, 1e-5f) << "frame " << frame;
    }
    // The first frame after the clock reset may carry a little more than a sixtieth.
    EXPECT_NEAR(animator.GetGraph()->m_FrameData.m_Time, 0.75, 1.0 / 60) << "45 frames at 60 Hz";
    EXPECT_FALSE(animator.GetAvatarMemory()->m_FirstEval) << "a write pass with time cleared it";
}

TEST_F(AnimatorUpdateTest, CullingDecidesWhetherAnInvisibleAnimatorWrites)
{
    // Here firstEvalAfter is the opposite of writes in all four cases: the flag falls with the
    // first write pass that carries time, and an animator culled from the start does not get one.
    struct Case
    {
        int32_t cullingMode;
        bool renderer;
        bool writes;
        bool firstEvalAfter;
    };
    // No renderer query is installed, so a listed renderer reads as invisible.
    const Case cases[] = {
        {Animator::kCullAlwaysAnimate, false, true, false},
        {Animator::kCullAlwaysAnimate, true, true, false},
        {Animator::kCullUpdateTransforms, true, false, true},
        {Animator::kCullCompletely, true, false, true},
    };
    for (const Case& c : cases)
    {
        const Character character = Animated(c.cullingMode, c.renderer);
        Animator& animator = *character.animator;
        // Also covers an animator that always animates with an invisible renderer: it has to
        // report itself visible, since that answer decides whether it writes.
        EXPECT_EQ(animator.IsRenderVisible(), c.writes) << "culling " << c.cullingMode;
        for (int32_t frame = 0; frame < 10; ++frame)
            Frame(animator);
        // Ten frames would bring x to about 0.167, far from the 5 the arm was built with, so a
        // written arm and an untouched one cannot be mistaken for each other.
        const Vector3f position = character.arm->GetLocalPosition();
        if (c.writes)
            EXPECT_NEAR(position.x, kArmEnd[0] * float(animator.GetGraph()->m_FrameData.m_Time), 1e-5f);
        else
            EXPECT_EQ(position.x, 5.0f) << "culling " << c.cullingMode << " writes nothing while invisible";
        EXPECT_EQ(animator.GetAvatarMemory()->m_FirstEval, c.firstEvalAfter) << "culling " << c.cullingMode;
        DestroyGameObjectHierarchy(animator.GetGameObject());
        // Taken off the list because the hierarchy has just been destroyed by hand; the fixture's
        // destructor would otherwise follow a dangling pointer.
        roots.pop_back();
        GetDirectorManager().RunPhase(kDirectorPhaseUpdate);
    }
}

TEST_F(AnimatorUpdateTest, ACompletelyCulledAnimatorsStateMachinesStandStillWhileInvisible)
{
    // Culling 1 still runs the state machines while invisible; culling 2 runs nothing once a
    // write pass with time has run (here while shown, before the renderer is hidden).
    Animator::SetRendererVisibleQuery(&RendererVisibleForTest);
    for (const auto& [cullingMode, runs] : {std::pair{Animator::kCullUpdateTransforms, true},
                                            std::pair{Animator::kCullCompletely, false}})
    {
        // Set before the character is built, so the animator counts as shown from its first frame
        // and gets the write pass the second half of the test needs.
        g_RenderersVisible = true;
        const Character character = Animated(cullingMode, true);
        Animator& animator = *character.animator;
        for (int32_t frame = 0; frame < 5; ++frame)
            Frame(animator);
        // A precondition: with the flag still set, complete culling would not yet stop the state
        // machines and the comparison below would mean nothing.
        ASSERT_FALSE(animator.GetAvatarMemory()->m_FirstEval);
        // The query's answer changes before the renderer is told, so anything asked during the
        // notification already hears the new answer.
        g_RenderersVisible = false;
        character.arm->GetGameObject().QueryComponent<MeshRenderer>()->RendererBecameInvisible();
        ASSERT_FALSE(animator.IsRenderVisible());
        // Follows the pointers anew on each call instead of keeping the memory's address across
        // frames.
        const auto stateTime = [&] {
            return animator.GetOwnedControllerPlayable()->GetStateMachineMemory(0)->m_CurrentStatePreviousTime;
        };
        const float before = stateTime();
        for (int32_t frame = 0; frame < 10; ++frame)
            Frame(animator);
        // Ten more frames are worth 10/60, about 0.167 s, if the state machines run. In the culled
        // case the time is compared exactly, because not even a small step is allowed.
        if (runs)
            EXPECT_NEAR(stateTime() - before, 10.0f / 60, 1e-4f) << "culling " << cullingMode;
        else
            EXPECT_EQ(stateTime(), before) << "culling " << cullingMode;
        DestroyGameObjectHierarchy(animator.GetGameObject());
        roots.pop_back();
        GetDirectorManager().RunPhase(kDirectorPhaseUpdate);
    }
    // The query is shared by all animators. Left in place it would change the culling test, which
    // counts on no query being installed.
    Animator::SetRendererVisibleQuery(nullptr);
    g_RenderersVisible = false;
}

TEST_F(AnimatorUpdateTest, TheUpdateModePicksThePassesPhases)
{
    struct Case
    {
        int32_t updateMode;
        int32_t stateMachinePhase;
        int32_t writePhase;
    };
    // Unscaled time shares its phases with the normal mode, since it differs in which time it
    // advances by and not in when it runs. The physics mode alone moves both passes into the fixed
    // step.
    const Case cases[] = {
        {Animator::kUpdateNormal, kDirectorPhasePreLegacyAnimation, kDirectorPhasePostLegacyAnimation},
        {Animator::kUpdateAnimatePhysics, kDirectorPhaseFixedUpdate, kDirectorPhaseAfterFixedPhysics},
        {Animator::kUpdateUnscaledTime, kDirectorPhasePreLegacyAnimation, kDirectorPhasePostLegacyAnimation},
    };
    for (const Case& c : cases)
    {
        const Character character = Animated(Animator::kCullAlwaysAnimate, false);
        // Changed after the controller has started to play, so the callbacks must follow the
        // current mode and not the one the animator was built with.
        character.animator->SetUpdateMode(c.updateMode);
        dynamic_array<DirectorPhaseCallback> callbacks{kMemTempAlloc};
        character.animator->GetPhaseCallbacks(callbacks);
        ASSERT_EQ(callbacks.size(), 2u);
        EXPECT_EQ(callbacks[0].phase, c.stateMachinePhase) << "mode " << c.updateMode;
        EXPECT_EQ(callbacks[1].phase, c.writePhase) << "mode " << c.updateMode;
        // The two callbacks must be different functions: the first runs the state machines, the
        // second writes, and their order in the list is that order.
        EXPECT_NE(callbacks[0].function, callbacks[1].function);
    }
}

TEST_F(AnimatorUpdateTest, AtTimeScaleZeroOnlyTheUnscaledAnimatorOfTheBatchAdvances)
{
    // Both animators run in the same phases and so in the same batch; their update mode is all
    // that sets them apart.
    const Character normal = Animated(Animator::kCullAlwaysAnimate, false, Animator::kUpdateNormal);
    const Character unscaled = Animated(Animator::kCullAlwaysAnimate, false, Animator::kUpdateUnscaledTime);
    // Set before the first frame, so the normal graph has never advanced and its time can be
    // compared with exactly 0 below.
    time->SetTimeScale(0.0f);
    for (int32_t frame = 0; frame < 30; ++frame)
        Frame(*normal.animator);
    const double unscaledTime = unscaled.animator->GetGraph()->m_FrameData.m_Time;
    EXPECT_NEAR(unscaledTime, 0.5, 1.0 / 60) << "30 unscaled frames";
    EXPECT_NEAR(unscaled.arm->GetLocalPosition().y, kArmEnd[1] * float(unscaledTime), 1e-5f);
    EXPECT_EQ(normal.animator->GetGraph()->m_FrameData.m_Time, 0.0);
    // A 0 here proves a write, as the arm was built at 5. A frame without time still evaluates and
    // writes the clip at its start; it merely leaves the first-evaluation flag up.
    EXPECT_EQ(normal.arm->GetLocalPosition().y, 0.0f) << "the clip's start, written every frame";
    EXPECT_TRUE(normal.animator->GetAvatarMemory()->m_FirstEval) << "no write pass with time has run";
    EXPECT_FALSE(unscaled.animator->GetAvatarMemory()->m_FirstEval);
}

TEST_F(AnimatorUpdateTest, BecomingVisibleWritesThePoseAtOnce)
{
    // The query is installed before the character is made, so the renderer is hidden from the
    // beginning and the arm keeps its 5 while the graph's time goes on.
    g_RenderersVisible = false;
    Animator::SetRendererVisibleQuery(&RendererVisibleForTest);
    const Character character = Animated(Animator::kCullUpdateTransforms, true);
    Animator& animator = *character.animator;
    for (int32_t frame = 0; frame < 10; ++frame)
        Frame(animator);
    EXPECT_EQ(character.arm->GetLocalPosition().x, 5.0f);
    const double before = animator.GetGraph()->m_FrameData.m_Time;
    g_RenderersVisible = true;
    // No frame is stepped between the two readings of the graph's time. Whatever changes here
    // comes from the notification, which evaluates and writes before it returns.
    character.arm->GetGameObject().QueryComponent<MeshRenderer>()->RendererBecameVisible();
    EXPECT_TRUE(animator.IsRenderVisible());
    const double after = animator.GetGraph()->m_FrameData.m_Time;
    // After ten hidden frames the time goes from about 10/60 to 11/60, so the arm jumps from its
    // untouched 5 to an x of about 0.183.
    EXPECT_NEAR(after - before, 1.0 / 60, 1e-6) << "advanced by the frame's delta";
    EXPECT_NEAR(character.arm->GetLocalPosition().x, kArmEnd[0] * float(after), 1e-5f) << "written before the next frame";
    Animator::SetRendererVisibleQuery(nullptr);
    g_RenderersVisible = false;
}

TEST_F(AnimatorUpdateTest, RootMotionGoesToOnAnimatorMoveOrTheBuiltinReceiver)
{
    struct Case
    {
        bool applyRootMotion;
        bool wantsMove;
        bool takesBuiltin;
        int32_t moves;
        int32_t builtins;
    };
    constexpr int32_t kFrames = 5;
    // The rows give the rule: a receiver that wants the move message gets it whether or not root
    // motion is applied, and then no built-in message is sent. Without such a receiver the
    // built-in message goes out if root motion is applied, taken or not. With neither, nothing is
    // sent.
    const Case cases[] = {
        {false, false, false, 0, 0},
        {true, false, false, 0, kFrames},
        {true, false, true, 0, kFrames},
        {true, true, false, kFrames, 0},
        {false, true, false, kFrames, 0},
    };
    for (const Case& c : cases)
    {
        const Character character = Animated(Animator::kCullAlwaysAnimate, false, Animator::kUpdateNormal, true);
        Animator& animator = *character.animator;
        Transform& root = *animator.GetGameObject().QueryTransform();
        // Away from the origin, so a root wrongly reset to zero would show as well as one that
        // drifted.
        root.SetPosition(Vector3f(7, 0, 0));
        animator.SetApplyRootMotion(c.applyRootMotion);
        RootMotionReceiver& receiver = *animator.GetGameObject().QueryComponent<RootMotionReceiver>();
        receiver.wantsMove = c.wantsMove;
        receiver.takesBuiltin = c.takesBuiltin;
        // Needed because wantsMove was changed after the component had been attached.
        animator.GetGameObject().UpdateSupportedMessages();
        for (int32_t frame = 0; frame < kFrames; ++frame)
            Frame(animator);
        EXPECT_EQ(receiver.moves, c.moves) << c.applyRootMotion << c.wantsMove << c.takesBuiltin;
        EXPECT_EQ(receiver.builtins, c.builtins) << c.applyRootMotion << c.wantsMove << c.takesBuiltin;
        if (c.builtins > 0)
        {
            // A generic clip without root curves has no motion to give.
            EXPECT_EQ(receiver.lastRecord.deltaPosition, Vector3f::zero);
            EXPECT_EQ(receiver.lastRecord.gravityWeight, 0.0f);
        }
        EXPECT_EQ(root.GetPosition(), Vector3f(7, 0, 0)) << "nothing moves the root";
        EXPECT_TRUE(receiver.ikLayers.empty()) << "no human, no IK pass";
        DestroyGameObjectHierarchy(animator.GetGameObject());
        roots.pop_back();
        GetDirectorManager().RunPhase(kDirectorPhaseUpdate);
    }
}

TEST_F(AnimatorUpdateTest, AnAnimatePhysicsAnimatorRunsInTheFixedStepsOnly)
{
    const Character character = Animated(Animator::kCullAlwaysAnimate, false, Animator::kUpdateAnimatePhysics);
    Animator& animator = *character.animator;
    time->SetFixedDeltaTime(0.02f);
    // These frames run the three frame phases and neither of the two fixed ones, so an animator in
    // the physics mode has nothing called and its arm stays at 5.
    for (int32_t frame = 0; frame < 5; ++frame)
        Frame(animator);
    EXPECT_EQ(character.arm->GetLocalPosition().x, 5.0f) << "the frame's phases leave it alone";
    DirectorManager& manager = GetDirectorManager();
    for (int32_t step = 0; step < 10; ++step)
    {
        // One fixed step by hand, in the order the animator relies on: the fixed clocks, the phase
        // of its state machines, then the phase after physics in which it writes.
        manager.AdvanceFixedClocks();
        manager.RunPhase(kDirectorPhaseFixedUpdate);
        manager.RunPhase(kDirectorPhaseAfterFixedPhysics);
    }
    const double fixedTime = animator.GetGraph()->m_FrameData.m_Time;
    // Ten steps of 0.02 s make 0.2 s, which puts the arm's z at 3 x 0.2 = 0.6. The five frames
    // before have added nothing.
    EXPECT_NEAR(fixedTime, 0.2, 1e-5) << "ten fixed steps of 0.02 s";
    EXPECT_NEAR(character.arm->GetLocalPosition().z, kArmEnd[2] * float(fixedTime), 1e-5f);
    EXPECT_FALSE(animator.GetAvatarMemory()->m_FirstEval);
}

TEST_F(AnimatorUpdateTest, TheAvatarInputAsksForFootIKWhenThePlayingStateDoes)
{
    // Reaches into the constant data of the controller that the characters of both passes share.
    // The flag is set before each character is made, and going from true to false shows that
    // nothing of the first one carries over.
    StateConstant& state = *controller->m_Controller->m_StateMachineArray[0]->m_StateConstantArray[0];
    for (const bool ikOnFeet : {true, false})
    {
        state.m_IKOnFeet = ikOnFeet;
        const Character character = Animated(Animator::kCullAlwaysAnimate, false);
        Animator& animator = *character.animator;
        for (int32_t frame = 0; frame < 3; ++frame)
        {
            Frame(animator);
            ASSERT_NE(animator.GetAvatarInput(), nullptr);
            EXPECT_EQ(animator.GetAvatarInput()->m_IKOnFeet, ikOnFeet) << "frame " << frame;
            // The flag is checked at both ends: in the playable that reads it from its state, and
            // above in the avatar input that passes it on to the evaluation.
            EXPECT_EQ(animator.GetOwnedControllerPlayable()->GetIKOnFeet(), ikOnFeet);
        }
        DestroyGameObjectHierarchy(animator.GetGameObject());
        roots.pop_back();
        GetDirectorManager().RunPhase(kDirectorPhaseUpdate);
    }
}

// The written walker's one layer has its IK pass: one "OnAnimatorIK" a frame, for layer 0; its
// root follows the walk's root path (a steady walk along +z) within 2 % over 2 s.
TEST_F(AnimatorUpdateTest, TheWalkingHumanGetsOneIKMessageAFrameAndMovesAlongItsClipsRootPath)
{
    Animator& animator = Walking();
    // The receiver keeps both its flags false, so the built-in message comes back unhandled and
    // the animator itself moves the root.
    animator.SetApplyRootMotion(true);
    ASSERT_TRUE(animator.GetAvatarConstant()->IsHuman());
    RootMotionReceiver& receiver = *animator.GetGameObject().QueryComponent<RootMotionReceiver>();
    animator.GetGameObject().UpdateSupportedMessages();
    Transform& root = *animator.GetGameObject().QueryTransform();
    constexpr int32_t kFrames = 120;
    double walked = 0;
    for (int32_t frame = 1; frame <= kFrames; ++frame)
    {
        // Read before the frame is stepped, with 0 standing in while there is no graph. Adding up
        // the differences gives the time really walked, including a first frame that is longer
        // than the rest.
        const double before = animator.GetGraph() ? animator.GetGraph()->m_FrameData.m_Time : 0.0;
        walked += Frame(animator) - before;
        if (frame == 15)
        {
            // The right leg swings about the body's side axis by its muscle, half a radian at most,
            // half a cycle behind the left. Its knee is bent here, so the foot IK, its goal where the
            // muscles put the foot, leaves it as it is (a straight leg at full reach the IK stretches
            // and folds a little).
            const double time = animator.GetGraph()->m_FrameData.m_Time;
            // The added pi is the half cycle between the legs, and 0.5 is the largest swing in
            // radians.
            const float swing =
                0.5f * float(std::sin(2 * M_PI * time / humanoidwalker::kWalkCycleSeconds + M_PI));
            // The first child is the hips, and the path is searched from there. A turn by angle a
            // about x is the quaternion (sin(a/2), 0, 0, cos(a/2)), so twice the arc tangent of x
            // over w gives the angle back; the checks of y and z make sure there is no turn about
            // another axis.
            const Quaternionf leg = root.GetChild(0).Find("RightUpperLeg")->GetLocalRotation();
            // Within what the 30 Hz samples' straight lines leave of the sine.
            EXPECT_NEAR(2 * std::atan2(leg.x, leg.w), swing, 3e-3f);
            EXPECT_NEAR(leg.y, 0, 1e-5f);
            EXPECT_NEAR(leg.z, 0, 1e-5f);
        }
        // The list is not cleared between frames, so its size has to equal the number of frames so
        // far. The test stops here on a mismatch, which also keeps back() from being called on an
        // empty list.
        ASSERT_EQ(receiver.ikLayers.size(), size_t(frame)) << "one IK message a frame";
        EXPECT_EQ(receiver.ikLayers.back(), 0);
    }
    // About two seconds of walking at the clip's speed. The same absolute tolerance serves the
    // sideways and vertical axes, where a percentage of an expected 0 would allow nothing.
    const float expected = humanoidwalker::kWalkSpeed * float(walked);
    EXPECT_NEAR(root.GetPosition().z, expected, 0.02f * expected) << "over " << walked << " s";
    EXPECT_NEAR(root.GetPosition().x, 0, 0.02f * expected);
    EXPECT_NEAR(root.GetPosition().y, 0, 0.02f * expected);
}

// The walk carries its feet's goals and the walker's controller turns foot IK on: every frame
// both feet stand where their goals put them (a straight leg folds forward to get there, never
// sideways), and the goals swing with the legs.
TEST_F(AnimatorUpdateTest, TheWalkersFeetReachTheWalksFootGoals)
{
    Animator& animator = Walking();
    animator.SetApplyRootMotion(true);
    Transform& root = *animator.GetGameObject().QueryTransform();
    Transform& hips = root.GetChild(0);
    // Pairs a foot's path under the hips with the field of the avatar memory holding its goal. The
    // pointer to member lets one loop check both feet.
    const struct
    {
        const char* path;
        const math::xform AvatarMemory::*goal;
    } feet[] = {{"LeftUpperLeg/LeftLowerLeg/LeftFoot", &AvatarMemory::m_LeftFootX},
                {"RightUpperLeg/RightLowerLeg/RightFoot", &AvatarMemory::m_RightFootX}};
    // Started beyond any real distance, so the first frame replaces both.
    float nearest = 1e9f, farthest = -1e9f;
    for (int32_t frame = 1; frame <= 90; ++frame)
    {
        Frame(animator);
        const AvatarMemory& memory = *animator.GetAvatarMemory();
        for (const auto& foot : feet)
        {
            const Vector3f at = hips.Find(foot.path)->GetPosition();
            // The goal is compared directly with the foot's world position, so both are in world
            // space and the root's movement is contained in each.
            const math::float4 goal = (memory.*foot.goal).t;
            EXPECT_NEAR(at.x, goal.x, 1e-4f) << foot.path << " at frame " << frame;
            EXPECT_NEAR(at.y, goal.y, 1e-4f) << foot.path << " at frame " << frame;
            EXPECT_NEAR(at.z, goal.z, 1e-4f) << foot.path << " at frame " << frame;
        }
        // Measured from the root, which walks forward all the while. In world space the distance
        // covered in 90 frames would by itself push the range past 0.4.
        const float ahead = memory.m_LeftFootX.t.z - root.GetPosition().z;
        nearest = std::min(nearest, ahead);
        farthest = std::max(farthest, ahead);
    }
    EXPECT_GT(farthest - nearest, 0.4f) << "the left foot's goal swings with its leg";
}

// The pivot between the feet follows their speeds: shared evenly while both hold still below the
// body (the samples either side of a quarter cycle are equal), the larger share to the foot
// swinging forward. The first frame keeps the clip's root path, though the remembered pivot
// starts at the origin, away from the feet.
TEST_F(AnimatorUpdateTest, TheWalkersPivotFollowsItsFeetAndItsFirstFrameSkipsIt)
{
    Animator& animator = Walking();
    animator.SetApplyRootMotion(true);
    for (int32_t frame = 1; frame <= 60; ++frame)
    {
        Frame(animator);
        // This is the left foot's share: near 1 while the left foot swings forward, near 0 while
        // the right one does, and 0.5 when they share evenly.
        const float weight = animator.GetAvatarMemory()->m_PivotWeight;
        // The remembered pivot is still at the origin in this frame. If it were used, the root
        // would be pulled towards it and the velocity would differ from the clip's plain forward
        // speed.
        if (frame == 1)
        {
            const math::float4 velocity = animator.GetVelocity();
            EXPECT_NEAR(velocity.x, 0, 1e-6f) << "no pull towards the pivot";
            EXPECT_NEAR(velocity.z, humanoidwalker::kWalkSpeed, 1e-5f);
            EXPECT_FALSE(animator.GetAvatarMemory()->m_FirstEval);
        }
        if (frame == 15 || frame == 45)
            EXPECT_NEAR(weight, 0.5f, 1e-4f) << "equal foot speeds at frame " << frame;
        // Frames 28 and 58 lie thirty frames apart, in which the feet have changed roles, so the
        // two checks mirror each other.
        if (frame == 28)
            EXPECT_GT(weight, 0.9f) << "the left foot swings, the right stands";
        if (frame == 58)
            EXPECT_LT(weight, 0.1f) << "the right foot swings, the left stands";
    }
}

// The arm clip is linear, so the arm's x is the state's time: a frame restored and stepped by
// the shown time's distance past it puts the arm at that frame's x plus the distance.
TEST_F(AnimatorUpdateTest, PlaybackShowsTheRecordedFrameOfTheTimeInTheBoundTransforms)
{
    const Character character = Animated(Animator::kCullAlwaysAnimate, false);
    Animator& animator = *character.animator;
    Transform& root = *animator.GetGameObject().QueryTransform();
    // A frame count of 0 sets no limit, so all thirty frames are kept and can be indexed by the
    // number of the frame.
    animator.BeginRecording(0);
    std::vector<float> armX;
    for (int32_t frame = 0; frame < 30; ++frame)
    {
        // The avatar's place follows the root: frame i records the place (i, 0, 0).
        root.SetPosition(Vector3f(float(frame), 0, 0));
        Frame(animator);
        armX.push_back(character.arm->GetLocalPosition().x);
    }
    // The root goes back to the origin once recording is done. A place other than 0 found in the
    // avatar memory later must then come from the recording and not from the scene.
    root.SetPosition(Vector3f(0, 0, 0));
    animator.EndRecording();
    const std::vector<AvatarPlayback::Frame>& frames = animator.GetPlayback().GetFrames();
    ASSERT_EQ(frames.size(), 30u);
    EXPECT_EQ(animator.GetRecordingFirstTime(), 0.0f);
    EXPECT_EQ(animator.GetRecordingLastTime(), frames[29].time);
    // Frame 0 has time 0 although the arm had already moved by one frame's delta. Recorded times
    // therefore trail the arm: frame 12 has a time of about 12/60 while the arm's x there is about
    // 13/60.
    EXPECT_NEAR(frames[29].time, armX[29] - armX[0], 1e-5f) << "a frame's time is the deltas since the first";

    animator.BeginPlayback();
    ASSERT_EQ(animator.GetRecorderMode(), Animator::kRecorderPlayback);
    struct Case
    {
        float time;
        size_t frame;
        // How far the asked time lies past the recorded frame, which is also how far the arm has
        // to go on from that frame's x.
        float pastFrame;
        float shownTime;
    };
    const float stop = frames[29].time;
    // An extra 0.005 s is less than one frame of about 0.0167 s, so frame 12 is restored and
    // stepped on by 0.005. The times -1 and stop + 5 are clamped to the first and last frame.
    // Frame 3 comes last because the check after EndPlayback starts from it.
    const Case cases[] = {
        {frames[12].time, 12, 0, frames[12].time},
        {frames[12].time + 0.005f, 12, 0.005f, frames[12].time + 0.005f},
        {-1.0f, 0, 0, 0.0f},
        {stop + 5.0f, 29, 0, stop},
        {frames[3].time, 3, 0, frames[3].time},
    };
    for (const Case& c : cases)
    {
        // Seeking sets the time alone; the transforms show it after the next frame has been
        // stepped.
        animator.SetPlaybackTime(c.time);
        EXPECT_EQ(animator.GetPlaybackTime(), c.shownTime) << c.time << " (outside the recording: its end)";
        Frame(animator);
        const Vector3f arm = character.arm->GetLocalPosition();
        EXPECT_NEAR(arm.x, armX[c.frame] + c.pastFrame, 1e-5f) << "time " << c.time;
        EXPECT_NEAR(arm.y, kArmEnd[1] * (armX[c.frame] + c.pastFrame), 2e-5f) << "time " << c.time;
        // Compared exactly, since the places recorded were whole numbers and are restored without
        // any calculation.
        EXPECT_EQ(animator.GetAvatarMemory()->m_AvatarX.t.x, float(c.frame)) << "the frame's avatar memory is back";
        // The frames stand still between seeks: the clock's frames do not move them.
        Frame(animator);
        EXPECT_NEAR(character.arm->GetLocalPosition().x, arm.x, 1e-6f) << "time " << c.time;
    }
    EXPECT_EQ(frames.size(), 30u) << "playback records nothing";

    // The state machines take over from the frame shown last.
    animator.EndPlayback();
    EXPECT_EQ(animator.GetRecorderMode(), Animator::kRecorderOff);
    Frame(animator);
    // Frame 3 has the arm at about 4/60, so one ordinary frame takes it to about 5/60.
    EXPECT_NEAR(character.arm->GetLocalPosition().x, armX[3] + 1.0f / 60, 1e-4f);
}

TEST_F(AnimatorUpdateTest, RecordingWithANegativeSpeedWalksBackThroughTheFrames)
{
    const Character character = Animated(Animator::kCullAlwaysAnimate, false);
    Animator& animator = *character.animator;
    animator.BeginRecording(0);
    std::vector<float> armX;
    for (int32_t frame = 0; frame < 20; ++frame)
    {
        Frame(animator);
        armX.push_back(character.arm->GetLocalPosition().x);
    }
    const AvatarPlayback& playback = animator.GetPlayback();
    // Recording is still on. A negative speed turns it into a walk back through what was recorded,
    // without a playback being begun.
    animator.SetSpeed(-1);
    for (int32_t back = 1; back <= 5; ++back)
    {
        Frame(animator);
        // The last frame recorded is 19, so the first step back shows frame 18 and the fifth shows
        // frame 14.
        EXPECT_NEAR(character.arm->GetLocalPosition().x, armX[size_t(19 - back)], 1e-4f) << back << " frames back";
    }
    EXPECT_EQ(playback.GetFrames().size(), 20u) << "nothing is recorded while going back";

    // Forward again: recording goes on from the frame shown, and what lay past it is dropped.
    animator.SetSpeed(1);
    // Cursor and time are taken before the next frame, which moves both on; the checks below
    // measure from where the walk back ended.
    const int32_t cursor = playback.GetCursor();
    const float cursorTime = playback.CursorTime();
    Frame(animator);
    EXPECT_NEAR(character.arm->GetLocalPosition().x, armX[14] + 1.0f / 60, 1e-4f);
    // Frames 0 to the cursor are kept and one new frame follows, which makes cursor + 2. A cursor
    // of 14, for instance, would leave 16 of the 20 frames.
    ASSERT_EQ(playback.GetFrames().size(), size_t(cursor + 2));
    EXPECT_EQ(playback.GetLastIndex(), cursor + 1);
    EXPECT_NEAR(playback.LastTime(), cursorTime + 1.0f / 60, 1e-5f);
}

TEST_F(AnimatorUpdateTest, TheRecordingsFrameCountDecidesWhatItKeeps)
{
    struct Case
    {
        int32_t frameCount;
        size_t kept;
        size_t warnings;
    };
    // A negative count fails for each of the five frames, with a warning each time and nothing
    // kept. Zero keeps all five. Three keeps the last three and drops older ones without a
    // warning.
    const Case cases[] = {{-1, 0, 5}, {0, 5, 0}, {3, 3, 0}};
    for (const Case& c : cases)
    {
        const Character character = Animated(Animator::kCullAlwaysAnimate, false);
        Animator& animator = *character.animator;
        LogCapture log;
        animator.BeginRecording(c.frameCount);
        for (int32_t frame = 0; frame < 5; ++frame)
            Frame(animator);
        animator.EndRecording();
        EXPECT_EQ(animator.GetPlayback().GetFrames().size(), c.kept) << "frame count " << c.frameCount;
        EXPECT_EQ(log.CountMessage("Could not record Animator. Frame allocation has failed."), c.warnings)
            << "frame count " << c.frameCount;
        // With five frames recorded and three kept, the oldest left is the third, at about 2/60 s.
        // Its time still counts from the first frame, although that one is gone.
        if (c.frameCount == 3)
            EXPECT_GT(animator.GetRecordingFirstTime(), 0.0f) << "the ring dropped the first frames";
        // Playback needs at least one frame. After the failed recording the call leaves the
        // recorder off instead of entering playback.
        animator.BeginPlayback();
        EXPECT_EQ(animator.GetRecorderMode(), c.kept > 0 ? Animator::kRecorderPlayback : Animator::kRecorderOff)
            << "frame count " << c.frameCount;
        Remove(character);
    }
}

// A graph without a controller: the arm clip and the other clip below a mixer, each port let go
// when it leaves.
struct ArmGraph
{
    explicit ArmGraph(AnimationClip& armClip, AnimationClip& otherClip) : arm(&armClip), other(&otherClip) {}
    // The body runs before the members are destroyed, so all inputs are disconnected while the
    // mixer and both clips still exist. The animator playing this graph has to be gone by then.
    ~ArmGraph()
    {
        for (int32_t port = 0; port < mixer.GetInputCount(); ++port)
            Playable::Disconnect(&mixer, port);
    }
    AnimationClipPlayable arm;
    AnimationClipPlayable other;
    AnimationMixerPlayable mixer;
};

// Each share of the arm's position: the arm clip's at its time, the other clip's at its time and
// what is left of the weight on the arm's own (5, 5, 5).
void ExpectArmBlend(const Transform& arm, float armShare, double armTime, float otherShare, double otherTime,
                    float restShare, const char* name)
{
    const Vector3f position = arm.GetLocalPosition();
    // An example with shares of 0.25 and 0.75, both clips at 0.5 s and nothing left over: x is
    // 0.125 - 0.75 = -0.625, y is 0.25 + 0 = 0.25 and z is 0.375 + 1.5 = 1.875.
    for (int32_t axis = 0; axis < 3; ++axis)
        EXPECT_NEAR(position[axis],
                    armShare * float(armTime) * kArmEnd[axis] +
                        otherShare * float(otherTime) * AnimatorUpdateTest::kOtherEnd[axis] + restShare * 5.0f,
                    1e-5f)
            << name << " axis " << axis;
}

// Played without a controller, the graph's own clips are what the animator binds and animates.
TEST_F(AnimatorUpdateTest, AGraphWithoutAControllerAnimatesItsClips)
{
    AnimationClip& other = CreateOtherClip();
    // The clip root alone, the mixer of both at these shares, or the mixer empty.
    const std::pair<const char*, std::vector<float>> cases[] = {
        {"one clip", {1.0f}}, {"a mixer of two clips", {0.25f, 0.75f}}, {"an empty mixer", {}}};
    for (const auto& [name, shares] : cases)
    {
        // Made anew in each pass and declared before the character. Remove at the end of the pass
        // takes the animator away before this graph's destructor runs.
        ArmGraph graph(*clip, other);
        if (shares.size() == 2)
        {
            // A destination port of -1 adds an input to the mixer. The arm clip becomes input 0
            // and the other clip input 1, which the weights below count on.
            ASSERT_TRUE(Playable::Connect(&graph.arm, &graph.mixer, 0, -1));
            ASSERT_TRUE(Playable::Connect(&graph.other, &graph.mixer, 0, -1));
            graph.mixer.SetInputWeight(0, shares[0]);
            graph.mixer.SetInputWeight(1, shares[1]);
        }
        // A single share plays the clip itself as the root, without a mixer. The cast gives both
        // branches the common type Playable.
        const Character character =
            PlayWithoutController(shares.size() == 1 ? static_cast<Playable&>(graph.arm) : graph.mixer, 30);
        Animator& animator = *character.animator;
        EXPECT_EQ(animator.GetRuntimeController(), nullptr);
        EXPECT_EQ(animator.HasCompleteEvaluationData(), !shares.empty()) << name << ": no clips bind nothing";
        // Both clips were in the graph from the first frame and advance by the same deltas, so one
        // time serves for both.
        const double t = animator.GetGraph()->m_FrameData.m_Time;
        // With nothing bound, the whole weight is the arm's own, and it has to be exactly where it
        // was built.
        if (shares.empty())
            ExpectArmBlend(*character.arm, 0, 0, 0, 0, 1, name);
        else
            ExpectArmBlend(*character.arm, shares[0], t, 1 - shares[0], t, 0, name);
        EXPECT_EQ(animator.SetInteger(0x1234, 1), 0) << name << ": a graph without controllers takes no parameters";
        Remove(character);
    }
    Object::DestroySingle(&other);
}

// The animator is a user of the graph's clips: one destroyed under it releases what was bound to
// it, and the next update binds what is left.
TEST_F(AnimatorUpdateTest, AClipDestroyedUnderAGraphWithoutAControllerReleasesItsBindings)
{
    AnimationClip& other = CreateOtherClip();
    ArmGraph graph(*clip, other);
    ASSERT_TRUE(Playable::Connect(&graph.arm, &graph.mixer, 0, -1));
    ASSERT_TRUE(Playable::Connect(&graph.other, &graph.mixer, 0, -1));
    graph.mixer.SetInputWeight(0, 0.5f);
    graph.mixer.SetInputWeight(1, 0.5f);
    const Character character = PlayWithoutController(graph.mixer, 5);
    Animator& animator = *character.animator;
    // No early return: the animator must let go of the playables before they leave.
    EXPECT_TRUE(animator.HasCompleteEvaluationData());
    // Destroyed between two frames, and the check follows at once: the bindings are released by
    // the destruction itself and not by the next update. The clip is still connected to the mixer
    // at this moment.
    Object::DestroySingle(&other);
    EXPECT_FALSE(animator.HasCompleteEvaluationData()) << "released when the clip went";
    for (int32_t frame = 1; frame <= 5; ++frame)
        Frame(animator);
    EXPECT_TRUE(animator.HasCompleteEvaluationData()) << "bound again to the clip that is left";
    // The animator goes before the local graph leaves scope. The other clip is already destroyed,
    // so unlike its neighbours this test has nothing left to clean up.
    Remove(character);
}

// A clip connected to the played graph, or put in another's place, is bound at the next update:
// the defaults go back first, so the new bindings start from the scene's own values.
TEST_F(AnimatorUpdateTest, AGraphThatChangesShapeIsBoundAgainAtTheNextUpdate)
{
    AnimationClip& other = CreateOtherClip();
    struct Case
    {
        const char* name;
        bool replaces;
    };
    for (const Case c : {Case{"a clip connected", false}, Case{"a clip in the other's place", true}})
    {
        ArmGraph graph(*clip, other);
        ASSERT_TRUE(Playable::Connect(&graph.arm, &graph.mixer, 0, -1));
        graph.mixer.SetInputWeight(0, 0.5f);
        const Character character = PlayWithoutController(graph.mixer, 10);
        Animator& animator = *character.animator;
        // Port 0 replaces the arm clip there, while -1 adds a second input beside it. A failure is
        // noted without leaving the test, because Remove still has to be reached before the graph
        // goes.
        EXPECT_TRUE(Playable::Connect(&graph.other, &graph.mixer, 0, c.replaces ? 0 : -1)) << c.name;
        graph.mixer.SetInputWeight(c.replaces ? 0 : 1, 0.5f);
        // The clips are compared at their own times, since one joined ten frames after the other.
        // Connected beside the arm clip, z is about 0.5 x 0.333 x 3 + 0.5 x 0.167 x 4 = 0.83. In
        // its place, x is about 0.5 x 0.167 x -2 + 2.5 = 2.33.
        for (int32_t frame = 1; frame <= 10; ++frame)
            Frame(animator);
        // In the other's place, the rest of the weight falls to the arm's own (5, 5, 5).
        ExpectArmBlend(*character.arm, c.replaces ? 0.0f : 0.5f, graph.arm.GetTime(), 0.5f, graph.other.GetTime(),
                       c.replaces ? 0.5f : 0.0f, c.name);
        Remove(character);
    }
    Object::DestroySingle(&other);
}

// The animator is a user of its controller and its avatar: one destroyed while it plays releases
// the data pointing into it; the controller's playable lets it go, and a walker without its avatar
// animates on as a generic character.
TEST_F(AnimatorUpdateTest, AControllerOrAvatarDestroyedUnderAnAnimatorReleasesWhatPointsIntoIt)
{
    // The first pass uses up the fixture's controller; the walker of the second plays one of its
    // own. The first animator stays in the scene and is stepped along with the walker, now without
    // a controller.
    for (const bool avatarGoes : {false, true})
    {
        Animator& animator = avatarGoes ? Walking() : *Animated(Animator::kCullAlwaysAnimate, false).animator;
        for (int32_t frame = 1; frame <= 5; ++frame)
            Frame(animator);
        ASSERT_TRUE(animator.HasCompleteEvaluationData());
        ASSERT_NE(animator.GetOwnedControllerPlayable(), nullptr);
        if (avatarGoes)
        {
            ASSERT_NE(animator.GetAvatarConstant()->m_Human.Get(), nullptr) << "humanoid while its avatar lives";
            Object::DestroySingle(walker->avatar);
            // Cleared together with the object, as the fixture's controller is below, so no later
            // cleanup is left holding a pointer to something destroyed.
            walker->avatar = nullptr;
        }
        else
        {
            Object::DestroySingle(controller);
            controller = nullptr;
        }
        // No frame has been stepped since the destruction: the data has to be released at that
        // moment, before an update could read through it.
        EXPECT_FALSE(animator.HasCompleteEvaluationData()) << "avatar goes: " << avatarGoes;
        if (!avatarGoes)
            EXPECT_EQ(animator.GetOwnedControllerPlayable()->GetController(), nullptr) << "nothing points at it";
        for (int32_t frame = 1; frame <= 5; ++frame)
            Frame(animator);
        // The cases part here. Without its avatar the animator still has clips to play and binds
        // again at the next update; without its controller there are no clips, so the data stays
        // incomplete.
        EXPECT_EQ(animator.HasCompleteEvaluationData(), avatarGoes) << "without a controller nothing binds";
        if (avatarGoes)
            EXPECT_EQ(animator.GetAvatarConstant()->m_Human.Get(), nullptr) << "generic on the default constant";
    }
}

TEST(AnimatorJobList, ABatchOf100KeepsItsJobListOnTheStackAndOf200NeedsTheHeap)
{
    // Pins the limit from both sides: 124 animators still fit on the stack and one more goes to
    // the heap, so a change in the size of a job or of the buffer shows here.
    EXPECT_FALSE(Animator::JobListNeedsHeap(1));
    EXPECT_FALSE(Animator::JobListNeedsHeap(100));
    EXPECT_FALSE(Animator::JobListNeedsHeap(124)) << "124 x 16 + 15 = 1999 bytes";
    EXPECT_TRUE(Animator::JobListNeedsHeap(125)) << "125 x 16 + 15 = 2015 bytes";
    EXPECT_TRUE(Animator::JobListNeedsHeap(200));
}
} // namespace animator_update_tests

namespace animator_update_tests
{
// Two characters playing one clip ("Shoulder" and "Shoulder/Elbow" moved, the shoulder and
// elbow turned by the avatar's default pose) from the same place, one over its whole hierarchy,
// one flattened: only the elbow is exposed under the root, and "Prop" with its child named like
// a bone is no skeleton's. Each has "Body", an arm mesh skinned to the two bones.
struct FlattenedHierarchyTest : AnimatorUpdateTest
{
    // The base has already set up the clocks, the job queue and its own controller, which the
    // characters here do not use. This adds the animation module and an avatar of three nodes,
    // each described by its parent's index and its path.
    FlattenedHierarchyTest()
    {
        InitializeAnimationModule();
        avatar = CreateObject<Avatar>(kMemAnimation);
        avatar->SetName("Arm rig");
        AvatarConstant& constant = hierarchytest::GenericAvatar(
            avatar->m_Allocator, {{-1, ""}, {0, "Shoulder"}, {1, "Shoulder/Elbow"}}, {"", "Shoulder", "Elbow"});
        skeleton::SkeletonPose& pose = *constant.m_AvatarSkeletonPose;
        // Nodes 1 and 2 are the shoulder and the elbow. Character gives the kept hierarchy's
        // transforms the same two turns, so the rigs agree before a clip plays; change both places
        // together.
        pose.m_X[1].q = ToFloat4(AxisAngleToQuaternion(Vector3f(1, 0, 0), 0.5f));
        pose.m_X[2].q = ToFloat4(AxisAngleToQuaternion(Vector3f(0, 0, 1), 1.0f));
        skeleton::SkeletonPose* defaults =
            skeleton::CreateSkeletonPose(*constant.m_AvatarSkeleton, avatar->m_Allocator);
        // Copied after the two turns are set, because the default pose has to contain them: the
        // clip moves positions or scales and leaves the rotations at their defaults.
        skeleton::CopySkeletonPose(pose, *defaults);
        constant.m_DefaultPose.Set(defaults);
        avatar->m_Avatar = &constant;
    }
    // Runs before the base's destructor, so the characters have to be destroyed here, ahead of the
    // meshes, the controller and the avatar they use.
    ~FlattenedHierarchyTest() override
    {
        for (Transform* root : roots)
            DestroyGameObjectHierarchy(root->GetGameObject());
        // Emptied so that the base's destructor, which walks the same list, does not destroy these
        // hierarchies again.
        roots.clear();
        GetDirectorManager().RunPhase(kDirectorPhaseUpdate);
        for (Mesh* mesh : meshes)
            Object::DestroySingle(mesh);
        Object::DestroySingle(armController);
        Object::DestroySingle(armClip);
        // The constant was built in the avatar's own allocator and is not a separate object. The
        // pointer is cleared before the avatar is destroyed.
        avatar->m_Avatar = nullptr;
        Object::DestroySingle(avatar);
        CleanupAnimationModule();
    }
    static math::float4 ToFloat4(const Quaternionf& q) { return {q.x, q.y, q.z, q.w}; }
    // The characters' controller plays one clip over these paths, of positions or of scales.
    void PlayArmClip(std::initializer_list<const char*> paths, const std::vector<float>& ends, int32_t attribute)
    {
        // Call this once in a test and before Character, which takes whatever controller is set at
        // that time. The destructor releases just the last clip and controller stored here.
        armClip = &animatortest::CreatePositionClip(paths, ends, 1, attribute);
        armController = &fixtures::CreateControllerPlaying({PPtr<AnimationClip>(armClip)});
        armController->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    void PlayArmMoves()
    {
        // Three floats for each path, in order: the shoulder goes to (1, 2, 3) and the elbow to
        // (0.5, 1, 0) within its parent. At 40 frames the elbow's local y is therefore about
        // 0.667.
        PlayArmClip({"Shoulder", "Shoulder/Elbow"}, {1, 2, 3, 0.5f, 1, 0}, int32_t(kBindTransformPosition));
    }

    struct Arm
    {
        Animator* animator = nullptr;
        Transform* elbow = nullptr;
        // Made for the flattened character alone; both prop pointers stay null for the one with
        // its full hierarchy.
        Transform* prop = nullptr;
        Transform* propChild = nullptr;
        SkinnedMeshRenderer* body = nullptr;
    };
    Arm Character(bool hierarchy)
    {
        Kolvi::GameObject& gameObject = CreateGameObject("Character", {"Transform", "Animator"});
        Transform& root = *gameObject.QueryTransform();
        roots.push_back(&root);
        // Both characters get the same root, moved, turned and scaled. With a plain root, world
        // and local positions would be equal and a mix-up of the two would go unnoticed.
        root.SetPosition(Vector3f(1, 0, 2));
        root.SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.7f));
        root.SetLocalScale(Vector3f(1.5f, 1.5f, 1.5f));
        const auto child = [&](const char* name, Transform& parent, const Vector3f& position) {
            Transform& transform = *CreateGameObject(name, {"Transform"}).QueryTransform();
            // The parent is set first and the local position afterwards, so the given position
            // counts within the new parent.
            transform.SetParent(&parent, kSetParentNoOptions);
            transform.SetLocalPosition(position);
            return &transform;
        };
        Arm arm;
        Transform* shoulder = nullptr;
        if (hierarchy)
        {
            shoulder = child("Shoulder", root, Vector3f(0, 0, 0));
            shoulder->SetLocalRotation(AxisAngleToQuaternion(Vector3f(1, 0, 0), 0.5f));
            arm.elbow = child("Elbow", *shoulder, Vector3f(0, 0, 0));
            arm.elbow->SetLocalRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), 1.0f));
        }
        else
        {
            // The position is far from anything the skeleton gives and has to be overwritten. The
            // scale of 0.5 has to survive as long as no scale curve reaches the elbow.
            arm.elbow = child("Elbow", root, Vector3f(9, 9, 9));
            arm.elbow->SetLocalScale(Vector3f(0.5f, 0.5f, 0.5f));
            arm.prop = child("Prop", root, Vector3f(7, 7, 7));
            // Has the name of a bone but lies under "Prop", so its path differs from the
            // skeleton's. Matching by name instead of by path would move it.
            arm.propChild = child("Shoulder", *arm.prop, Vector3f(6, 6, 6));
        }
        Kolvi::GameObject& body = CreateGameObject("Body", {"Transform", "SkinnedMeshRenderer"});
        body.QueryTransform()->SetParent(&root, kSetParentNoOptions);
        Mesh& mesh = skinnedarm::NewArmMesh();
        // Each character has a mesh of its own; the list keeps them for the destructor, which
        // destroys them after the characters.
        meshes.push_back(&mesh);
        // Bones of a flattened skeleton are found by their paths under the animator.
        mesh.SetBoneNameHashes({hierarchytest::PathID("Shoulder"), hierarchytest::PathID("Shoulder/Elbow")});
        mesh.SetRootBoneNameHash(hierarchytest::PathID("Shoulder"));
        arm.body = body.QueryComponent<SkinnedMeshRenderer>();
        // Only the kept hierarchy has transforms to name as bones. The flattened body gets none
        // and relies on the mesh's path hashes.
        if (hierarchy)
        {
            arm.body->SetBones({PPtr<Transform>(shoulder), PPtr<Transform>(arm.elbow)});
            arm.body->SetRootBone(PPtr<Transform>(shoulder));
        }
        arm.body->SetSharedMesh(PPtr<Mesh>(&mesh));
        arm.body->AwakeFromLoad(kDefaultAwakeFromLoad);
        arm.animator = gameObject.QueryComponent<Animator>();
        // Set before the avatar and the controller, while nothing plays yet, so the first binding
        // is already made for the right kind of skeleton.
        arm.animator->SetHasTransformHierarchy(hierarchy);
        arm.animator->SetAvatarReference(PPtr<Avatar>(avatar));
        arm.animator->SetCullingMode(Animator::kCullAlwaysAnimate);
        arm.animator->SetControllerReference(PPtr<RuntimeAnimatorController>(armController));
        return arm;
    }
    // The arm's vertices skinned on the CPU, in the space of its root bone.
    static std::vector<Vector3f> Skinned(SkinnedMeshRenderer& renderer)
    {
        SkinJob* record = renderer.PrepareSkin(kSkinLeaveOutputBuffer | kSkinIntoCPUCopy, nullptr);
        // An expectation and not an assertion, because gtest's fatal assertions cannot be used in
        // a function that returns a value. The empty result ends the work without touching the
        // null job.
        EXPECT_NE(record, nullptr);
        if (!record)
            return {};
        SkinVertices(*record);
        // The job is the caller's to destroy. That can happen before the vertices are read, as
        // they lie in the renderer's CPU copy and not in the job.
        DestroySkinJob(record);
        return skinnedarm::PositionsOf(renderer.GetCPUVertexCopy().data(),
                                       renderer.GetCachedMesh()->GetVertexData().GetStream(0).stride);
    }
    static void ExpectNear(const Vector3f& a, const Vector3f& b, const std::string& what, float tolerance = 1e-5f)
    {
        EXPECT_NEAR(a.x, b.x, tolerance) << what;
        EXPECT_NEAR(a.y, b.y, tolerance) << what;
        EXPECT_NEAR(a.z, b.z, tolerance) << what;
    }

    AnimationClip* armClip = nullptr;
    AnimatorController* armController = nullptr;
    Avatar* avatar = nullptr;
    std::vector<Mesh*> meshes;
};

TEST_F(FlattenedHierarchyTest, TheExposedTransformFollowsTheSkeletonAndNothingElseMoves)
{
    PlayArmMoves();
    const Arm kept = Character(true);
    const Arm flat = Character(false);
    for (int32_t frame = 1; frame <= 40; ++frame)
    {
        // Steps both characters, since the frame goes to the whole director. They advance by the
        // same deltas and can be compared frame by frame.
        Frame(*kept.animator);
        const std::string at = "frame " + std::to_string(frame);
        ASSERT_TRUE(flat.animator->HasCompleteEvaluationData()) << at;
        const AvatarOutput& output = *flat.animator->GetAvatarOutput();
        ASSERT_NE(output.m_AffinePose, nullptr) << "a flattened skeleton keeps its pose as matrices";
        // The pose is the world's: node 2 is where the kept hierarchy's elbow is.
        const skeleton::AffineX& elbowNode = output.m_AffinePose->m_X[2];
        ExpectNear(Vector3f(elbowNode.m_Translation.x, elbowNode.m_Translation.y, elbowNode.m_Translation.z),
                   kept.elbow->GetPosition(), at + " elbow node");
        ExpectNear(flat.elbow->GetPosition(), kept.elbow->GetPosition(), at + " elbow position");
        // A quaternion and its negative are the same rotation, so the size of the dot product is
        // compared with 1 and its sign is ignored.
        const Quaternionf a = flat.elbow->GetRotation(), b = kept.elbow->GetRotation();
        EXPECT_NEAR(std::fabs(Dot(a, b)), 1.0f, 1e-5f) << at << " elbow rotation";
        EXPECT_EQ(flat.prop->GetLocalPosition(), Vector3f(7, 7, 7)) << at << " not a skeleton's";
        EXPECT_EQ(flat.propChild->GetLocalPosition(), Vector3f(6, 6, 6)) << at << " not exposed";
        EXPECT_EQ(flat.body->GetGameObject().QueryTransform()->GetLocalPosition(), Vector3f(0, 0, 0)) << at;
        EXPECT_EQ(flat.elbow->GetLocalScale(), Vector3f(0.5f, 0.5f, 0.5f)) << at << " no scale curve reaches it";
    }
    // Guards against both characters standing still and so agreeing: 40 frames of a clip that
    // moves y by 1 in a second give about 0.667.
    EXPECT_NEAR(kept.elbow->GetLocalPosition().y, 2.0f / 3, 0.05f) << "the clip moved it";
}

TEST_F(FlattenedHierarchyTest, ASkinnedMeshOnTheFlattenedSkeletonDeformsAsOnTheHierarchy)
{
    PlayArmMoves();
    const Arm kept = Character(true);
    const Arm flat = Character(false);
    // Maps the mesh's bone hashes onto nodes of the animator's skeleton. Called before the first
    // frame, so each comparison below already uses that mapping.
    flat.body->BindToAnimator();
    ASSERT_EQ(flat.body->GetBoundAnimator(), flat.animator) << "its bones mapped onto the skeleton";
    EXPECT_EQ(kept.body->GetBoundAnimator(), nullptr) << "a kept hierarchy's bones are its transforms";
    for (int32_t frame = 1; frame <= 40; ++frame)
    {
        Frame(*kept.animator);
        // Both results are relative to the root bone, so where the characters stand does not enter
        // the comparison.
        const std::vector<Vector3f> expected = Skinned(*kept.body);
        const std::vector<Vector3f> actual = Skinned(*flat.body);
        ASSERT_EQ(actual.size(), expected.size());
        for (size_t v = 0; v < actual.size(); ++v)
            ExpectNear(actual[v], expected[v], "frame " + std::to_string(frame) + " vertex " + std::to_string(v));
    }
}
TEST_F(FlattenedHierarchyTest, AScaleCurveAboveAnExposedTransformScalesIt)
{
    // Uniform: a turned child under an unevenly scaled parent would be sheared, which no
    // transform's scale holds.
    PlayArmClip({"Shoulder"}, {3, 3, 3}, int32_t(kBindTransformScale));
    const Arm kept = Character(true);
    const Arm flat = Character(false);
    for (int32_t frame = 1; frame <= 40; ++frame)
    {
        Frame(*kept.animator);
        const std::string at = "frame " + std::to_string(frame);
        // The flattened elbow was built with a scale of 0.5 and the kept one with 1. They can
        // agree only if the shoulder's scale curve makes the animator write the exposed
        // transform's scale as well.
        ExpectNear(flat.elbow->GetLossyScale(), kept.elbow->GetLossyScale(), at + " elbow scale");
        ExpectNear(flat.elbow->GetPosition(), kept.elbow->GetPosition(), at + " elbow position");
    }
    // The curve runs from 0 to 3 within a second, so after 40 frames the shoulder's scale is about
    // 2; times the root's 1.5 this makes 3.
    EXPECT_NEAR(kept.elbow->GetLossyScale().z, 1.5f * 3 * 40 / 60, 0.1f) << "the clip scaled the shoulder";
}
TEST_F(FlattenedHierarchyTest, AFlattenedWalkersSkeletonPoseIsWhereTheKeptWalkersTransformsAre)
{
    // One set of assets serves both walkers, so they differ in nothing but the hierarchy flag.
    walker.emplace();
    const auto walkerOn = [&](bool hierarchy) -> Animator& {
        Kolvi::GameObject& root = CreateGameObject("Walker", {"Transform", "Animator"});
        roots.push_back(root.QueryTransform());
        root.QueryTransform()->SetPosition(Vector3f(2, 0, -1));
        // Set before MakeWalker gives the animator its assets, so it is flattened from its first
        // binding on.
        root.QueryComponent<Animator>()->SetHasTransformHierarchy(hierarchy);
        return walkertest::MakeWalker(root, *walker);
    };
    Animator& kept = walkerOn(true);
    Animator& flat = walkerOn(false);
    // The kept walker's transforms in skeleton order.
    Transform& keptRoot = *kept.GetGameObject().QueryTransform();
    // Filled in the order of the skeleton's nodes, so entry n belongs to node n of the pose. The
    // node without a parent is the animator's own root and is not searched for by path.
    std::vector<Transform*> nodes;
    for (const animationwriter::SkeletonNodeDescription& node : humanoidwalker::WalkerDescription().skeleton.nodes)
        nodes.push_back(node.parent < 0 ? &keptRoot : keptRoot.Find(node.path));
    // Each path has to have been found, because the loop below follows these pointers without a
    // check.
    ASSERT_EQ(std::count(nodes.begin(), nodes.end(), nullptr), 0);
    for (int32_t frame = 1; frame <= 30; ++frame)
    {
        Frame(kept);
        // Starts as true, so that the later check passes only if the call itself has set it to
        // false.
        bool temporary = true;
        const skeleton::SkeletonAffinePose* pose = flat.GetSkeletonAffinePose(temporary);
        ASSERT_NE(pose, nullptr);
        ASSERT_FALSE(temporary) << "this frame's pose, written";
        ASSERT_EQ(pose->m_Count, nodes.size());
        for (uint32_t n = 0; n < pose->m_Count; ++n)
        {
            const skeleton::AffineX& node = pose->m_X[n];
            // Matrices composed down the walker's longest chains part from the hierarchy's
            // quaternions by float rounding only.
            ExpectNear(Vector3f(node.m_Translation.x, node.m_Translation.y, node.m_Translation.z),
                       nodes[n]->GetPosition(), "frame " + std::to_string(frame) + " node " + std::to_string(n),
                       5e-5f);
        }
    }
}
} // namespace animator_update_tests
