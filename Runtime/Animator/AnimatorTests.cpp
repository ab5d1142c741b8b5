/*
 * Checks the animator component through its public calls: its stored form and older layout,
 * visibility by culling mode, the clock and phase it runs in, the life of its avatar data, and
 * parameters passed on to a played controller. AnimatorTest creates animators in a bare object
 * environment and remembers the latest one's transform in root, which its helpers and the derived
 * parameter fixture use. AnimatorParameterTest adds a one-state controller behind a playable that
 * must outlive the animator playing it. The older layout is also loaded from a level through the
 * scene fixture.
 */
#include "Runtime/Animator/Animator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Runtime/Animation/Avatar/Avatar.h"
#include "Runtime/Animation/Binding/AnimatorHierarchyBindingTestSupport.h"
#include "Runtime/Animation/Controller/AnimatorControllerTestSupport.h"
#include "Runtime/Animator/AnimatorSceneTestSupport.h"
#include "Runtime/Animator/Playables/AnimatorControllerPlayable.h"
#include "Runtime/Animator/Evaluation/AvatarEvaluation.h"
#include "Runtime/Animator/Director/DirectorManager.h"
#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/GameObjects/MessageIdentifiers.h"
#include "Runtime/Core/GameObjects/Messages.h"
#include "Runtime/Core/Hashing/CRC32.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Serialize/ObjectModel/ObjectModelTestSupport.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Serialize/Transfer/CheckedReadTransfer.h"
#include "Testing/FakeClock.h"
#include "Testing/FakeMachineClock.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace animator_component_tests
{
using namespace pelvaro;
using namespace pelvaro::animation;

// The stored form of version 2: a physics switch where the update mode is now.
class StoredAnimatorVersion2 : public Behaviour
{
    KV_DECLARE_OBJECT_CLASS_WITH_ID(StoredAnimatorVersion2, Behaviour, 44, false)
    KV_DECLARE_OBJECT_TRANSFER
public:
    StoredAnimatorVersion2(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    PPtr<Avatar> m_Avatar;
    PPtr<RuntimeAnimatorController> m_Controller;
    // These defaults differ from a fresh Animator's: mode 1 is kCullUpdateTransforms, root motion
    // is on, and the hierarchy and sampling switches are off. A field that the conversion fails to
    // read therefore shows up as a wrong value.
    int32_t m_CullingMode = 1;
    bool m_ApplyRootMotion = true;
    bool m_LinearVelocityBlending = false;
    bool m_AnimatePhysics = true;
    // Not stored itself: when false, the switch is left out of both the bytes and the type tree,
    // as Transfer serves both.
    bool m_WriteAnimatePhysics = true;
    bool m_HasTransformHierarchy = false;
    bool m_AllowConstantClipSamplingOptimization = false;

protected:
    ~StoredAnimatorVersion2() override = default;
    // The manager hooks do nothing, so a live instance is just data to be written.
    void AddToManager() override {}
    void RemoveFromManager() override {}
};

template <class TransferFunction>
void StoredAnimatorVersion2::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The version goes with the layout below, whose order is the order of the bytes; moving a line
    // changes the stored form.
    transfer.SetVersion(2);
    transfer.Transfer(m_Avatar, "m_Avatar");
    transfer.Transfer(m_Controller, "m_Controller");
    transfer.Transfer(m_CullingMode, "m_CullingMode");
    transfer.Transfer(m_ApplyRootMotion, "m_ApplyRootMotion");
    transfer.Transfer(m_LinearVelocityBlending, "m_LinearVelocityBlending");
    if (m_WriteAnimatePhysics)
        transfer.Transfer(m_AnimatePhysics, "m_AnimatePhysics");
    // Closes the run of bools: three of them take one byte of padding, two of them take two.
    transfer.Align();
    transfer.Transfer(m_HasTransformHierarchy, "m_HasTransformHierarchy");
    transfer.Transfer(m_AllowConstantClipSamplingOptimization, "m_AllowConstantClipSamplingOptimization");
    transfer.Align();
}
KV_IMPLEMENT_OBJECT_TRANSFER(StoredAnimatorVersion2)

void RegisterTestClasses(ClassRegistry& registry)
{
    RegisterAnimatorClasses(registry);
    RegisterRendererClasses(registry);
    RegisterClassCallbacksOf<StoredAnimatorVersion2>(registry);
    RegisterClassCallbacksOf<TimeManager>(registry);
}

// IDs used directly in place of hashed names. The first three go into the parameter fixture's
// controller; kMissing never does, so looking it up has to fail.
constexpr uint32_t kCount = 202, kJump = 204, kSpeed = 206, kMissing = 299;

struct AnimatorTest : ::testing::Test
{
    // A destructor's body runs before the members are destroyed, so the objects go while the
    // environment still exists.
    ~AnimatorTest() override { DestroyAllLiveObjects(); }

    Animator& Animated()
    {
        Kolvi::GameObject& gameObject = CreateGameObject("Animated", {"Transform", "Animator"});
        // Each call moves root to the newest animator; after two calls, root and ChildRenderer
        // refer to the second.
        root = gameObject.QueryTransform();
        return *gameObject.QueryComponent<Animator>();
    }
    Renderer& ChildRenderer(const char* name)
    {
        Kolvi::GameObject& child = CreateGameObject(name, {"Transform", "MeshRenderer"});
        // Call Animated first: until then root is null and the renderer would not be below an
        // animator.
        child.QueryTransform()->SetParent(root);
        return *child.QueryComponent<MeshRenderer>();
    }

    ObjectModelEnvironment environment{&RegisterTestClasses};
    Transform* root = nullptr;
};

TEST_F(AnimatorTest, TheStoredFormRoundTripsAndResetRestoresTheDefaults)
{
    Animator& animator = Animated();
    EXPECT_EQ(animator.GetCullingMode(), Animator::kCullAlwaysAnimate);
    EXPECT_EQ(animator.GetUpdateMode(), Animator::kUpdateNormal);
    EXPECT_TRUE(animator.GetHasTransformHierarchy());
    EXPECT_TRUE(animator.GetAllowConstantClipSamplingOptimization());
    // Values other than the defaults just checked, so that the round trip and the reset both have
    // something to change.
    animator.SetCullingMode(Animator::kCullCompletely);
    animator.SetUpdateMode(Animator::kUpdateUnscaledTime);
    animator.SetApplyRootMotion(true);
    // A second animator still at its defaults, so the values can come only from the bytes.
    Animator& loaded = Animated();
    ReadObjectBytes<ReadTransfer>(loaded, WriteObjectBytes(animator));
    EXPECT_EQ(loaded.GetCullingMode(), Animator::kCullCompletely);
    EXPECT_EQ(loaded.GetUpdateMode(), Animator::kUpdateUnscaledTime);
    EXPECT_TRUE(loaded.GetApplyRootMotion());

    // Reset starts from the loaded values, all three of which were changed.
    loaded.Reset();
    EXPECT_EQ(loaded.GetCullingMode(), Animator::kCullAlwaysAnimate);
    EXPECT_EQ(loaded.GetUpdateMode(), Animator::kUpdateNormal);
    EXPECT_FALSE(loaded.GetApplyRootMotion());
    EXPECT_TRUE(loaded.GetHasTransformHierarchy());
}

TEST_F(AnimatorTest, StoredModesOutsideTheTablesReadAsTheDefaults)
{
    Animator& animator = Animated();
    std::vector<uint8_t> bytes = WriteObjectBytes(animator);
    // The two mode words sit before the four bools and their two alignments (2 + 2 padded bytes).
    const int32_t bad[2] = {7, -3};
    // The tail is two 4-byte modes and two groups of 2 bools with 2 bytes of padding, 8 + 8 = 16
    // bytes, so 7 and -3 replace exactly the modes. A field stored behind them would shift this
    // offset.
    std::memcpy(bytes.data() + bytes.size() - 16, bad, sizeof bad);
    Animator& loaded = Animated();
    // Moved off the default first, so finding the default afterwards shows that the read wrote it.
    loaded.SetCullingMode(Animator::kCullUpdateTransforms);
    ReadObjectBytes<ReadTransfer>(loaded, bytes);
    EXPECT_EQ(loaded.GetCullingMode(), Animator::kCullAlwaysAnimate);
    EXPECT_EQ(loaded.GetUpdateMode(), Animator::kUpdateNormal);
    // The setter does not take an unknown mode either: the mode stays normal.
    loaded.SetUpdateMode(5);
    EXPECT_EQ(loaded.GetUpdateMode(), Animator::kUpdateNormal);
}

// Version 2's physics switch becomes the update mode; without it the mode is normal.
TEST_F(AnimatorTest, AnOldPhysicsSwitchBecomesTheUpdateMode)
{
    struct Case
    {
        bool written, animatePhysics;
        int32_t updateMode;
    };
    // In the third case the object holds true but does not write it, so the mode has to come from
    // the field's absence.
    for (const Case c : {Case{true, true, Animator::kUpdateAnimatePhysics}, Case{true, false, Animator::kUpdateNormal},
                         Case{false, true, Animator::kUpdateNormal}})
    {
        StoredAnimatorVersion2& old = *CreateObject<StoredAnimatorVersion2>(kMemBaseObject);
        old.m_WriteAnimatePhysics = c.written;
        old.m_AnimatePhysics = c.animatePhysics;
        // Taken after the flags are set, because the tree too leaves the switch out when
        // m_WriteAnimatePhysics is false.
        const TypeTree tree = TreeOf(old);
        Animator& converted = Animated();
        // None of the cases expects unscaled time, so each one needs the read to replace the mode,
        // even where the switch is absent.
        converted.SetUpdateMode(Animator::kUpdateUnscaledTime);
        // The bytes have the old layout, so the reader needs the tree that describes them.
        ReadObjectBytes<CheckedReadTransfer>(converted, WriteObjectBytes(old), 0, nullptr, &tree);
        EXPECT_EQ(converted.GetUpdateMode(), c.updateMode) << c.written << c.animatePhysics;
        // The remaining fields are expected at the old form's own defaults, which shows that
        // reading stays in step after the switch, whether it is present or left out.
        EXPECT_EQ(converted.GetCullingMode(), Animator::kCullUpdateTransforms);
        EXPECT_TRUE(converted.GetApplyRootMotion());
        EXPECT_FALSE(converted.GetHasTransformHierarchy());
        EXPECT_FALSE(converted.GetAllowConstantClipSamplingOptimization());
    }
}

void RegisterVersion2SceneClasses(ClassRegistry& registry)
{
    // The scene classes stay registered; the old form is added to them.
    animatorscene::RegisterAnimatorSceneClasses(registry);
    RegisterClassCallbacksOf<StoredAnimatorVersion2>(registry);
}

struct StoredVersion2SceneTest : animatorscene::AnimatorSceneTest
{
    StoredVersion2SceneTest() : AnimatorSceneTest(&RegisterVersion2SceneClasses) {}
};

TEST_F(StoredVersion2SceneTest, AnAnimatorStoredWithThePhysicsSwitchRunsInTheFixedSteps)
{
    const std::vector<Object*> assets = Locomotion();
    auto& controller = *static_cast<AnimatorController*>(assets[2]);
    // The arm starts away from where the clips put it, so any write by the animation is visible.
    const Vector3f held(5, 5, 5);
    Kolvi::GameObject& character = MakeCharacter("Character", controller, nullptr, held);
    StoredAnimatorVersion2& old = *CreateObject<StoredAnimatorVersion2>(kMemBaseObject);
    // The old form is written in the animator's place and needs its game object reference,
    // although it is never added to that object as a component.
    old.SetGameObjectInternal(&character);
    // The live animator's own fields are not written, so everything playback needs is set here
    // again.
    old.m_Controller = PPtr<RuntimeAnimatorController>(&controller);
    // The old form's default mode would depend on visible renderers, and this character has none.
    old.m_CullingMode = Animator::kCullAlwaysAnimate;
    old.m_ApplyRootMotion = false;
    old.m_HasTransformHierarchy = true;
    // The key is the live animator whose bytes are replaced, the value the object that supplies
    // them.
    ASSERT_TRUE(WriteAndLoadLevel({&character}, assets, {{character.QueryComponent<Animator>(), &old}}));
    // The character was destroyed inside WriteAndLoadLevel, so the pointer dangles by now; it is
    // cleared before the old form is destroyed.
    old.SetGameObjectInternal(nullptr);
    Object::DestroySingle(&old);

    Animator* animator = LoadedAnimator("Character");
    ASSERT_NE(animator, nullptr);
    EXPECT_EQ(animator->GetUpdateMode(), Animator::kUpdateAnimatePhysics);
    ASSERT_NE(animator->GetGraph(), nullptr);
    // Ten steps of this length give the 0.2 s expected below.
    m_Time->SetFixedDeltaTime(0.02f);
    for (int32_t frame = 0; frame < 5; ++frame)
        animatortest::StepAnimatorFrame(m_Clock, *m_Time);
    const Transform& arm = animator->GetGameObject().QueryTransform()->GetChild(0);
    EXPECT_EQ(arm.GetLocalPosition(), held) << "the frame's phases leave it alone";
    DirectorManager& manager = GetDirectorManager();
    // The fixed steps are driven by hand, clocks first and then the phases on either side of
    // physics; no physics step runs between them.
    for (int32_t step = 0; step < 10; ++step)
    {
        manager.AdvanceFixedClocks();
        manager.RunPhase(kDirectorPhaseFixedUpdate);
        manager.RunPhase(kDirectorPhaseAfterFixedPhysics);
    }
    EXPECT_NEAR(animator->GetGraph()->m_FrameData.m_Time, 0.2, 1e-5) << "ten fixed steps of 0.02 s";
    // Walk has no share, so the pose is idle at the graph's 0.2 s.
    animatorscene::ExpectBlend(*animator, float(animator->GetGraph()->m_FrameData.m_Time), 0, 0, "fixed steps");
}

TEST_F(AnimatorTest, CullingModeZeroIsVisibleWithoutRenderers)
{
    Animator& animator = Animated();
    animator.RebuildRenderers();
    EXPECT_TRUE(animator.IsRenderVisible());
    EXPECT_TRUE(animator.GetRenderers().empty());
    // This mode asks the renderers, and without any the answer is not visible.
    animator.SetCullingMode(Animator::kCullUpdateTransforms);
    EXPECT_FALSE(animator.IsRenderVisible());
}

TEST_F(AnimatorTest, RenderersBelowTheAnimatorDecideItsVisibilityAndADestroyedOneLeavesTheList)
{
    Animator& animator = Animated();
    Renderer& body = ChildRenderer("Body");
    Renderer& head = ChildRenderer("Head");
    // Set once both children exist, so the list holds them; the body, created first, is expected
    // in front.
    animator.SetCullingMode(Animator::kCullCompletely);
    ASSERT_EQ(animator.GetRenderers().size(), 2u);
    EXPECT_EQ(animator.GetRenderers()[0], body.GetInstanceID());
    // Neither renderer has reported itself visible yet.
    EXPECT_FALSE(animator.IsRenderVisible());

    body.RendererBecameVisible();
    EXPECT_TRUE(animator.IsRenderVisible());
    body.RendererBecameInvisible();
    EXPECT_FALSE(animator.IsRenderVisible());

    // The head is made visible before it is destroyed: the animator must drop its visibility along
    // with the list entry, or it would stay visible through a renderer that is gone.
    head.RendererBecameVisible();
    Object::DestroySingle(&head);
    ASSERT_EQ(animator.GetRenderers().size(), 1u);
    EXPECT_EQ(animator.GetRenderers()[0], body.GetInstanceID());
    EXPECT_FALSE(animator.IsRenderVisible());
}

TEST_F(AnimatorTest, AnAddedRendererIsWatched)
{
    Animator& animator = Animated();
    animator.SetCullingMode(Animator::kCullUpdateTransforms);
    EXPECT_TRUE(animator.GetRenderers().empty());
    std::string error;
    // The renderer arrives after the mode is set, and the test asks for no rebuild; the list has
    // to follow the added component by itself. It sits on the animator's own game object, which
    // counts as well as a child.
    ASSERT_NE(ProduceAndAttachComponent(root->GetGameObject(), MeshRenderer::kClassID, error), nullptr) << error;
    ASSERT_EQ(animator.GetRenderers().size(), 1u);
    root->GetGameObject().QueryComponent<MeshRenderer>()->RendererBecameVisible();
    EXPECT_TRUE(animator.IsRenderVisible());
}

// Clock and phases by update mode: physics steps run in the fixed phases, unscaled time on its own clock.
TEST_F(AnimatorTest, TheUpdateModePicksTheGraphsClockAndPhase)
{
    struct Case
    {
        int32_t updateMode, timeUpdateMode, phase;
    };
    for (const Case c : {Case{Animator::kUpdateNormal, kGraphTimeScaled, kDirectorPhasePreLegacyAnimation},
                         Case{Animator::kUpdateAnimatePhysics, kGraphTimeScaled, kDirectorPhaseFixedUpdate},
                         Case{Animator::kUpdateUnscaledTime, kGraphTimeUnscaled, kDirectorPhasePreLegacyAnimation}})
    {
        Animator& animator = Animated();
        // One playable per case, on the stack; the game object is destroyed at the end of the loop
        // body, before the playable goes out of scope.
        AnimatorControllerPlayable playable;
        // Chosen before Play, so that the graph is there with this mode's clock and phase when it
        // is checked.
        animator.SetUpdateMode(c.updateMode);
        animator.Play(&playable);
        ASSERT_NE(animator.GetGraph(), nullptr);
        EXPECT_EQ(animator.GetGraph()->m_TimeUpdateMode, c.timeUpdateMode);
        EXPECT_EQ(animator.GetGraph()->m_UpdatePhase, c.phase);
        EXPECT_EQ(animator.GetBoundPlayable(), &playable);
        DestroyGameObjectHierarchy(animator.GetGameObject());
    }
}

// Without an avatar the animator evaluates generic on a default constant; the avatar's place
// follows the transform.
TEST_F(AnimatorTest, AvatarDataWithoutAnAvatarUseTheDefaultConstantAndFollowTheTransform)
{
    Animator& animator = Animated();
    EXPECT_TRUE(animator.IsAvatarDataInitialized()) << "built when it woke in an active game object";
    animator.ReleaseAvatarData();
    // A transform change without data must neither fail nor build any.
    animator.OnTransformChanged(1);
    EXPECT_EQ(animator.GetAvatarMemory(), nullptr) << "nothing before the data";
    root->SetPosition(Vector3f(1, 2, 3));
    // Asking for the constant builds the data, which then pick up the position set before: (1, 2,
    // 3) with w 0.
    const pelvaro::animation::AvatarConstant* constant = animator.GetAvatarConstant();
    ASSERT_NE(constant, nullptr);
    EXPECT_FALSE(constant->IsHuman());
    EXPECT_EQ(constant->m_RootMotionBoneIndex, -1);
    ASSERT_TRUE(animator.IsAvatarDataInitialized());
    EXPECT_EQ(animator.GetAvatarMemory()->m_AvatarX.t, (math::float4{1, 2, 3, 0}));
    EXPECT_EQ(animator.GetAvatarMemory()->m_AvatarX.s, (math::float4{1, 1, 1, 1}));

    // The transform's change messages carry the move, the turn and the new scale over.
    root->SetPosition(Vector3f(5, 0, 0));
    // A quarter turn about y: sine and cosine of 45 degrees are both about 0.7071.
    root->SetRotation(Quaternionf(0, 0.70710677f, 0, 0.70710677f));
    root->SetLocalScale(Vector3f(2, 2, 2));
    // Nothing is released or rebuilt between the changes and this read, so the values came in
    // through the messages.
    const math::xform place = animator.GetAvatarMemory()->m_AvatarX;
    EXPECT_NEAR(place.t.x, 5.0f, 1e-6f);
    EXPECT_NEAR(place.q.y, 0.70710677f, 1e-6f);
    EXPECT_NEAR(place.s.x, 2.0f, 1e-6f);
    // The fourth component of the scale stays 1 while the other three become 2.
    EXPECT_EQ(place.s.w, 1.0f);
    animator.ReleaseAvatarData();
    EXPECT_FALSE(animator.IsAvatarDataInitialized());
    EXPECT_NE(animator.GetAvatarConstant(), nullptr) << "rebuilt when asked";
}

// Each asset-change message tears the bindings down (event 3 to the listeners) and frees the
// avatar records; the next use builds them again.
TEST_F(AnimatorTest, AssetChangeMessagesReleaseTheEvaluationData)
{
    for (const MessageIdentifier* message :
         {&kOnDidModifyAnimatorController, &kOnDidModifyMotion, &kOnDidDeleteMotion, &kOnDidModifyAvatar})
    {
        // A fresh animator for each message, so no teardown from an earlier round is counted.
        Animator& animator = Animated();
        ASSERT_NE(animator.GetAvatarConstant(), nullptr);
        int32_t tornDown = 0;
        // Without captures the lambda converts to a plain function pointer; the counter travels in
        // userData, and RemoveEvent is given the same pair as AddEvent.
        const auto listener = [](void* userData, Object*, int32_t kind) {
            // Other events reach this listener too and are not counted.
            if (kind == Animator::kEventBindingsTornDown)
                ++*static_cast<int32_t*>(userData);
        };
        animator.AddEvent(listener, &tornDown);
        MessageData none;
        animator.GetGameObject().SendMessageAny(*message, none);
        EXPECT_EQ(tornDown, 1) << message->name;
        EXPECT_FALSE(animator.IsAvatarDataInitialized()) << message->name;
        // Removed before the counter goes out of scope; otherwise a teardown while the animator is
        // destroyed could write to a dead variable.
        animator.RemoveEvent(listener, &tornDown);
        EXPECT_NE(animator.GetAvatarConstant(), nullptr);
        EXPECT_TRUE(animator.IsAvatarDataInitialized());
    }
}

// An optimized animator's skeleton before its first write: the avatar's default pose at the
// avatar's place, made global in a temporary the caller frees.
TEST_F(AnimatorTest, AnOptimizedAnimatorsSkeletonPoseIsTheDefaultPoseAtTheAvatarsPlace)
{
    Avatar& avatar = *CreateObject<Avatar>(kMemAnimation);
    pelvaro::animation::AvatarConstant& constant =
        hierarchytest::GenericAvatar(avatar.m_Allocator, {{-1, ""}, {0, "Hips"}, {1, "Hips/Leg"}}, {"", "Hips", "Leg"});
    skeleton::SkeletonPose* defaults = skeleton::CreateSkeletonPose(*constant.m_AvatarSkeleton, avatar.m_Allocator);
    // Poses are local to the parent: the hips are 1 above the root, the leg 0.5 below the hips.
    defaults->m_X[1].t = {0, 1, 0, 0};
    defaults->m_X[2].t = {0, -0.5f, 0, 0};
    constant.m_DefaultPose.Set(defaults);
    // Set before an animator refers to the avatar, so its data are built from this constant.
    avatar.m_Avatar = &constant;

    Animator& animator = Animated();
    animator.SetHasTransformHierarchy(false);
    animator.SetAvatarReference(PPtr<Avatar>(&avatar));
    root->SetPosition(Vector3f(3, 0, 0));
    bool temporary = false;
    const skeleton::SkeletonAffinePose* pose = animator.GetSkeletonAffinePose(temporary);
    ASSERT_NE(pose, nullptr);
    EXPECT_TRUE(temporary);
    EXPECT_EQ(pose->m_X[0].m_Translation, (math::float4{3, 0, 0, 0}));
    // Down the chain, the root's x of 3 carries over and y is 0 + 1 - 0.5 = 0.5.
    EXPECT_EQ(pose->m_X[2].m_Translation, (math::float4{3, 0.5f, 0, 0}));
    // The flag came back true, so the pose belongs to the caller and has to be handed back.
    animator.FreeSkeletonAffinePose(pose);

    // With a hierarchy there is no affine pose to give.
    Animator& withHierarchy = Animated();
    withHierarchy.SetAvatarReference(PPtr<Avatar>(&avatar));
    // The flag is still true from the first call; finding it false shows that it is written even
    // when no pose is returned.
    EXPECT_EQ(withHierarchy.GetSkeletonAffinePose(temporary), nullptr);
    EXPECT_FALSE(temporary);
    // Both animators go before the avatar they refer to, and the constant is detached before the
    // avatar is destroyed.
    DestroyGameObjectHierarchy(animator.GetGameObject());
    DestroyGameObjectHierarchy(withHierarchy.GetGameObject());
    avatar.m_Avatar = nullptr;
    Object::DestroySingle(&avatar);
}

TEST(AnimatorHash, NamesHashByTheirCrcAndNoNameIsZero)
{
    // The CRC-32 of these three bytes is 0x352441C2, which is 891568578. Sums from 0x80000000
    // upwards come out negative.
    EXPECT_EQ(Animator::StringToHash("abc", 3), 891568578);
    EXPECT_EQ(Animator::StringToHash("", 0), 0);
    // A null name gives 0 whatever the length says.
    EXPECT_EQ(Animator::StringToHash(nullptr, 4), 0);
    // The identifier is the name's CRC-32 read as signed.
    EXPECT_EQ(uint32_t(Animator::StringToHash("Base Layer.Idle", 15)), ComputeCRC32("Base Layer.Idle", 15));
}

struct AnimatorParameterTest : AnimatorTest
{
    AnimatorParameterTest()
    {
        clip = &fixtures::CreateAnimatorFloatClip();
        controller = CreateObject<AnimatorController>(kMemAnimation);
        animationwriter::ControllerDescription description;
        description.layers.resize(1);
        animationwriter::StateDescription idle;
        // One number serves as name and path ID, so a test can address the state as 0xA0 without
        // hashing.
        idle.nameID = idle.pathID = 0xA0;
        // An index into m_AnimationClips, where the fixture's clip is pushed as element 0 below.
        idle.clips = {0};
        description.stateMachines = {{idle}};
        description.parameters = {{kCount, kIntType, 3}, {kJump, kTriggerType, 0}, {kSpeed, kFloatType, 0}};
        controller->m_Controller = animationwriter::CreateControllerConstant(description, controller->m_Allocator);
        controller->m_AnimationClips.push_back(PPtr<AnimationClip>(clip));
        // Last, once the controller has its constant and its clip.
        playable.SetController(controller);
    }
    ~AnimatorParameterTest() override
    {
        // The animator lets go of the playable before the playable goes.
        if (root)
            DestroyGameObjectHierarchy(root->GetGameObject());
        // The playable lets go of the controller before it is destroyed, and the controller goes
        // before the clip it lists.
        playable.SetController(nullptr);
        Object::DestroySingle(controller);
        Object::DestroySingle(clip);
    }

    AnimationClip* clip = nullptr;
    AnimatorController* controller = nullptr;
    // As a member it is still alive while the destructor's body destroys the animator that plays
    // it.
    AnimatorControllerPlayable playable;
};

TEST_F(AnimatorParameterTest, WithoutAControllerParametersAnswerNoControllerSilently)
{
    // The fixture's playable is deliberately not played here, so the animator has nothing to pass
    // the calls to.
    Animator& animator = Animated();
    // Capturing starts before the calls, so a message from any of them would be seen.
    LogCapture log;
    EXPECT_EQ(animator.SetFloat(kSpeed, 1), Animator::kParameterNoController);
    EXPECT_EQ(animator.SetInteger(kCount, 1), Animator::kParameterNoController);
    EXPECT_EQ(animator.SetTrigger(kJump), Animator::kParameterNoController);
    EXPECT_EQ(animator.ResetTrigger(kJump), Animator::kParameterNoController);
    animator.Play(0xA0, 0, 0.0f);
    EXPECT_TRUE(log.GetMessages().empty());
}

// A write of the kind's own parameter reads back from the playable; an absent name and a
// parameter of another kind are refused.
template <class Value>
void ExpectParameterWrites(Animator& animator, const AnimatorControllerPlayable& playable,
                           int32_t (Animator::*set)(uint32_t, Value),
                           int32_t (AnimatorControllerPlayable::*get)(uint32_t, Value&) const, uint32_t own,
                           uint32_t otherKind, Value value)
{
    EXPECT_EQ((animator.*set)(own, value), kParameterDone);
    // Starts at zero, so a test value has to be nonzero for the comparison to show anything.
    Value read{};
    // Read from the playable and not through the animator, which shows that the write reached it.
    EXPECT_EQ((playable.*get)(own, read), kParameterDone);
    EXPECT_EQ(read, value);
    EXPECT_EQ((animator.*set)(kMissing, value), kParameterNotFound);
    EXPECT_EQ((animator.*set)(otherKind, value), kParameterWrongType);
}

TEST_F(AnimatorParameterTest, ParametersReachThePlayedControllerPlayable)
{
    Animator& animator = Animated();
    animator.Play(&playable);
    ExpectParameterWrites<int32_t>(animator, playable, &Animator::SetInteger, &AnimatorControllerPlayable::GetInteger,
                                   kCount, kJump, 9);
    // 0.25 has an exact binary form, so comparing floats for equality is sound.
    ExpectParameterWrites<float>(animator, playable, &Animator::SetFloat, &AnimatorControllerPlayable::GetFloat, kSpeed,
                                 kCount, 0.25f);
    EXPECT_EQ(animator.SetTrigger(kJump), kParameterDone);
    uint8_t jump = 0;
    // A trigger is read back through the bool getter: 1 once set, 0 after the reset.
    EXPECT_EQ(playable.GetBool(kJump, jump), kParameterDone);
    EXPECT_EQ(jump, 1);
    EXPECT_EQ(animator.ResetTrigger(kJump), kParameterDone);
    EXPECT_EQ(playable.GetBool(kJump, jump), kParameterDone);
    EXPECT_EQ(jump, 0);
}
// Played by the animator at 60 Hz through the engine's clock: a normal animator's controller steps in
// the animation phase by the frame's delta, a physics one never there.
TEST_F(AnimatorParameterTest, ThePlayedControllerStepsInTheUpdateModesPhaseAt60Hz)
{
    FakeClock clock{10.0};
    FakeMachineClock machineClock{clock};
    TimeManager* time = CreateObject<TimeManager>(kMemManager);
    // The plain object environment of this fixture sets up no time manager, so the test installs
    // its own.
    SetManagerAt(kTimeManagerSlot, time);
    time->ResetTime(true);
    time->Update();
    for (const int32_t updateMode : {Animator::kUpdateNormal, Animator::kUpdateAnimatePhysics})
    {
        Animator& animator = Animated();
        animator.SetUpdateMode(updateMode);
        animator.Play(&playable);
        DirectorManager& manager = GetDirectorManager();
        // Both rounds play the same playable, whose state may already have advanced in the first,
        // so progress is measured from here.
        const float start = playable.GetStateMachineMemory(0)->m_CurrentStatePreviousTime;
        double graphTime = 0;
        for (int32_t frame = 0; frame < 60; ++frame)
        {
            clock.Advance(1.0 / 60);
            time->Update();
            // The graph's clock moves before the phases run, so the controller steps by this
            // frame's delta.
            manager.AdvanceFrameClocks();
            const FrameData& frameData = animator.GetGraph()->m_FrameData;
            // Summing the deltas gives the time played whatever time the graph started at; 60
            // frames of 1/60 s make 1 s.
            graphTime += frameData.m_Time - frameData.m_PreviousTime;
            manager.RunPhase(kDirectorPhaseUpdate);
            manager.RunPhase(kDirectorPhasePreLegacyAnimation);
            manager.RunPhase(kDirectorPhasePostLegacyAnimation);
        }
        const float played = playable.GetStateMachineMemory(0)->m_CurrentStatePreviousTime - start;
        if (updateMode == Animator::kUpdateNormal)
        {
            EXPECT_NEAR(played, float(graphTime), 1e-4f);
            EXPECT_NEAR(graphTime, 1.0, 0.01) << "a second at 60 Hz";
        }
        else
        {
            // Exactly zero: the loop runs no fixed phase, so nothing may be added, not even a
            // rounding error.
            EXPECT_EQ(played, 0.0f);
        }
        // Stopped first, then an update phase runs, and the game object goes last, so the next
        // round can play the same playable.
        animator.Stop();
        manager.RunPhase(kDirectorPhaseUpdate);
        DestroyGameObjectHierarchy(animator.GetGameObject());
        // The fixture's destructor destroys root's game object if root is set; clearing it
        // prevents a second destruction.
        root = nullptr;
    }
    // The slot is emptied before the manager is destroyed, and the manager goes while the clocks
    // still exist.
    SetManagerAt(kTimeManagerSlot, nullptr);
    Object::DestroySingle(time);
}
} // namespace animator_component_tests
