/*
 * Checks the decoder on files the tests build themselves: WAV from a header and raw bytes, Ogg
 * Vorbis and MP3 by encoding computed samples. The decoded PCM is compared with exact bytes, a
 * second decoder, an undamaged decode or the source wave, depending on how exact the format is.
 * Refused input must answer the format error and leave the sound null. The last tests go through
 * System, opening a file range or memory, and play one compressed sample on two channels.
 */
#include "Host/SoundKit/SoundDecoder.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>

#include "Host/SoundKit/SoundSystem.h"
#include "Host/SoundKit/SoundEncoder.h"
#include "Host/SoundKit/WaveFile.h"

namespace soundkit {
namespace {

// Puts a header for 8,000 Hz before the data. Tests rely on its layout when they damage it, as
// with the data size at byte 40.
std::vector<uint8_t> Wave(uint16_t tag, int32_t channels, int32_t bits, const std::vector<uint8_t>& data)
{
    const auto header = WaveHeader(tag, channels, 8000, bits, uint32_t(data.size()));
    std::vector<uint8_t> bytes(header.begin(), header.end());
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

std::vector<uint8_t> SoundBytes(const Sound& sound)
{
    return std::vector<uint8_t>(sound.Bytes(), sound.Bytes() + sound.LengthBytes());
}

TEST(SoundDecoderTest, WaveFilesDecodeToTheirSamplesInTheirFormats)
{
    // Both values are exact in binary, so the float case can compare bytes.
    const float half = 0.5f, quarter = -0.25f;
    uint8_t floats[8];
    std::memcpy(floats, &half, 4);
    std::memcpy(floats + 4, &quarter, 4);
    struct Case
    {
        uint16_t tag;
        int32_t bits;
        std::vector<uint8_t> data;
        SampleFormat format;
        std::vector<uint8_t> samples;
    };
    // Each case pairs stored bytes with the expected kit bytes. 8-bit files centre on 0x80 and the
    // kit on 0, so 0xC0 becomes 0x40 and 0x00 becomes 0x80. The 16-bit case holds 0x8001 and
    // 0x7FFF at the two ends of the range, the 24-bit one a negative value, -1, so a wrong shift
    // or byte order shows.
    const Case cases[] = {
        {kWavePCM, 8, {0x80, 0xC0, 0x00, 0xFF}, kFormatPCM8, {0x00, 0x40, 0x80, 0x7F}}, // stored unsigned
        {kWavePCM, 16, {0x00, 0x40, 0x01, 0x80, 0xFF, 0x7F, 0x00, 0x00}, kFormatPCM16,
         {0x00, 0x40, 0x01, 0x80, 0xFF, 0x7F, 0x00, 0x00}},
        {kWavePCM, 24, {0x01, 0x02, 0x03, 0xFF, 0xFF, 0xFF}, kFormatPCM24, {0x01, 0x02, 0x03, 0xFF, 0xFF, 0xFF}},
        {kWaveFloat, 32, {floats, floats + 8}, kFormatFloat, {floats, floats + 8}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.bits << " bits");
        std::shared_ptr<Sound> sound;
        ASSERT_EQ(DecodeSound(Wave(c.tag, 1, c.bits, c.data), kSoundTypeUnknown, sound), kOk);
        EXPECT_EQ(sound->Format(), c.format);
        EXPECT_EQ(sound->Frequency(), 8000);
        EXPECT_EQ(sound->Channels(), 1);
        EXPECT_EQ(SoundBytes(*sound), c.samples);
    }
}

TEST(SoundDecoderTest, WhatIsNoSoundTheKitPlaysAnswersTheFormatError)
{
    std::vector<uint8_t> pastTheEnd = Wave(kWavePCM, 1, 16, {1, 2, 3, 4});
    pastTheEnd[40] = 200; // the data chunk claims more than the file holds
    WaveSound gate;
    // DecodeSound folds its refusals into one code, so the gate is asked directly to prove this
    // file fails for its chunk size.
    EXPECT_EQ(DecodeWave(pastTheEnd, gate), "a chunk runs past the end of the file");
    // The smallest buffer that holds the tag: 1,080 bytes before it and 4 of its own.
    std::vector<uint8_t> tracker(1084, 0);
    std::memcpy(tracker.data() + 1080, "M.K.", 4);
    const std::vector<uint8_t> impulse = {'I', 'M', 'P', 'M', 0, 0, 0, 0};
    const std::vector<uint8_t> text = {'h', 'e', 'l', 'l', 'o'};
    const std::vector<uint8_t> whole = Wave(kWavePCM, 1, 16, {1, 2});
    // 20 bytes keep the RIFF and WAVE marks, so the type is still detected as WAV and the refusal
    // comes from the gate.
    const std::vector<uint8_t> truncated(whole.begin(), whole.begin() + 20);
    for (const auto& bytes : {pastTheEnd, tracker, impulse, text, truncated, std::vector<uint8_t>()})
    {
        std::shared_ptr<Sound> sound;
        EXPECT_EQ(DecodeSound(bytes, kSoundTypeUnknown, sound), kErrFormat);
        EXPECT_FALSE(sound);
    }
    std::shared_ptr<Sound> sound;
    // One valid file under four suggestions: only the matching type and the container let it
    // through.
    const std::vector<uint8_t> wave = Wave(kWavePCM, 1, 16, {1, 2});
    EXPECT_EQ(DecodeSound(wave, kSoundTypeOggVorbis, sound), kErrFormat) << "a suggestion the content does not match";
    EXPECT_EQ(DecodeSound(wave, kSoundTypeFastTracker, sound), kErrFormat) << "trackers are not played";
    EXPECT_EQ(DecodeSound(wave, kSoundTypeContainer, sound), kOk) << "the container suggestion fits any content";
    EXPECT_EQ(DecodeSound(wave, kSoundTypeWAV, sound), kOk);
    EXPECT_EQ(sound->LengthFrames(), 1u);
}

TEST(SoundDecoderTest, AWaveOfNoSamplesHasLengthZero)
{
    std::shared_ptr<Sound> sound;
    // A stereo header with no data skips libsndfile, so the channel count must come from the gate.
    ASSERT_EQ(DecodeSound(Wave(kWavePCM, 2, 16, {}), kSoundTypeUnknown, sound), kOk);
    EXPECT_EQ(sound->LengthFrames(), 0u);
    EXPECT_EQ(sound->Channels(), 2);
}

// An Ogg Vorbis file of a stereo sine (left 440 Hz, right 660 Hz) at 44,100 Hz.
std::vector<uint8_t> EncodeOgg(uint32_t frames)
{
    // Interleaved: frame i has its left sample at 2i and its right at 2i + 1. The differing tones
    // would expose swapped channels.
    std::vector<float> samples(size_t(frames) * 2);
    for (size_t i = 0; i < frames; ++i)
    {
        const double t = double(i) / 44100.0;
        samples[2 * i] = float(0.5 * std::sin(2 * std::numbers::pi * 440 * t));
        samples[2 * i + 1] = float(0.5 * std::sin(2 * std::numbers::pi * 660 * t));
    }
    return EncodeOggVorbis(2, 44100, samples);
}

std::vector<int16_t> Samples16(const Sound& sound)
{
    std::vector<int16_t> samples(sound.LengthBytes() / 2);
    // Copied rather than cast, as the bytes promise no int16_t alignment; the low-byte-first
    // samples match a little-endian host.
    std::memcpy(samples.data(), sound.Bytes(), samples.size() * 2);
    return samples;
}

TEST(SoundDecoderTest, OggVorbisDecodesToTheFramesAndSamplesOfASecondDecoder)
{
    const std::vector<uint8_t> ogg = EncodeOgg(44100);
    std::shared_ptr<Sound> sound;
    ASSERT_EQ(DecodeSound(ogg, kSoundTypeOggVorbis, sound), kOk);
    int channels = 0, rate = 0;
    short* reference = nullptr;
    const int frames = stb_vorbis_decode_memory(ogg.data(), int(ogg.size()), &channels, &rate, &reference);
    ASSERT_GT(frames, 0);
    EXPECT_EQ(sound->Channels(), 2);
    EXPECT_EQ(sound->Frequency(), 44100);
    EXPECT_EQ(sound->Format(), kFormatPCM16);
    // Equal lengths are asserted first because the loop indexes the reference by this sound's
    // samples.
    ASSERT_EQ(sound->LengthFrames(), uint32_t(frames));
    const std::vector<int16_t> samples = Samples16(*sound);
    int32_t worst = 0;
    for (size_t i = 0; i < samples.size(); ++i)
        worst = std::max(worst, std::abs(int32_t(samples[i]) - int32_t(reference[i])));
    EXPECT_LE(worst, 1);
    std::free(reference);
}

TEST(SoundDecoderTest, OggWithADamagedAudioPageKeepsTheFramesBeforeIt)
{
    std::vector<uint8_t> ogg = EncodeOgg(441000);
    std::shared_ptr<Sound> intact;
    ASSERT_EQ(DecodeSound(ogg, kSoundTypeUnknown, intact), kOk);
    // The pages, by their capture pattern; the granule position is the frames up to the page's end.
    std::vector<size_t> pages;
    for (size_t at = 0; at + 4 <= ogg.size(); ++at)
        if (std::memcmp(ogg.data() + at, "OggS", 4) == 0)
            pages.push_back(at);
    ASSERT_GT(pages.size(), 6u);
    // The middle page is well behind the header pages, so the file still opens and audio surrounds
    // the damage.
    const size_t damaged = pages[pages.size() / 2];
    int64_t before = 0;
    std::memcpy(&before, ogg.data() + pages[pages.size() / 2 - 1] + 6, 8);
    ASSERT_GT(before, 0);
    // Flipping these bytes breaks the page's checksum, so the library drops the page and reports a
    // hole.
    for (size_t i = 40; i < 48; ++i)
        ogg[damaged + i] ^= 0xFF;
    std::shared_ptr<Sound> sound;
    ASSERT_EQ(DecodeSound(ogg, kSoundTypeUnknown, sound), kOk);
    ASSERT_GE(sound->LengthFrames(), uint32_t(before) / 2);
    const std::vector<int16_t> damagedSamples = Samples16(*sound), intactSamples = Samples16(*intact);
    // The frames decoded from pages before the damage are the intact decode's, to the last one
    // the page before could finish (the overlap with the damaged page's first block aside).
    const size_t exact = size_t(before - 2048) * 2;
    // The bound counts samples of both channels: with 100,000 frames before the damage, (100,000 -
    // 2,048) x 2 = 195,904 are compared.
    for (size_t i = 0; i < exact; ++i)
        ASSERT_EQ(damagedSamples[i], intactSamples[i]) << "sample " << i;
    EXPECT_LT(sound->LengthFrames(), intact->LengthFrames()) << "a gap where the page was";
}

TEST(SoundDecoderTest, AnMp3OfASineDecodesToItsFramesWithoutLag)
{
    const std::string path =
        (std::filesystem::temp_directory_path() / ("kolvi-sine-" + std::to_string(::getpid()) + ".mp3")).string();
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 1;
    info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_TRUE(file) << sf_strerror(nullptr);
    std::vector<float> sine(44100);
    for (size_t i = 0; i < sine.size(); ++i)
        sine[i] = float(0.5 * std::sin(2 * std::numbers::pi * 440 * double(i) / 44100.0));
    ASSERT_EQ(sf_writef_float(file, sine.data(), sf_count_t(sine.size())), sf_count_t(sine.size()));
    sf_close(file);
    std::ifstream stream(path, std::ios::binary);
    const std::vector<uint8_t> mp3{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    std::filesystem::remove(path);

    std::shared_ptr<Sound> sound;
    ASSERT_EQ(DecodeSound(mp3, kSoundTypeUnknown, sound), kOk);
    // An MP3 frame holds 1,152 samples at this rate and 44,100 is no multiple of that, so an exact
    // length proves the encoder's padding was trimmed.
    EXPECT_EQ(sound->LengthFrames(), 44100u);
    EXPECT_EQ(sound->Format(), kFormatPCM16);
    const std::vector<int16_t> samples = Samples16(*sound);
    double error = 0, signal = 0;
    for (size_t i = 0; i < std::min(samples.size(), sine.size()); ++i)
    {
        const double difference = double(samples[i]) / 32768.0 - double(sine[i]);
        error += difference * difference;
        signal += double(sine[i]) * double(sine[i]);
    }
    // Below -40 dB the error has less than a ten-thousandth of the signal's energy. A lag of a
    // single sample shifts this sine by 0.063 radians and would already give about -24 dB.
    EXPECT_LT(10 * std::log10(error / signal), -40.0) << "the decode lines up with the sine";
}

TEST(SoundDecoderTest, TheSystemOpensFilesAndMemoryAndRefusesARangePastTheFile)
{
    const std::string path =
        (std::filesystem::temp_directory_path() / ("kolvi-open-" + std::to_string(::getpid()) + ".bin")).string();
    const std::vector<uint8_t> wave = Wave(kWavePCM, 1, 16, {1, 0, 2, 0, 3, 0});
    // The 100 filler bytes match no signature, so the open succeeds only if the offset is
    // honoured.
    std::vector<uint8_t> file(100, 0xAA);
    file.insert(file.end(), wave.begin(), wave.end());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));

    System system;
    std::shared_ptr<Sound> sound;
    CreateSoundInfo range{uint32_t(wave.size()), 100, kSoundTypeUnknown, nullptr};
    ASSERT_EQ(system.CreateSound(path.c_str(), kModeCreateSample | kModeLoopNormal, &range, sound), kOk);
    EXPECT_EQ(sound->LengthFrames(), 3u);
    EXPECT_TRUE(system.PlaySound(sound, true)->GetLoop()) << "the open mode's loop";
    range.fileOffset = 5000;
    EXPECT_EQ(system.CreateSound(path.c_str(), kModeCreateSample, &range, sound), kErrFileEOF);
    // The variable held the first open's sound, so a failed open must clear it.
    EXPECT_FALSE(sound);
    EXPECT_EQ(system.CreateSound("/nonexistent/file.wav", kModeCreateSample, nullptr, sound), kErrFileNotFound);
    // The name argument below is the data itself, so its length has to come from here.
    CreateSoundInfo memory{uint32_t(wave.size())};
    ASSERT_EQ(system.CreateSound(reinterpret_cast<const char*>(wave.data()), kModeOpenMemory, &memory, sound), kOk);
    EXPECT_EQ(sound->LengthFrames(), 3u);
    std::filesystem::remove(path);
}

} // namespace
} // namespace soundkit

