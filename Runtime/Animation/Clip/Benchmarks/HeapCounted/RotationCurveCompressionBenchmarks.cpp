// A clip's rotation curve of 10,000 keys compressed and decompressed beside copying its plain
// 52-byte keys; each reports the time a key, the C library allocations a curve and the engine's
// allocations a curve (its heaps serve the packed and scratch arrays from their own blocks, which
// the C library count does not see). A compression may make the three packed arrays and three
// scratch arrays and nothing else; a decompression its three scratch arrays and the curve's keys.
#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <vector>

#include "Runtime/Animation/Clip/Benchmarks/HeapCounted/EngineAllocationCounter.h"
#include "Runtime/Core/GameObjects/Benchmarks/HeapCounted/AllocationCounter.h"
#include "Runtime/Meshes/CompressedAnimationCurve.h"

namespace
{
constexpr int32_t kKeyCount = 10000;
static_assert(sizeof(KeyframeTpl<Quaternionf>) == 52);

// A turn about an axis that wanders, with out slopes unlike the in slopes so all eight slope
// items a key are kept.
AnimationCurveQuat MakeRotationCurve()
{
    std::vector<KeyframeTpl<Quaternionf>> keys(kKeyCount);
    for (int32_t i = 0; i < kKeyCount; ++i)
    {
        const float angle = 0.001f * float(i);
        const float s = std::sin(angle), c = std::cos(angle);
        KeyframeTpl<Quaternionf>& key = keys[size_t(i)];
        key.time = 0.02f * float(i);
        key.value = Quaternionf(s * 0.6f, s * 0.8f, 0.0f, c);
        key.inSlope = Quaternionf(c * 0.3f, c * 0.4f, 0.0f, -s * 0.5f);
        key.outSlope = Quaternionf(c * 0.3f, c * 0.4f, 0.1f, -s * 0.5f);
    }
    AnimationCurveQuat curve;
    curve.Assign(keys.data(), keys.data() + keys.size());
    return curve;
}

constexpr uint64_t kCompressionAllocationBound = 3 + 3;
constexpr uint64_t kDecompressionAllocationBound = 3 + 1;

// One more run of the work after the measured loop, counted off the temporary stack, so the
// label-1 scratch arrays are seen too; over the bound fails the benchmark.
void ReportEngineAllocations(benchmark::State& state, const std::function<void()>& work, uint64_t bound)
{
    const uint64_t count = CountEngineAllocationsOffTheStack(work);
    state.counters["engine_allocations"] = double(count);
    if (count > bound)
        state.SkipWithError("more engine allocations than the packed and scratch arrays");
}

void ReportPerKey(benchmark::State& state, uint64_t allocationsBefore)
{
    // Read before the counters are written: their map allocates.
    const uint64_t made = GetHeapAllocationCount() - allocationsBefore;
    // Seconds a key, shown with its prefix (n for nanoseconds).
    state.counters["time_per_key"] =
        benchmark::Counter(double(kKeyCount), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["allocations"] = double(made) / double(state.iterations());
}

void BM_CompressRotationCurve(benchmark::State& state)
{
    const AnimationCurveQuat curve = MakeRotationCurve();
    const uint64_t before = GetHeapAllocationCount();
    for (auto _ : state)
    {
        CompressedAnimationCurve compressed;
        compressed.CompressQuaternionCurve(std::string(), curve);
        benchmark::DoNotOptimize(compressed.m_Values.m_Data.data());
    }
    ReportPerKey(state, before);
    ReportEngineAllocations(
        state,
        [&] {
            CompressedAnimationCurve compressed;
            compressed.CompressQuaternionCurve(std::string(), curve);
            benchmark::DoNotOptimize(compressed.m_Values.m_Data.data());
        },
        kCompressionAllocationBound);
}
BENCHMARK(BM_CompressRotationCurve);

void BM_DecompressRotationCurve(benchmark::State& state)
{
    CompressedAnimationCurve compressed;
    compressed.CompressQuaternionCurve(std::string(), MakeRotationCurve());
    const uint64_t before = GetHeapAllocationCount();
    for (auto _ : state)
    {
        AnimationCurveQuat curve;
        if (!compressed.DecompressQuaternionCurve(curve) || curve.GetKeyCount() != kKeyCount)
            state.SkipWithError("the compressed curve did not come back");
        benchmark::DoNotOptimize(&curve.GetKey(kKeyCount - 1));
    }
    ReportPerKey(state, before);
    ReportEngineAllocations(
        state,
        [&] {
            AnimationCurveQuat curve;
            compressed.DecompressQuaternionCurve(curve);
            benchmark::DoNotOptimize(&curve);
        },
        kDecompressionAllocationBound);
}
BENCHMARK(BM_DecompressRotationCurve);

// The peer: the plain keys copied into a curve of their own, as an uncompressed clip keeps them.
void BM_CopyPlainRotationKeys(benchmark::State& state)
{
    const AnimationCurveQuat source = MakeRotationCurve();
    const uint64_t before = GetHeapAllocationCount();
    for (auto _ : state)
    {
        AnimationCurveQuat copy;
        copy.Assign(&source.GetKey(0), &source.GetKey(0) + kKeyCount);
        benchmark::DoNotOptimize(&copy.GetKey(kKeyCount - 1));
    }
    ReportPerKey(state, before);
    state.counters["engine_allocations"] = double(CountEngineAllocationsOffTheStack([&] {
        AnimationCurveQuat copy;
        copy.Assign(&source.GetKey(0), &source.GetKey(0) + kKeyCount);
        benchmark::DoNotOptimize(&copy);
    }));
}
BENCHMARK(BM_CopyPlainRotationKeys);
} // namespace
