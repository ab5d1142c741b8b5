#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/Core/Jobs/JobBatches.h"
#include "Runtime/Core/Jobs/JobQueue.h"

#if KOLVI_HAVE_TBB
#include <tbb/blocked_range.h>
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>
#endif

// Scheduling overhead of the job queue next to oneTBB on the same work: a 1,000-item parallel
// loop of a small body, and one empty job waited for. Each benchmark runs with 1, 2 and 8
// workers (the argument); oneTBB gets an arena of the same threads (the workers and the caller).
namespace
{
constexpr int kItems = 1000;

void WithWorkerCounts(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgName("workers")->Arg(1)->Arg(2)->Arg(8)->UseRealTime();
}

// One queue per worker count, made on first use and kept, so its workers are warm.
JobQueue& BenchmarkQueue(const benchmark::State& state)
{
    static JobQueue one(1, "Benchmark Job Queue", "Benchmark Worker");
    static JobQueue two(2, "Benchmark Job Queue", "Benchmark Worker");
    static JobQueue eight(8, "Benchmark Job Queue", "Benchmark Worker");
    switch (state.range(0))
    {
    case 1:
        return one;
    case 2:
        return two;
    default:
        return eight;
    }
}

struct Work
{
    std::vector<float> values = std::vector<float>(kItems, 1.0f);
};

inline void WorkOn(Work& work, unsigned index)
{
    work.values[index] = work.values[index] * 1.0001f + 0.5f;
}

void WorkItem(void* data, unsigned index)
{
    WorkOn(*static_cast<Work*>(data), index);
}

void BM_JobQueueParallelItems(benchmark::State& state)
{
    JobQueue& queue = BenchmarkQueue(state);
    Work work;
    for (auto _ : state)
    {
        JobFence fence;
        queue.ScheduleParallelJob(fence, &WorkItem, &work, kItems, nullptr);
        SyncFence(fence);
    }
    benchmark::DoNotOptimize(work.values.data());
}
BENCHMARK(BM_JobQueueParallelItems)->Apply(WithWorkerCounts);

struct BatchedWork
{
    Work* work;
    JobBatchRecord batches[kMaxJobBatches];
};

void WorkBatch(void* data, unsigned index)
{
    auto* batched = static_cast<BatchedWork*>(data);
    const JobBatchRecord& batch = batched->batches[index];
    for (uint64_t i = batch.start; i < batch.start + batch.count; ++i)
        WorkOn(*batched->work, unsigned(i));
}

void BM_JobQueueParallelBatches(benchmark::State& state)
{
    JobQueue& queue = BenchmarkQueue(state);
    Work work;
    BatchedWork batched{&work, {}};
    for (auto _ : state)
    {
        const uint32_t count = BuildJobBatches(batched.batches, kItems, 16, queue.GetWorkerCount());
        JobFence fence;
        queue.ScheduleParallelJob(fence, &WorkBatch, &batched, int32_t(count), nullptr);
        SyncFence(fence);
    }
    benchmark::DoNotOptimize(work.values.data());
}
BENCHMARK(BM_JobQueueParallelBatches)->Apply(WithWorkerCounts);

void EmptyJob(void*)
{
}

void BM_JobQueueEmptyJobFence(benchmark::State& state)
{
    JobQueue& queue = BenchmarkQueue(state);
    for (auto _ : state)
    {
        JobFence fence;
        queue.ScheduleJob(fence, &EmptyJob, nullptr);
        SyncFence(fence);
    }
}
BENCHMARK(BM_JobQueueEmptyJobFence)->Apply(WithWorkerCounts);

#if KOLVI_HAVE_TBB
// The arena has the workers and the caller; the control lets oneTBB make as many workers as
// the largest count asks for, even beyond the processors (as the job queue does).
template <typename Loop>
void RunInArena(benchmark::State& state, Loop loop)
{
    static tbb::global_control parallelism(tbb::global_control::max_allowed_parallelism, 9);
    tbb::task_arena arena(int(state.range(0)) + 1);
    arena.execute(loop);
}

void BM_TbbParallelForItems(benchmark::State& state)
{
    Work work;
    RunInArena(state, [&state, &work] {
        for (auto _ : state)
            tbb::parallel_for(
                tbb::blocked_range<int>(0, kItems, 1),
                [&work](const tbb::blocked_range<int>& range) {
                    for (int i = range.begin(); i != range.end(); ++i)
                        WorkOn(work, unsigned(i));
                },
                tbb::simple_partitioner());
    });
    benchmark::DoNotOptimize(work.values.data());
}
BENCHMARK(BM_TbbParallelForItems)->Apply(WithWorkerCounts);

void BM_TbbParallelForAuto(benchmark::State& state)
{
    Work work;
    RunInArena(state, [&state, &work] {
        for (auto _ : state)
            tbb::parallel_for(0, kItems, [&work](int i) { WorkOn(work, unsigned(i)); });
    });
    benchmark::DoNotOptimize(work.values.data());
}
BENCHMARK(BM_TbbParallelForAuto)->Apply(WithWorkerCounts);

void BM_TbbEmptyTask(benchmark::State& state)
{
    RunInArena(state, [&state] {
        tbb::task_group group;
        for (auto _ : state)
        {
            group.run([] {});
            group.wait();
        }
    });
}
BENCHMARK(BM_TbbEmptyTask)->Apply(WithWorkerCounts);
#endif
} // namespace
