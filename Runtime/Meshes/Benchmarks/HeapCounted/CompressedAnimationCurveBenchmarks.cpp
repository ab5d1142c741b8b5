// Compressing and decompressing one rotation curve of 10,000 keys beside copying its plain
// 52-byte keys; each reports its heap allocations per curve (the packed arrays and the scratch
// arrays, from the counting malloc wrappers).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Core/GameObjects/Benchmarks/HeapCounted/AllocationCounter.h"
#include "Runtime/Meshes/CompressedAnimationCurve.h"

namespace
{
constexpr int32_t kKeyCount = 10000;

const AnimationCurveQuat& LongCurve()
{
    // Built on the first call and shared by all three benchmarks, so callers fetch it before they
    // read the allocation counter.
    static const AnimationCurveQuat curve = [] {
        std::vector<KeyframeTpl<Quaternionf>> keys;
        keys.reserve(kKeyCount);
        for (int32_t i = 0; i < kKeyCount; ++i)
        {
            const float angle = 0.001f * float(i);
            // Sine and cosine of one angle keep the quaternion at unit length. The angle runs from
            // 0 to 9.999, so the components go through more than one full period.
            KeyframeTpl<Quaternionf> key(float(i) / 30.0f, Quaternionf(0, std::sin(angle), 0, std::cos(angle)));
            // The derivatives of the key's sine and cosine with respect to the angle.
            key.inSlope = Quaternionf(0, std::cos(angle), 0, -std::sin(angle));
            key.outSlope = key.inSlope;
            keys.push_back(key);
        }
        AnimationCurveQuat built;
        built.Assign(keys.data(), keys.data() + keys.size());
        return built;
    }();
    return curve;
}

// Call it after the timed loop, with a count read just before that loop: the difference is divided
// by the iterations to give allocations per curve.
void Report(benchmark::State& state, uint64_t allocationsBefore)
{
    state.SetItemsProcessed(int64_t(state.iterations()) * kKeyCount);
    state.counters["allocations"] = double(GetHeapAllocationCount() - allocationsBefore) / double(state.iterations());
}

void BM_CompressQuaternionCurve(benchmark::State& state)
{
    const AnimationCurveQuat& curve = LongCurve();
    const uint64_t before = GetHeapAllocationCount();
    for (auto _ : state)
    {
        // Created anew in each iteration, so no arrays are reused and every pass pays for its own
        // allocations.
        CompressedAnimationCurve compressed;
        compressed.CompressQuaternionCurve("Root/Hips", curve);
        benchmark::DoNotOptimize(compressed.m_Slopes.m_Data.data());
    }
    Report(state, before);
}
BENCHMARK(BM_CompressQuaternionCurve);

void BM_DecompressQuaternionCurve(benchmark::State& state)
{
    CompressedAnimationCurve compressed;
    // Compressed once, before the counter is read, so only decompression is timed and counted.
    compressed.CompressQuaternionCurve("Root/Hips", LongCurve());
    const uint64_t before = GetHeapAllocationCount();
    for (auto _ : state)
    {
        AnimationCurveQuat curve;
        benchmark::DoNotOptimize(compressed.DecompressQuaternionCurve(curve));
        // The address of the first key makes the result observable, so the key writes cannot be
        // optimised away.
        benchmark::DoNotOptimize(&curve.GetKey(0));
    }
    Report(state, before);
}
BENCHMARK(BM_DecompressQuaternionCurve);

// The peer: the plain keys copied into a new key array, as a plain read takes them.
void BM_CopyPlainQuaternionKeys(benchmark::State& state)
{
    const AnimationCurveQuat& source = LongCurve();
    const uint64_t before = GetHeapAllocationCount();
    for (auto _ : state)
    {
        AnimationCurveQuat curve;
        // Treats the keys as one contiguous array; the end pointer relies on LongCurve holding
        // exactly kKeyCount keys.
        curve.Assign(&source.GetKey(0), &source.GetKey(0) + kKeyCount);
        benchmark::DoNotOptimize(&curve.GetKey(0));
    }
    Report(state, before);
}
BENCHMARK(BM_CopyPlainQuaternionKeys);
} // namespace
