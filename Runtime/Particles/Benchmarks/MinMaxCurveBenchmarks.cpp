// A property over lifetime evaluated for a million particles of scattered ages: the optimized
// MinMaxCurve (its two-segment polynomial) beside the keyframe evaluation of the same keys.
#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/Particles/CurveTestSupport.h"
#include "Runtime/Particles/MinMaxCurve.h"

namespace
{
// Evaluates one three-key curve at the same million ages by two routes, so that the times differ
// only by the evaluation. Both sides write their results into a vector sized before the clock
// starts, and both scale the curve by 2.
constexpr size_t kParticles = 1000000;

void SetThreeKeys(AnimationCurve& curve)
{
    using curvetest::Key;
    // Three keys make two segments, split at 0.35, which is as many as the optimized form can
    // hold.
    curvetest::SetKeys(curve, {Key(0.0f, 0.0f, 3.0f, 3.0f), Key(0.35f, 1.0f), Key(1.0f, 0.2f, -1.0f, -1.0f)});
}

// Normalized ages as the particles of a running system have them: unordered.
std::vector<float> ScatteredAges()
{
    std::vector<float> ages(kParticles);
    // The fixed seed gives both benchmarks identical ages. It must not be zero, because shifts and
    // exclusive-ors would then yield zero forever.
    uint32_t seed = 2463534242u;
    for (float& age : ages)
    {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        // 24 bits convert to float exactly, so ages cover 0 to 1 with both ends possible.
        age = float(seed & 0xFFFFFFu) / float(0xFFFFFF);
    }
    return ages;
}

void BM_MinMaxCurveOptimizedOverParticles(benchmark::State& state)
{
    MinMaxCurve curve;
    curve.minMaxState = kMinMaxCurve;
    curve.scalar = 2.0f;
    SetThreeKeys(curve.maxCurve);
    // Has to follow the setting of the keys and the scalar. On failure the timed loop runs no
    // iterations and the benchmark reports an error.
    if (!curve.RebuildOptimized())
        state.SkipWithError("the curve did not fit the two-segment form");
    const std::vector<float> ages = ScatteredAges();
    std::vector<float> values(kParticles);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kParticles; ++i)
            values[i] = curve.Evaluate(ages[i], 0.0f);
        benchmark::DoNotOptimize(values.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kParticles));
}
BENCHMARK(BM_MinMaxCurveOptimizedOverParticles)->Unit(benchmark::kMillisecond);

void BM_AnimationCurveOverParticles(benchmark::State& state)
{
    AnimationCurve curve;
    SetThreeKeys(curve);
    const std::vector<float> ages = ScatteredAges();
    std::vector<float> values(kParticles);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kParticles; ++i)
            values[i] = curve.Evaluate(ages[i]) * 2.0f;
        benchmark::DoNotOptimize(values.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kParticles));
}
BENCHMARK(BM_AnimationCurveOverParticles)->Unit(benchmark::kMillisecond);
} // namespace
