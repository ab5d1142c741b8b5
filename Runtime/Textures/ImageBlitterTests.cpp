/*
 * Checks the pixel blitter by running it on images a few pixels wide and comparing the result
 * bytes with values that can be worked out by hand. Each image owns its bytes in a vector and
 * hands the blitter a reference pointing into them, so replacing a vector's contents must be
 * followed by refreshing that pointer. Where an operation has to refuse or clip, the destination
 * starts with a marker byte, and finding that byte again proves nothing was written there.
 * Refusals that also log are checked through a log capture declared before the call. The tests
 * share no state and can run in any order.
 */
#include "Runtime/Textures/ImageBlitter.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/TextureFormat.h"
#include "Testing/LogCapture.h"

namespace
{
// Pixels of one image with its reference.
struct TestImage
{
    // Rows are packed without padding, which lets tests compare the whole vector with a literal.
    // The reference points into this object's own vector, so a copied TestImage would still refer
    // to the pixels of the one it was copied from.
    TestImage(int32_t width, int32_t height, int32_t format, int32_t bytesPerPixel, uint8_t fill = 0)
        : pixels(size_t(width) * size_t(height) * size_t(bytesPerPixel), fill)
    {
        image.data = pixels.data();
        image.width = width;
        image.height = height;
        image.rowBytes = width * bytesPerPixel;
        image.format = format;
    }
    // The pixel size isn't stored, so callers must pass the one given to the constructor. In a
    // 4-wide image of 4 bytes a pixel, (0, 1) is byte 16.
    uint8_t* Pixel(int32_t x, int32_t y, int32_t bytesPerPixel)
    {
        return pixels.data() + size_t(y) * size_t(image.rowBytes) + size_t(x) * size_t(bytesPerPixel);
    }
    std::vector<uint8_t> pixels;
    ImageReference image;
};

// Takes 16 bytes a pixel like RGBA float but has another code, so pairing the two reaches the
// refusal for differing formats rather than the one for unsupported formats.
constexpr int32_t kFormatARGBFloat = 6;
} // namespace

TEST(ImageBlitter, CopyBetweenSizesTakesTheTopLeftRectangle)
{
    TestImage source(4, 4, kTexFormatRGBA32, 4);
    for (size_t i = 0; i < source.pixels.size(); ++i)
        source.pixels[i] = uint8_t(i);
    TestImage destination(2, 2, kTexFormatRGBA32, 4);
    ImageBlitter::Blit(source.image, destination.image, ImageBlitter::kBlitCopy);
    // The row strides differ, 16 bytes in the source and 8 in the destination, so row 1 must come
    // from source bytes 16 to 23. A copy that ignored the strides would pass row 0 and fail here.
    for (int32_t y = 0; y < 2; ++y)
        EXPECT_EQ(std::memcmp(destination.Pixel(0, y, 4), source.Pixel(0, y, 4), 8), 0) << y;
}

