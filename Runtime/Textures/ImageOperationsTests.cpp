/*
 * Checks the image operations against bytes obtained another way: literal values, loops written
 * out in the test, direct stbir_resize calls, or BlitImage as the reference for mip levels. Many
 * buffers are prefilled with a marker byte such as 0x5A or 0xCC, and some end in a guard area, so
 * a write that should not happen shows up. FillPattern makes input and BytesOf gathers pixels
 * without row padding for comparison. The tests share no state, so their order does not matter.
 */
#include "Runtime/Textures/ImageOperations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

// The library build of the resizer is the independent reference for mode 3.
#include <stb/stb_image_resize.h>

#include "Testing/LogCapture.h"

namespace
{
// Collects width x pixel size bytes from each row, so images with different row sizes can be
// compared. It needs a reference that has data.
std::vector<uint8_t> BytesOf(const ImageReference& image)
{
    std::vector<uint8_t> bytes;
    const size_t rowLength = size_t(image.width) * size_t(GetBytesFromTextureFormat(image.format));
    for (int32_t y = 0; y < image.height; ++y)
        bytes.insert(bytes.end(), image.data + size_t(y) * size_t(image.rowBytes),
                     image.data + size_t(y) * size_t(image.rowBytes) + rowLength);
    return bytes;
}

// Fills padding as well as pixels. The (i >> 7) term breaks the repeat after 256 bytes that i * 31
// alone would have; without it the rows of a 64 pixel wide RGBA32 image would all be equal and a
// mixed-up row would go unnoticed.
void FillPattern(const ImageReference& image, uint32_t seed)
{
    const size_t count = size_t(image.rowBytes) * size_t(image.height);
    for (size_t i = 0; i < count; ++i)
        image.data[i] = uint8_t((i * 31 + seed * 7 + (i >> 7) * 13) & 0xFF);
}
} // namespace

TEST(ImageOperations, ReferenceKeepsDataOnlyForAPositiveSizeInAnImageFormat)
{
    std::vector<uint8_t> bytes(256, 9);
    struct Case
    {
        int32_t format, width, height;
        uint8_t* data;
    };
    // One reason for emptiness at a time: no width, no data, three format values that are not
    // image formats, and a negative height.
    const Case cases[] = {{kTexFormatRGBA32, 0, 4, bytes.data()}, {kTexFormatRGBA32, 4, 4, nullptr},
                          {kTexFormatR16, 4, 4, bytes.data()},     {kTexFormatDXT1, 4, 4, bytes.data()},
                          {22, 4, 4, bytes.data()},                {kTexFormatRGBA32, 4, -1, bytes.data()}};
    // A valid partner for the blits, so that only the other side's emptiness can stop them.
    PixelImage other(4, 4, kTexFormatRGBA32);
    FillPattern(other, 1);
    const std::vector<uint8_t> otherBefore = BytesOf(other);
    for (const Case& c : cases)
    {
        const ImageReference image(c.format, c.width, c.height, 16, c.data);
        EXPECT_TRUE(image.IsEmpty()) << c.format << " " << c.width;
        // Each empty reference is tried as destination and as source in all four modes. Neither
        // the partner nor the bytes behind the reference may change.
        for (int32_t mode = 0; mode <= 3; ++mode)
        {
            BlitImage(image, other, false, mode);
            BlitImage(other, image, false, mode);
        }
        EXPECT_EQ(BytesOf(other), otherBefore);
        EXPECT_EQ(bytes, std::vector<uint8_t>(256, 9));
    }
    // The counterpart: the smallest valid size in an image format does keep its data.
    EXPECT_FALSE(ImageReference(kTexFormatABGR32, 1, 1, 4, bytes.data()).IsEmpty());
}

TEST(ImageOperations, ClipImageClampsTheRectangleIntoTheImage)
{
    PixelImage image(4, 4, kTexFormatRGBA32);
    // Starts 5 columns left of the image and ends below it. Right is min(-5 + 10, 4) = 4 and
    // bottom is min(2 + 10, 4) = 4, leaving 4 x 2 pixels that start at row 2.
    const ImageReference clipped = ClipImage(image, -5, 2, 10, 10);
    EXPECT_EQ(clipped.width, 4);
    EXPECT_EQ(clipped.height, 2);
    EXPECT_EQ(clipped.rowBytes, 16);
    EXPECT_EQ(clipped.data, image.data + 2 * 16);

    // Wholly inside, so nothing is cut: the start is one row of 16 bytes plus one pixel of 4.
    const ImageReference inside = ClipImage(image, 1, 1, 2, 2);
    EXPECT_EQ(inside.data, image.data + 16 + 4);
    EXPECT_EQ(inside.width, 2);

    // Wholly to the right of the image: left is clamped to 4, right is 4 too, and an empty clip
    // has no data pointer.
    const ImageReference right = ClipImage(image, 6, 0, 3, 3);
    EXPECT_EQ(right.width, 0);
    EXPECT_EQ(right.data, nullptr);

    // An image that is already empty gives zero for all sizes, the row size included, but keeps
    // its format.
    const ImageReference none = ClipImage(ImageReference(kTexFormatRGB24, 0, 4, 12, nullptr), 0, 0, 2, 2);
    EXPECT_EQ(none.format, kTexFormatRGB24);
    EXPECT_EQ(none.width, 0);
    EXPECT_EQ(none.height, 0);
    EXPECT_EQ(none.rowBytes, 0);
    EXPECT_EQ(none.data, nullptr);
}

