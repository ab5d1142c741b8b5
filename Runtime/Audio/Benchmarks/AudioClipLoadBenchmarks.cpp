// Clips of the player's data loaded as the loader does it: 50 one-second Ogg Vorbis clips
// decompressed on load through the clip, the sound manager and the kit, beside decoding the same
// ranges of the same file bare with libvorbisfile; and the main thread's part of one clip loaded
// in the background (the open was started after the read, as on the loading thread) beside the
// same clip loaded in the foreground.
#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <unistd.h>
#include <vector>

#include "Host/SoundKit/SoundEncoder.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManagerTestSupport.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/sound/SoundHandleAPI.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Serialize/Persistent/AwakeFromLoadQueue.h"
#include "Testing/ObjectModelEnvironment.h"

namespace {

constexpr int32_t kClips = 50;
constexpr int32_t kRate = 44100;

// The side file of the clips and the stored facts of each, written once.
struct ClipFile
{
    ClipFile()
    {
        std::vector<float> samples(kRate);
        std::vector<uint8_t> bytes;
        for (int32_t clip = 0; clip < kClips; ++clip)
        {
            for (size_t i = 0; i < samples.size(); ++i)
                samples[i] = float(0.4 * std::sin(2 * std::numbers::pi * (220 + 10 * clip) * double(i) / kRate));
            const std::vector<uint8_t> ogg = soundkit::EncodeOggVorbis(1, kRate, samples);
            StoredClipFacts facts;
            facts.frequency = kRate;
            facts.channels = 1;
            facts.bitsPerSample = 16;
            facts.lengthSeconds = 1;
            facts.compressionFormat = 1;
            facts.resource = {path, bytes.size(), ogg.size()};
            bytes.insert(bytes.end(), ogg.begin(), ogg.end());
            clips.push_back(facts);
        }
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    ~ClipFile() { std::filesystem::remove(path); }

    std::string path = (std::filesystem::temp_directory_path() / ("kolvi-clip-bench-" + std::to_string(::getpid()))).string();
    std::vector<StoredClipFacts> clips;
};

const ClipFile& Clips()
{
    static const ClipFile file;
    return file;
}

// The engine with its audio manager on the no-sound output and the engine's file system.
struct AudioEngine
{
    AudioEngine() { CreateFileSystem(); }
    ~AudioEngine() { DestroyFileSystem(); }
    ObjectModelEnvironment environment{&RegisterAudioClasses};
    AudioTesting::ScopedAudioManager manager;
};

AudioClip* MakeClip(const StoredClipFacts& facts)
{
    AudioClip* clip = CreateObject<AudioClip>(kMemAudio);
    clip->SetStoredFacts(facts);
    return clip;
}

void DestroyClips(std::vector<AudioClip*>& clips, AudioEngine& engine)
{
    for (AudioClip* clip : clips)
        Object::DestroySingle(clip);
    clips.clear();
    engine.manager->GetSoundManager()->FlushDisposedSounds();
}

void BM_LoadVorbisClipsThroughThePlayersLoad(benchmark::State& state)
{
    const ClipFile& file = Clips();
    AudioEngine engine;
    std::vector<AudioClip*> clips;
    for (auto _ : state)
    {
        for (const StoredClipFacts& facts : file.clips)
        {
            AudioClip* clip = MakeClip(facts);
            clip->AwakeAfterRead();
            clip->AwakeFromLoad(kDidLoadFromDiskAwakeFromLoad);
            if (clip->GetLoadState() != SoundHandle::kLoadStateLoaded)
                state.SkipWithError("a clip did not load");
            clips.push_back(clip);
        }
        state.PauseTiming();
        DestroyClips(clips, engine);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadVorbisClipsThroughThePlayersLoad)->Unit(benchmark::kMillisecond);

struct Memory
{
    const std::vector<uint8_t>* bytes;
    size_t at;
};

size_t ReadMemory(void* into, size_t size, size_t count, void* source)
{
    auto& memory = *static_cast<Memory*>(source);
    const size_t taken = std::min(size * count, memory.bytes->size() - memory.at);
    std::memcpy(into, memory.bytes->data() + memory.at, taken);
    memory.at += taken;
    return size ? taken / size : 0;
}

void BM_DecodeTheSameRangesWithLibvorbisfile(benchmark::State& state)
{
    const ClipFile& file = Clips();
    const ov_callbacks callbacks{&ReadMemory, nullptr, nullptr, nullptr};
    std::vector<uint8_t> encoded;
    std::vector<char> pcm;
    for (auto _ : state)
    {
        for (const StoredClipFacts& facts : file.clips)
        {
            std::ifstream in(file.path, std::ios::binary);
            in.seekg(std::streamoff(facts.resource.m_Offset));
            encoded.resize(size_t(facts.resource.m_Size));
            in.read(reinterpret_cast<char*>(encoded.data()), std::streamsize(encoded.size()));
            Memory memory{&encoded, 0};
            OggVorbis_File vorbis;
            if (ov_open_callbacks(&memory, &vorbis, nullptr, 0, callbacks) != 0)
                state.SkipWithError("libvorbisfile did not open");
            pcm.clear();
            char chunk[4096];
            int section = 0;
            for (long read; (read = ov_read(&vorbis, chunk, sizeof(chunk), 0, 2, 1, &section)) != 0;)
                if (read > 0)
                    pcm.insert(pcm.end(), chunk, chunk + read);
            ov_clear(&vorbis);
            benchmark::DoNotOptimize(pcm.data());
        }
    }
}
BENCHMARK(BM_DecodeTheSameRangesWithLibvorbisfile)->Unit(benchmark::kMillisecond);

// The main thread's part of one clip: its wake, given the open the loading thread started.
void MainThreadWake(benchmark::State& state, bool background)
{
    StoredClipFacts facts = Clips().clips[0];
    facts.loadInBackground = background;
    AudioEngine engine;
    std::vector<AudioClip*> clips;
    for (auto _ : state)
    {
        state.PauseTiming();
        AudioClip* clip = MakeClip(facts);
        if (background)
            clip->AwakeAfterRead();
        clips.push_back(clip);
        state.ResumeTiming();
        clip->AwakeFromLoad(background ? kDidLoadFromDiskAwakeFromLoad : kDefaultAwakeFromLoad);
        state.PauseTiming();
        // The background open finishes off the clock.
        while (clip->GetLoadState() == SoundHandle::kLoadStateLoading)
            engine.manager->Update(0);
        DestroyClips(clips, engine);
        state.ResumeTiming();
    }
}

void BM_MainThreadTimeOfABackgroundClip(benchmark::State& state)
{
    MainThreadWake(state, true);
}
// A fixed count: each iteration waits off the clock for its background open to end.
BENCHMARK(BM_MainThreadTimeOfABackgroundClip)->Unit(benchmark::kMicrosecond)->Iterations(200);

void BM_MainThreadTimeOfAForegroundClip(benchmark::State& state)
{
    MainThreadWake(state, false);
}
BENCHMARK(BM_MainThreadTimeOfAForegroundClip)->Unit(benchmark::kMicrosecond)->Iterations(200);

} // namespace
