// A frame of a canvas of 10,000 quads in which nothing changed, with the heap allocations it makes
// counted (the "allocations" counter is per frame and must stay 0).
#include <benchmark/benchmark.h>

#include "Runtime/Canvas/Benchmarks/CanvasBenchmarkScene.h"
#include "Runtime/Core/GameObjects/Benchmarks/HeapCounted/AllocationCounter.h"

namespace
{
void BM_CanvasSteadyFrameAllocations(benchmark::State& state)
{
    canvasbenchmark::CanvasScene scene(10000);
    // A first rebuild grows every array the jobs use.
    scene.renderers[0]->SetColor(ColorRGBAf(0.5f, 1.0f, 1.0f, 1.0f));
    scene.Frame();
    const uint64_t before = GetHeapAllocationCount();
    for (auto _ : state)
        scene.Frame();
    state.counters["allocations"] =
        benchmark::Counter(double(GetHeapAllocationCount() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CanvasSteadyFrameAllocations)->Unit(benchmark::kMicrosecond);
}  // namespace