TEST(ImageOperations, CopyModeConvertsTheTopLeftAreaWithoutScaling)
{
    PixelImage source(8, 8, kTexFormatRGBA32);
    FillPattern(source, 2);
    PixelImage destination(4, 4, kTexFormatRGB24);
    // Copy mode does not scale, so the 4 x 4 destination receives the top-left quarter of the 8 x
    // 8 source.
    BlitImage(destination, source, false, ImageBlitter::kBlitCopy);
    // Rows are 12 bytes in the RGB24 image and 32 in the RGBA32 one. The first three bytes of an
    // RGBA32 pixel are those of the RGB24 pixel, and alpha is dropped.
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(std::memcmp(destination.data + y * 12 + x * 3, source.data + y * 32 + x * 4, 3), 0) << x << y;
}

TEST(ImageOperations, EqualFormatsAndSizesCopyBytesInEveryBlitterMode)
{
    // Odd sides and a patterned source, so a scaling mode that shifted or blended pixels at equal
    // sizes would show.
    PixelImage source(7, 5, kTexFormatRGBA32);
    FillPattern(source, 3);
    for (int32_t mode = 0; mode <= 2; ++mode)
    {
        PixelImage destination(7, 5, kTexFormatRGBA32);
        BlitImage(destination, source, false, mode);
        EXPECT_EQ(BytesOf(destination), BytesOf(source)) << mode;
    }
}

TEST(ImageOperations, ScalingAConstantImageKeepsItConstant)
{
    // Four different channel values, so swapped channels would be caught along with rounding
    // errors.
    PixelImage source(8, 8, kTexFormatRGBA32);
    for (int32_t i = 0; i < 64; ++i)
        std::memcpy(source.data + i * 4, "\x11\x80\xEE\x40", 4);
    // One size shrinks and one grows, both by uneven ratios. The scaler's weights are then
    // fractional and must still add up to a whole, or a constant byte would drift.
    const int32_t sizes[][2] = {{5, 3}, {13, 17}};
    // Mode 0 is left out because it does not scale: it would fill no more than 8 x 8 of the larger
    // destination.
    for (int32_t mode = 1; mode <= 2; ++mode)
        for (const auto& size : sizes)
        {
            PixelImage destination(size[0], size[1], kTexFormatRGBA32);
            BlitImage(destination, source, false, mode);
            for (int32_t i = 0; i < size[0] * size[1]; ++i)
                ASSERT_EQ(std::memcmp(destination.data + i * 4, "\x11\x80\xEE\x40", 4), 0) << mode << " " << i;
        }
}

TEST(ImageOperations, ResampleModeMatchesTheResizerWithTheFilterOfEachAxis)
{
    struct Case
    {
        int32_t sourceWidth, sourceHeight, width, height;
        stbir_filter across, down;
        bool sRGB;
    };
    // The filter goes by axis: both sides shrink in the first case, while the other two shrink one
    // side and grow the other, in opposite directions. The last also switches the colour space to
    // sRGB.
    const Case cases[] = {{256, 256, 100, 100, STBIR_FILTER_MITCHELL, STBIR_FILTER_MITCHELL, false},
                          {256, 64, 100, 128, STBIR_FILTER_MITCHELL, STBIR_FILTER_CUBICBSPLINE, false},
                          {32, 32, 48, 20, STBIR_FILTER_CUBICBSPLINE, STBIR_FILTER_MITCHELL, true}};
    for (const Case& c : cases)
    {
        PixelImage source(c.sourceWidth, c.sourceHeight, kTexFormatRGBA32);
        FillPattern(source, 4);
        PixelImage destination(c.width, c.height, kTexFormatRGBA32);
        BlitImage(destination, source, c.sRGB, kBlitResample);
        std::vector<uint8_t> expected(size_t(c.width) * size_t(c.height) * 4);
        // Spells out what the code under test should pass for RGBA32: 8-bit channels, four of
        // them, alpha at index 3, no flags and clamped edges.
        ASSERT_TRUE(stbir_resize(source.data, c.sourceWidth, c.sourceHeight, source.rowBytes, expected.data(),
                                 c.width, c.height, c.width * 4, STBIR_TYPE_UINT8, 4, 3, 0, STBIR_EDGE_CLAMP,
                                 STBIR_EDGE_CLAMP, c.across, c.down,
                                 c.sRGB ? STBIR_COLORSPACE_SRGB : STBIR_COLORSPACE_LINEAR, nullptr));
        EXPECT_EQ(BytesOf(destination), expected) << c.width << "x" << c.height;
    }
}

