/*
 * Pins the pixel packings, the block checks and the compressed reads to exact values. Plain
 * formats are checked against hand-written bytes, so a swapped channel or a changed rounding shows
 * up as a wrong number. Compressed formats are checked against a full decode of the same random
 * data, which region, single-pixel and bilinear reads must match exactly. Refusals are checked
 * through a log capture that counts messages, so a path that logs twice or picks another message
 * fails as well. Where one test makes several refused calls, the capture is cleared before a new
 * count begins.
 */
#include "Runtime/Textures/PixelAccess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <random>
#include <tuple>
#include <vector>

#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Textures/CompressedTextureTestSupport.h"
#include "Runtime/Textures/TextureDecompression.h"
#include "Testing/LogCapture.h"

namespace
{
using texturetest::RandomBytes;

// Reads stored bytes and compares all four channels, then writes the colour back for the integer
// formats. Fields narrower than a byte widen by repeating their top bits: green 32 of 6 bits
// becomes (32 << 2) | (32 >> 4) = 130, and the 4-bit value 4 becomes 0x44 = 68.
TEST(PixelAccess32, ByteColoursPackAndUnpackByFormat)
{
    const struct
    {
        int32_t format;
        std::vector<uint8_t> stored;
        ColorRGBA32 read;
    } reads[] = {
        {kTexFormatARGB4444, {0x0F, 0xF0}, {0, 0, 255, 255}},                   // word 0xF00F
        {kTexFormatRGB565, {0x00, 0xFC}, {255, 130, 0, 255}},                   // 31, 32, 0
        {kTexFormatAlpha8, {77}, {255, 255, 255, 77}},
        {kTexFormatBGR24, {30, 20, 10}, {10, 20, 30, 255}},
        {kTexFormatBGRA32, {30, 20, 10, 40}, {10, 20, 30, 40}},
        {kTexFormatARGB32, {40, 10, 20, 30}, {10, 20, 30, 40}},
        {kTexFormatRGBA4444, {0x21, 0x43}, {68, 51, 34, 17}},                   // word 0x4321
        {kTexFormatRHalf, {0x00, 0x38}, {128, 255, 255, 255}},                  // 0.5, missing channels 1
    };
    for (const auto& c : reads)
    {
        // Starts from values that no row expects, so a channel the read fails to set shows up in
        // the comparison.
        ColorRGBA32 color{1, 2, 3, 4};
        ReadPixelColor32(c.stored.data(), c.format, color);
        EXPECT_EQ(color, c.read) << c.format;
        // A byte format written back from what it read stores the same bytes.
        if (!IsHalfTextureFormat(c.format))
        {
            // Halves are left out because they do not round-trip: 0.5 reads as 0.5 x 255 + 0.5 =
            // 128, and 128 written back is about 0.502. The 0xEE fill is in none of the stored
            // pixels, so a byte left unwritten is noticed.
            std::vector<uint8_t> written(c.stored.size(), 0xEE);
            WritePixelColor32(written.data(), c.format, color);
            EXPECT_EQ(written, c.stored) << c.format;
        }
    }

    uint8_t pixel[16] = {};
    // This format has a byte write but no read, so it cannot join the table above; the stored
    // order is checked directly.
    WritePixelColor32(pixel, kTexFormatABGR32, {10, 20, 30, 40});
    EXPECT_EQ((std::vector<uint8_t>(pixel, pixel + 4)), (std::vector<uint8_t>{40, 30, 20, 10}));
    // Two channels are stored, so the 9s for blue and alpha are dropped. 255 becomes 1.0, which is
    // 0x3C00 as a half.
    WritePixelColor32(pixel, kTexFormatRGHalf, {255, 0, 9, 9});
    uint16_t halves[2] = {};
    // Copied out because a byte array need not be aligned for wider types, and reading it through
    // a cast pointer would break the aliasing rules.
    std::memcpy(halves, pixel, 4);
    EXPECT_EQ(halves[0], 0x3C00);
    EXPECT_EQ(halves[1], 0x0000);
    WritePixelColor32(pixel, kTexFormatRGBFloat, {255, 51, 0, 9});
    float floats[3] = {};
    std::memcpy(floats, pixel, 12);
    // Exact equality fixes the arithmetic: the byte is multiplied by this rounded constant.
    // Another way of scaling could differ in the last bit and fail here.
    EXPECT_EQ(floats[0], 255.0f * 0.003921569f);
    EXPECT_EQ(floats[1], 51.0f * 0.003921569f);
    ColorRGBA32 fromFloats;
    ReadPixelColor32(pixel, kTexFormatRGBFloat, fromFloats);
    // 51 is stored as about 0.2 and comes back as 51.5 cut to 51. Alpha has no place in three
    // floats, so it reads 255, not the 9 that was passed in.
    EXPECT_EQ(fromFloats, (ColorRGBA32{255, 51, 0, 255})) << "clamped, times 255, plus 0.5";
}

TEST(PixelAccess32, FloatsThatAreNotNumbersReadAsZeroBytes)
{
    // Casting NaN or infinity to an integer is undefined in C++, so the clamp has to settle these
    // values before the conversion. NaN of either sign must end at 0, while positive infinity ends
    // at 255.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float stored[4] = {nan, inf, -inf, -nan};
    ColorRGBA32 color{1, 2, 3, 4};
    ReadPixelColor32(reinterpret_cast<const uint8_t*>(stored), kTexFormatRGBAFloat, color);
    EXPECT_EQ(color, (ColorRGBA32{0, 255, 0, 0}));
}

TEST(PixelAccess32, FormatsWithoutABytePathLogAndChangeNothing)
{
    LogCapture log;
    const uint8_t stored[16] = {1, 2, 3, 4};
    // The refused read must leave these 9s alone; callers that ignore the log keep whatever colour
    // they passed in.
    ColorRGBA32 color{9, 9, 9, 9};
    ReadPixelColor32(stored, kTexFormatABGR32, color);
    EXPECT_EQ(color, (ColorRGBA32{9, 9, 9, 9}));
    EXPECT_EQ(log.CountMessage(kUnsupportedReadFormatMessage), 1u);
    uint8_t pixel[16] = {};
    // Both writes are refused for different reasons: the first format is uncompressed but has no
    // byte write, the second is compressed and has no single-pixel packing. The buffer must stay
    // all zero.
    WritePixelColor32(pixel, kTexFormatARGBFloat, {1, 2, 3, 4});
    WritePixelColor32(pixel, kTexFormatDXT5, {1, 2, 3, 4});
    EXPECT_EQ(log.CountMessage(kUnsupportedWriteFormatMessage), 2u);
    EXPECT_EQ(std::vector<uint8_t>(pixel, pixel + 16), std::vector<uint8_t>(16, 0));
}

TEST(PixelAccess, FloatColoursRoundTripInTheFourChannelAndBgrFormats)
{
    const struct
    {
        int32_t format;
        // Float formats keep values outside 0 to 1, such as -2 and 3.5, while the byte format
        // clamps 2 to 1. A format without alpha reads it as 1 whatever was written.
        ColorRGBAf written, read;
    } cases[] = {
        {kTexFormatARGBFloat, {0.25f, -2.0f, 3.5f, 0.75f}, {0.25f, -2.0f, 3.5f, 0.75f}},
        {kTexFormatRGBFloat, {0.25f, -2.0f, 3.5f, 0.75f}, {0.25f, -2.0f, 3.5f, 1.0f}},
        {kTexFormatBGR24, {1.0f, 0.0f, 2.0f, 0.5f}, {1.0f, 0.0f, 1.0f, 1.0f}},
    };
    for (const auto& c : cases)
    {
        uint8_t pixel[16] = {};
        WritePixelColor(pixel, c.format, c.written);
        EXPECT_EQ(ReadPixelColor(pixel, c.format), c.read) << c.format;
    }
    // A round trip cannot tell the channel order, since a read and a write that are wrong in the
    // same way cancel out, so the raw floats are looked at too.
    uint8_t argb[16] = {};
    WritePixelColor(argb, kTexFormatARGBFloat, {0.25f, 0.5f, 1.0f, 2.0f});
    float stored[4] = {};
    std::memcpy(stored, argb, 16);
    EXPECT_EQ(stored[0], 2.0f) << "alpha first";
}

TEST(PixelAccess, BlockReadsCheckTheBlockAndNameTheNumbers)
{
    LogCapture log;
    const std::vector<uint8_t> pixels(4 * 4 * 4, 7);
    std::vector<ColorRGBAf> colors(64);
    std::vector<ColorRGBA32> bytes(64);
    // The first row breaks two rules at once: x is below 0 and -1 + 6 = 5 passes the width of 4.
    // The message reports the second, so reordering the checks changes the text.
    const struct
    {
        int32_t x, y, width, height;
        const char* message;
    } cases[] = {
        {-1, 0, 6, 1, "Texture rectangle is out of bounds (-1 + 6 > 4)"},  // the later rule wins
        {0, -2, 1, 1, "Texture rectangle is out of bounds (-2 < 0)"},
        {-3, 0, 1, 1, "Texture rectangle is out of bounds (-3 < 0)"},
        {1, 2, 1, 3, "Texture rectangle is out of bounds (2 + 3 > 4)"},
        {0, 0, 0, 1, "Width and height must be positive"},
    };
    for (const auto& c : cases)
    {
        log.Clear();
        EXPECT_FALSE(GetImagePixels(pixels.data(), 4, 4, kTexFormatRGBA32, c.x, c.y, c.width, c.height,
                                    colors.data()));
        EXPECT_FALSE(GetImagePixels32(pixels.data(), 4, 4, kTexFormatRGBA32, c.x, c.y, c.width, c.height,
                                      bytes.data()));
        // One message from the float read and one from the byte read, which shows that both apply
        // the same checks with the same wording.
        EXPECT_EQ(log.CountMessage(c.message), 2u) << c.message;
    }
    log.Clear();
    // The 64 bytes are more than a 4 x 4 image of 2-byte pixels needs and the block lies inside
    // it, so the format alone causes the refusal. Single pixels of this format can still be read.
    EXPECT_FALSE(GetImagePixels(pixels.data(), 4, 4, kTexFormatRGBA4444, 0, 0, 2, 2, colors.data()));
    EXPECT_EQ(log.CountMessage(kUnsupportedReadFormatMessage), 1u) << "no block reader for 4:4:4:4";
    // The block ends exactly on the edge, 1 + 3 = 4, which is allowed. Output is packed by block
    // width, so index 8 is its last pixel, 2 x 3 + 2.
    EXPECT_TRUE(GetImagePixels32(pixels.data(), 4, 4, kTexFormatRGBA32, 1, 1, 3, 3, bytes.data()));
    EXPECT_EQ(bytes[8], (ColorRGBA32{7, 7, 7, 7}));
}

TEST(PixelAccess, BlockWritesRefuseCompressedAndUnlistedFormats)
{
    LogCapture log;
    std::vector<uint8_t> pixels(4 * 4 * 4);
    const std::vector<ColorRGBAf> colors(16);
    // Block size, position and colour count are all valid here, leaving the format as the cause.
    // The block writers cover fewer formats than the single-pixel write does.
    EXPECT_FALSE(SetImagePixels(ImageReference{kTexFormatBGRA32, 4, 4, 16, pixels.data()}, 0, 0, 4, 4, 16,
                                colors.data()));
    EXPECT_EQ(log.CountMessage(kUnsupportedWriteFormatMessage), 1u);
    log.Clear();
    // The block width of 0 is a second error, and the format message must still be the one logged.
    EXPECT_FALSE(SetImagePixels(ImageReference{kTexFormatETC2_RGB, 4, 4, 8, pixels.data()}, 0, 0, 0, 4, 16,
                                colors.data()));
    EXPECT_EQ(log.CountMessage(kUnsupportedWriteFormatMessage), 1u) << "checked before the block";
}

namespace
{
// One row of RGBA floats 0, 0.25, 0.5, 0.75 in every channel.
std::vector<float> QuarterStepRow()
{
    std::vector<float> row;
    for (const float value : {0.0f, 0.25f, 0.5f, 0.75f})
        row.insert(row.end(), {value, value, value, value});
    return row;
}
} // namespace

TEST(PixelAccess, SinglePixelsRepeatOrClampAndSampleBilinearly)
{
    const std::vector<float> row = QuarterStepRow();
    const uint8_t* pixels = reinterpret_cast<const uint8_t*>(row.data());
    EXPECT_EQ(GetImagePixel(pixels, 4, 1, kTexFormatRGBAFloat, false, -1, 0).r, 0.75f) << "repeat reads column 3";
    EXPECT_EQ(GetImagePixel(pixels, 4, 1, kTexFormatRGBAFloat, true, -1, 0).r, 0.0f) << "clamp reads column 0";
    EXPECT_EQ(GetImagePixelBilinear(pixels, 4, 1, kTexFormatRGBAFloat, true, 0.0f, 0.0f), ColorRGBAf(0, 0, 0, 0));
    // u x width = 0.5 falls halfway between columns 0 and 1, giving 0 x 0.5 + 0.25 x 0.5 = 0.125.
    // Positions therefore carry no half-pixel shift: u = 0 is column 0 itself.
    EXPECT_EQ(GetImagePixelBilinear(pixels, 4, 1, kTexFormatRGBAFloat, true, 0.5f / 4.0f, 0.0f),
              ColorRGBAf(0.125f, 0.125f, 0.125f, 0.125f));
}

TEST(PixelAccess, SampleCoordinatesThatAreNotNumbersOrBeyondAnyPixelStayInTheImage)
{
    const std::vector<float> row = QuarterStepRow();
    const uint8_t* pixels = reinterpret_cast<const uint8_t*>(row.data());
    using Limits = std::numeric_limits<float>;
    // NaN samples at 0; past the edge, clamping reads the edge column and repeating a whole
    // number of rows reads column 0. Each coordinate with the red it samples, clamped and repeated.
    const std::vector<std::tuple<float, float, float>> cases = {
        {Limits::quiet_NaN(), 0.0f, 0.0f},
        {Limits::infinity(), 0.75f, 0.0f},
        {-Limits::infinity(), 0.0f, 0.0f},
        {1e20f, 0.75f, 0.0f},
        {-1e20f, 0.0f, 0.0f},
    };
    for (const auto& [u, clampedRed, repeatedRed] : cases)
        for (const bool clamp : {true, false})
        {
            const float red = clamp ? clampedRed : repeatedRed;
            // v is NaN throughout, so the vertical path is exercised too, though a single row
            // leaves it no effect on the colour. When clamped past the right edge, both neighbours
            // are column 3 and blend to 0.75 for any weight.
            EXPECT_EQ(GetImagePixelBilinear(pixels, 4, 1, kTexFormatRGBAFloat, clamp, u, Limits::quiet_NaN()),
                      ColorRGBAf(red, red, red, red))
                << u << " clamp " << clamp;
        }
}

// --- Compressed images. ---

std::vector<uint8_t> Decoded(int32_t format, int32_t width, int32_t height, const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    // A non-fatal check, because the fatal gtest macros return without a value and cannot be used
    // in a function that returns one.
    EXPECT_TRUE(
        DecompressNativeTextureFormat(format, width, height, data.data(), data.size(), width, height, pixels.data()));
    return pixels;
}

TEST(PixelAccess, CompressedRegionsReadAsTheFullDecode)
{
    // The regions are chosen for block edges. Rows 7 to 9 of the first span two block rows; the 1
    // x 1 read at (8, 6) of a 9 x 7 image sits in a corner block that reaches past the image.
    // PVRTC appears only with its whole image.
    const struct
    {
        int32_t format;
        int32_t width, height;
        int32_t x, y, blockWidth, blockHeight;
    } cases[] = {
        {kTexFormatETC2_RGB, 16, 16, 5, 7, 3, 3},
        {kTexFormatETC2_RGBA8, 16, 8, 3, 2, 9, 6},
        {kTexFormatETC_RGB4, 8, 8, 0, 0, 8, 8},
        {kTexFormatASTC_RGBA_6x6, 13, 13, 7, 5, 6, 8},
        {kTexFormatASTC_RGB_4x4, 9, 7, 8, 6, 1, 1},
        {kTexFormatPVRTC_RGB4, 16, 16, 0, 0, 16, 16},
    };
    for (const auto& c : cases)
    {
        // The seed comes from the case, so a failure repeats with the same data.
        const std::vector<uint8_t> data =
            RandomBytes(CalculateImageSize(c.width, c.height, c.format), uint32_t(c.format + c.x));
        const std::vector<uint8_t> full = Decoded(c.format, c.width, c.height, data);
        std::vector<ColorRGBA32> bytes(size_t(c.blockWidth) * size_t(c.blockHeight));
        std::vector<ColorRGBAf> colors(bytes.size());
        ASSERT_TRUE(GetImagePixels32(data.data(), c.width, c.height, c.format, c.x, c.y, c.blockWidth,
                                     c.blockHeight, bytes.data()))
            << c.format;
        ASSERT_TRUE(GetImagePixels(data.data(), c.width, c.height, c.format, c.x, c.y, c.blockWidth, c.blockHeight,
                                   colors.data()));
        for (int32_t row = 0; row < c.blockHeight; ++row)
            for (int32_t column = 0; column < c.blockWidth; ++column)
            {
                // The full decode is indexed by image width and the block output by block width.
                // Mixing the two would still pass for cases that cover the whole image.
                const uint8_t* expected = &full[(size_t(c.y + row) * size_t(c.width) + size_t(c.x + column)) * 4];
                const size_t at = size_t(row) * size_t(c.blockWidth) + size_t(column);
                EXPECT_EQ(bytes[at], (ColorRGBA32{expected[0], expected[1], expected[2], expected[3]}))
                    << c.format << " at " << column << "," << row;
                EXPECT_EQ(colors[at].g, float(expected[1]) / 255.0f);
            }
        // Single-pixel and bilinear reads of this format give white, so there is nothing to
        // compare with the decode.
        if (c.format == kTexFormatPVRTC_RGB4)
            continue;
        // A single pixel, and a bilinear sample between four decoded pixels.
        const ColorRGBAf pixel = GetImagePixel(data.data(), c.width, c.height, c.format, true, c.x, c.y);
        EXPECT_EQ(pixel.r, float(full[(size_t(c.y) * size_t(c.width) + size_t(c.x)) * 4]) / 255.0f);
        // Aims at 1.5 on both axes, between pixels 1 and 2. The weights are worked out from u and
        // v rather than written as 0.5, because 1.5 / 13 x 13 may not return exactly 1.5 and the
        // result is compared for equality.
        const float u = 1.5f / float(c.width), v = 1.5f / float(c.height);
        const float fx = u * float(c.width) - 1.0f, fy = v * float(c.height) - 1.0f;
        const auto red = [&](int32_t x, int32_t y) {
            return float(full[(size_t(y) * size_t(c.width) + size_t(x)) * 4]) / 255.0f;
        };
        // Blends along x first, then along y. Another order could round differently and break the
        // exact match.
        const float mean = (red(1, 1) * (1.0f - fx) + red(2, 1) * fx) * (1.0f - fy) +
                           (red(1, 2) * (1.0f - fx) + red(2, 2) * fx) * fy;
        EXPECT_EQ(GetImagePixelBilinear(data.data(), c.width, c.height, c.format, true, u, v).r, mean);
    }
}

TEST(PixelAccess, CompressedFormatsWithoutAReaderGiveWhite)
{
    LogCapture log;
    // 256 bytes exceed what either format needs for 8 x 8, so the white result cannot come from
    // short data.
    const std::vector<uint8_t> data(256, 0x33);
    for (const int32_t format : {int32_t(kTexFormatDXT5), int32_t(kTexFormatPVRTC_RGB4)})
    {
        log.Clear();
        EXPECT_EQ(GetImagePixel(data.data(), 8, 8, format, true, 1, 1), ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
        EXPECT_EQ(GetImagePixelBilinear(data.data(), 8, 8, format, true, 0.5f, 0.5f),
                  ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
        // One message for each of the two calls: the bilinear read logs once, not once for each of
        // its four neighbours.
        EXPECT_EQ(log.CountMessage(kUnsupportedReadFormatMessage), 2u) << format;
    }
    std::vector<ColorRGBA32> bytes(64);
    log.Clear();
    EXPECT_FALSE(GetImagePixels32(data.data(), 8, 8, kTexFormatPVRTC_RGB4, 0, 0, 4, 4, bytes.data()))
        << "PVRTC is read only whole";
    EXPECT_EQ(log.CountMessage(kUnsupportedReadFormatMessage), 1u);
    EXPECT_TRUE(GetImagePixels32(data.data(), 8, 8, kTexFormatPVRTC_RGB4, 0, 0, 8, 8, bytes.data()));
}

TEST(PixelAccess, DecodedRegionsCoverWholeBlocks)
{
    const std::vector<uint8_t> astc = RandomBytes(CalculateImageSize(13, 13, kTexFormatASTC_RGBA_6x6), 1);
    // Columns 7-12 and rows 5-12 widen to the blocks from (6, 0) on: 12 x 18 pixels.
    const DecodedImageRegion region = DecodeImageRegion(astc.data(), 13, 13, kTexFormatASTC_RGBA_6x6, 7, 5, 6, 8);
    // Fatal, because PixelAt on an empty region would compute an address from a null pointer.
    ASSERT_FALSE(region.IsEmpty());
    EXPECT_EQ(region.GetEdge(), 6);
    EXPECT_EQ(region.GetRowPixels(), 12);
    const std::vector<uint8_t> full = Decoded(kTexFormatASTC_RGBA_6x6, 13, 13, astc);
    // With the origin at (6, 0), image pixel (12, 12) is column 6 of row 12, at byte (12 x 12 + 6)
    // x 4 = 600. The full decode has rows of 13 pixels, so its offset differs. Columns 13 to 17
    // exist in the region but not in the image.
    EXPECT_TRUE(std::equal(region.PixelAt(12, 12), region.PixelAt(12, 12) + 4, &full[(12 * 13 + 12) * 4]));
    const std::vector<uint8_t> pvrtc = RandomBytes(CalculateImageSize(8, 8, kTexFormatPVRTC_RGBA2), 2);
    const DecodedImageRegion whole = DecodeImageRegion(pvrtc.data(), 8, 8, kTexFormatPVRTC_RGBA2, 3, 3, 1, 1);
    EXPECT_EQ(whole.GetRowPixels(), 8) << "PVRTC decodes the whole image at its width";
    EXPECT_TRUE(DecodeImageRegion(pvrtc.data(), 8, 8, kTexFormatDXT1, 0, 0, 4, 4).IsEmpty());
}

TEST(PixelAccess, ShortCompressedDataIsRefused)
{
    LogCapture log;
    // 18 bytes by the size rule for 6 x 6; the second block row starts past them.
    const std::vector<uint8_t> data(CalculateImageSize(6, 6, kTexFormatETC_RGB4), 0);
    std::vector<ColorRGBA32> bytes(36);
    // Covering 6 x 6 takes four blocks of 8 bytes, 32 in all, and the 18 given do not fill the
    // second block row.
    EXPECT_FALSE(GetImagePixels32(data.data(), 6, 6, kTexFormatETC_RGB4, 0, 0, 6, 6, bytes.data()));
    EXPECT_EQ(log.CountMessage(kUndecodableCompressedDataMessage), 1u);
    // Rows 4 and 5 lie wholly in the second block row, so a region that skips the first row is
    // refused as well.
    EXPECT_TRUE(DecodeImageRegion(data.data(), 6, 6, kTexFormatETC_RGB4, 0, 4, 2, 2).IsEmpty());
}
} // namespace
