// Two animators with disjoint hierarchies write their transforms in parallel jobs; the main
// thread then flushes each root once, and every written transform hears of its change once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Animation/Binding/AnimatorHierarchyBinding.h"
#include "Runtime/Animation/Binding/AnimatorHierarchyBindingTestSupport.h"
#include "Runtime/Animation/Constant/ChainedAllocator.h"
#include "Runtime/Animator/Director/DirectorPlayer.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Testing/TestComponents.h"

namespace
{
using namespace hierarchytest;

// Runs once the environment is built with it, so the class registry knows the animator and
// recording classes before an object is created.
void RegisterConcurrencyTestClasses(ClassRegistry& registry)
{
    RegisterAnimatorClasses(registry);
    RegisterTestComponents(registry);
}

constexpr int kAnimators = 2;
constexpr int kBones = 30;

// The job index picks one element, so parallel calls share no record. The root serves twice: as
// the transform the job skips and as the start of the main thread's flush.
struct AnimatorJob
{
    AnimatorBindingTargets* targets = nullptr;
    Transform* root = nullptr;
};

void WriteAnimator(void* userData, unsigned index)
{
    AnimatorJob& job = static_cast<AnimatorJob*>(userData)[index];
    WriteTransformValues(*job.targets, *job.targets->evaluationMemory->values, job.root);
}

TEST(AnimatorHierarchyBindingConcurrency, ParallelWritesAreAnnouncedOnceByTheMainThreadsFlush)
{
    ObjectModelEnvironment environment{&RegisterConcurrencyTestClasses};
    CreateJobQueue("Animation", "Animation Worker");
    memory::ChainedAllocator allocator;
    const AvatarConstant& avatar = GenericAvatar(allocator, {}, {});
    SetBuilder builder;
    // Every bone gets two bindings, so a job writes it twice. The pending flags gather both writes
    // until the flush, which is why one announcement a bone is expected.
    for (int b = 0; b < kBones; ++b)
    {
        builder.transforms.push_back({PathID("Bone" + std::to_string(b)), int32_t(kBindTransformPosition)});
        builder.transforms.push_back({PathID("Bone" + std::to_string(b)), int32_t(kBindTransformRotation)});
    }
    // Passing the full count of 60 marks all bindings as animated, so no constant values are
    // needed. Both animators bind this one set.
    const AnimationSetBindings& set = builder.Build(builder.transforms.size(), allocator);

    AnimatorJob jobs[kAnimators];
    std::vector<std::string> names;
    for (int a = 0; a < kAnimators; ++a)
    {
        Kolvi::GameObject& rootObject = CreateGameObject(("Animator" + std::to_string(a)).c_str(), {"Transform"});
        jobs[a].root = rootObject.QueryTransform();
        for (int b = 0; b < kBones; ++b)
        {
            const std::string name = "Bone" + std::to_string(b);
            Transform& bone = *CreateGameObject(name.c_str(), {"Transform", "RecordingComponent"}).QueryTransform();
            // Parenting in order makes bone b the root's child b, which the final position check
            // relies on.
            bone.SetParent(jobs[a].root);
        }
        jobs[a].targets = BindAnimationSetToHierarchy(set, *jobs[a].root, avatar, nullptr, false, allocator);
        ValueArray& values = *jobs[a].targets->evaluationMemory->values;
        // Value b belongs to bone b, as the positions are numbered in binding order. The x of 1 or
        // 2 names the animator, so a write into the other hierarchy would show.
        for (uint32_t b = 0; b < values.m_PositionCount; ++b)
            values.m_PositionValues[b] = math::float4{float(a + 1), float(b), 0, 0};
        // Clears what setup left pending, so the events counted later stem from the jobs alone.
        jobs[a].root->FlushPendingChanges();
    }
    RecordingComponent::s_Events.clear();

    JobFence fence;
    ScheduleParallelJob(fence, &WriteAnimator, jobs, kAnimators, nullptr);
    // The jobs must be done before the main thread reads the events or flushes.
    SyncFence(fence);
    EXPECT_TRUE(RecordingComponent::s_Events.empty()) << "the jobs announce nothing";
    for (AnimatorJob& job : jobs)
        FlushHierarchyChanges(*job.root);

    int32_t changes = 0;
    for (const ComponentEvent& event : RecordingComponent::s_Events)
        if (event.what == "OnTransformChanged")
        {
            ++changes;
            EXPECT_EQ(event.value & kPositionChanged, int32_t(kPositionChanged)) << event.owner;
        }
    // 2 animators with 30 bones give 60. The roots carry no recording component, and announcing
    // each binding apart would give 120.
    EXPECT_EQ(changes, kAnimators * kBones);
    for (int a = 0; a < kAnimators; ++a)
        for (int b = 0; b < kBones; ++b)
            EXPECT_EQ(jobs[a].root->GetChild(b).GetLocalPosition(), Vector3f(float(a + 1), float(b), 0));

    // The targets are released while the bones they watch are still alive.
    for (AnimatorJob& job : jobs)
        ReleaseAnimatorBindingTargets(job.targets, allocator);
    DestroyAllLiveObjects();
    DestroyJobQueue();
}
} // namespace
