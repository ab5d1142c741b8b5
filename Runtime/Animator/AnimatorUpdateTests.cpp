#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Content/AnimationWriter.h"
#include "Runtime/Animation/Binding/AnimatorHierarchyBindingTestSupport.h"
#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/Animation/Controller/AnimatorControllerTestSupport.h"
#include "Runtime/Animator/Animator.h"
#include "Runtime/Animator/Director/DirectorManager.h"
#include "Runtime/Animator/Evaluation/AvatarEvaluation.h"
#include "Runtime/Animator/Playables/AnimatorControllerPlayable.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Renderers/Renderer.h"
#include "Testing/FakeClock.h"
#include "Testing/FakeMachineClock.h"
#include "Testing/ObjectModelEnvironment.h"

namespace animator_update_tests
{
using namespace pelvaro;
using namespace pelvaro::animation;

void RegisterUpdateTestClasses(ClassRegistry& registry)
{
    RegisterAnimatorClasses(registry);
    RegisterRendererClasses(registry);
    RegisterClassCallbacksOf<TimeManager>(registry);
}

// The clip moves "Arm" from (0, 0, 0) at 0 s to (1, 2, 3) at 1 s, linearly.
constexpr float kArmEnd[3] = {1, 2, 3};

AnimationClip& CreateArmClip()
{
    AnimationClip& clip = *CreateObject<AnimationClip>(kMemAnimation);
    GenericBinding binding;
    binding.path = hierarchytest::PathID("Arm");
    binding.attribute = int32_t(kBindTransformPosition);
    binding.classID = kClassID_Transform;
    clip.m_ClipBindingConstant.genericBindings.push_back(binding);
    animationwriter::ClipCurves curves;
    curves.denseCurveCount = 3;
    curves.denseFrameCount = 2;
    curves.denseSampleRate = 1;
    curves.denseSamples = {0, 0, 0, kArmEnd[0], kArmEnd[1], kArmEnd[2]};
    clip.m_MuscleClip = animationwriter::CreateClipMuscleConstant(curves, clip.m_Allocator);
    clip.m_MuscleClipSize = uint32_t(clip.m_Allocator.GetReservedBytes());
    return clip;
}

struct AnimatorUpdateTest : ::testing::Test
{
    AnimatorUpdateTest()
    {
        SetManagerAt(kTimeManagerSlot, time);
        time->ResetTime(true);
        time->Update();
        clip = &CreateArmClip();
        controller = &fixtures::CreateControllerPlaying({PPtr<AnimationClip>(clip)});
        controller->AwakeFromLoad(kDefaultAwakeFromLoad);
        if (!JobQueueExists())
        {
            CreateJobQueue("Animator tests", "Animator test worker");
            ownsQueue = true;
        }
    }
    ~AnimatorUpdateTest() override
    {
        for (Transform* root : roots)
            DestroyGameObjectHierarchy(root->GetGameObject());
        GetDirectorManager().RunPhase(kDirectorPhaseUpdate);
        Object::DestroySingle(controller);
        Object::DestroySingle(clip);
        SetManagerAt(kTimeManagerSlot, nullptr);
        Object::DestroySingle(time);
        if (ownsQueue)
            DestroyJobQueue();
        DestroyAllLiveObjects();
    }

    struct Character
    {
        Animator* animator = nullptr;
        Transform* arm = nullptr;
    };
    // An animator playing the controller over a root and its child "Arm" (held at (5, 5, 5)); with
    // a renderer on the arm when asked.
    Character Animated(int32_t cullingMode, bool renderer)
    {
        Kolvi::GameObject& gameObject = CreateGameObject("Animated", {"Transform", "Animator"});
        Transform* root = gameObject.QueryTransform();
        roots.push_back(root);
        Kolvi::GameObject& arm = renderer ? CreateGameObject("Arm", {"Transform", "MeshRenderer"})
                                          : CreateGameObject("Arm", {"Transform"});
        arm.QueryTransform()->SetParent(root);
        arm.QueryTransform()->SetLocalPosition(Vector3f(5, 5, 5));
        Animator& animator = *gameObject.QueryComponent<Animator>();
        animator.SetCullingMode(cullingMode);
        animator.RebuildRenderers();
        animator.SetControllerReference(PPtr<RuntimeAnimatorController>(controller));
        return {&animator, arm.QueryTransform()};
    }

