// Animators updated as one batch on four workers: every evaluation and write job runs beside the
// others. Two hundred (more than the stack's job list holds) each write their clip's pose at
// their own state's time; write jobs announce the changes of hierarchies no component listens
// to, while listeners (and animators inside another's hierarchy) are told on the main thread.
// Flattened ones write their exposed transforms from their skeleton poses the same way.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "Runtime/Animation/Avatar/Avatar.h"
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
#include "Runtime/Core/Threads/ThreadIdentity.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Testing/FakeMachineClock.h"
#include "Testing/ObjectModelEnvironment.h"

namespace animator_update_concurrency_tests
{
using namespace pelvaro;
using namespace pelvaro::animation;

// Hears "OnTransformChanged" and counts where it was told.
class TransformChangeListener : public Kolvi::Component
{
    KV_DECLARE_OBJECT_CLASS_WITH_ID(TransformChangeListener, Kolvi::Component, 39, false)
public:
    TransformChangeListener(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    static void InitializeClass()
    {
        RegisterMessageHandler(kClassID, kOnTransformChanged, &OnChanged, kMessageParameterInt);
    }
    static void OnChanged(Object& receiver, int32_t, MessageData&)
    {
        ++static_cast<TransformChangeListener&>(receiver).changes;
        if (!CurrentThreadIsMainThread())
            s_ToldOffTheMainThread.fetch_add(1, std::memory_order_relaxed);
    }
    int32_t changes = 0;
    static inline std::atomic<int32_t> s_ToldOffTheMainThread{0};

protected:
    ~TransformChangeListener() override = default;
};

void RegisterClasses(ClassRegistry& registry)
{
    RegisterAnimatorClasses(registry);
    RegisterClassCallbacksOf<TimeManager>(registry);
    RegisterClassCallbacksOf<TransformChangeListener>(registry, &TransformChangeListener::InitializeClass);
}

class AnimatorUpdateConcurrency : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetManagerAt(kTimeManagerSlot, time);
        time->ResetTime(true);
        time->Update();
        ASSERT_FALSE(JobQueueExists());
        SetProcessorCountOverride(5);
        CreateJobQueue("Animator batch", "Animator batch worker");
        ASSERT_EQ(GetJobWorkerCount(), 4u);
        controller.AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    void TearDown() override
    {
        // An inner animator goes with the hierarchy it lies in.
        std::vector<Kolvi::GameObject*> roots;
        for (Animator* animator : animators)
            if (!animator->GetGameObject().QueryTransform()->GetParent())
                roots.push_back(&animator->GetGameObject());
        for (Kolvi::GameObject* root : roots)
            DestroyGameObjectHierarchy(*root);
        GetDirectorManager().RunPhase(kDirectorPhaseUpdate);
        Object::DestroySingle(&controller);
        Object::DestroySingle(&clip);
        if (avatar)
        {
            avatar->m_Avatar = nullptr;
            Object::DestroySingle(avatar);
        }
        SetManagerAt(kTimeManagerSlot, nullptr);
        Object::DestroySingle(time);
        DestroyJobQueue();
        SetProcessorCountOverride(0);
        DestroyAllLiveObjects();
    }

    // An animator playing the arm clip on its "Arm" child, under parent (a root without one).
    Animator& MakeAnimator(Transform* parent)
    {
        Kolvi::GameObject& gameObject = CreateGameObject("Animated", {"Transform", "Animator"});
        if (parent)
            gameObject.QueryTransform()->SetParent(parent, kLocalPositionStays);
        Kolvi::GameObject& arm = CreateGameObject("Arm", {"Transform"});
        arm.QueryTransform()->SetParent(gameObject.QueryTransform());
        Animator& animator = *gameObject.QueryComponent<Animator>();
        animator.SetControllerReference(PPtr<RuntimeAnimatorController>(&controller));
        animators.push_back(&animator);
        arms.push_back(arm.QueryTransform());
        return animator;
    }

    // The same without its transform hierarchy: a skeleton of the root and "Arm", the arm exposed.
    Animator& MakeFlattenedAnimator()
    {
        if (!avatar)
        {
            avatar = CreateObject<Avatar>(kMemAnimation);
            avatar->m_Avatar =
                &hierarchytest::GenericAvatar(avatar->m_Allocator, {{-1, ""}, {0, "Arm"}}, {"", "Arm"});
        }
        Animator& animator = MakeAnimator(nullptr);
        animator.SetHasTransformHierarchy(false);
        animator.SetAvatarReference(PPtr<Avatar>(avatar));
        return animator;
    }

