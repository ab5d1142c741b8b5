// The built-in units as the mixer runs them (a unit over a 1,024-frame stereo block at 44.1 kHz)
// beside plain loops doing the same sums: the echo (500 ms) beside a bare delay line, the
// low-pass (1 kHz) beside a bare biquad with the same coefficients; the SFX reverb's block cost
// is reported beside the echo's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "Host/SoundKit/DspUnit.h"
#include "Host/SoundKit/EffectUnit.h"

namespace soundkit {
namespace {

constexpr uint32_t kFrames = 1024;
constexpr int32_t kChannels = 2;
constexpr int32_t kRate = 44100;

std::vector<float> Input()
{
    std::vector<float> samples(size_t(kFrames) * kChannels);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.5f * float(std::sin(0.01 * double(i)));
    return samples;
}

void RunUnit(benchmark::State& state, int32_t type, std::initializer_list<std::pair<int32_t, float>> parameters)
{
    MixLock lock;
    Unit unit(lock, "bench", CreateEffectUnit(type, kRate));
    for (auto [index, value] : parameters)
        unit.SetParameter(index, value);
    const std::vector<float> input = Input();
    DspBlock block(input.size());
    for (auto _ : state)
    {
        std::copy(input.begin(), input.end(), block.begin());
        unit.Process(block, kFrames, kChannels, 0);
        benchmark::DoNotOptimize(block.data());
        benchmark::ClobberMemory();
    }
}

void BM_EchoUnit(benchmark::State& state)
{
    RunUnit(state, kUnitTypeEcho, {{0, 500.0f}, {1, 0.5f}, {3, 1.0f}, {4, 0.5f}});
}

// A bare loop over the block's frames; the kernel takes one interleaved frame in place.
template <class Kernel>
void RunPlain(benchmark::State& state, Kernel kernel)
{
    const std::vector<float> input = Input();
    std::vector<float> block(input.size());
    for (auto _ : state)
    {
        std::copy(input.begin(), input.end(), block.begin());
        for (uint32_t frame = 0; frame < kFrames; ++frame)
            kernel(block.data() + size_t(frame) * kChannels);
        benchmark::DoNotOptimize(block.data());
        benchmark::ClobberMemory();
    }
}

void BM_PlainDelayLine(benchmark::State& state)
{
    const size_t delay = size_t(std::lround(500.0 * kRate / 1000.0));
    std::vector<float> line(delay * kChannels, 0.0f);
    size_t position = 0;
    RunPlain(state, [&](float* x) {
        float* stored = line.data() + position * kChannels;
        for (int32_t c = 0; c < kChannels; ++c)
        {
            const float echo = stored[c];
            stored[c] = x[c] + 0.5f * echo;
            x[c] = x[c] + 0.5f * echo;
        }
        position = position + 1 == delay ? 0 : position + 1;
    });
}

void BM_LowPassUnit(benchmark::State& state)
{
    RunUnit(state, kUnitTypeLowPass, {{0, 1000.0f}, {1, 1.0f}});
}

void BM_PlainBiquad(benchmark::State& state)
{
    const double w0 = 2 * std::numbers::pi * 1000.0 / kRate;
    const double alpha = std::sin(w0) / 2;
    const double a0 = 1 + alpha;
    const auto b0 = float((1 - std::cos(w0)) / 2 / a0), b1 = float((1 - std::cos(w0)) / a0);
    const auto a1 = float(-2 * std::cos(w0) / a0), a2 = float((1 - alpha) / a0);
    float z1[kChannels] = {}, z2[kChannels] = {};
    RunPlain(state, [&](float* x) {
        for (int32_t c = 0; c < kChannels; ++c)
        {
            const float y = b0 * x[c] + z1[c];
            z1[c] = b1 * x[c] - a1 * y + z2[c];
            z2[c] = b0 * x[c] - a2 * y;
            x[c] = y;
        }
    });
}

// Reported beside the echo unit: the reverb's cost per block, preset-like settings.
void BM_SfxReverbUnit(benchmark::State& state)
{
    RunUnit(state, kUnitTypeSfxReverb,
            {{kReverbRoom, -1000.0f}, {kReverbDecayTime, 3.92f}, {kReverbDecayHFRatio, 0.7f}, {kReverbReflectionsLevel, -1230.0f},
             {kReverbReflectionsDelay, 0.02f}, {kReverbReverbLevel, -2.0f}, {kReverbReverbDelay, 0.029f}});
}

BENCHMARK(BM_EchoUnit);
BENCHMARK(BM_SfxReverbUnit);
BENCHMARK(BM_PlainDelayLine);
BENCHMARK(BM_LowPassUnit);
BENCHMARK(BM_PlainBiquad);

} // namespace
} // namespace soundkit
