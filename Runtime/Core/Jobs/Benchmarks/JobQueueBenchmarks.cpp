#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/Core/Jobs/JobBatches.h"
#include "Runtime/Core/Jobs/JobQueue.h"

#if KOLVI_HAVE_TBB
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>
#include <tbb/task_group.h>
#endif

// Scheduling overhead of the job queue next to oneTBB on the same work: a 1,000-item parallel
// loop of a small body, and one empty job waited for.
namespace
{
constexpr int kItems = 1000;

JobQueue& BenchmarkQueue()
{
    static JobQueue queue(GetDefaultJobWorkerCount(), "Benchmark Job Queue", "Benchmark Worker");
    return queue;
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
    JobQueue& queue = BenchmarkQueue();
    Work work;
    for (auto _ : state)
    {
        JobFence fence;
        queue.ScheduleParallelJob(fence, &WorkItem, &work, kItems, nullptr);
        SyncFence(fence);
    }
    benchmark::DoNotOptimize(work.values.data());
}
BENCHMARK(BM_JobQueueParallelItems)->UseRealTime();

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
    JobQueue& queue = BenchmarkQueue();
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
BENCHMARK(BM_JobQueueParallelBatches)->UseRealTime();

void EmptyJob(void*)
{
}

void BM_JobQueueEmptyJobFence(benchmark::State& state)
{
    JobQueue& queue = BenchmarkQueue();
    for (auto _ : state)
    {
        JobFence fence;
        queue.ScheduleJob(fence, &EmptyJob, nullptr);
        SyncFence(fence);
    }
}
BENCHMARK(BM_JobQueueEmptyJobFence)->UseRealTime();

#if KOLVI_HAVE_TBB
void BM_TbbParallelForItems(benchmark::State& state)
{
    Work work;
    for (auto _ : state)
        tbb::parallel_for(
            tbb::blocked_range<int>(0, kItems, 1),
            [&work](const tbb::blocked_range<int>& range) {
                for (int i = range.begin(); i != range.end(); ++i)
                    WorkOn(work, unsigned(i));
            },
            tbb::simple_partitioner());
    benchmark::DoNotOptimize(work.values.data());
}
BENCHMARK(BM_TbbParallelForItems)->UseRealTime();

void BM_TbbParallelForAuto(benchmark::State& state)
{
    Work work;
    for (auto _ : state)
        tbb::parallel_for(0, kItems, [&work](int i) { WorkOn(work, unsigned(i)); });
    benchmark::DoNotOptimize(work.values.data());
}
BENCHMARK(BM_TbbParallelForAuto)->UseRealTime();

void BM_TbbEmptyTask(benchmark::State& state)
{
    tbb::task_group group;
    for (auto _ : state)
    {
        group.run([] {});
        group.wait();
    }
}
BENCHMARK(BM_TbbEmptyTask)->UseRealTime();
#endif
} // namespace
