// Streams: a channel of a streamed sound decodes its frames through its 64,000-byte ring on the
// thread "KolviAudioStream" while the mixer takes them out, so ten seconds play in order across
// many refills; without the thread the mixer fills the ring itself and plays the same.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "Host/SoundKit/GrowingFileTestSupport.h"
#include "Host/SoundKit/SoundSystem.h"
#include "Host/SoundKit/SoundEncoder.h"
#include "Host/SoundKit/WaveFile.h"
#include "Testing/ThreadCreationRefused.h"

namespace soundkit {
namespace {

// A 16-bit value for each frame that no two neighbouring seconds share, exact in floats.
float PatternAt(uint32_t frame)
{
    return float(int32_t((frame * 7u) % 60001u) - 30000) / 32768.0f;
}

std::vector<float> PatternOf(uint32_t frames)
{
    std::vector<float> samples(frames);
    for (uint32_t i = 0; i < frames; ++i)
        samples[i] = PatternAt(i);
    return samples;
}

// Frames heard otherwise than the samples hold.
uint32_t WrongFrames(const std::vector<float>& heard, const std::vector<float>& samples)
{
    uint32_t wrong = 0;
    for (size_t i = 0; i < samples.size(); ++i)
        wrong += heard[i] != samples[i];
    return wrong;
}

// Plays the channel to its end, 0.5 s an update, and answers the left side of the mix.
std::vector<float> HearToEnd(System& system, const std::shared_ptr<Channel>& channel, double seconds)
{
    std::vector<float> heard;
    system.SetBlockTap([&](std::span<const float> block, int32_t channels) {
        for (size_t i = 0; i < block.size(); i += size_t(channels))
            heard.push_back(block[i]);
    });
    for (double played = 0; played < seconds; played += 0.5)
        system.Update(0.5);
    EXPECT_FALSE(channel->IsPlaying()) << "the sound ends at its end";
    system.SetBlockTap(nullptr);
    return heard;
}

// Plays the sound's stream to its end and answers the left side of the mix.
std::vector<float> PlayToEnd(System& system, const std::shared_ptr<Sound>& sound, double seconds)
{
    std::shared_ptr<Channel> channel;
    EXPECT_EQ(system.PlaySound(sound, false, nullptr, channel), kOk);
    EXPECT_EQ(channel->SetPositionPCM(0), kOk) << "where it is";
    EXPECT_EQ(channel->SetPositionPCM(1000), kErrUnsupported) << "a stream does not seek";
    return HearToEnd(system, channel, seconds);
}

struct StreamCase
{
    const char* name;
    bool refuseThreads;
};

class SoundStreamTest : public ::testing::TestWithParam<StreamCase>
{
};

TEST_P(SoundStreamTest, TenSecondsPlayInOrderAcrossTheRefillsOfTheRing)
{
    constexpr uint32_t kFrames = 441000;
    const std::vector<float> samples = PatternOf(kFrames);
    const std::vector<uint8_t> wave = EncodeWave16(1, 44100, samples);
    ASSERT_GT(kFrames * 2, 13 * SoundStream::kBufferBytes) << "many refills";

    System system;
    std::shared_ptr<Sound> sound;
    CreateSoundInfo memory{uint32_t(wave.size())};
    ASSERT_EQ(system.CreateSound(reinterpret_cast<const char*>(wave.data()), kModeOpenMemory | kModeStream, &memory,
                                 sound),
              kOk);
    EXPECT_TRUE(sound->IsStream());
    EXPECT_EQ(sound->LengthFrames(), kFrames);
    std::span<uint8_t> first, second;
    EXPECT_FALSE(sound->Lock(0, 2, first, second)) << "a stream has no samples to lock";

    std::optional<ThreadCreationRefused> refused;
    if (GetParam().refuseThreads)
        refused.emplace();
    const std::vector<float> heard = PlayToEnd(system, sound, 10.5);
    ASSERT_GE(heard.size(), kFrames);
    EXPECT_EQ(WrongFrames(heard, samples), 0u);
    for (size_t i = kFrames; i < heard.size(); ++i)
        ASSERT_EQ(heard[i], 0.0f) << "silence after the end, frame " << i;
}

// A file still arriving: its bytes grow on another thread in pieces while the stream reads it, so
// the mix waits for frames not yet come and then plays every one in order.
TEST_P(SoundStreamTest, AStreamedWavFileStillArrivingPlaysEveryFrameAsItsBytesCome)
{
    constexpr uint32_t kFrames = 88200;
    const std::vector<float> samples = PatternOf(kFrames);
    const std::vector<uint8_t> wave = EncodeWave16(1, 44100, samples);
    GrowingFile growing;
    constexpr size_t kPiece = 7001; // Odd, so frames are cut between pieces.
    growing.Assign(std::vector<uint8_t>(wave.begin(), wave.begin() + kPiece));

    // The rest comes from a thread started before any refusal of threads.
    std::thread arriving([&] {
        for (size_t at = kPiece; at < wave.size(); at += kPiece)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
            growing.Append(wave.data() + at, std::min(kPiece, wave.size() - at));
        }
    });
    std::optional<ThreadCreationRefused> refused;
    if (GetParam().refuseThreads)
        refused.emplace();
    System system;
    std::shared_ptr<Sound> sound;
    CreateSoundInfo where;
    where.files = &GrowingFile::Callbacks();
    where.fileOpenData = &growing;
    where.fileArrives = true;
    ASSERT_EQ(system.CreateSound("arriving.wav", kModeStream, &where, sound), kOk);
    EXPECT_EQ(sound->LengthFrames(), kFrames) << "as its header names them";
    std::shared_ptr<Channel> channel;
    ASSERT_EQ(system.PlaySound(sound, false, nullptr, channel), kOk);
    const std::vector<float> heard = HearToEnd(system, channel, 2.5);
    arriving.join();
    ASSERT_GE(heard.size(), kFrames);
    EXPECT_EQ(WrongFrames(heard, samples), 0u);
    channel.reset();
    sound.reset();
    EXPECT_EQ(growing.OpenFiles(), 0) << "the stream's file closes with it";
}

INSTANTIATE_TEST_SUITE_P(Threads, SoundStreamTest,
                         ::testing::Values(StreamCase{"OnItsThread", false}, StreamCase{"WithoutItsThread", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Off pitch 1 each output frame mixes two neighbouring frames; a stream's last frame has no
// decoded neighbour (the ring slot after it holds a frame of an earlier pass), so it must end as
// the same samples decoded whole do. The sound is longer than the ring, and its length puts an
// output frame halfway into its last frame at both pitches.
TEST(SoundStreamPitchTest, OffPitchAStreamEndsAsTheSameSamplesDecodedWhole)
{
    constexpr uint32_t kFrames = 44105;
    const std::vector<float> samples = PatternOf(kFrames);
    const std::vector<uint8_t> wave = EncodeWave16(1, 44100, samples);
    ASSERT_GT(kFrames * 2, SoundStream::kBufferBytes) << "the ring wraps";
    CreateSoundInfo memory{uint32_t(wave.size())};
    for (const float pitch : {1.1f, 0.75f})
    {
        SCOPED_TRACE(testing::Message() << "pitch " << pitch);
        std::vector<float> heard[2];
        for (const uint32_t mode : {kModeOpenMemory | kModeStream, uint32_t(kModeOpenMemory)})
        {
            System system;
            std::shared_ptr<Sound> sound;
            ASSERT_EQ(system.CreateSound(reinterpret_cast<const char*>(wave.data()), mode, &memory, sound), kOk);
            std::shared_ptr<Channel> channel;
            ASSERT_EQ(system.PlaySound(sound, false, nullptr, channel), kOk);
            channel->SetPitch(pitch);
            heard[sound->IsStream() ? 0 : 1] = HearToEnd(system, channel, 1.5);
        }
        const std::vector<float>& streamed = heard[0];
        const std::vector<float>& whole = heard[1];
        ASSERT_EQ(streamed.size(), whole.size());
        const auto soundingFrames = size_t(std::ceil(double(kFrames) / double(pitch)));
        ASSERT_LT(soundingFrames, whole.size());
        for (size_t i = 0; i < whole.size(); ++i)
            ASSERT_NEAR(streamed[i], whole[i], 1e-6) << "output frame " << i;
        EXPECT_NE(whole[soundingFrames - 1], 0.0f) << "the last frame sounds";
    }
}

TEST(SoundStreamOggTest, AStreamedOggPlaysTheFramesItsDecodeHolds)
{
    std::vector<float> tone(3 * 44100);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.25f * float((i / 50) % 2 ? 1 : -1);
    const std::vector<uint8_t> ogg = EncodeOggVorbis(1, 44100, tone);
    std::shared_ptr<Sound> decoded;
    ASSERT_EQ(DecodeSound(ogg, kSoundTypeUnknown, decoded), kOk);

    System system;
    std::shared_ptr<Sound> sound;
    CreateSoundInfo memory{uint32_t(ogg.size())};
    ASSERT_EQ(system.CreateSound(reinterpret_cast<const char*>(ogg.data()), kModeOpenMemory | kModeStream, &memory,
                                 sound),
              kOk);
    EXPECT_EQ(sound->LengthFrames(), decoded->LengthFrames());
    const std::vector<float> heard = PlayToEnd(system, sound, 3.5);
    ASSERT_GE(heard.size(), size_t(decoded->LengthFrames()));
    std::vector<float> expected(decoded->LengthFrames());
    DecodeSamples(kFormatPCM16, decoded->Bytes(), expected);
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(heard[i], expected[i]) << "frame " << i;
}

} // namespace
} // namespace soundkit
