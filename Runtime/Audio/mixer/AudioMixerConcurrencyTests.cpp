// The mixer's units run on the kit's mixer thread and read the levels the main thread's update
// writes without a lock (relaxed 32-bit atomics): a device thread pulls blocks while the main
// thread moves an exposed level, changes snapshots and updates the mixer.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <span>
#include <thread>
#include <vector>

#include "Content/AudioMixerWriter.h"
#include "Host/SoundKit/ChannelGroup.h"
#include "Host/SoundKit/SoundSystem.h"
#include "Runtime/Audio/mixer/AudioMixerMath.h"
#include "Runtime/Audio/mixer/AudioMixerRuntime.h"

namespace {

TEST(AudioMixerConcurrencyTest, ADeviceThreadMixesWhileTheMainThreadMovesTheLevels)
{
    soundkit::System kit(48000);
    pelvaro::memory::PelvaroAllocator allocator(kMemAudio);
    MixerDescription description;
    description.groups = {{"Master", -1, 0, 1, false, false, false, GUID{{1, 0, 0, 0}}},
                          {"Music", 0, 2, 3, false, false, false, GUID{{2, 0, 0, 0}}}};
    description.snapshots = {{"Loud", {0, 1, 0, 1}}, {"Soft", {0, 1, -12, 1}}};
    description.exposed = {{"MusicVolume", 2}};
    AudioMixerConstant* constant = BuildAudioMixerConstant(description, allocator);
    AudioMixerRuntime* runtime = AudioMixerRuntime::Create(*constant, kit, allocator, 0, true);
    AudioMixerRuntime::AttachOutput(*runtime, kit.GetMasterChannelGroup());

    // A looping DC of 0.25 into Music.
    const uint32_t bytes = 4800 * sizeof(float);
    auto sound = kit.CreateSound(soundkit::SoundInfo{1, 48000, soundkit::kFormatFloat, bytes, false});
    std::span<uint8_t> first, second;
    ASSERT_TRUE(sound->Lock(0, bytes, first, second));
    const std::vector<float> dc(4800, 0.25f);
    std::memcpy(first.data(), dc.data(), first.size());
    sound->Unlock();
    std::shared_ptr<soundkit::Channel> channel;
    ASSERT_EQ(kit.PlaySound(sound, false, runtime->groupChannelGroups[1], channel), soundkit::kOk);
    channel->SetLoop(true);

    std::atomic<bool> running{true};
    std::atomic<uint64_t> blocks{0};
    std::atomic<float> lastLeft{0};
    std::thread device([&] {
        std::vector<float> block(256 * 2);
        while (running.load())
        {
            kit.Mix(block.data(), 256);
            lastLeft.store(block[2 * 255]);
            blocks.fetch_add(1);
        }
    });
    for (int32_t round = 0; round < 400; ++round)
    {
        if (round % 50 == 0)
            AudioMixerRuntime::BeginTransition(*runtime, (round / 50) % 2, 0.01f);
        AudioMixerRuntime::SetExposedValue(*runtime, 0, round % 2 ? -6.0f : 0.0f);
        AudioMixerRuntime::Update(*constant, *runtime, kit, 0.002f, 0);
    }
    // At rest on the loud snapshot without override: after a few more blocks Music is at 0 dB.
    AudioMixerRuntime::ClearExposedValues(*constant, *runtime);
    AudioMixerRuntime::BeginTransition(*runtime, 0, 0);
    AudioMixerRuntime::Update(*constant, *runtime, kit, 0.002f, 0);
    const uint64_t settled = blocks.load();
    while (blocks.load() < settled + 4)
        std::this_thread::yield();
    running.store(false);
    device.join();
    EXPECT_FLOAT_EQ(lastLeft.load(), 0.25f);
    channel->Stop();
    AudioMixerRuntime::Destroy(runtime, *constant, kit, allocator);
    DestroyAudioMixerConstant(constant, allocator);
}

} // namespace