TEST(ImageOperations, ResampleModeConvertsIntoAndOutOfTheWorkingFormat)
{
    struct Case
    {
        int32_t from, to, working, channels, alphaChannel;
    };
    // The cases cover the conversion paths. The first two need both conversions and show that
    // ARGB4444 decides the working format from either side. The third converts the source only,
    // the fourth the result only.
    const Case cases[] = {{kTexFormatRGB565, kTexFormatARGB4444, kTexFormatARGB32, 4, 0},
                          {kTexFormatARGB4444, kTexFormatRGB565, kTexFormatARGB32, 4, 0},
                          {kTexFormatRGB565, kTexFormatRGB24, kTexFormatRGB24, 3, STBIR_ALPHA_CHANNEL_NONE},
                          {kTexFormatRGBA32, kTexFormatRGBA4444, kTexFormatRGBA32, 4, 3}};
    for (const Case& c : cases)
    {
        PixelImage source(40, 30, c.from);
        FillPattern(source, 5);
        // 40 to 17 shrinks and 30 to 45 grows, hence Mitchell across and the cubic B-spline down
        // in the reference call.
        PixelImage destination(17, 45, c.to);
        BlitImage(destination, source, false, kBlitResample);

        // Repeats the three steps by hand: widen the source, resample in the working format, then
        // copy into the destination format. Where a side already has the working format, its step
        // is a plain copy.
        PixelImage wideSource(40, 30, c.working);
        BlitImage(wideSource, source, false, ImageBlitter::kBlitCopy);
        PixelImage wideResult(17, 45, c.working);
        ASSERT_TRUE(stbir_resize(wideSource.data, 40, 30, wideSource.rowBytes, wideResult.data, 17, 45,
                                 wideResult.rowBytes, STBIR_TYPE_UINT8, c.channels, c.alphaChannel, 0,
                                 STBIR_EDGE_CLAMP, STBIR_EDGE_CLAMP, STBIR_FILTER_MITCHELL,
                                 STBIR_FILTER_CUBICBSPLINE, STBIR_COLORSPACE_LINEAR, nullptr));
        PixelImage expected(17, 45, c.to);
        BlitImage(expected, wideResult, false, ImageBlitter::kBlitCopy);
        EXPECT_EQ(BytesOf(destination), BytesOf(expected)) << c.from << " to " << c.to;
    }
}

TEST(ImageOperations, ResampleModeLeavesPairsWithoutAWorkingFormatAlone)
{
    // Neither half format is a working format or one of the packed ones, so the choice returns 0
    // and the blit ends before writing.
    PixelImage source(8, 8, kTexFormatRGBAHalf);
    FillPattern(source, 6);
    PixelImage destination(4, 4, kTexFormatRGHalf);
    // Marks the destination so that a partial write would show, not just a wrong result.
    std::memset(destination.data, 0x5A, size_t(destination.rowBytes) * 4);
    BlitImage(destination, source, false, kBlitResample);
    EXPECT_EQ(BytesOf(destination), std::vector<uint8_t>(4 * 4 * 4, 0x5A));
}

TEST(ImageOperations, BlitSubImageClipsToBothImages)
{
    PixelImage source(3, 3, kTexFormatAlpha8);
    for (int32_t i = 0; i < 9; ++i)
        source.data[i] = uint8_t(i + 1);
    PixelImage destination(4, 4, kTexFormatAlpha8);
    std::memset(destination.data, 0, 16);
    // At x = -1 the column 1, 4, 7 falls off the left edge, and at y = 2 the row 7, 8, 9 falls off
    // the bottom. What remains, 2, 3 and 5, 6, lands in the lower left corner.
    BlitSubImage(source, destination, -1, 2);
    const std::vector<uint8_t> expected = {0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 0, 0, 5, 6, 0, 0};
    EXPECT_EQ(BytesOf(destination), expected);
}

TEST(ImageOperations, ClearingAlphaOfARGB32WritesOnlyTheFirstByte)
{
    PixelImage image(3, 2, kTexFormatARGB32);
    std::memset(image.data, 0x77, 24);
    // The colour's alpha is 4. In ARGB32 alpha is the first byte of a pixel, so the other three
    // must keep 0x77.
    ClearImage(image, ColorRGBA32(1, 2, 3, 4), ImageBlitter::kClearAlpha);
    for (int32_t i = 0; i < 6; ++i)
    {
        const uint8_t expected[4] = {4, 0x77, 0x77, 0x77};
        EXPECT_EQ(std::memcmp(image.data + i * 4, expected, 4), 0) << i;
    }
}