TEST(ImageBlitter, ConvertsThroughTheTablesWithTheChannelRules)
{
    // Float red 0.5 widens to full green, blue and alpha.
    TestImage red(1, 1, kTexFormatRFloat, 4);
    const float half = 0.5f;
    std::memcpy(red.pixels.data(), &half, 4);
    TestImage argb(1, 1, kTexFormatARGB32, 4);
    ImageBlitter::Blit(red.image, argb.image, ImageBlitter::kBlitCopy);
    // Bytes are in A, R, G, B order. Red is 0.5 x 255 = 127.5, rounded up to 128.
    EXPECT_EQ(argb.pixels, (std::vector<uint8_t>{255, 128, 255, 255}));

    // Alpha alone has no colour: through ARGB32 it gives black.
    TestImage alpha(2, 1, kTexFormatAlpha8, 1, 200);
    // Filled with 77 so that the expected zeros can only come from the blit.
    TestImage rgb(2, 1, kTexFormatRGB24, 3, 77);
    ImageBlitter::Blit(alpha.image, rgb.image, ImageBlitter::kBlitCopy);
    EXPECT_EQ(rgb.pixels, std::vector<uint8_t>(6, 0));

    // 4-bit channels widen by 17, 5-6-5 by its bit rules; luminance by the weighted table.
    struct Case
    {
        int32_t from;
        std::vector<uint8_t> source;
        int32_t to;
        std::vector<uint8_t> expected;
    };
    // Packed 16-bit pixels are listed low byte first: {0x4F, 0x8C} is 0x8C4F, so A = 8, R = 12, G
    // = 4, B = 15, and 8 x 17 = 0x88. For 5-6-5, 0x8000 has red 16, widened to 16 x 8 + 16 / 4 =
    // 132. White gives luminance 254, not 255. Byte 128 becomes half 0x3804, and half -1.0 clamps
    // to 0.
    const Case cases[] = {
        {kTexFormatARGB4444, {0x4F, 0x8C}, kTexFormatARGB32, {0x88, 0xCC, 0x44, 0xFF}},
        {kTexFormatRGB565, {0xFF, 0xFF}, kTexFormatRGBA32, {255, 255, 255, 255}},
        {kTexFormatRGB565, {0x00, 0x80}, kTexFormatRGB24, {132, 0, 0}},
        {kTexFormatRGB24, {255, 255, 255}, ImageBlitter::kFormatLuminance8, {254}},
        {ImageBlitter::kFormatLuminance8, {90}, kTexFormatBGRA32, {90, 90, 90, 255}},
        {kTexFormatRGBA32, {1, 2, 3, 4}, ImageBlitter::kFormatABGR32, {4, 3, 2, 1}},
        {kTexFormatARGB32, {255, 0, 128, 255}, kTexFormatRGBAHalf, {0, 0, 0x04, 0x38, 0, 0x3C, 0, 0x3C}},
        {kTexFormatRGBAHalf, {0, 0x3C, 0, 0x38, 0, 0, 0, 0xBC}, kTexFormatRGBA32, {255, 128, 0, 0}},
        // NaN reads as 0, the infinities as the ends of the range.
        {kTexFormatRGBAHalf, {0, 0x7E, 0, 0x7C, 0, 0xFC, 0, 0x3C}, kTexFormatRGBA32, {0, 255, 0, 255}},
        {kTexFormatRFloat, {0, 0, 0xC0, 0x7F}, kTexFormatARGB32, {255, 0, 255, 255}},
    };
    for (const Case& c : cases)
    {
        // One pixel per image, so the length of the byte list is also the pixel size.
        TestImage from(1, 1, c.from, int32_t(c.source.size()));
        from.pixels = c.source;
        // Assigning a vector may move its storage, so the reference is pointed at the current
        // buffer before the blit.
        from.image.data = from.pixels.data();
        TestImage to(1, 1, c.to, int32_t(c.expected.size()));
        ImageBlitter::Blit(from.image, to.image, ImageBlitter::kBlitCopy);
        EXPECT_EQ(to.pixels, c.expected) << c.from << " -> " << c.to;
    }
}

TEST(ImageBlitter, ScalesByNearestAndBilinearSteps)
{
    TestImage row(2, 1, kTexFormatRGB24, 3);
    row.pixels = {0, 0, 0, 200, 0, 0};
    row.image.data = row.pixels.data();
    TestImage wide(3, 1, kTexFormatRGB24, 3);
    ImageBlitter::Blit(row.image, wide.image, ImageBlitter::kBlitBilinear);
    // When enlarging, the end pixels land on the source's end pixels and the middle one samples
    // position 0.5: (0 + 200) / 2 = 100.
    EXPECT_EQ(wide.pixels, (std::vector<uint8_t>{0, 0, 0, 100, 0, 0, 200, 0, 0}));

    TestImage four(4, 1, ImageBlitter::kFormatLuminance8, 1);
    four.pixels = {10, 20, 30, 40};
    four.image.data = four.pixels.data();
    TestImage two(2, 1, ImageBlitter::kFormatLuminance8, 1);
    ImageBlitter::Blit(four.image, two.image, ImageBlitter::kBlitNearest);
    // Each destination pixel covers two source pixels and takes the one at the centre of that
    // span, index 1 and then 3, not 0 and 2.
    EXPECT_EQ(two.pixels, (std::vector<uint8_t>{20, 40}));

    // Halving bilinearly averages each pair of pixels and rows.
    ImageBlitter::Blit(four.image, two.image, ImageBlitter::kBlitBilinear);
    // Shrinking samples at 0.5 and 2.5, giving (10 + 20) / 2 = 15 and (30 + 40) / 2 = 35. Pinning
    // the ends, as enlarging does, would give 10 and 40.
    EXPECT_EQ(two.pixels, (std::vector<uint8_t>{15, 35}));
}

