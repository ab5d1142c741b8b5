/*
 * Pins the answers of the texture format queries with literal sizes and format numbers, so a
 * change to the rules behind them shows up as a failed expectation. The cases go from image sizes
 * through mip counts and mip chain totals to bytes per pixel, the sets of formats, and the minimum
 * and block sizes. The tests share no state and can run in any order.
 */
#include "Runtime/GfxDevice/TextureFormat.h"

#include <gtest/gtest.h>

TEST(TextureFormat, ImageSizeFollowsEachFormatsBlockRule)
{
    struct Case
    {
        int32_t width, height, format;
        uint32_t bytes;
    };
    // Sides are rounded up to whole blocks: 5x5 in DXT5 takes 2x2 blocks of 16 bytes, and 13x13 in
    // ASTC 6x6 takes 3x3. PVRTC also has a smallest size, so 1x1 at 4 bits per pixel is charged as
    // 8x8, which is 32 bytes. A zero or negative side gives 0, and so do format 22 and the Crunch
    // format.
    const Case cases[] = {
        {1, 1, kTexFormatDXT1, 8},
        {5, 5, kTexFormatDXT5, 64},
        {1, 1, kTexFormatPVRTC_RGB4, 32},
        {8, 8, kTexFormatPVRTC_RGB2, 32},
        {13, 13, kTexFormatASTC_RGBA_6x6, 144},
        {0, 4, kTexFormatRGBA32, 0},
        {4, -1, kTexFormatRGBA32, 0},
        {3, 5, kTexFormatRGB24, 45},
        {4, 4, kTexFormatETC_RGB4, 8},
        {2, 2, kTexFormatEAC_RG, 16},
        {7, 3, kTexFormatYUY2, 42},
        {12, 12, kTexFormatASTC_RGB_12x12, 16},
        {4, 4, 22, 0},
        {4, 4, kTexFormatCrunchA, 0},
        {2, 2, kTexFormatRGBFloat, 48},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CalculateImageSize(c.width, c.height, c.format), c.bytes)
            << c.width << "x" << c.height << " format " << c.format;
}

TEST(TextureFormat, MipMapCountIsTheHighestBitOfTheLargestSidePlusOne)
{
    EXPECT_EQ(CalculateMipMapCount(256, 64, 1), 9);
    EXPECT_EQ(CalculateMipMapCount(1024, 1, 1), 11);
    EXPECT_EQ(CalculateMipMapCount(0, 0, 1), 1);
    EXPECT_EQ(CalculateMipMapCount(1, 1, 1), 1);
    EXPECT_EQ(CalculateMipMapCount(100, 60, 1), 7);
    // The third side counts too: 70000 lies between 2^16 and 2^17, so its highest bit is 16.
    EXPECT_EQ(CalculateMipMapCount(1, 1, 70000), 17);
}

TEST(TextureFormat, MipChainSizesSumTheLevelsDownToOnePixel)
{
    // The height stays at 1 while the width halves: 4, 2 and 1 pixels.
    EXPECT_EQ(CalculateImageMipMapSize(4, 1, kTexFormatRGBA32, 3), (4u + 2u + 1u) * 4u);
    EXPECT_EQ(CalculateImageMipMapSize(4, 4, kTexFormatRGBA32, 0), 0u);
    EXPECT_EQ(CalculateImageSizeWithMipMaps(4, 4, kTexFormatRGBA32), (16u + 4u + 1u) * 4u);
    // Every DXT level is at least one block.
    EXPECT_EQ(CalculateImageSizeWithMipMaps(8, 8, kTexFormatDXT1), 32u + 8u + 8u + 8u);
    // 16384 x 16384 pixels of 16 bytes is exactly 2^32, one more than 32 bits can hold.
    EXPECT_EQ(CalculateImageMipMapSize64(16384, 16384, kTexFormatRGBAFloat, 1), uint64_t(1) << 32);
}