namespace soundkit {
namespace {

TEST(CompressedSampleTest, ACompressedSampleKeepsItsBytesAndEachChannelPlaysItsOwnDecode)
{
    // A tenth of a second at a constant 0.5, so the loudness heard later does not depend on a
    // wave's phase.
    const std::vector<uint8_t> ogg = [] {
        std::vector<float> samples(4410, 0.5f);
        return EncodeOggVorbis(1, 44100, samples);
    }();
    std::shared_ptr<Sound> pcm;
    ASSERT_EQ(DecodeSound(ogg, kSoundTypeUnknown, pcm), kOk);

    System system;
    std::shared_ptr<Sound> sound;
    CreateSoundInfo memory{uint32_t(ogg.size())};
    ASSERT_EQ(system.CreateSound(reinterpret_cast<const char*>(ogg.data()),
                                 kModeOpenMemory | kModeCreateCompressedSample, &memory, sound),
              kOk);
    EXPECT_EQ(sound->Format(), kFormatCompressed);
    EXPECT_EQ(sound->LengthFrames(), pcm->LengthFrames());
    EXPECT_EQ(sound->Frequency(), 44100);
    EXPECT_EQ(std::vector<uint8_t>(sound->Encoded().begin(), sound->Encoded().end()), ogg);
    std::span<uint8_t> first, second;
    EXPECT_FALSE(sound->Lock(0, 2, first, second)) << "no samples to lock";

    double heard = 0;
    // Sums magnitudes over both output sides, so that opposite signs could not cancel.
    system.SetBlockTap([&](std::span<const float> block, int32_t) {
        for (float sample : block)
            heard += std::abs(sample);
    });
    auto one = system.PlaySound(sound, false);
    auto two = system.PlaySound(sound, false);
    ASSERT_TRUE(one && two);
    // 0.05 s at 44,100 Hz is 2,205 frames, half the sample, so neither channel reaches its end
    // before the checks.
    system.Update(0.05);
    EXPECT_EQ(one->GetPositionPCM(), 2205u);
    EXPECT_EQ(two->GetPositionPCM(), 2205u);
    // Two channels of about 0.5 on both sides for 2,205 frames.
    EXPECT_NEAR(heard / (2205.0 * 2 * 2), 0.5, 0.05);
}

} // namespace
} // namespace soundkit
