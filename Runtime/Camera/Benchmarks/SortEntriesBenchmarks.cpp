// The job-assisted entry sort with no queue and with 0 to 4 workers beside std::sort of the same
// entries with the same comparator. Each run copies the unsorted entries first, on both sides.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "Runtime/Camera/RenderLoops/SortEntries.h"
#include "Runtime/Camera/RenderLoops/SortEntriesTestSupport.h"

namespace {

void BM_StdSortEntries(benchmark::State& state)
{
    const std::vector<SortTestEntry> unsorted = MakeSortTestEntries(size_t(state.range(0)), SortTestOrder::kRandom);
    std::vector<SortTestEntry> entries(unsorted.size());
    for (auto _ : state)
    {
        std::copy(unsorted.begin(), unsorted.end(), entries.begin());
        std::sort(entries.begin(), entries.end(), SortTestByKey{});
        benchmark::DoNotOptimize(entries.data());
    }
}

// Range 1: workers, -1 for no queue.
void BM_StartSortEntries(benchmark::State& state)
{
    const std::vector<SortTestEntry> unsorted = MakeSortTestEntries(size_t(state.range(0)), SortTestOrder::kRandom);
    std::vector<SortTestEntry> entries(unsorted.size());
    std::unique_ptr<JobQueue> queue;
    if (state.range(1) >= 0)
        queue = std::make_unique<JobQueue>(uint32_t(state.range(1)), "Sort Benchmark Queue", "Sort Worker");
    for (auto _ : state)
    {
        std::copy(unsorted.begin(), unsorted.end(), entries.begin());
        JobFence fence;
        StartSort(entries.data(), entries.size(), SortTestByKey{}, fence, queue.get());
        SyncFence(fence);
        benchmark::DoNotOptimize(entries.data());
    }
}

} // namespace

BENCHMARK(BM_StdSortEntries)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_StartSortEntries)
    ->ArgsProduct({{10000, 100000}, {-1, 0, 4}})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
