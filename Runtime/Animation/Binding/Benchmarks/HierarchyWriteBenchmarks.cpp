// WriteTransformValues for 100 animators of 60 bound transforms (a position and a rotation each),
// one job an animator on the process-wide queue (one shared entry) with 1, 2, 4 and 8 workers, and
// with none (the main thread alone, the serial cost the others divide); the values alternate
// between two poses so every write stores. The row: 4 workers in at most 0.4 times the time of 1.
#include <benchmark/benchmark.h>

#include <atomic>
#include <string>
#include <vector>

#include "Runtime/Animation/Binding/AnimatorHierarchyBinding.h"
#include "Runtime/Animation/Binding/AnimatorHierarchyBindingTestSupport.h"
#include "Runtime/Animation/Constant/ChainedAllocator.h"
#include "Runtime/Animator/Director/DirectorPlayer.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Core/Threads/ProcessorCount.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
using namespace hierarchytest;

constexpr int kAnimators = 100;
constexpr int kTransforms = 60;

// The pointers are borrowed: the value arrays come from the benchmark's allocator, the transform
// belongs to its game object, and the targets are handed back through
// ReleaseAnimatorBindingTargets at the end.
struct AnimatorJob
{
    AnimatorBindingTargets* targets = nullptr;
    ValueArray* poses[2] = {};
    Transform* root = nullptr;
};

// One instance serves the whole run and is read by every job at once. Only onWorkers changes while
// jobs run; pose changes between a sync and the next schedule, so it needs no atomic.
struct Jobs
{
    AnimatorJob* animators;
    int pose;
    int mainThread;
    // Jobs the workers took, to show the share the main thread left them.
    alignas(64) std::atomic<int64_t> onWorkers{0};
};

// Runs once for each index from 0 to 99. Each index has its own targets, poses and root, so two
// jobs never write the same transform.
void WriteAnimator(void* userData, unsigned index)
{
    Jobs& jobs = *static_cast<Jobs*>(userData);
    AnimatorJob& job = jobs.animators[index];
    // The main thread can take jobs too, so its number is compared to count only the others.
    // Relaxed order is enough because the counter publishes no other data.
    if (GetJobThreadNumber() != jobs.mainThread)
        jobs.onWorkers.fetch_add(1, std::memory_order_relaxed);
    WriteTransformValues(*job.targets, *job.poses[jobs.pose], job.root);
}

void BM_WriteTransformValues(benchmark::State& state)
{
    const int workers = int(state.range(0));
    // One more than the workers, leaving a processor for the main thread: an argument of 4 sets 5,
    // and 0 sets 1. It must come before the queue is created.
    SetProcessorCountOverride(workers + 1);
    ObjectModelEnvironment environment{&RegisterAnimatorClasses};
    CreateJobQueue("Animation", "Animation Worker");
    {
        memory::ChainedAllocator allocator;
        const AvatarConstant& avatar = GenericAvatar(allocator, {}, {});
        SetBuilder builder;
        for (int t = 0; t < kTransforms; ++t)
        {
            const uint32_t path = PathID("Bone" + std::to_string(t));
            builder.transforms.push_back({path, int32_t(kBindTransformPosition)});
            builder.transforms.push_back({path, int32_t(kBindTransformRotation)});
        }
        const AnimationSetBindings& set = builder.Build(builder.transforms.size(), allocator);

        // Sized once and never grown, since Jobs keeps the raw data() pointer.
        std::vector<AnimatorJob> animators(kAnimators);
        for (int a = 0; a < kAnimators; ++a)
        {
            AnimatorJob& job = animators[size_t(a)];
            job.root = CreateGameObject("Animator", {"Transform"}).QueryTransform();
            // The bones sit directly under the root with the names hashed into the set's paths,
            // and must be parented before the binding below looks for them.
            for (int t = 0; t < kTransforms; ++t)
                CreateGameObject(("Bone" + std::to_string(t)).c_str(), {"Transform"}).QueryTransform()->SetParent(job.root);
            job.targets = BindAnimationSetToHierarchy(set, *job.root, avatar, nullptr, false, allocator);
            for (int p = 0; p < 2; ++p)
            {
                job.poses[p] = CreateValueArray(*job.targets->evaluationMemory->valueConstant, allocator);
                for (uint32_t i = 0; i < kTransforms; ++i)
                {
                    // Pose 0 puts bone 7 at (0, 7, 0) and pose 1 at (1, 7, 0), so consecutive
                    // iterations never write equal positions.
                    job.poses[p]->m_PositionValues[i] = math::float4{float(p), float(i), 0, 0};
                    job.poses[p]->m_QuaternionValues[i] = math::float4{0, float(p) * 0.5f, 0, 1};
                }
            }
        }

        Jobs jobs{animators.data(), 0, GetJobThreadNumber()};
        for (auto _ : state)
        {
            JobFence fence;
            ScheduleParallelJob(fence, &WriteAnimator, &jobs, kAnimators, nullptr, kJobStartByWorker | kJobSharedEntry);
            // Waits for all 100 jobs; flipping the pose earlier would let running jobs read a mix
            // of both.
            SyncFence(fence);
            jobs.pose ^= 1;
        }
        state.counters["workers"] = double(GetJobWorkerCount());
        // A share from 0 to 1: 10 iterations with 750 jobs taken by workers give 0.75.
        state.counters["on_workers"] = double(jobs.onWorkers.load()) / double(state.iterations() * kAnimators);
        state.counters["transforms"] = double(kAnimators * kTransforms);
        // The targets go back while the allocator they came from and the bound transforms still
        // exist.
        for (AnimatorJob& job : animators)
            ReleaseAnimatorBindingTargets(job.targets, allocator);
        DestroyAllLiveObjects();
    }
    DestroyJobQueue();
    SetProcessorCountOverride(0);
}
// Wall clock time is used because the main thread's CPU time would leave out work done on the
// workers.
BENCHMARK(BM_WriteTransformValues)->Arg(0)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime()->Unit(benchmark::kMicrosecond);
} // namespace
