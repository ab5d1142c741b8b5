// 200 streamed curves played forward at 60 samples a second, through the clip memory's walk of the
// key stream beside a binary search of each curve's keys at every sample, for clips of 10 and
// 100 seconds (keys at 30 a second): the walk costs the same whatever the clip's length.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "Content/AnimationWriter.h"
#include "Runtime/Animation/Constant/ChainedAllocator.h"
#include "Runtime/Animator/Evaluation/ClipSampling.h"

namespace
{
using namespace pelvaro;
using namespace pelvaro::animation;

constexpr uint32_t kCurves = 200;
constexpr float kKeyRate = 30;
constexpr float kSampleStep = 1.0f / 60;

float Coefficient(uint32_t curve, uint32_t frame, uint32_t which)
{
    return float((curve * 7 + frame * 3 + which) % 11) * 0.1f;
}

struct StreamedScene
{
    explicit StreamedScene(int64_t seconds) : frames(uint32_t(seconds * int64_t(kKeyRate)))
    {
        animationwriter::ClipCurves curves;
        curves.streamedCurveCount = kCurves;
        for (uint32_t f = 0; f < frames; ++f)
        {
            animationwriter::StreamedFrame frame{float(f) / kKeyRate, {}};
            for (uint32_t c = 0; c < kCurves; ++c)
                frame.keys.push_back(
                    {c, {Coefficient(c, f, 0), Coefficient(c, f, 1), Coefficient(c, f, 2), Coefficient(c, f, 3)}});
            curves.streamedFrames.push_back(std::move(frame));
        }
        clip = animationwriter::CreateClipMuscleConstant(curves, constants)->m_Clip.Get();
        memory = CreateClipMemory(*clip, kCurves, allocator);
        output = CreateClipOutput(*clip, allocator);
        // The peer's keys: per curve, its own key times and their coefficients.
        times.resize(size_t(kCurves) * frames);
        for (uint32_t c = 0; c < kCurves; ++c)
            for (uint32_t f = 0; f < frames; ++f)
                times[size_t(c) * frames + f] = float(f) / kKeyRate;
        keys.resize(size_t(kCurves) * frames * 4);
        for (uint32_t c = 0; c < kCurves; ++c)
            for (uint32_t f = 0; f < frames; ++f)
                for (uint32_t k = 0; k < 4; ++k)
                    keys[(size_t(c) * frames + f) * 4 + k] = Coefficient(c, f, k);
        values.resize(kCurves);
    }
    ~StreamedScene()
    {
        DestroyClipMemory(memory, allocator);
        DestroyClipOutput(output, allocator);
    }
    float Duration() const { return float(frames) / kKeyRate; }

    uint32_t frames;
    memory::ChainedAllocator constants;
    memory::PelvaroAllocator allocator;
    const Clip* clip = nullptr;
    ClipMemory* memory = nullptr;
    ClipOutput* output = nullptr;
    std::vector<float> times;
    std::vector<float> keys;
    std::vector<float> values;
};

void BM_StreamedClipPlayedForward(benchmark::State& state)
{
    StreamedScene scene(state.range(0));
    float time = 0;
    for (auto _ : state)
    {
        EvaluateClip(*scene.clip, time, *scene.memory, *scene.output);
        benchmark::DoNotOptimize(scene.output->m_Values);
        benchmark::ClobberMemory();
        time += kSampleStep;
        if (time >= scene.Duration())
            time = 0;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kCurves);
}
BENCHMARK(BM_StreamedClipPlayedForward)->Arg(10)->Arg(100);

// The peer: each curve's key found by a binary search of its key times, then its cubic.
void BM_StreamedKeysBinarySearched(benchmark::State& state)
{
    StreamedScene scene(state.range(0));
    float time = 0;
    for (auto _ : state)
    {
        for (uint32_t c = 0; c < kCurves; ++c)
        {
            const float* times = &scene.times[size_t(c) * scene.frames];
            const size_t key = size_t(std::upper_bound(times, times + scene.frames, time) - times) - 1;
            const float* k = &scene.keys[(size_t(c) * scene.frames + key) * 4];
            const float u = time - times[key];
            scene.values[c] = ((k[0] * u + k[1]) * u + k[2]) * u + k[3];
        }
        benchmark::DoNotOptimize(scene.values.data());
        benchmark::ClobberMemory();
        time += kSampleStep;
        if (time >= scene.Duration())
            time = 0;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kCurves);
}
BENCHMARK(BM_StreamedKeysBinarySearched)->Arg(10)->Arg(100);
} // namespace
