/*
 * Checks decoding against files from two sources: the kit's own EncodeWave16 for a round trip, and
 * WaveOf, which builds the bytes independently so that an error shared by writer and reader would
 * not go unseen. WaveOf also takes values the kit refuses, which the last test uses to reach the
 * reasons one by one.
 */
#include "Host/SoundKit/WaveFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace soundkit {
namespace {

// A file of one format chunk and one data chunk, as a writer other than ours may lay it out.
std::vector<uint8_t> WaveOf(uint16_t tag, uint16_t channels, uint32_t frequency, uint16_t bits,
                            const std::vector<uint8_t>& data, uint16_t blockAlign = 0)
{
    std::vector<uint8_t> out;
    // Lowest byte first, as the container stores its numbers.
    const auto put = [&out](uint32_t value, int bytes) {
        for (int b = 0; b < bytes; ++b)
            out.push_back(uint8_t(value >> (8 * b)));
    };
    const auto tagOf = [&out](const char* text) {
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(text[i]));
    };
    tagOf("RIFF");
    put(uint32_t(36 + data.size()), 4);
    tagOf("WAVE");
    tagOf("fmt ");
    put(16, 4);
    put(tag, 2);
    put(channels, 2);
    put(frequency, 4);
    put(frequency * channels * bits / 8, 4);
    // A blockAlign of 0 means the matching value is worked out; another value is written as given,
    // to make a file that contradicts itself.
    put(blockAlign ? blockAlign : uint16_t(channels * bits / 8), 2);
    put(bits, 2);
    tagOf("data");
    put(uint32_t(data.size()), 4);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

TEST(WaveFileTest, OurSixteenBitFileDecodesToItsChannelsFrequencyAndSamples)
{
    // Seven samples in two channels: three frames, and 0.75 left over without a partner. 1.5 and
    // -2.0 lie outside the range on either side.
    const std::vector<float> samples = {0.5f, -0.25f, 0.0f, 1.5f, -2.0f, 0.125f, 0.75f};
    WaveSound sound;
    ASSERT_EQ(DecodeWave(EncodeWave16(2, 22050, samples), sound), "");
    EXPECT_EQ(sound.channels, 2);
    EXPECT_EQ(sound.frequency, 22050);
    EXPECT_EQ(sound.format, kFormatPCM16);
    EXPECT_EQ(sound.Frames(), 3u) << "the partial last frame is dropped";
    std::vector<float> decoded(6);
    DecodeSamples(kFormatPCM16, sound.samples.data(), decoded);
    // Out of range values saturate instead of wrapping.
    const std::vector<float> expected = {0.5f, -0.25f, 0.0f, 32767.0f / 32768.0f, -1.0f, 0.125f};
    // Exact comparison holds because the expected values are all whole multiples of 1/32768.
    EXPECT_EQ(decoded, expected);
}

// Only the 8-bit row changes on the way: 0x80 to 0x00, 0xC0 to 0x40 and 0x00 to 0x80. The wider
// formats must come through byte for byte.
TEST(WaveFileTest, EachStoredFormatBecomesItsKitFormatWithEightBitSamplesTurnedSigned)
{
    struct Case
    {
        uint16_t tag, bits;
        std::vector<uint8_t> data;
        SampleFormat format;
        std::vector<uint8_t> kept;
    } cases[] = {
        {1, 8, {0x80, 0xC0, 0x00}, kFormatPCM8, {0x00, 0x40, 0x80}},
        {1, 16, {0x00, 0x40}, kFormatPCM16, {0x00, 0x40}},
        {1, 24, {0x00, 0x00, 0xC0}, kFormatPCM24, {0x00, 0x00, 0xC0}},
        {3, 32, {0x00, 0x00, 0x80, 0x3F}, kFormatFloat, {0x00, 0x00, 0x80, 0x3F}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bits);
        WaveSound sound;
        ASSERT_EQ(DecodeWave(WaveOf(c.tag, 1, 8000, c.bits, c.data), sound), "");
        EXPECT_EQ(sound.format, c.format);
        EXPECT_EQ(sound.samples, c.kept);
    }
}

TEST(WaveFileTest, DamagedOrUnsupportedFilesAreRefusedWithTheirReason)
{
    const std::vector<uint8_t> two = {0, 0, 0, 0};
    std::vector<uint8_t> truncated = WaveOf(1, 1, 8000, 16, two);
    // The data chunk still claims 4 bytes and 2 are left.
    truncated.resize(truncated.size() - 2);
    std::vector<uint8_t> notWave = WaveOf(1, 1, 8000, 16, two);
    std::memcpy(notWave.data() + 8, "AVI ", 4);
    std::vector<uint8_t> huge = WaveOf(1, 1, 8000, 16, two);
    // Close to the top of 32 bits, where adding it to an offset could wrap in narrower arithmetic.
    // It is refused for running past the file before the size cap is reached.
    const uint32_t claimed = 0xFFFFFFF0;
    std::memcpy(huge.data() + 40, &claimed, 4); // the data chunk's size
    std::vector<uint8_t> formatOnly = WaveOf(1, 1, 8000, 16, two);
    // 12 + 8 + 16 bytes: the file ends right after a whole format chunk.
    formatOnly.resize(36);
    // The reason depends on the order of the checks: format, channels, frequency, then block
    // alignment. Nine channels come with a matching alignment, and the alignment case is valid in
    // all but that, with 2 where 4 is due.
    const struct
    {
        std::vector<uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {{}, "not a RIFF WAVE file"},
        {notWave, "not a RIFF WAVE file"},
        {truncated, "a chunk runs past the end of the file"},
        {huge, "a chunk runs past the end of the file"},
        {WaveOf(2, 1, 8000, 4, two), "unsupported sample format 2 of 4 bits"},
        {WaveOf(1, 1, 8000, 12, two), "unsupported sample format 1 of 12 bits"},
        {WaveOf(1, 0, 8000, 16, two), "unsupported channel count 0"},
        {WaveOf(1, 9, 8000, 16, two), "unsupported channel count 9"},
        {WaveOf(1, 1, 0, 16, two), "unsupported frequency 0"},
        {WaveOf(1, 1, 400000, 16, two), "unsupported frequency 400000"},
        {WaveOf(1, 2, 8000, 16, two, 2), "the block alignment does not match the channels and bits"},
        {formatOnly, "no data chunk"},
    };
    for (const auto& c : cases)
    {
        WaveSound sound;
        EXPECT_EQ(DecodeWave(c.bytes, sound), c.reason) << c.reason;
        // A refused file must leave the sound untouched.
        EXPECT_TRUE(sound.samples.empty());
    }
}

} // namespace
} // namespace soundkit