TEST(ImageOperations, HalfImagesAreRefusedWithTheBlitterMessages)
{
    // The half format counts as an image format, so these calls pass the emptiness test and reach
    // the blitter, whose own refusals are checked here.
    PixelImage image(4, 4, kTexFormatRGBAHalf);
    FillPattern(image, 7);
    const std::vector<uint8_t> before = BytesOf(image);
    PixelImage smaller(2, 2, kTexFormatRGBAHalf);
    std::memset(smaller.data, 0x33, size_t(smaller.rowBytes) * 2);
    // Has to exist before the two calls, so that their messages are captured.
    LogCapture log;
    ClearImage(image, ColorRGBA32(1, 2, 3, 4), ImageBlitter::kClearColor | ImageBlitter::kClearAlpha);
    BlitImage(smaller, image, false, ImageBlitter::kBlitBilinear);
    // Exactly one message per refused call, and below, no byte changed in either image.
    EXPECT_EQ(log.CountMessage("Clearing float images not supported in player"), 1u);
    EXPECT_EQ(log.CountMessage("Bilinear floating-point blitter is only supported for RGBA float formats"), 1u);
    EXPECT_EQ(BytesOf(image), before);
    EXPECT_EQ(BytesOf(smaller), std::vector<uint8_t>(2 * 2 * 8, 0x33));
}

TEST(ImageOperations, MipMapLevelsFollowTheTopLevelAndStopAtTheChainEnd)
{
    // Level sizes 4 x 2, 2 x 1 and 1 x 1 at 4 bytes a pixel, followed by 16 guard bytes.
    std::vector<uint8_t> pixels(32 + 8 + 4 + 16, 0xEE);
    for (int32_t i = 0; i < 32; ++i)
        pixels[size_t(i)] = uint8_t(i * 8);
    CreateMipMap(pixels.data(), 4, 2, 1, kTexFormatRGBA32, 3);

    PixelImage top(4, 2, kTexFormatRGBA32);
    std::memcpy(top.data, pixels.data(), 32);
    // The reference chain is built the same way, with each level scaled from the one before it and
    // not from the top, since the rounding differs.
    PixelImage second(2, 1, kTexFormatRGBA32);
    BlitImage(second, top, false, ImageBlitter::kBlitBilinear);
    PixelImage third(1, 1, kTexFormatRGBA32);
    BlitImage(third, second, false, ImageBlitter::kBlitBilinear);
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin() + 32, pixels.begin() + 40), BytesOf(second));
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin() + 40, pixels.begin() + 44), BytesOf(third));
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin() + 44, pixels.end()), std::vector<uint8_t>(16, 0xEE));
}

// Every level is the bilinear scaler's image of the one above, whichever path builds it (the
// exact halving of 8-bit channels or the scaler itself), and nothing past the asked levels moves.
TEST(ImageOperations, MipMapLevelsMatchTheBilinearScalerAndStopAtTheAskedCount)
{
    struct Case
    {
        int32_t width, height, format, levels;
    };
    // Picked to reach both ways of building a level, in several pixel sizes. The request for 99
    // levels must stop at the 5 that a 16 x 16 image has.
    const Case cases[] = {
        {8, 8, kTexFormatRGBA32, 4}, {8, 4, kTexFormatRGB24, 2},  {1, 8, kTexFormatAlpha8, 3},
        {8, 1, kTexFormatBGRA32, 4}, {6, 5, kTexFormatARGB32, 3}, {8, 8, kTexFormatRGB565, 3},
        {4, 4, kTexFormatRGBAFloat, 3}, {16, 16, kTexFormatRGBA32, 99},
        // Odd sides (the scaler), a halving level above an odd one, and 1-pixel sides that halve.
        {5, 3, kTexFormatRGBA32, 3}, {7, 2, kTexFormatRGB24, 3}, {6, 6, kTexFormatABGR32, 3},
        {1, 2, kTexFormatRGBA32, 2}, {2, 1, kTexFormatRGB24, 2}, {4, 1, kTexFormatAlpha8, 3},
        {1, 1, kTexFormatBGRA32, 4},
    };
    for (const Case& c : cases)
    {
        // The count the test expects; CreateMipMap below is given the unlimited number and has to
        // reach the same limit itself.
        const int32_t levels = std::min(c.levels, CalculateMipMapCount(c.width, c.height, 1));
        const size_t chain = CalculateImageMipMapSize(c.width, c.height, c.format, levels);
        // The 64 bytes after the chain are the guard checked at the end.
        std::vector<uint8_t> pixels(chain + 64, 0x5A);
        const size_t topBytes = CalculateImageSize(c.width, c.height, c.format);
        for (size_t i = 0; i < topBytes; ++i)
            pixels[i] = uint8_t(i * 29 + i / 7);
        // Arbitrary bytes could form NaN or huge floats, which do not compare or average usefully,
        // so the float case gets ordinary values.
        if (c.format == kTexFormatRGBAFloat)
            for (size_t i = 0; i < topBytes; i += 4)
            {
                const float value = float(i) * 0.01f;
                std::memcpy(&pixels[i], &value, 4);
            }
        CreateMipMap(pixels.data(), c.width, c.height, 1, c.format, c.levels);

        int32_t width = c.width, height = c.height;
        size_t offset = 0;
        for (int32_t level = 1; level < levels; ++level)
        {
            const int32_t nextWidth = std::max(1, width / 2), nextHeight = std::max(1, height / 2);
            PixelImage expected(nextWidth, nextHeight, c.format);
            // Scales the level CreateMipMap actually wrote, so a wrong level is reported by itself
            // and does not spoil the comparison of the levels after it.
            BlitImage(expected,
                      ImageReference(c.format, width, height, GetRowBytesFromWidthAndFormat(width, c.format),
                                     pixels.data() + offset),
                      false, ImageBlitter::kBlitBilinear);
            // Moves from the level just read to the one built from it, so it has to stand between
            // the two references.
            offset += CalculateImageSize(width, height, c.format);
            const ImageReference actual(c.format, nextWidth, nextHeight,
                                        GetRowBytesFromWidthAndFormat(nextWidth, c.format), pixels.data() + offset);
            EXPECT_EQ(BytesOf(actual), BytesOf(expected)) << c.width << " x " << c.height << " format " << c.format
                                                          << " level " << level;
            width = nextWidth;
            height = nextHeight;
        }
        EXPECT_EQ(std::vector<uint8_t>(pixels.begin() + std::ptrdiff_t(chain), pixels.end()),
                  std::vector<uint8_t>(64, 0x5A))
            << c.width << " x " << c.height << " format " << c.format;
    }
}

