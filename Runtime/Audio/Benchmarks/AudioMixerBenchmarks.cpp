// The mixer's hot paths beside their peers: the fader over a 1,024-frame stereo block beside a
// plain multiply loop; a mixer at rest (64 groups of 8 built-in effects, nothing changing) beside
// a bare loop over the same value arrays, with the kit calls it makes counted; DecibelToGain
// beside std::pow(10, dB / 20), with its largest relative error over -80 to +20 dB reported.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "Content/AudioMixerWriter.h"
#include "Host/SoundKit/CallSeam.h"
#include "Host/SoundKit/SoundSystem.h"
#include "Runtime/Audio/NativeEffect.h"
#include "Runtime/Audio/mixer/AudioMixerMath.h"
#include "Runtime/Audio/mixer/AudioMixerRuntime.h"

namespace {

constexpr uint32_t kFrames = 1024;
constexpr int32_t kChannels = 2;

std::vector<float> Block()
{
    std::vector<float> block(kFrames * kChannels);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = float(std::sin(double(i) * 0.01));
    return block;
}

void BM_FaderProcess(benchmark::State& state)
{
    FaderState fader;
    fader.flags = kFaderApplyGain;
    fader.targetGain = 0.5f;
    fader.currentGain = 0.5f;
    NativeEffectState effect{};
    effect.effectData = &fader;
    std::vector<float> in = Block();
    std::vector<float> out(in.size());
    for (auto _ : state)
    {
        FaderProcess(&effect, in.data(), out.data(), kFrames, kChannels, kChannels);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FaderProcess);

void BM_FaderPeer_PlainMultiplyLoop(benchmark::State& state)
{
    std::vector<float> in = Block();
    std::vector<float> out(in.size());
    float gain = 0.5f;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(gain);
        for (size_t i = 0; i < in.size(); ++i)
            out[i] = in[i] * gain;
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FaderPeer_PlainMultiplyLoop);

constexpr uint32_t kGroups = 64;
constexpr uint32_t kEffectsPerGroup = 8;

// Values: each group's volume and pitch, then each effect's wet level and two parameters.
MixerDescription RestingMixer()
{
    MixerDescription mixer;
    std::vector<float> values;
    for (uint32_t g = 0; g < kGroups; ++g)
    {
        mixer.groups.push_back({"Group", g == 0 ? -1 : 0, uint32_t(values.size()), uint32_t(values.size() + 1), false,
                                false, false, GUID{{g + 1, 0, 0, 0}}});
        values.insert(values.end(), {-3, 1});
    }
    for (uint32_t g = 0; g < kGroups; ++g)
        for (uint32_t e = 0; e < kEffectsPerGroup; ++e)
        {
            const auto first = uint32_t(values.size());
            mixer.effects.push_back({3, g, kMixerNoIndex, first, kMixerNoIndex, false, {first + 1, first + 2}});
            values.insert(values.end(), {0, 5000, 1});
        }
    mixer.snapshots = {{"Snapshot", values}};
    return mixer;
}

struct RestingRuntime
{
    RestingRuntime()
    {
        kit.SetOutput(soundkit::kOutputNoSound);
        kit.Init();
        constant = BuildAudioMixerConstant(RestingMixer(), allocator);
        runtime = AudioMixerRuntime::Create(*constant, kit, allocator, 0, false);
        AudioMixerRuntime::Update(*constant, *runtime, kit, 0.016f, 0);
    }
    ~RestingRuntime()
    {
        AudioMixerRuntime::Destroy(runtime, *constant, kit, allocator);
        DestroyAudioMixerConstant(constant, allocator);
    }
    soundkit::System kit;
    pelvaro::memory::PelvaroAllocator allocator{kMemAudio};
    AudioMixerConstant* constant = nullptr;
    AudioMixerRuntime* runtime = nullptr;
};

void BM_MixerAtRest(benchmark::State& state)
{
    RestingRuntime resting;
    soundkit::CallRecorder recorder;
    soundkit::InstallCallRecorder(&recorder);
    for (auto _ : state)
        AudioMixerRuntime::Update(*resting.constant, *resting.runtime, resting.kit, 0.016f, 0);
    soundkit::InstallCallRecorder(nullptr);
    state.counters["kitCalls"] = double(recorder.Calls().size());
    state.counters["values"] = double(resting.runtime->valueCount);
}
BENCHMARK(BM_MixerAtRest);

// The same passes over the same arrays: interpolate every value, then compare it with the last.
void BM_MixerAtRestPeer_BareLoopOverTheValues(benchmark::State& state)
{
    RestingRuntime resting;
    const AudioMixerRuntime& runtime = *resting.runtime;
    const float* target = resting.constant->snapshots[0].values.Get();
    std::vector<float> current(runtime.valueCount);
    std::vector<float> applied(runtime.startValues, runtime.startValues + runtime.valueCount);
    std::vector<uint8_t> changed(runtime.valueCount);
    float progress = 1;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(progress);
        for (uint32_t i = 0; i < runtime.valueCount; ++i)
        {
            const float a = runtime.startValues[i];
            current[i] = a == target[i] ? target[i] : a + progress * (target[i] - a);
        }
        bool any = false;
        for (uint32_t i = 0; i < runtime.valueCount; ++i)
        {
            changed[i] = current[i] != applied[i];
            any |= changed[i] != 0;
        }
        benchmark::DoNotOptimize(any);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MixerAtRestPeer_BareLoopOverTheValues);

// The same 1,024 levels for both rows, in arrays of a size the compiler sees, so each loop
// compiles as well as its body allows (the fast form vectorises, the library call does not).
using DecibelArray = std::array<float, 1024>;

void FillDecibelRange(DecibelArray& decibels)
{
    for (size_t i = 0; i < decibels.size(); ++i)
        decibels[i] = -80.0f + 100.0f * float(i) / float(decibels.size() - 1);
}

void BM_DecibelToGain(benchmark::State& state)
{
    DecibelArray decibels;
    DecibelArray gains;
    FillDecibelRange(decibels);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(decibels.data());
        for (size_t i = 0; i < decibels.size(); ++i)
            gains[i] = DecibelToGain(decibels[i]);
        benchmark::DoNotOptimize(gains.data());
        benchmark::ClobberMemory();
    }
    // The largest relative error against the exact power, above the -80 dB cut to silence.
    double worst = 0;
    for (size_t i = 1; i < decibels.size(); ++i)
    {
        const double exact = std::pow(10.0, double(decibels[i]) / 20.0);
        worst = std::max(worst, std::fabs(double(DecibelToGain(decibels[i])) - exact) / exact);
    }
    state.counters["maxRelativeErrorPercent"] = worst * 100.0;
}
BENCHMARK(BM_DecibelToGain);

void BM_DecibelToGainPeer_StdPow(benchmark::State& state)
{
    DecibelArray decibels;
    DecibelArray gains;
    FillDecibelRange(decibels);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(decibels.data());
        for (size_t i = 0; i < decibels.size(); ++i)
            gains[i] = std::pow(10.0f, decibels[i] / 20.0f);
        benchmark::DoNotOptimize(gains.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DecibelToGainPeer_StdPow);

} // namespace