TEST(ImageBlitter, ScalingBetweenFormatsBlendsConvertedRows)
{
    // A 2 x 2 RGB24 image doubled into RGBA32: the corners keep their colours, between them the
    // columns and rows blend, and alpha comes out full.
    TestImage source(2, 2, kTexFormatRGB24, 3);
    source.pixels = {0, 0, 0, 100, 0, 0, 0, 200, 0, 100, 200, 0};
    source.image.data = source.pixels.data();
    TestImage destination(3, 3, kTexFormatRGBA32, 4);
    ImageBlitter::Blit(source.image, destination.image, ImageBlitter::kBlitBilinear);
    // The centre pixel blends in both directions: red 50 is halfway between the columns 0 and 100,
    // green 100 halfway between the rows 0 and 200.
    const std::vector<std::vector<uint8_t>> rows = {
        {0, 0, 0, 255, 50, 0, 0, 255, 100, 0, 0, 255},
        {0, 100, 0, 255, 50, 100, 0, 255, 100, 100, 0, 255},
        {0, 200, 0, 255, 50, 200, 0, 255, 100, 200, 0, 255},
    };
    for (int32_t y = 0; y < 3; ++y)
        EXPECT_EQ(std::vector<uint8_t>(destination.Pixel(0, y, 4), destination.Pixel(0, y, 4) + 12), rows[y]) << y;
}

TEST(ImageBlitter, FloatScalingNeedsOneRGBAFloatFormat)
{
    TestImage rgbaFloat(2, 1, kTexFormatRGBAFloat, 16);
    const float values[8] = {0, 0, 0, 1, 1, 0.5f, 0, 1};
    std::memcpy(rgbaFloat.pixels.data(), values, sizeof(values));
    TestImage wide(3, 1, kTexFormatRGBAFloat, 16);
    ImageBlitter::Blit(rgbaFloat.image, wide.image, ImageBlitter::kBlitBilinear);
    float middle[4];
    std::memcpy(middle, wide.Pixel(1, 0, 16), 16);
    EXPECT_FLOAT_EQ(middle[0], 0.5f);
    EXPECT_FLOAT_EQ(middle[1], 0.25f);
    EXPECT_FLOAT_EQ(middle[3], 1.0f);

    struct Case
    {
        int32_t from, fromBytes, to, toBytes;
        const char* message;
    };
    // A shared format isn't enough, as the half pair shows: it must also be a 16-byte RGBA float
    // one. The last pair differs in format too, yet reports the unsupported format, so that
    // message takes precedence there.
    const Case refusals[] = {
        {kTexFormatRGBAHalf, 8, kTexFormatRGBAHalf, 8,
         "Bilinear floating-point blitter is only supported for RGBA float formats"},
        {kTexFormatRGBAFloat, 16, kFormatARGBFloat, 16,
         "Bilinear floating-point blitter is not supported for different pixel formats"},
        {kTexFormatARGB32, 4, kTexFormatRHalf, 2,
         "Bilinear floating-point blitter is only supported for RGBA float formats"},
    };
    for (const Case& c : refusals)
    {
        TestImage from(4, 4, c.from, c.fromBytes, 0x3C);
        TestImage to(2, 2, c.to, c.toBytes, 0xAB);
        // Declared inside the loop so that each case counts its own message.
        LogCapture log;
        ImageBlitter::Blit(from.image, to.image, ImageBlitter::kBlitBilinear);
        EXPECT_EQ(to.pixels, std::vector<uint8_t>(to.pixels.size(), 0xAB)) << c.from << " -> " << c.to;
        EXPECT_TRUE(log.CountMessage(c.message) == 1) << c.from << " -> " << c.to;
    }
}