// A halving level is a plain 2 x 2 box of the level above, rounded as the scaler rounds at half a
// side: each row pair's mean, then the mean of the two, fractions dropped. The whole chain of a
// patterned 64 x 32 image (down to the 2 x 1 and 1 x 1 levels), in each 8-bit layout.
TEST(ImageOperations, HalvingMipMapLevelsAreTheTwoByTwoBoxOfTheLevelAbove)
{
    for (const int32_t format : {kTexFormatAlpha8, kTexFormatRGB24, kTexFormatRGBA32, kTexFormatBGRA32})
    {
        const int32_t bytes = GetBytesFromTextureFormat(format);
        constexpr int32_t kWidth = 64, kHeight = 32;
        // Seven levels: 64 x 32, 32 x 16, 16 x 8, 8 x 4, 4 x 2, 2 x 1 and 1 x 1.
        const int32_t levels = CalculateMipMapCount(kWidth, kHeight, 1);
        std::vector<uint8_t> pixels(CalculateImageMipMapSize(kWidth, kHeight, format, levels));
        for (size_t i = 0; i < size_t(kWidth) * kHeight * size_t(bytes); ++i)
            pixels[i] = uint8_t(i * 131 + i / 3 + (i >> 8));
        CreateMipMap(pixels.data(), kWidth, kHeight, 1, format, levels);

        const uint8_t* level = pixels.data();
        int32_t width = kWidth, height = kHeight;
        for (int32_t index = 1; index < levels; ++index)
        {
            const uint8_t* next = level + size_t(width) * size_t(height) * size_t(bytes);
            const int32_t nextWidth = std::max(1, width / 2), nextHeight = std::max(1, height / 2);
            const int32_t across = width > 1 ? bytes : 0;
            // At the 2 x 1 level there is no second row. A distance of 0 uses the same row twice,
            // which leaves the mean unchanged.
            const size_t down = height > 1 ? size_t(width) * size_t(bytes) : 0;
            for (int32_t y = 0; y < nextHeight; ++y)
                for (int32_t x = 0; x < nextWidth; ++x)
                    for (int32_t c = 0; c < bytes; ++c)
                    {
                        const uint8_t* corner = level + size_t(2 * y) * down + size_t(2 * x) * size_t(across) + size_t(c);
                        // Two separate divisions are needed: adding all four bytes and dividing by
                        // 4 would give 16 for 10, 13, 20, 21, where the expected byte is 15.
                        const int32_t upper = (corner[0] + corner[across]) / 2;
                        const int32_t lower = (corner[down] + corner[down + size_t(across)]) / 2;
                        ASSERT_EQ(next[(size_t(y) * size_t(nextWidth) + size_t(x)) * size_t(bytes) + size_t(c)],
                                  uint8_t((upper + lower) / 2))
                            << "format " << format << " level " << index << " at " << x << ", " << y << " channel " << c;
                    }
            level = next;
            width = nextWidth;
            height = nextHeight;
        }
    }
}

