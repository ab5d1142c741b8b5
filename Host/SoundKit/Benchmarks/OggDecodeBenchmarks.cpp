// 60 s of Ogg Vorbis decoded through the kit beside bare ov_read over the same bytes in memory.
#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "Host/SoundKit/SoundDecoder.h"
#include "Host/SoundKit/SoundEncoder.h"

namespace soundkit {
namespace {

const std::vector<uint8_t>& SixtySeconds()
{
    // Encoded once, on the first call. Both benchmarks fetch the bytes before their timed loops,
    // so the encoding is not measured and both decode the same data.
    static const std::vector<uint8_t> bytes = [] {
        std::vector<float> samples(size_t(44100) * 60 * 2);
        for (size_t i = 0; i < samples.size() / 2; ++i)
        {
            const double t = double(i) / 44100.0;
            samples[2 * i] = float(0.4 * std::sin(2 * std::numbers::pi * 440 * t));
            samples[2 * i + 1] = float(0.4 * std::sin(2 * std::numbers::pi * 550 * t));
        }
        return EncodeOggVorbis(2, 44100, samples);
    }();
    return bytes;
}

void BM_KitDecodeOgg60s(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = SixtySeconds();
    for (auto _ : state)
    {
        // Declared inside the loop, so releasing the decoded sound is part of the measured time.
        std::shared_ptr<Sound> sound;
        if (DecodeSound(bytes, kSoundTypeOggVorbis, sound) != kOk)
            state.SkipWithError("the kit did not decode");
        benchmark::DoNotOptimize(sound->Bytes());
    }
}
BENCHMARK(BM_KitDecodeOgg60s)->Unit(benchmark::kMillisecond);

// The read callback's cursor over borrowed bytes; at never passes their size, since a read is cut
// to what is left.
struct Memory
{
    const std::vector<uint8_t>* bytes;
    size_t at;
};

void BM_BareOvRead60s(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = SixtySeconds();
    // With no seek callback libvorbisfile treats the source as a plain forward stream, and with no
    // close callback ov_clear leaves the Memory to its owner.
    const ov_callbacks callbacks{
        [](void* into, size_t size, size_t count, void* source) -> size_t {
            auto& memory = *static_cast<Memory*>(source);
            const size_t taken = std::min(size * count, memory.bytes->size() - memory.at);
            std::memcpy(into, memory.bytes->data() + memory.at, taken);
            memory.at += taken;
            // Answers in whole items as fread does; 0 at the end of the bytes tells the library
            // that the data is over.
            return size ? taken / size : 0;
        },
        nullptr, nullptr, nullptr};
    std::vector<char> pcm;
    for (auto _ : state)
    {
        Memory memory{&bytes, 0};
        OggVorbis_File file;
        if (ov_open_callbacks(&memory, &file, nullptr, 0, callbacks) != 0)
            state.SkipWithError("libvorbisfile did not open");
        // Clearing keeps the capacity, so iterations after the first append without growing the
        // buffer again.
        pcm.clear();
        char chunk[4096];
        int section = 0;
        // Asks for little-endian, 16-bit, signed samples. A result of 0 ends the stream, while a
        // negative one reports a damaged stretch and is passed over.
        for (long read; (read = ov_read(&file, chunk, sizeof(chunk), 0, 2, 1, &section)) != 0;)
            if (read > 0)
                pcm.insert(pcm.end(), chunk, chunk + read);
        ov_clear(&file);
        benchmark::DoNotOptimize(pcm.data());
    }
}
BENCHMARK(BM_BareOvRead60s)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace soundkit
