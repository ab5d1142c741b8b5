/*
 * Checks which thread mixes, and that frame counts stay exact whichever it is. One test pulls
 * blocks from its own thread while the main thread works on the same system, one lets updates
 * drive the kit's mixer thread, and one refuses that thread during Init so that the updates mix by
 * themselves. Frames are counted by the pulling loop or by a block tap and compared with the DSP
 * clock and the channel's position.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Host/SoundKit/SoundSystem.h"
#include "Host/SoundKit/WaveFile.h"
#include "Testing/LogCapture.h"
#include "Testing/ThreadCreationRefused.h"

namespace soundkit {
namespace {

// Writes as many samples as it reads, so the output keeps the input's channel layout. The gain is
// read through the user data on every call, so the float behind it must live as long as the unit
// can run.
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
            // Counted after Mix returns, so this total never runs ahead of the frames really
            // mixed.
            mixed.fetch_add(256);
        }
    });
    ChannelGroup* group = nullptr;
    ASSERT_EQ(system.CreateChannelGroup("busy", &group), kOk);
    // Static, so it outlives the unit that points at it. The const_cast only fits it to the user
    // data pointer, as Scale just reads it.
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
        // Cycles through hard left, centre and hard right: rounds 3, 4 and 5 give -1, 0 and 1.
        channel->SetPan(round % 3 - 1.0f);
        channel->SetPitch(1.0f + 0.01f * float(round % 7));
        channel->SetLoop(round % 4 == 0);
        channels.push_back(channel);
        group->SetVolume(round % 2 ? 0.5f : 1.0f);
        unit->SetBypass(round % 5 == 0);
        // The sound is 9,600 bytes of 16-bit mono, which is 4,800 frames, so no position may lie
        // past that.
        EXPECT_LE(channel->GetPositionPCM(), 4800u);
        (void)channel->IsVirtual();
        // Holds on to at most 20 channels: the 21st pushes out the oldest, so stops keep happening
        // while the device thread mixes.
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
    // The 300 rounds may finish before a second of sound has been pulled. Waiting for 48,000
    // frames, reached at the 188th block of 256, makes the clock check below hold on a slow
    // machine too.
    while (mixed.load() < 48000)
        std::this_thread::yield();
    running = false;
    // The device thread uses the system and the locals by reference, so it must have ended before
    // they go.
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
        // The block is interleaved, so its length is divided by the channels to count frames.
        tapped.fetch_add(block.size() / size_t(channels));
        offMain = offMain && std::this_thread::get_id() != main;
    });
    auto channel = system.PlaySound(sound, false);
    for (int32_t i = 0; i < 100; ++i)
    {
        // 0.005 s at 44,100 Hz is 220.5 frames, so the half frame has to carry over between
        // updates. 100 updates then make 22,050 frames, where dropping the halves would make
        // 22,000.
        system.Update(0.005);
        EXPECT_EQ(tapped.load(), system.GetDSPClock()) << "the update returns once its frames are mixed";
        channel->SetVolume(float(i % 3));
    }
    EXPECT_EQ(system.GetDSPClock(), 22050u);
    EXPECT_EQ(channel->GetPositionPCM(), 22050u);
    EXPECT_TRUE(offMain);
}

// Without its mixer thread an offline output mixes each update's frames on the update itself,
// the same mix, with the refusal logged once.
TEST(MixerConcurrencyTest, WithoutItsMixerThreadAnOfflineOutputMixesOnTheUpdate)
{
    struct Case
    {
        const char* name;
        OutputType output;
    };
    const Case cases[] = {{"no sound", kOutputNoSound}, {"the WAV writer", kOutputWavWriter}};
    const std::string path =
        (std::filesystem::temp_directory_path() / ("kolvi-unthreaded-" + std::to_string(::getpid()) + ".wav"))
            .string();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        System system(44100);
        ASSERT_EQ(system.SetOutput(c.output), kOk);
        LogCapture log;
        {
            ThreadCreationRefused refused;
            ASSERT_EQ(system.Init(32, c.output == kOutputWavWriter ? path : ""), kOk);
        }
        EXPECT_EQ(system.GetOutput(), c.output);
        constexpr uint32_t kFrames = 4410;
        auto sound = system.CreateSound(SoundInfo{1, 44100, kFormatFloat, kFrames * 4});
        std::span<uint8_t> first, second;
        ASSERT_TRUE(sound->Lock(0, kFrames * 4, first, second));
        EncodeSamples(kFormatFloat, std::vector<float>(kFrames, 0.5f), first.data());
        sound->Unlock();
        std::vector<float> heard;
        const std::thread::id main = std::this_thread::get_id();
        bool onMain = true;
        system.SetBlockTap([&](std::span<const float> block, int32_t channels) {
            // Keeps the first channel of each frame, so one entry stands for one frame.
            for (size_t i = 0; i < block.size(); i += size_t(channels))
                heard.push_back(block[i]);
            onMain = onMain && std::this_thread::get_id() == main;
        });
        auto channel = system.PlaySound(sound, false);
        // 0.05 s is 2,205 frames, half of the sound's 4,410, so the channel is still playing.
        system.Update(0.05);
        EXPECT_EQ(system.GetDSPClock(), 2205u);
        EXPECT_EQ(channel->GetPositionPCM(), 2205u);
        ASSERT_EQ(heard.size(), 2205u);
        EXPECT_EQ(heard, std::vector<float>(2205, 0.5f));
        EXPECT_TRUE(onMain);
        // Another 4,410 frames bring the total to 6,615, past the sound's end.
        system.Update(0.1);
        EXPECT_FALSE(channel->IsPlaying()) << "its end reported by the update";
        EXPECT_EQ(log.CountMessage("Error creating thread 'KolviAudioMix': " + std::to_string(EAGAIN)), 1u);
        EXPECT_EQ(log.GetMessages().size(), 1u);
        // The tap refers to locals declared after the system, which are destroyed before it, so it
        // is taken out first.
        system.SetBlockTap(nullptr);
        system.Close();
        if (c.output == kOutputWavWriter)
        {
            // Both updates are in the file: 6,615 stereo float frames are 52,920 bytes after the
            // header.
            EXPECT_EQ(std::filesystem::file_size(path), kWaveHeaderBytes + size_t(6615) * 2 * sizeof(float));
        }
    }
    std::filesystem::remove(path);
}

} // namespace
} // namespace soundkit