    void StepFrames(int32_t frames)
    {
        for (int32_t frame = 0; frame < frames; ++frame)
            animatortest::StepAnimatorFrame(clock, *time);
    }

    // The arm of animator a at its clip's pose for the state's time.
    void ExpectArmAtStateTime(size_t a)
    {
        ASSERT_NE(animators[a]->GetGraph(), nullptr);
        const float stateTime = animators[a]->GetOwnedControllerPlayable()->GetStateMachineMemory(0)->m_CurrentStatePreviousTime;
        const Vector3f position = arms[a]->GetLocalPosition();
        EXPECT_NEAR(position.x, animatortest::kArmEnd[0] * stateTime, 1e-5f) << "animator " << a;
        EXPECT_NEAR(position.z, animatortest::kArmEnd[2] * stateTime, 1e-5f) << "animator " << a;
        // Half a second: thirty sixtieths (the first a little more, after the clock's reset).
        EXPECT_NEAR(stateTime, 0.5f, 1.0f / 60) << "animator " << a;
    }

    ObjectModelEnvironment environment{&RegisterClasses};
    FakeClock clock{10.0};
    FakeMachineClock machineClock{clock};
    TimeManager* time = CreateObject<TimeManager>(kMemManager);
    AnimationClip& clip = animatortest::CreateArmClip();
    AnimatorController& controller = fixtures::CreateControllerPlaying({PPtr<AnimationClip>(&clip)});
    Avatar* avatar = nullptr;
    std::vector<Animator*> animators;
    std::vector<Transform*> arms;
};

TEST_F(AnimatorUpdateConcurrency, TwoHundredAnimatorsOnFourWorkersEachWriteTheirOwnPose)
{
    constexpr int32_t kAnimators = 200;
    ASSERT_TRUE(Animator::JobListNeedsHeap(kAnimators)) << "the batch's job list is on the heap";
    for (int32_t a = 0; a < kAnimators; ++a)
        MakeAnimator(nullptr);
    StepFrames(30);
    for (size_t a = 0; a < size_t(kAnimators); ++a)
        ExpectArmAtStateTime(a);
}

TEST_F(AnimatorUpdateConcurrency, TwoHundredFlattenedAnimatorsOnFourWorkersEachWriteTheirExposedArm)
{
    for (int32_t a = 0; a < 200; ++a)
        MakeFlattenedAnimator();
    StepFrames(30);
    for (size_t a = 0; a < animators.size(); ++a)
        ExpectArmAtStateTime(a);
}

TEST_F(AnimatorUpdateConcurrency, WriteJobsAnnounceUnheardChangesAndListenersAreToldOnTheMainThread)
{
    // Every third animator's arm holds a listening hand; of the others every fourth holds a
    // second animator beside its arm, whose transforms the outer hierarchy's flush walks too.
    constexpr int32_t kOuterAnimators = 120;
    std::vector<TransformChangeListener*> listeners;
    std::vector<size_t> quiet;
    for (int32_t a = 0; a < kOuterAnimators; ++a)
    {
        MakeAnimator(nullptr);
        Transform& arm = *arms.back();
        if (a % 3 == 0)
        {
            Kolvi::GameObject& hand = CreateGameObject("Hand", {"Transform"});
            hand.QueryTransform()->SetParent(&arm);
            std::string error;
            listeners.push_back(static_cast<TransformChangeListener*>(
                ProduceAndAttachComponent(hand, TransformChangeListener::kClassID, error)));
            ASSERT_NE(listeners.back(), nullptr) << error;
        }
        else if (a % 4 == 0)
            MakeAnimator(arm.GetParent());
        else
            quiet.push_back(animators.size() - 1);
    }
    TransformChangeListener::s_ToldOffTheMainThread = 0;
    StepFrames(29);
    for (Transform* arm : arms)
    {
        arm->SetHasChanged(false);
        arm->GetLocalToWorldMatrix();
    }
    for (TransformChangeListener* listener : listeners)
        listener->changes = 0;
    StepFrames(1);

    EXPECT_EQ(TransformChangeListener::s_ToldOffTheMainThread.load(), 0);
    for (TransformChangeListener* listener : listeners)
        EXPECT_EQ(listener->changes, 1) << "the hand hears its arm's move once";
    for (size_t a = 0; a < animators.size(); ++a)
    {
        ExpectArmAtStateTime(a);
        EXPECT_TRUE(arms[a]->HasChanged()) << "animator " << a;
        EXPECT_EQ(arms[a]->GetPendingChanges(), 0u) << "animator " << a;
    }
    for (size_t a : quiet)
        EXPECT_FALSE(arms[a]->IsWorldCacheValid()) << "animator " << a;
}
} // namespace animator_update_concurrency_tests
