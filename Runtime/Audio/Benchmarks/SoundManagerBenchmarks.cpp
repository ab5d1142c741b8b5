// The sound manager's update over 500 loaded sounds and 200 plays, beside an empty walk over the
// same lists the update walks (the plays, the loading and the disposal list).
#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/Audio/AudioManagerTestSupport.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Testing/ObjectModelEnvironment.h"

namespace {

constexpr int32_t kSounds = 500;
constexpr int32_t kPlays = 200;

// An audio manager with the sounds loaded and the plays made (paused, so nothing ends).
struct LoadedSounds
{
    LoadedSounds()
    {
        soundkit::SoundInfo info{1, 44100, soundkit::kFormatPCM16, 2 * 4410, false};
        for (int32_t i = 0; i < kSounds; ++i)
        {
            SoundHandle handle;
            manager->GetSoundManager()->CreateSoundInternal("sound", info, handle, 0, nullptr);
            handles.push_back(handle);
        }
        for (int32_t i = 0; i < kPlays; ++i)
            channels.push_back(handles[size_t(i)].CreateChannel(true));
    }
    ~LoadedSounds()
    {
        channels.clear();
        handles.clear();
    }

    ObjectModelEnvironment environment{&RegisterAudioClasses};
    AudioTesting::ScopedAudioManager manager;
    std::vector<SoundHandle> handles;
    std::vector<SoundChannel> channels;
};

void BM_SoundManagerUpdate(benchmark::State& state)
{
    LoadedSounds sounds;
    SoundManager& manager = *sounds.manager->GetSoundManager();
    for (auto _ : state)
        manager.Update();
    state.counters["plays"] = double(manager.CountChannels());
    state.counters["loaded"] = double(manager.CountLoaded());
}
BENCHMARK(BM_SoundManagerUpdate);

void BM_EmptyWalkOverTheUpdatesLists(benchmark::State& state)
{
    LoadedSounds sounds;
    const SoundManager& manager = *sounds.manager->GetSoundManager();
    for (auto _ : state)
        benchmark::DoNotOptimize(manager.CountChannels() + manager.CountLoading() + manager.CountDisposed());
    state.counters["plays"] = double(manager.CountChannels());
    state.counters["loaded"] = double(manager.CountLoaded());
}
BENCHMARK(BM_EmptyWalkOverTheUpdatesLists);

} // namespace
