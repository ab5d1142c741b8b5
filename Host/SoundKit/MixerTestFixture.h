#pragma once
// For the mixer's tests: a WAV-writer system at 44,100 Hz, stereo, 1,024-frame blocks, whose
// written samples are read back after it closes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "Host/SoundKit/SoundSystem.h"
#include "Host/SoundKit/WaveFile.h"

namespace soundkit {

constexpr int32_t kRate = 44100;
constexpr uint32_t kRampFrames = 2048;

// Frame k of the ramp, as the kit reads its 16-bit samples.
inline float Ramp(uint32_t k)
{
    return float(int16_t((k + 1) * 10)) / 32768.0f;
}

// A WAV-writer system at 44,100 Hz, stereo, 1,024-frame blocks; the file read back after close.
class MixerTest : public testing::Test
{
public:
    MixerTest()
    {
        // A parameterised test's name holds a slash.
        std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
        std::ranges::replace(test, '/', '-');
        m_Path = (std::filesystem::temp_directory_path() /
                  ("kolvi-mix-" + std::to_string(::getpid()) + "-" + test + ".wav"))
                     .string();
        EXPECT_EQ(m_System.SetOutput(kOutputWavWriter), kOk);
        EXPECT_EQ(m_System.SetDSPBufferSize(1024), kOk);
        EXPECT_EQ(m_System.SetSoftwareFormat(kRate, kSpeakerModeStereo), kOk);
        EXPECT_EQ(m_System.Init(1024, m_Path), kOk);
    }
    ~MixerTest() override { std::filesystem::remove(m_Path); }

    std::shared_ptr<Sound> MakeRamp(uint32_t frames = kRampFrames)
    {
        auto sound = m_System.CreateSound(SoundInfo{1, kRate, kFormatPCM16, frames * 2});
        std::span<uint8_t> first, second;
        EXPECT_TRUE(sound->Lock(0, frames * 2, first, second));
        for (uint32_t k = 0; k < frames; ++k)
        {
            const auto value = uint16_t(int16_t((k + 1) * 10));
            first[2 * k] = uint8_t(value);
            first[2 * k + 1] = uint8_t(value >> 8);
        }
        sound->Unlock();
        return sound;
    }

    // A mono float sound of the samples given.
    std::shared_ptr<Sound> MakeFloatSound(std::span<const float> samples)
    {
        auto sound = m_System.CreateSound(SoundInfo{1, kRate, kFormatFloat, uint32_t(samples.size() * 4)});
        std::span<uint8_t> first, second;
        EXPECT_TRUE(sound->Lock(0, uint32_t(samples.size() * 4), first, second));
        std::memcpy(first.data(), samples.data(), samples.size() * 4);
        sound->Unlock();
        return sound;
    }

    std::shared_ptr<Channel> Play(const std::shared_ptr<Sound>& sound, ChannelGroup* group = nullptr)
    {
        std::shared_ptr<Channel> channel;
        EXPECT_EQ(m_System.PlaySound(sound, false, group, channel), kOk);
        return channel;
    }

    // The ramp played in the group (null: the master group) for one update of 1,000 frames: the
    // interleaved stereo samples written (2,000, a failure otherwise).
    std::vector<float> MixRamp(ChannelGroup* group = nullptr)
    {
        Play(MakeRamp(), group);
        m_System.Update(1000.0 / kRate);
        std::vector<float> samples = Written();
        EXPECT_EQ(samples.size(), 2000u);
        samples.resize(2000);
        return samples;
    }

    // Interleaved stereo samples the output wrote.
    std::vector<float> Written()
    {
        m_System.Close();
        std::ifstream file(m_Path, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        WaveSound wave;
        EXPECT_EQ(DecodeWave(bytes, wave), "");
        EXPECT_EQ(wave.format, kFormatFloat);
        EXPECT_EQ(wave.channels, 2);
        EXPECT_EQ(wave.frequency, kRate);
        std::vector<float> samples(wave.samples.size() / 4);
        DecodeSamples(kFormatFloat, wave.samples.data(), samples);
        return samples;
    }

    std::string m_Path;
    System m_System{kRate};
};

} // namespace soundkit
