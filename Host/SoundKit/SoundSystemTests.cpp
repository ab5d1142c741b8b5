/*
 * Checks the sound kit without an audio device: sample encoding, sound locks, channel playback
 * against the DSP clock, and recording. The system tests never call Init, so each System stays on
 * its starting no-sound output, and time moves only by the seconds handed to Update. A test
 * therefore sets up sounds, channels or recordings, calls Update, and compares positions with
 * exact frame counts. Most rates are 1000 Hz, where one output frame is one millisecond and the
 * expected numbers can be worked out by hand.
 */
#include "Host/SoundKit/SoundSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace soundkit {
namespace {

// One channel of 4-byte floats makes a frame 4 bytes, so byte offsets given to Lock are four times
// the frame: 10 frames are 40 bytes.
SoundInfo MonoFloat(int32_t frequency, uint32_t frames, bool stream = false)
{
    SoundInfo info;
    info.channels = 1;
    info.frequency = frequency;
    info.format = kFormatFloat;
    info.lengthBytes = frames * 4;
    info.stream = stream;
    return info;
}

// Decoding starts from the encoded bytes, so the last column differs from the value where encoding
// loses something. For example, -0.99999 * 32768 is about -32767.67; dropping the fraction gives
// -32767, stored low byte first as 01 80, while rounding to nearest would give 00 80.
TEST(SampleFormatTest, EncodingScalesTowardZeroKeepsTheLowBitsAndDecodesSigned)
{
    struct Case
    {
        SampleFormat format;
        float value;
        std::vector<uint8_t> bytes;
        float decoded;
    };
    const Case cases[] = {
        {kFormatPCM8, 0.5f, {64}, 0.5f},
        {kFormatPCM8, -1.0f, {0x80}, -1.0f},
        {kFormatPCM16, 0.25f, {0x00, 0x20}, 0.25f},
        {kFormatPCM16, 1.0f, {0x00, 0x80}, -1.0f}, // 32768 does not fit: its low bits wrap
        {kFormatPCM16, -0.99999f, {0x01, 0x80}, -32767.0f / 32768.0f},
        {kFormatPCM24, -0.5f, {0x00, 0x00, 0xC0}, -0.5f},
        {kFormatPCM24, 3.0f / 8388608.0f, {0x03, 0x00, 0x00}, 3.0f / 8388608.0f},
        {kFormatFloat, 1.5f, {0x00, 0x00, 0xC0, 0x3F}, 1.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "format " << c.format << ", value " << c.value);
        std::vector<uint8_t> bytes(c.bytes.size());
        EncodeSamples(c.format, std::span<const float>(&c.value, 1), bytes.data());
        EXPECT_EQ(bytes, c.bytes);
        float decoded = 0;
        DecodeSamples(c.format, bytes.data(), std::span<float>(&decoded, 1));
        EXPECT_FLOAT_EQ(decoded, c.decoded);
    }
    const float notANumber = std::nanf("");
    // Starts non-zero so that an encoder leaving the buffer untouched for NaN fails the check.
    uint8_t stored[2] = {1, 1};
    EncodeSamples(kFormatPCM16, std::span<const float>(&notANumber, 1), stored);
    EXPECT_EQ(stored[0] | stored[1], 0) << "NaN stores silence";
}

TEST(SoundTest, ALockRunningPastTheEndWrapsToTheStart)
{
    Sound sound(MonoFloat(1000, 10));
    std::span<uint8_t> first, second;
    // Of the 40 bytes, 8 remain after offset 32; the other 8 of the 16 asked for come from offset
    // 0.
    ASSERT_TRUE(sound.Lock(32, 16, first, second));
    EXPECT_EQ(first.size(), 8u);
    EXPECT_EQ(second.size(), 8u);
    EXPECT_EQ(second.data(), first.data() - 32) << "the second region starts at the sound's start";

    ASSERT_TRUE(sound.Lock(0, 40, first, second));
    EXPECT_EQ(first.size(), 40u);
    EXPECT_TRUE(second.empty());

    // Offset 40 equals the length, so the last valid offset lies below it; it does not wrap to 0.
    EXPECT_FALSE(sound.Lock(40, 4, first, second)) << "an offset past the end";
    EXPECT_FALSE(sound.Lock(0, 44, first, second)) << "longer than the sound";
    Sound stream(MonoFloat(1000, 10, true));
    EXPECT_EQ(stream.LengthFrames(), 10u);
    EXPECT_FALSE(stream.Lock(0, 4, first, second)) << "a stream has no samples to lock";
}

// The sound runs at half the output rate, so at pitch 1 a channel moves half a source frame per
// output frame: 0.4 s is 400 clock frames but 200 source frames, and 400 at pitch 2.
TEST(SoundSystemTest, AChannelAdvancesWithTimeAndPitchAndEndsOrLoopsAtTheSoundsEnd)
{
    System system(1000);
    auto sound = system.CreateSound(MonoFloat(500, 500)); // 1 s
    auto once = system.PlaySound(sound, false);
    auto looping = system.PlaySound(sound, false);
    looping->SetLoop(true);
    auto fast = system.PlaySound(sound, false);
    fast->SetPitch(2.0f);
    auto paused = system.PlaySound(sound, true);

    system.Update(0.4);
    EXPECT_EQ(once->GetPositionPCM(), 200u);
    EXPECT_EQ(fast->GetPositionPCM(), 400u);
    EXPECT_EQ(paused->GetPositionPCM(), 0u);
    EXPECT_EQ(system.GetDSPClock(), 400u);

    system.Update(0.4);
    EXPECT_FALSE(fast->IsPlaying()) << "1.6 s of sound in 0.8 s";
    EXPECT_TRUE(once->IsPlaying());

    // At 1.2 s the pitch-1 channels have covered 600 source frames of 500: one ends, the looping
    // one wraps to 100. The paused channel still counts as playing until it is stopped.
    system.Update(0.4);
    EXPECT_FALSE(once->IsPlaying());
    EXPECT_TRUE(looping->IsPlaying());
    EXPECT_EQ(looping->GetPositionPCM(), 100u) << "1.2 s into a looping 1 s sound";
    EXPECT_TRUE(paused->IsPlaying());
    paused->Stop();
    EXPECT_FALSE(paused->IsPlaying());
}

TEST(SoundSystemTest, AnySplitOfTheSameTimeMixesTheSameFrames)
{
    struct Case
    {
        const char* name;
        int32_t rate;
        std::vector<double> updates;
        uint64_t frames;
    };
    const auto repeated = [](size_t count, double seconds) { return std::vector<double>(count, seconds); };
    // A refused time adds nothing and takes nothing back, so 0.5, -0.25, 0.5 gives 44100 frames,
    // not 33075. The hour is cut to 600 s, or 600,000 frames at 1000 Hz.
    const Case cases[] = {
        {"46 blocks in one update", 44100, {46 * 1024.0 / 44100}, 46 * 1024},
        {"46 one-block updates", 44100, repeated(46, 1024.0 / 44100), 46 * 1024},
        {"ten tenths", 44100, repeated(10, 0.1), 44100},
        {"sixty display frames", 44100, repeated(60, 1.0 / 60), 44100},
        {"uneven parts", 44100, {0.7, 0.2, 0.1}, 44100},
        {"thirds at 48,000 Hz", 48000, repeated(3, 1.0 / 3), 48000},
        {"half frames add up", 44100, repeated(3, 0.5 / 44100), 1},
        {"a time going back covers nothing", 44100, {0.5, -0.25, 0.5}, 44100},
        {"not a number covers nothing", 44100, {0.5, std::nan(""), 0.5}, 44100},
        {"infinity covers nothing", 44100, {0.5, std::numeric_limits<double>::infinity(), 0.5}, 44100},
        {"an hour covers ten minutes", 1000, {3600.0}, uint64_t(System::kLongestUpdateSeconds * 1000)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new system per case starts the clock and the carried fraction at zero.
        System system(c.rate);
        for (const double seconds : c.updates)
            system.Update(seconds);
        EXPECT_EQ(system.GetDSPClock(), c.frames);
    }
}

TEST(SoundSystemTest, AChannelStaysStillUntilItsStartClock)
{
    System system(1000);
    auto channel = system.PlaySound(system.CreateSound(MonoFloat(1000, 2000)), false);
    // Clock 300 falls inside the second update, which covers 200 to 400, so the start must take
    // effect partway through it.
    channel->SetStartClock(300);
    system.Update(0.2);
    EXPECT_EQ(channel->GetPositionPCM(), 0u);
    system.Update(0.2);
    EXPECT_EQ(channel->GetPositionPCM(), 100u) << "sounding from clock 300 to 400";
    EXPECT_EQ(system.PlaySound(nullptr, false), nullptr);
}

class RecordingTest : public testing::Test
{
protected:
    RecordingTest()
    {
        m_Devices.Add(std::make_shared<ToneSource>("Mic", 100.0, 1000));
        m_Devices.Add(std::make_shared<ToneSource>("Line", 50.0, 1000));
    }
    // Must stay declared before the system, which holds a reference to it: members are built in
    // this order and destroyed in reverse. The constructor body adds the sources after the system
    // exists, so the system has to see devices added later.
    CaptureDevices m_Devices;
    System m_System{44100, m_Devices};
};

TEST_F(RecordingTest, TheDriversAreTheCaptureDevicesReportingFloats)
{
    EXPECT_EQ(m_System.GetRecordDriverCount(), 2);
    EXPECT_EQ(m_System.GetRecordDriverName(1), "Line");
    EXPECT_EQ(m_System.GetRecordDriverName(2), "");
    EXPECT_EQ(m_System.GetRecordDriverCaps(0), kCapsFloat);
    EXPECT_EQ(m_System.GetRecordDriverCaps(-1), 0u);

    std::string name;
    Hash128 identifier, expected;
    ASSERT_EQ(m_System.GetRecordDriverInfo(1, name, identifier), kOk);
    EXPECT_EQ(name, "Line");
    ComputeHash128(name.data(), name.size(), expected);
    EXPECT_EQ(identifier, expected) << "known by the hash of its name, as an output driver is";
    for (int32_t missing : {-1, 2})
        EXPECT_EQ(m_System.GetRecordDriverInfo(missing, name, identifier), kErrInvalidParam) << missing;
}

TEST_F(RecordingTest, ARecordingFillsTheSoundAsTimePassesAndEndsWhenFull)
{
    auto sound = m_System.CreateSound(MonoFloat(1000, 1000));
    ASSERT_EQ(m_System.RecordStart(0, sound, false), kOk);
    m_System.Update(0.25);
    EXPECT_TRUE(m_System.IsRecording(0));
    EXPECT_EQ(m_System.GetRecordPosition(0), 250u);
    // By now 2.25 s have passed, enough for 2250 frames, but the recording stops at 1000 and its
    // position stays at the length instead of wrapping to 0.
    m_System.Update(2.0);
    EXPECT_FALSE(m_System.IsRecording(0)) << "the sound is full";
    EXPECT_EQ(m_System.GetRecordPosition(0), 1000u);

    std::span<uint8_t> first, second;
    ASSERT_TRUE(sound->Lock(0, 4000, first, second));
    std::vector<float> samples(1000);
    DecodeSamples(kFormatFloat, first.data(), samples);
    // Frame 250 is the first one captured by the second update, so it shows a break in the tone
    // between updates; 3 and 999 fall where the sine is far from zero.
    for (size_t i : {0u, 3u, 250u, 999u})
        EXPECT_NEAR(samples[i], std::sin(2.0 * std::numbers::pi * 100.0 * double(i) / 1000.0), 1e-5) << i;

    m_System.RecordStop(0);
    EXPECT_EQ(m_System.GetRecordPosition(0), 0u);
}

TEST_F(RecordingTest, ALoopingRecordingWrapsItsPosition)
{
    auto sound = m_System.CreateSound(MonoFloat(1000, 1000));
    ASSERT_EQ(m_System.RecordStart(1, sound, true), kOk);
    // 1300 captured frames less one full pass of 1000 leave the position at 300.
    m_System.Update(1.3);
    EXPECT_TRUE(m_System.IsRecording(1));
    EXPECT_EQ(m_System.GetRecordPosition(1), 300u);
    EXPECT_FALSE(m_System.IsRecording(0));
}

// Each call breaks one condition and keeps the rest valid. The stereo sound still holds 400 bytes,
// or 50 frames, so it is refused for its channels and not for being empty.
TEST_F(RecordingTest, RecordingNeedsADriverAndAMonoSoundWithSamples)
{
    SoundInfo stereo = MonoFloat(1000, 100);
    stereo.channels = 2;
    EXPECT_EQ(m_System.RecordStart(2, m_System.CreateSound(MonoFloat(1000, 100)), false), kErrInvalidParam);
    EXPECT_EQ(m_System.RecordStart(0, m_System.CreateSound(stereo), false), kErrInvalidParam);
    EXPECT_EQ(m_System.RecordStart(0, m_System.CreateSound(MonoFloat(1000, 100, true)), false), kErrInvalidParam);
    EXPECT_EQ(m_System.RecordStart(0, m_System.CreateSound(MonoFloat(1000, 0)), false), kErrInvalidParam);
    EXPECT_FALSE(m_System.IsRecording(0));
}

} // namespace
} // namespace soundkit
