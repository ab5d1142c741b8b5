// A frame of a steady particle system of 100,000 particles after its warm-up, with the heap
// allocations the frame makes counted (the "allocations" counter is per frame and must stay 0).
#include <benchmark/benchmark.h>

#include "Runtime/Core/GameObjects/Benchmarks/HeapCounted/AllocationCounter.h"
#include "Runtime/Particles/Benchmarks/SteadyParticleSystem.h"

namespace
{
void BM_ParticleSystemSteadyFrameAllocations(benchmark::State& state)
{
    SteadyParticleSystem steady(100000);
    ParticleSystem& system = steady.System();
    const uint64_t before = GetHeapAllocationCount();
    for (auto _ : state)
        ParticleSystemFixture::Frame(system, kSteadyFrame);
    state.counters["allocations"] =
        benchmark::Counter(double(GetHeapAllocationCount() - before), benchmark::Counter::kAvgIterations);
    state.counters["particles"] = double(system.GetParticleCount());
}
BENCHMARK(BM_ParticleSystemSteadyFrameAllocations)->Unit(benchmark::kMicrosecond);
} // namespace