TEST(ImageBlitter, EmptyImagesAndUntabledFormatsAreLeftAlone)
{
    TestImage destination(2, 2, kTexFormatARGB32, 4, 0x11);
    TestImage compressed(4, 4, 10, 1, 0x22);
    ImageBlitter::Blit(compressed.image, destination.image, ImageBlitter::kBlitBilinear);
    ImageBlitter::Blit(destination.image, compressed.image, ImageBlitter::kBlitCopy);
    // The two empty cases are separate: this one keeps its data pointer but has no width, the
    // later one keeps its size but has no data.
    ImageReference empty = destination.image;
    empty.width = 0;
    ImageBlitter::Blit(empty, destination.image, ImageBlitter::kBlitNearest);
    ImageReference noData = destination.image;
    noData.data = nullptr;
    ImageBlitter::Blit(destination.image, noData, ImageBlitter::kBlitCopy);
    // The offset lies wholly outside the 2 x 2 destination, so the clipped rectangle is empty.
    ImageBlitter::BlitAt(destination.image, destination.image, 5, 5);
    const uint8_t color[4] = {1, 2, 3, 4};
    ImageBlitter::Clear(compressed.image, color, ImageBlitter::kClearColor);
    ImageBlitter::FlipY(compressed.image);
    EXPECT_EQ(destination.pixels, std::vector<uint8_t>(16, 0x11));
    EXPECT_EQ(compressed.pixels, std::vector<uint8_t>(16, 0x22));
}

TEST(ImageBlitter, BlitAtCopiesTheIntersection)
{
    TestImage source(2, 2, ImageBlitter::kFormatLuminance8, 1);
    source.pixels = {1, 2, 3, 4};
    source.image.data = source.pixels.data();
    TestImage destination(3, 3, ImageBlitter::kFormatLuminance8, 1, 9);
    ImageBlitter::BlitAt(source.image, destination.image, -1, -1);
    // At (-1, -1) only the source's bottom-right pixel, 4, falls inside, at the top-left corner.
    EXPECT_EQ(destination.pixels, (std::vector<uint8_t>{4, 9, 9, 9, 9, 9, 9, 9, 9}));
    ImageBlitter::BlitAt(source.image, destination.image, 2, 1);
    // At (2, 1) only the source's left column fits: 1 lands at index 1 x 3 + 2 = 5 and 3 at index
    // 8. The 4 from the first blit stays.
    EXPECT_EQ(destination.pixels, (std::vector<uint8_t>{4, 9, 9, 9, 9, 1, 9, 9, 3}));
}

TEST(ImageBlitter, ClearWritesOnlyTheChosenChannels)
{
    const uint8_t color[4] = {0x10, 0x20, 0x30, 0x40};
    TestImage argb(2, 1, kTexFormatARGB32, 4, 0x99);
    ImageBlitter::Clear(argb.image, color, ImageBlitter::kClearAlpha);
    EXPECT_EQ(argb.pixels, (std::vector<uint8_t>{0x40, 0x99, 0x99, 0x99, 0x40, 0x99, 0x99, 0x99}));

    TestImage packed(1, 1, kTexFormatRGBA4444, 2, 0xFF);
    ImageBlitter::Clear(packed.image, color, ImageBlitter::kClearColor);
    // The colour bytes shrink to their high four bits, 1, 2 and 3, and the old alpha 15 is kept:
    // 0x123F, stored low byte first.
    EXPECT_EQ(packed.pixels, (std::vector<uint8_t>{0x3F, 0x12}));

    TestImage floats(1, 1, kTexFormatRGBAFloat, 16, 0x55);
    LogCapture log;
    ImageBlitter::Clear(floats.image, color, ImageBlitter::kClearColor | ImageBlitter::kClearAlpha);
    EXPECT_TRUE(log.CountMessage("Clearing float images not supported in player") == 1);
    EXPECT_EQ(floats.pixels, std::vector<uint8_t>(16, 0x55));
}

