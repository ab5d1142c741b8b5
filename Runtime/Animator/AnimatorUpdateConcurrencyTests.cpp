// Two hundred animators (more than the stack's job list holds) updated as one batch on four
// workers for half a second: every evaluation and write job runs beside the others, and every
// animator writes its clip's pose at its own state's time.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Animation/Controller/AnimatorControllerTestSupport.h"
#include "Runtime/Animator/Animator.h"
#include "Runtime/Animator/AnimatorUpdateTestSupport.h"
#include "Runtime/Animator/Playables/AnimatorControllerPlayable.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Threads/ProcessorCount.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Testing/FakeMachineClock.h"
#include "Testing/ObjectModelEnvironment.h"

namespace animator_update_concurrency_tests
{
using namespace pelvaro;
using namespace pelvaro::animation;

void RegisterClasses(ClassRegistry& registry)
{
    RegisterAnimatorClasses(registry);
    RegisterClassCallbacksOf<TimeManager>(registry);
}

TEST(AnimatorUpdateConcurrency, TwoHundredAnimatorsOnFourWorkersEachWriteTheirOwnPose)
{
    constexpr int32_t kAnimators = 200;
    ASSERT_TRUE(Animator::JobListNeedsHeap(kAnimators)) << "the batch's job list is on the heap";
    ObjectModelEnvironment environment{&RegisterClasses};
    FakeClock clock{10.0};
    FakeMachineClock machineClock{clock};
    TimeManager* time = CreateObject<TimeManager>(kMemManager);
    SetManagerAt(kTimeManagerSlot, time);
    time->ResetTime(true);
    time->Update();
    ASSERT_FALSE(JobQueueExists());
    SetProcessorCountOverride(5);
    CreateJobQueue("Animator batch", "Animator batch worker");
    ASSERT_EQ(GetJobWorkerCount(), 4u);

    AnimationClip& clip = animatortest::CreateArmClip();
    AnimatorController& controller = fixtures::CreateControllerPlaying({PPtr<AnimationClip>(&clip)});
    controller.AwakeFromLoad(kDefaultAwakeFromLoad);
    std::vector<Animator*> animators;
    std::vector<Transform*> arms;
    for (int32_t a = 0; a < kAnimators; ++a)
    {
        Kolvi::GameObject& gameObject = CreateGameObject("Animated", {"Transform", "Animator"});
        Kolvi::GameObject& arm = CreateGameObject("Arm", {"Transform"});
        arm.QueryTransform()->SetParent(gameObject.QueryTransform());
        Animator& animator = *gameObject.QueryComponent<Animator>();
        animator.SetControllerReference(PPtr<RuntimeAnimatorController>(&controller));
        animators.push_back(&animator);
        arms.push_back(arm.QueryTransform());
    }
    for (int32_t frame = 0; frame < 30; ++frame)
        animatortest::StepAnimatorFrame(clock, *time);
    for (int32_t a = 0; a < kAnimators; ++a)
    {
        ASSERT_NE(animators[size_t(a)]->GetGraph(), nullptr);
        const float stateTime =
            animators[size_t(a)]->GetOwnedControllerPlayable()->GetStateMachineMemory(0)->m_CurrentStatePreviousTime;
        const Vector3f position = arms[size_t(a)]->GetLocalPosition();
        EXPECT_NEAR(position.x, animatortest::kArmEnd[0] * stateTime, 1e-5f) << "animator " << a;
        EXPECT_NEAR(position.z, animatortest::kArmEnd[2] * stateTime, 1e-5f) << "animator " << a;
        // Half a second: thirty sixtieths (the first a little more, after the clock's reset).
        EXPECT_NEAR(stateTime, 0.5f, 1.0f / 60) << "animator " << a;
    }
    for (Animator* animator : animators)
        DestroyGameObjectHierarchy(animator->GetGameObject());
    GetDirectorManager().RunPhase(kDirectorPhaseUpdate);
    Object::DestroySingle(&controller);
    Object::DestroySingle(&clip);
    SetManagerAt(kTimeManagerSlot, nullptr);
    Object::DestroySingle(time);
    DestroyJobQueue();
    SetProcessorCountOverride(0);
    DestroyAllLiveObjects();
}
} // namespace animator_update_concurrency_tests
