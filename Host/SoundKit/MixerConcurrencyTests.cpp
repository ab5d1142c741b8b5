#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Host/SoundKit/SoundSystem.h"

namespace soundkit {
namespace {

Result Scale(Unit& unit, const float* in, float* out, uint32_t frames, int32_t inChannels, int32_t)
{
    const float gain = *static_cast<const float*>(unit.GetUserData());
    for (size_t i = 0; i < size_t(frames) * size_t(inChannels); ++i)
        out[i] = in[i] * gain;
    return kOk;
}

// A device's thread pulls blocks while the main thread plays, changes and stops channels,
// reshapes the groups and reads positions: the mixer lock keeps them apart.
TEST(MixerConcurrencyTest, ADeviceThreadMixesWhileTheMainThreadChangesEverything)
{
    System system(48000);
    auto sound = system.CreateSound(SoundInfo{1, 48000, kFormatPCM16, 4800 * 2});
    std::atomic<bool> running{true};
    std::atomic<uint64_t> mixed{0};
    std::thread device([&] {
        std::vector<float> block(256 * 2);
        while (running.load())
        {
            system.Mix(block.data(), 256);
            mixed.fetch_add(256);
        }
    });
    ChannelGroup* group = nullptr;
    ASSERT_EQ(system.CreateChannelGroup("busy", &group), kOk);
    static const float kGain = 0.5f;
    Unit* unit = nullptr;
    ASSERT_EQ(system.CreateUnit({"scale", &Scale, const_cast<float*>(&kGain)}, &unit), kOk);
    ASSERT_EQ(group->AddDSP(unit), kOk);
    std::vector<std::shared_ptr<Channel>> channels;
    for (int32_t round = 0; round < 300; ++round)
    {
        std::shared_ptr<Channel> channel;
        ASSERT_EQ(system.PlaySound(sound, false, round % 2 ? group : nullptr, channel), kOk);
        channel->SetVolume(0.1f * float(round % 10));
        channel->SetPan(round % 3 - 1.0f);
        channel->SetPitch(1.0f + 0.01f * float(round % 7));
        channel->SetLoop(round % 4 == 0);
        channels.push_back(channel);
        group->SetVolume(round % 2 ? 0.5f : 1.0f);
        unit->SetBypass(round % 5 == 0);
        EXPECT_LE(channel->GetPositionPCM(), 4800u);
        (void)channel->IsVirtual();
        if (channels.size() > 20)
        {
            channels.front()->Stop();
            channels.erase(channels.begin());
        }
        system.Update(0.0);
        std::span<uint8_t> first, second;
        ASSERT_TRUE(sound->Lock(0, 4, first, second));
        first[0] = uint8_t(round);
        sound->Unlock();
    }
    while (mixed.load() < 48000)
        std::this_thread::yield();
    running = false;
    device.join();
    EXPECT_GE(system.GetDSPClock(), 48000u);
}

// The no-sound output: each update hands its frames to the kit's mixer thread and waits.
TEST(MixerConcurrencyTest, UpdatesHandTheirFramesToTheMixerThreadAndWait)
{
    System system(44100);
    auto sound = system.CreateSound(SoundInfo{1, 44100, kFormatFloat, 44100 * 4});
    std::atomic<uint64_t> tapped{0};
    std::atomic<bool> offMain{true};
    const std::thread::id main = std::this_thread::get_id();
    system.SetBlockTap([&](std::span<const float> block, int32_t channels) {
        tapped.fetch_add(block.size() / size_t(channels));
        offMain = offMain && std::this_thread::get_id() != main;
    });
    auto channel = system.PlaySound(sound, false);
    for (int32_t i = 0; i < 100; ++i)
    {
        system.Update(0.005);
        EXPECT_EQ(tapped.load(), system.GetDSPClock()) << "the update returns once its frames are mixed";
        channel->SetVolume(float(i % 3));
    }
    EXPECT_EQ(system.GetDSPClock(), 22050u);
    EXPECT_EQ(channel->GetPositionPCM(), 22050u);
    EXPECT_TRUE(offMain);
}

} // namespace
} // namespace soundkit
