#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/Core/Math/AnimationCurve.h"

namespace
{
constexpr int kKeys = 1000;

AnimationCurve ThousandKeyCurve()
{
    std::vector<Keyframe> keys;
    for (int i = 0; i < kKeys; ++i)
    {
        Keyframe key(float(i), float((i * 37) % 101));
        key.inSlope = float(i % 7) - 3.0f;
        key.outSlope = key.inSlope;
        keys.push_back(key);
    }
    AnimationCurve curve;
    curve.Assign(keys.data(), keys.data() + keys.size());
    return curve;
}

// Times advancing in small steps, as an animation plays: mostly cache hits and neighbour searches.
void BM_CurveEvaluateSequential(benchmark::State& state)
{
    AnimationCurve curve = ThousandKeyCurve();
    float time = 0.0f;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(curve.Evaluate(time));
        time += 0.05f;
        if (time >= float(kKeys - 1))
            time = 0.0f;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CurveEvaluateSequential);

// Times scattered over the whole range: a binary search and a cache fill each time.
void BM_CurveEvaluateRandom(benchmark::State& state)
{
    AnimationCurve curve = ThousandKeyCurve();
    std::vector<float> times(4096);
    uint32_t seed = 12345;
    for (float& t : times)
    {
        seed = seed * 1664525u + 1013904223u;
        t = float(seed >> 8) / float(1u << 24) * float(kKeys - 1);
    }
    size_t next = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(curve.Evaluate(times[next]));
        next = (next + 1) & (times.size() - 1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CurveEvaluateRandom);
} // namespace
