// Per-object light lists of 10,000 random nodes and 8 lights, inline and with 0 and 4 workers,
// beside the single-threaded oracle that tests every light against every node by the same rules.
#include <benchmark/benchmark.h>

#include <memory>

#include "Runtime/Camera/Culling/PerObjectLightListsTestSupport.h"

namespace {

// Both benchmarks build their scene through the same helper, so the oracle and the job version see
// equal lights and nodes. Scene and queue are made once before timing, while the result lists are
// built anew in every iteration and their allocation is measured too.
void MakeBenchmarkScene(LitTestScene& scene, int64_t nodeCount)
{
    AddSixTestLights(scene);
    scene.AddLight({.type = kLightSpot, .intensity = 2.5f, .position = {-10, 5, -25}, .range = 45}, 1);
    scene.AddLight({.type = kLightPoint, .intensity = 1.2f, .renderMode = 1, .position = {0, -10, 0}, .range = 30}, 2);
    scene.AddRandomNodes(int32_t(nodeCount), 8);
}

void BM_PerObjectLightListsOracle(benchmark::State& state)
{
    LitTestScene scene;
    MakeBenchmarkScene(scene, state.range(0));
    for (auto _ : state)
    {
        OracleLightLists lists = OracleLightListsOf(scene);
        benchmark::DoNotOptimize(lists.perNode.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Range 1: workers, -1 for no queue.
void BM_PerObjectLightLists(benchmark::State& state)
{
    LitTestScene scene;
    MakeBenchmarkScene(scene, state.range(0));
    std::unique_ptr<JobQueue> queue;
    // Zero workers still makes a queue; only -1 leaves the pointer null, which is the inline case.
    if (state.range(1) >= 0)
        queue = std::make_unique<JobQueue>(uint32_t(state.range(1)), "Light List Benchmark Queue", "Light List Worker");
    for (auto _ : state)
    {
        JobFence fence;
        dynamic_array<LightImportancePair> pairs(kMemTempJobAlloc);
        dynamic_array<uint32_t> offsets = dynamic_array<uint32_t>(kMemTempJobAlloc);
        BuildPerObjectLightLists(fence, {}, scene.nodes, scene.Groups(), pairs, offsets, queue.get());
        // Must come before the pairs are read and before the arrays, which the jobs fill, go out
        // of scope.
        SyncFence(fence);
        benchmark::DoNotOptimize(pairs.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_PerObjectLightListsOracle)->Arg(10000)->Unit(benchmark::kMicrosecond)->UseRealTime();
// Wall time is reported because work done on worker threads would not show in the main thread's
// CPU time.
BENCHMARK(BM_PerObjectLightLists)->ArgsProduct({{10000}, {-1, 0, 4}})->Unit(benchmark::kMicrosecond)->UseRealTime();