TEST(ImageOperations, MipMapsTakeWhatTheScalerScalesAndVolumesEightBitChannelsOnly)
{
    for (const int32_t format : {kTexFormatAlpha8, kTexFormatRGB24, kTexFormatRGBA32, kTexFormatARGB32})
        EXPECT_TRUE(CanCreateMipMap(format, 4)) << format;
    // ARGBFloat, RGB565 and ARGB4444 are refused only because of the depth, as an image they have
    // mipmaps. R16 is refused either way.
    for (const int32_t format : {kTexFormatR16, kTexFormatARGBFloat, kTexFormatRGB565, kTexFormatARGB4444})
        EXPECT_FALSE(CanCreateMipMap(format, 4)) << format;
    // Images take what the bilinear scaler scales.
    for (const int32_t format : {kTexFormatRGB565, kTexFormatRGBA4444, kTexFormatRGBAFloat, kTexFormatBGRA32})
        EXPECT_TRUE(CanCreateMipMap(format, 1)) << format;
    for (const int32_t format : {kTexFormatR16, kTexFormatDXT1, kTexFormatRGBAHalf, kTexFormatRFloat, kTexFormatYUY2})
        EXPECT_FALSE(CanCreateMipMap(format, 1)) << format;
}

TEST(ImageOperations, VolumeMipMapsAverageScaledSlicePairs)
{
    struct Case
    {
        int32_t depth, nextDepth;
    };
    // Depth 4 makes two slices out of two pairs. Depth 3 makes one, and its last slice has no
    // influence.
    for (const Case c : {Case{4, 2}, Case{3, 1}})
    {
        constexpr int32_t kSlice = 4 * 4 * 4;
        // The extra 1024 bytes are room for the level to be built, which starts right after the
        // last slice.
        std::vector<uint8_t> pixels(size_t(kSlice) * size_t(c.depth) + 1024, 0);
        for (int32_t i = 0; i < kSlice * c.depth; ++i)
            pixels[size_t(i)] = uint8_t(i * 37 + i / 5);
        CreateMipMap(pixels.data(), 4, 4, c.depth, kTexFormatRGBA32, 2);
        const uint8_t* next = pixels.data() + kSlice * c.depth;
        for (int32_t slice = 0; slice < c.nextDepth; ++slice)
        {
            // Scales both slices of a pair on their own, then compares their truncated mean with
            // the 16 bytes of the built slice. Averaging before scaling could round differently.
            PixelImage first(2, 2, kTexFormatRGBA32), second(2, 2, kTexFormatRGBA32);
            BlitImage(first, ImageReference(kTexFormatRGBA32, 4, 4, 16, pixels.data() + kSlice * 2 * slice), false,
                      ImageBlitter::kBlitBilinear);
            BlitImage(second, ImageReference(kTexFormatRGBA32, 4, 4, 16, pixels.data() + kSlice * (2 * slice + 1)),
                      false, ImageBlitter::kBlitBilinear);
            for (int32_t i = 0; i < 16; ++i)
                ASSERT_EQ(next[slice * 16 + i], uint8_t((first.data[i] + second.data[i]) / 2))
                    << c.depth << " " << slice << " " << i;
        }
    }
}

TEST(ImageOperations, CopyBlockImagePlacesBlockRowsAndClearsTheRest)
{
    struct Case
    {
        int32_t format, sourceSide, destinationSide, blocksAcross, destinationBlocksAcross, blockBytes;
    };
    // DXT1 goes from 2 to 4 blocks a side, so there is a rest to clear on the right and below. For
    // ASTC 6 x 6, 13 pixels round up to 3 blocks, as many as 18 need, so the copy fills the
    // destination.
    const Case cases[] = {{kTexFormatDXT1, 8, 16, 2, 4, 8}, {kTexFormatASTC_RGBA_6x6, 13, 18, 3, 3, 16}};
    for (const Case& c : cases)
    {
        const size_t sourceRow = size_t(c.blocksAcross) * size_t(c.blockBytes);
        std::vector<uint8_t> source(sourceRow * size_t(c.blocksAcross));
        // Starts at 1 and stays below 256 for both sources, so no copied byte can be mistaken for
        // a cleared one.
        for (size_t i = 0; i < source.size(); ++i)
            source[i] = uint8_t(i + 1);
        const size_t destinationRow = size_t(c.destinationBlocksAcross) * size_t(c.blockBytes);
        // The filler differs from 0, so bytes that were skipped instead of cleared would fail the
        // comparison.
        std::vector<uint8_t> destination(destinationRow * size_t(c.destinationBlocksAcross), 0xCC);
        CopyBlockImage(c.format, source.data(), source.size(), c.sourceSide, c.sourceSide, destination.data(),
                       destination.size(), c.destinationSide, c.destinationSide, true);
        std::vector<uint8_t> expected(destination.size(), 0);
        for (int32_t row = 0; row < c.blocksAcross; ++row)
            std::memcpy(expected.data() + size_t(row) * destinationRow, source.data() + size_t(row) * sourceRow,
                        sourceRow);
        EXPECT_EQ(destination, expected) << c.format;
    }
}