    // One frame at 60 Hz: the clocks, then the frame's director phases. The graph's time after it.
    double Frame(const Animator& animator)
    {
        clock.Advance(1.0 / 60);
        time->Update();
        DirectorManager& manager = GetDirectorManager();
        manager.AdvanceFrameClocks();
        for (int32_t phase : {kDirectorPhaseUpdate, kDirectorPhasePreLegacyAnimation, kDirectorPhasePostLegacyAnimation})
            manager.RunPhase(phase);
        return animator.GetGraph() ? animator.GetGraph()->m_FrameData.m_Time : -1.0;
    }

    ObjectModelEnvironment environment{&RegisterUpdateTestClasses};
    FakeClock clock{10.0};
    FakeMachineClock machineClock{clock};
    TimeManager* time = CreateObject<TimeManager>(kMemManager);
    AnimationClip* clip = nullptr;
    AnimatorController* controller = nullptr;
    std::vector<Transform*> roots;
    bool ownsQueue = false;
};

TEST_F(AnimatorUpdateTest, TheControllerPlaysItsClipIntoTheBoundTransformsAt60Hz)
{
    const Character character = Animated(Animator::kCullAlwaysAnimate, false);
    Animator& animator = *character.animator;
    ASSERT_NE(animator.GetOwnedControllerPlayable(), nullptr);
    ASSERT_NE(animator.GetGraph(), nullptr) << "the owned controller plays";
    EXPECT_EQ(animator.GetBoundPlayable(), animator.GetOwnedControllerPlayable());
    for (int32_t frame = 1; frame <= 45; ++frame)
    {
        const double graphTime = Frame(animator);
        ASSERT_TRUE(animator.HasCompleteEvaluationData());
        if (frame != 29 && frame != 31 && frame != 45)
            continue;
        // The state plays from 0 by the graph's deltas: the clip's sample at the graph's time.
        const Vector3f position = character.arm->GetLocalPosition();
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
        EXPECT_EQ(animator.IsRenderVisible(), c.writes) << "culling " << c.cullingMode;
        for (int32_t frame = 0; frame < 10; ++frame)
            Frame(animator);
        const Vector3f position = character.arm->GetLocalPosition();
        if (c.writes)
            EXPECT_NEAR(position.x, kArmEnd[0] * float(animator.GetGraph()->m_FrameData.m_Time), 1e-5f);
        else
            EXPECT_EQ(position.x, 5.0f) << "culling " << c.cullingMode << " writes nothing while invisible";
        EXPECT_EQ(animator.GetAvatarMemory()->m_FirstEval, c.firstEvalAfter) << "culling " << c.cullingMode;
        DestroyGameObjectHierarchy(animator.GetGameObject());
        roots.pop_back();
        GetDirectorManager().RunPhase(kDirectorPhaseUpdate);
    }
}

TEST_F(AnimatorUpdateTest, TheUpdateModePicksThePassesPhases)
{
    struct Case
    {
        int32_t updateMode;
        int32_t stateMachinePhase;
        int32_t writePhase;
    };
    const Case cases[] = {
        {Animator::kUpdateNormal, kDirectorPhasePreLegacyAnimation, kDirectorPhasePostLegacyAnimation},
        {Animator::kUpdateAnimatePhysics, kDirectorPhaseFixedUpdate, kDirectorPhaseAfterFixedPhysics},
        {Animator::kUpdateUnscaledTime, kDirectorPhasePreLegacyAnimation, kDirectorPhasePostLegacyAnimation},
    };
    for (const Case& c : cases)
    {
        const Character character = Animated(Animator::kCullAlwaysAnimate, false);
        character.animator->SetUpdateMode(c.updateMode);
        dynamic_array<DirectorPhaseCallback> callbacks{kMemTempAlloc};
        character.animator->GetPhaseCallbacks(callbacks);
        ASSERT_EQ(callbacks.size(), 2u);
        EXPECT_EQ(callbacks[0].phase, c.stateMachinePhase) << "mode " << c.updateMode;
        EXPECT_EQ(callbacks[1].phase, c.writePhase) << "mode " << c.updateMode;
        EXPECT_NE(callbacks[0].function, callbacks[1].function);
    }
}

TEST(AnimatorJobList, ABatchOf100KeepsItsJobListOnTheStackAndOf200NeedsTheHeap)
{
    EXPECT_FALSE(Animator::JobListNeedsHeap(1));
    EXPECT_FALSE(Animator::JobListNeedsHeap(100));
    EXPECT_FALSE(Animator::JobListNeedsHeap(124)) << "124 x 16 + 15 = 1999 bytes";
    EXPECT_TRUE(Animator::JobListNeedsHeap(125)) << "125 x 16 + 15 = 2015 bytes";
    EXPECT_TRUE(Animator::JobListNeedsHeap(200));
}
} // namespace animator_update_tests
