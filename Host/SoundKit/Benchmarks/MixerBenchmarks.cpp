// The kit's mixer beside plain loops doing the same sums: 32 voices of 16-bit mono sources at
// 48 kHz into 1,024-frame stereo blocks, at pitch 1 (beside a loop summing the buffers with
// per-voice gains) and at pitch 1.1 (beside a loop with the same linear interpolation).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Host/SoundKit/SoundSystem.h"

namespace soundkit {
namespace {

constexpr int32_t kVoices = 32;
constexpr uint32_t kBlock = 1024;
constexpr uint32_t kSourceFrames = 48000;

// Gives a voice a sine of its own, stepping 0.001 * (voice + 1) radians a frame, so voice 0 moves
// by 0.001 and voice 31 by 0.032. The peak of 8,000 stays well inside 16 bits.
std::vector<int16_t> SourceSamples(int32_t voice)
{
    std::vector<int16_t> samples(kSourceFrames);
    for (uint32_t i = 0; i < kSourceFrames; ++i)
        samples[i] = int16_t(std::lround(8000.0 * std::sin(0.001 * double(i) * double(voice + 1))));
    return samples;
}

// Runs from 0.5 for voice 0 to 0.81 for voice 31; both benchmarks take their gains from here, so
// their sums weigh the voices alike.
float Gain(int32_t voice)
{
    return 0.5f + 0.01f * float(voice);
}

void BM_KitMix32Voices(benchmark::State& state)
{
    // The benchmark's argument is the pitch in hundredths: 110 stands for 1.1.
    const float pitch = float(state.range(0)) / 100.0f;
    System system(48000);
    for (int32_t v = 0; v < kVoices; ++v)
    {
        auto sound = system.CreateSound(SoundInfo{1, 48000, kFormatPCM16, kSourceFrames * 2});
        const std::vector<int16_t> samples = SourceSamples(v);
        std::span<uint8_t> first, second;
        sound->Lock(0, kSourceFrames * 2, first, second);
        std::memcpy(first.data(), samples.data(), first.size());
        sound->Unlock();
        auto channel = system.PlaySound(sound, false);
        // A source lasts under 47 blocks at pitch 1 (48,000 / 1,024), so without the loop the
        // voices would end during the run and later blocks would mix nothing.
        channel->SetLoop(true);
        channel->SetVolume(Gain(v));
        channel->SetPitch(pitch);
    }
    std::vector<float> out(kBlock * 2);
    // The mixer called as a device's thread calls it.
    for (auto _ : state)
    {
        system.Mix(out.data(), kBlock);
        benchmark::DoNotOptimize(out.data());
    }
    // An item is one frame of one voice, 32,768 to a block, counted the same way in the plain loop
    // so that the two rates compare directly.
    state.SetItemsProcessed(int64_t(state.iterations()) * kBlock * kVoices);
}
BENCHMARK(BM_KitMix32Voices)->Arg(100)->Arg(110);

void BM_PlainSum32Voices(benchmark::State& state)
{
    const double pitch = double(state.range(0)) / 100.0;
    std::vector<std::vector<int16_t>> sources;
    for (int32_t v = 0; v < kVoices; ++v)
        sources.push_back(SourceSamples(v));
    std::vector<double> positions(kVoices, 0.0);
    std::vector<float> out(kBlock * 2);
    for (auto _ : state)
    {
        std::fill(out.begin(), out.end(), 0.0f);
        for (int32_t v = 0; v < kVoices; ++v)
        {
            const std::vector<int16_t>& source = sources[size_t(v)];
            // The scale of 16-bit samples is folded into the gain, which leaves one multiplication
            // per side in the inner loop.
            const float gain = Gain(v) / 32768.0f;
            double position = positions[size_t(v)];
            for (uint32_t i = 0; i < kBlock; ++i)
            {
                const auto frame = uint32_t(position);
                const float fraction = float(position - double(frame));
                const float a = float(source[frame]);
                // At pitch 1 the position stays whole and the sample is taken as it is. At 1.1,
                // position 1.1 blends nine tenths of frame 1 with one tenth of frame 2; the
                // remainder makes frame 0 the neighbour of frame 47,999.
                const float value = pitch == 1.0 ? a : a + (float(source[(frame + 1) % kSourceFrames]) - a) * fraction;
                out[2 * i] += value * gain;
                out[2 * i + 1] += value * gain;
                position += pitch;
                if (position >= kSourceFrames)
                    position -= kSourceFrames;
            }
            // Carried to the next block, so that a voice plays on instead of starting over.
            positions[size_t(v)] = position;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kBlock * kVoices);
}
BENCHMARK(BM_PlainSum32Voices)->Arg(100)->Arg(110);

} // namespace
} // namespace soundkit