TEST(TextureFormat, CompressedFormatsHaveNoBytesPerPixel)
{
    for (int32_t format = 0; format <= 61; ++format)
        if (IsCompressedTextureFormat(format))
        {
            EXPECT_EQ(GetBytesFromTextureFormat(format), 0) << format;
            EXPECT_EQ(GetRowBytesFromWidthAndFormat(16, format), 0) << format;
        }
    // The loop skips whatever the predicate rejects, so one known answer each way is pinned here.
    EXPECT_TRUE(IsCompressedTextureFormat(kTexFormatASTC_RGBA_12x12));
    EXPECT_FALSE(IsCompressedTextureFormat(60));
    EXPECT_EQ(GetBytesFromTextureFormat(kTexFormatABGR32), 4);
    EXPECT_EQ(GetBytesFromTextureFormat(kTexFormatARGBFloat), 16);
    EXPECT_EQ(GetBytesFromTextureFormat(62), 0);
    EXPECT_EQ(GetBytesFromTextureFormat(-1), 0);
}

TEST(TextureFormat, FormatSets)
{
    EXPECT_TRUE(HasAlphaTextureFormat(kTexFormatR16));
    for (int32_t format : {3, 7, 8, 15, 16, 18, 19, 23})
        EXPECT_FALSE(HasAlphaTextureFormat(format)) << format;
    for (int32_t format : {46, 47, 54, 59, 31, 33, 36})
        EXPECT_TRUE(HasAlphaTextureFormat(format)) << format;

    EXPECT_TRUE(IsValidImageFormat(23));
    EXPECT_FALSE(IsValidTextureFormat(23));
    // Neither validity set contains the other: 23 passes only as an image format, these three only
    // as texture formats.
    for (int32_t format : {22, 60, 61})
    {
        EXPECT_TRUE(IsValidTextureFormat(format)) << format;
        EXPECT_FALSE(IsValidImageFormat(format)) << format;
    }
    for (int32_t format : {0, 24, 27, 28, 29, 37, 40, 62, 99, 1000})
        EXPECT_FALSE(IsValidTextureFormat(format)) << format;

    EXPECT_TRUE(IsHalfTextureFormat(16));
    EXPECT_FALSE(IsHalfTextureFormat(18));
    EXPECT_TRUE(IsFloatTextureFormat(kTexFormatARGBFloat));
    EXPECT_TRUE(IsFloatTextureFormat(kTexFormatRGBFloat));
    EXPECT_FALSE(IsFloatTextureFormat(kTexFormatRGBAHalf));
}

TEST(TextureFormat, BlockAndMinimumSizes)
{
    EXPECT_EQ(GetTextureFormatMinimumSize(kTexFormatPVRTC_RGB2), 16);
    EXPECT_EQ(GetTextureFormatMinimumSize(kTexFormatPVRTC_RGBA4), 8);
    EXPECT_EQ(GetTextureFormatMinimumSize(kTexFormatDXT5), 4);
    EXPECT_EQ(GetTextureFormatMinimumSize(kTexFormatETC2_RGBA8), 4);
    EXPECT_EQ(GetTextureFormatMinimumSize(kTexFormatRGBA32), 1);
    // ASTC answers 1 here and for the block size below, so these queries do not give its real
    // block footprint.
    EXPECT_EQ(GetTextureFormatMinimumSize(kTexFormatASTC_RGB_4x4), 1);
    EXPECT_EQ(GetTextureFormatBlockSize(kTexFormatATC_RGBA8), 4);
    EXPECT_EQ(GetTextureFormatBlockSize(kTexFormatPVRTC_RGB4), 1);
    EXPECT_EQ(GetTextureFormatBlockSize(kTexFormatASTC_RGBA_6x6), 1);
}

TEST(TextureFormat, RenderTextureFormatPredicates)
{
    // The depth formats are not a contiguous range: 2 lies between two of them and is rejected.
    EXPECT_TRUE(IsDepthRenderTextureFormat(1));
    EXPECT_TRUE(IsDepthRenderTextureFormat(3));
    EXPECT_FALSE(IsDepthRenderTextureFormat(2));
    EXPECT_TRUE(IsHalfFilteredRenderTextureFormat(13));
    EXPECT_FALSE(IsHalfFilteredRenderTextureFormat(11));
    EXPECT_TRUE(IsFloatFilteredRenderTextureFormat(14));
    EXPECT_FALSE(IsFloatFilteredRenderTextureFormat(15));
}