TEST(ImageBlitter, FlipYSwapsRowsOfEveryElementSize)
{
    struct Case
    {
        int32_t format;
        int32_t bytesPerPixel;
    };
    // The rows are 16, 16 and 6 bytes long, so the last isn't a multiple of 4 or 8. With three
    // rows, the middle one must stay in place.
    for (const Case& c : {Case{kTexFormatRGBAHalf, 8}, Case{kTexFormatRGFloat, 8}, Case{kTexFormatRGB24, 3}})
    {
        TestImage image(2, 3, c.format, c.bytesPerPixel);
        for (size_t i = 0; i < image.pixels.size(); ++i)
            image.pixels[i] = uint8_t(i);
        const std::vector<uint8_t> before = image.pixels;
        ImageBlitter::FlipY(image.image);
        const size_t row = size_t(image.image.rowBytes);
        for (int32_t y = 0; y < 3; ++y)
            EXPECT_EQ(std::memcmp(image.pixels.data() + y * row, before.data() + (2 - y) * row, row), 0)
                << c.format << " row " << y;
    }
}

TEST(ImageBlitter, FloatToHalfRoundsAndOverflowsToInfinity)
{
    struct Case
    {
        float value;
        uint16_t half;
    };
    // 1 + 1/2048 lies exactly between two halves and goes up to 0x3C01, where ties-to-even would
    // give 0x3C00. 65504 is the largest finite half, 2^-14 the smallest normal one, and 6.0e-8
    // rounds to the smallest subnormal. Negative zero loses its sign.
    for (const Case& c : {Case{1.0f, 0x3C00}, Case{-2.0f, 0xC000}, Case{65504.0f, 0x7BFF}, Case{-0.0f, 0x0000},
                          Case{1.0f + 1.0f / 2048.0f, 0x3C01}, Case{6.0e-8f, 0x0001}, Case{1.0e-9f, 0x0000},
                          Case{0.00006103515625f, 0x0400}})
        EXPECT_EQ(ImageBlitter::FloatToHalf(c.value), c.half) << c.value;

    // Floating-point exception flags stay set until cleared, so one left from earlier work would
    // make the check below pass by itself.
    std::feclearexcept(FE_OVERFLOW);
    // 65520 is midway between 65504 and 65536, the next step, which a half can't hold. The tie
    // goes up and so becomes infinity.
    EXPECT_EQ(ImageBlitter::FloatToHalf(65520.0f), 0x7C00);
    EXPECT_TRUE(std::fetestexcept(FE_OVERFLOW));
    EXPECT_EQ(ImageBlitter::FloatToHalf(-1.0e6f), 0xFC00);

    // A NaN stays a NaN even when its payload lies below the half's mantissa.
    const uint16_t nan = ImageBlitter::FloatToHalf(std::bit_cast<float>(0x7F800001u));
    EXPECT_EQ(nan & 0x7C00, 0x7C00);
    // A half keeps the top 10 of the 23 mantissa bits. Here only the lowest bit is set, so plain
    // truncation would leave a zero mantissa, which means infinity.
    EXPECT_NE(nan & 0x03FF, 0);
    EXPECT_EQ(ImageBlitter::HalfToFloat(0x3C00), 1.0f);
    // The smallest subnormal half, 2^-24, must decode exactly rather than flush to zero.
    EXPECT_EQ(ImageBlitter::HalfToFloat(0x0001), 5.9604645e-8f);
}