TEST(ImageOperations, CopyBlockImageWritesNothingPastASmallerDestination)
{
    std::vector<uint8_t> source(4 * 4 * 8, 0x42);
    // An 8 x 8 destination of 2 x 2 blocks, then a guard that must stay untouched.
    std::vector<uint8_t> destination(2 * 2 * 8 + 64, 0xCC);
    // The byte count passed includes the guard, so the byte limit cannot stop the copy here. The
    // destination's 8 x 8 size alone must cut the 4 x 4 blocks to 2 x 2.
    CopyBlockImage(kTexFormatDXT1, source.data(), source.size(), 16, 16, destination.data(), destination.size(), 8, 8,
                   true);
    EXPECT_EQ(std::vector<uint8_t>(destination.begin(), destination.begin() + 32), std::vector<uint8_t>(32, 0x42));
    EXPECT_EQ(std::vector<uint8_t>(destination.begin() + 32, destination.end()), std::vector<uint8_t>(64, 0xCC));
}

TEST(ImageOperations, CopyBlockImageKeepsWithinBothByteSizes)
{
    // A 8 x 8 DXT1 source (2 x 2 blocks) into an 8 x 8 destination; rows are 16 bytes.
    std::vector<uint8_t> source(32, 0x42);
    struct Case
    {
        size_t sourceBytes, destinationBytes;
        std::vector<uint8_t> firstRow, secondRow;
    };
    const std::vector<uint8_t> copied(16, 0x42), cleared(16, 0), untouched(16, 0xCC);
    // With 16 source bytes the second row would end at 32 and counts as missing. With 24
    // destination bytes it would also end at 32, past the limit.
    const Case cases[] = {
        // The second source row is missing: cleared like any row past the source.
        {16, 32, copied, cleared},
        // The destination holds one row and a half: the second row is not written.
        {32, 24, copied, untouched},
    };
    for (const Case& c : cases)
    {
        // The full 32 bytes exist whatever count is passed, so a write beyond the stated limit
        // lands in the marker bytes and is seen.
        std::vector<uint8_t> destination(32, 0xCC);
        CopyBlockImage(kTexFormatDXT1, source.data(), c.sourceBytes, 8, 8, destination.data(), c.destinationBytes, 8,
                       8, true);
        EXPECT_EQ(std::vector<uint8_t>(destination.begin(), destination.begin() + 16), c.firstRow) << c.sourceBytes;
        EXPECT_EQ(std::vector<uint8_t>(destination.begin() + 16, destination.end()), c.secondRow) << c.sourceBytes;
    }
}

TEST(ImageOperations, CopyBlockImageWithoutClearingWritesALastRowThatEndsBeforeTheDestination)
{
    // A 4 x 8 DXT1 source (one block across, two rows) into an 8 x 8 destination of 16-byte rows.
    const std::vector<uint8_t> source(16, 0x42);
    struct Case
    {
        size_t destinationBytes;
        bool secondRowWritten;
    };
    // The second row starts at byte 16 and needs 8 copied bytes, so 24 is just enough and 23 is
    // one short. With clearing, the whole 16-byte row would have to fit.
    for (const Case& c : {Case{24, true}, Case{23, false}})
    {
        std::vector<uint8_t> destination(32, 0xCC);
        CopyBlockImage(kTexFormatDXT1, source.data(), source.size(), 4, 8, destination.data(), c.destinationBytes, 8,
                       8, false);
        // The right half of each row keeps the marker, because nothing is cleared.
        std::vector<uint8_t> expected(32, 0xCC);
        std::fill_n(expected.begin(), 8, 0x42);
        if (c.secondRowWritten)
            std::fill_n(expected.begin() + 16, 8, 0x42);
        EXPECT_EQ(destination, expected) << c.destinationBytes;
    }
}

TEST(ImageOperations, ExpandDXT1BlocksAddsOpaqueAlphaBlocks)
{
    std::vector<uint8_t> source(2 * 8);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = uint8_t(0x10 + i);
    // 8 x 4 pixels into a row of 3 blocks.
    std::vector<uint8_t> destination(3 * 16, 0);
    // 8 x 4 pixels are two blocks, while a destination width of 12 means rows of three. The third
    // block must stay zero, and the returned pointer must stand just after the 16 bytes read.
    const uint8_t* end = ExpandDXT1Blocks(source.data(), 8, 4, destination.data(), 12);
    EXPECT_EQ(end, source.data() + source.size());
    std::vector<uint8_t> expected(3 * 16, 0);
    for (int32_t block = 0; block < 2; ++block)
    {
        std::memset(expected.data() + block * 16, 0xFF, 8);
        std::memcpy(expected.data() + block * 16 + 8, source.data() + block * 8, 8);
    }
    EXPECT_EQ(destination, expected);
}

TEST(ImageOperations, ExtendImageEdgesRepeatsTheLastContentColumnAndRow)
{
    PixelImage image(4, 4, kTexFormatAlpha8);
    std::memset(image.data, 0, 16);
    const uint8_t content[2][3] = {{1, 2, 3}, {4, 5, 6}};
    for (int32_t y = 0; y < 2; ++y)
        std::memcpy(image.data + y * 4, content[y], 3);
    // Content of 3 x 2 in a 4 x 4 image. The right column repeats 3 and 6, then both lower rows
    // repeat 4, 5, 6, 6, which works only if the second row was widened first. The last row ends
    // at 3 x 4 + 4 = 16, so 16 bytes are just enough.
    ExtendImageEdges(image, 16, 3, 2);
    const uint8_t expected[4][4] = {{1, 2, 3, 3}, {4, 5, 6, 6}, {4, 5, 6, 6}, {4, 5, 6, 6}};
    for (int32_t y = 0; y < 4; ++y)
        EXPECT_EQ(std::memcmp(image.data + y * 4, expected[y], 4), 0) << y;

    // Bytes that end before the last row leave the image as it was.
    std::memset(image.data, 0, 16);
    image.data[2] = 3;
    // One byte too few refuses the whole call. Otherwise the 3 would have spread to the end of its
    // row and down to the last byte, the two places checked.
    ExtendImageEdges(image, 15, 3, 1);
    EXPECT_EQ(image.data[3], 0);
    EXPECT_EQ(image.data[15], 0);
}

TEST(ImageOperations, UnpackNormalMapRebuildsZ)
{
    struct Case
    {
        uint8_t packed[4];
        uint8_t unpacked[4];
    };
    // The first case has x and y near 0, so z is almost 1 and truncates to 254. In the other two x
    // and y are together longer than 1, so z is 0. The 9s stand in bytes that are not read and
    // must be overwritten.
    const Case cases[] = {{{0, 128, 0, 128}, {128, 128, 254, 255}},
                          {{0, 255, 0, 255}, {255, 255, 0, 255}},
                          {{9, 0, 9, 128}, {128, 0, 0, 255}}};
    for (const Case& c : cases)
    {
        PixelImage image(1, 1, kTexFormatRGBA32);
        std::memcpy(image.data, c.packed, 4);
        UnpackNormalMap(image);
        EXPECT_EQ(std::memcmp(image.data, c.unpacked, 4), 0)
            << int(image.data[0]) << " " << int(image.data[1]) << " " << int(image.data[2]) << " "
            << int(image.data[3]);
    }
}

TEST(ImageOperations, ReformatKeepsALargeEnoughBufferUnlessExact)
{
    PixelImage image(4, 4, kTexFormatRGBA32);
    uint8_t* const original = image.data;
    // 4 x 4 counts 68 bytes and 2 x 2 counts 20, so the buffer is large enough and stays, while
    // the row size follows the new width.
    image.Reformat(2, 2, kTexFormatRGBA32, false);
    EXPECT_EQ(image.data, original);
    EXPECT_EQ(image.rowBytes, 8);

    PixelImage exact(4, 4, kTexFormatRGBA32);
    uint8_t* const exactOriginal = exact.data;
    exact.Reformat(2, 2, kTexFormatRGBA32, true);
    // The addresses are sure to differ because the new block is taken while the old one is still
    // held.
    EXPECT_NE(exact.data, exactOriginal);
    EXPECT_NE(exact.data, nullptr);
    EXPECT_EQ(exact.rowBytes, 8);
    uint8_t* const sameCount = exact.data;
    // 1 x 4 counts 4 x 4 + 4 = 20, the same as 2 x 2 with 2 x 8 + 4, so even the exact mode keeps
    // the buffer.
    exact.Reformat(1, 4, kTexFormatRGBA32, true);
    EXPECT_EQ(exact.data, sameCount);

    PixelImage grown(2, 2, kTexFormatRGBA32);
    grown.Reformat(8, 8, kTexFormatRGBA32, false);
    ASSERT_NE(grown.data, nullptr);
    // Writes the rows and the 16 spare bytes, so a memory checker would report a block that is too
    // small.
    std::memset(grown.data, 1, 8 * 8 * 4 + 16);

    // DXT1 is not an image format, so the image gives up its pixels even though no larger buffer
    // was asked for.
    grown.Reformat(8, 8, kTexFormatDXT1, false);
    EXPECT_EQ(grown.data, nullptr);
}

TEST(ImageOperations, ConvertMayReadFromTheImageItself)
{
    PixelImage image(2, 1, kTexFormatRGBA32);
    std::memcpy(image.data, "\x01\x02\x03\x04\x05\x06\x07\x08", 8);
    // The size is equal but the format is not, so this goes on to Convert with the image as its
    // own source. Alpha moves to the front: 1, 2, 3, 4 becomes 4, 1, 2, 3.
    image.ReformatAndConvert(2, 1, kTexFormatARGB32, ImageBlitter::kBlitCopy);
    EXPECT_EQ(image.format, kTexFormatARGB32);
    EXPECT_EQ(BytesOf(image), (std::vector<uint8_t>{4, 1, 2, 3, 8, 5, 6, 7}));

    PixelImage copy(1, 1, kTexFormatAlpha8);
    // The 1 x 1 Alpha8 image takes over size and format as well as pixels; its old buffer counts 2
    // bytes and has to be replaced.
    copy.Assign(image, false);
    EXPECT_EQ(copy.width, 2);
    EXPECT_EQ(BytesOf(copy), BytesOf(image));
}
