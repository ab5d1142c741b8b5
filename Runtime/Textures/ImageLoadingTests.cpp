/*
 * Tests the loader from bytes to finished texture, covering fallback, writing in place,
 * compression, late decoder failure and mipmaps. The fixture's MakePng builds its input by
 * encoding a texture with a known pixel pattern, so expected colours can be worked out from
 * coordinates. The compression test changes the global graphics caps, which the fixture saves on
 * construction and restores on destruction.
 */
#include "Runtime/Textures/ImageLoading.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Textures/PixelAccess.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Testing/TextureTestFixture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Testing/ObjectModelEnvironment.h"

namespace {

class ImageLoadingTest : public TextureTest
{
protected:
    // A PNG of a width x height ARGB32 picture whose pixel (x, y) is (x * 8, y * 16, 200, 255).
    std::vector<uint8_t> MakePng(int32_t width, int32_t height)
    {
        Texture2D& source = MakeTexture(width, height, kTexFormatARGB32);
        ImageReference image;
        EXPECT_TRUE(source.GetWriteImageReference(image, 0, 0));
        // The casts wrap at 256: x * 8 fits up to x = 31 and y * 16 up to y = 15. In a 40 x 30
        // picture x = 39 gives 312, stored as 56, so check the range before comparing pixels of
        // larger pictures.
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                WritePixelColor32(image.data + y * image.rowBytes + x * 4, kTexFormatARGB32,
                                  ColorRGBA32(uint8_t(x * 8), uint8_t(y * 16), 200, 255));
        std::vector<uint8_t> png;
        EXPECT_TRUE(source.EncodeToPNG(png));
        return png;
    }
    // The caps are global, so without this a changed DXT5 flag would leak into later tests.
    ~ImageLoadingTest() override { GetGraphicsCaps().textureFormatSupported[kTexFormatDXT5] = m_HadDXT5; }

    // Initialised with the fixture, before the test body can change the flag.
    const bool m_HadDXT5 = GetGraphicsCaps().textureFormatSupported[kTexFormatDXT5];
};

} // namespace

TEST_F(ImageLoadingTest, BytesNoDecoderTakesLoadTheQuestionMarkRowForRow)
{
    // Rows in memory order, row 0 at the bottom.
    const char* const rows[8] = {"WWWRRWWW", "WWWRRWWW", "WWWWWWWW", "WWWRRWWW",
                                 "WWWWRRWW", "WRRWWRRW", "WRRWWRRW", "WWRRRRWW"};
    // The 0xFF selects the JPEG decoder, which must then refuse the rest; the empty vector reaches
    // no decoder at all. Both paths have to end in the same picture.
    const std::vector<uint8_t> notJpeg = {0xFF, 0x00, 0x12, 0x34, 0x56};
    for (const std::vector<uint8_t>& bytes : {std::vector<uint8_t>{}, notJpeg})
    {
        SCOPED_TRACE(bytes.size());
        // Differs from the fallback in size, format and mipmaps, so each check below fails if the
        // texture was not remade.
        Texture2D& texture = MakeTexture(32, 32, kTexFormatRGBA32, Texture2D::kMipmapMask);
        ASSERT_TRUE(LoadImageIntoTexture(texture, bytes.data(), bytes.size(), false, false));
        EXPECT_EQ(texture.GetTextureFormat(), kTexFormatRGB24);
        EXPECT_EQ(texture.GetDataWidth(), 8);
        EXPECT_EQ(texture.GetDataHeight(), 8);
        EXPECT_EQ(texture.CountDataMipmaps(), 1);
        ImageReference image;
        ASSERT_TRUE(texture.GetWriteImageReference(image, 0, 0));
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 8; ++x)
            {
                const uint8_t* pixel = image.data + y * image.rowBytes + x * 3;
                // Compares with this test's own copy of the rows, so an edit to the loader's table
                // must be repeated here.
                const uint8_t other = rows[y][x] == 'R' ? 0 : 255;
                ASSERT_EQ(pixel[0], 255) << x << ", " << y;
                ASSERT_EQ(pixel[1], other) << x << ", " << y;
                ASSERT_EQ(pixel[2], other) << x << ", " << y;
            }
    }
}

TEST_F(ImageLoadingTest, APictureOfTheTexturesSizeAndFormatIsWrittenInPlace)
{
    const std::vector<uint8_t> png = MakePng(16, 8);
    Texture2D& texture = MakeTexture(16, 8, kTexFormatARGB32);
    // Kept to compare addresses: an equal pointer after the load shows that the data object was
    // not replaced.
    const SharedTextureData* data = texture.GetTextureData();
    ImageReference before;
    ASSERT_TRUE(texture.GetWriteImageReference(before, 0, 0));
    ASSERT_TRUE(LoadImageIntoTexture(texture, png.data(), png.size(), false, false));
    EXPECT_EQ(texture.GetTextureData(), data);
    ImageReference after;
    ASSERT_TRUE(texture.GetWriteImageReference(after, 0, 0));
    EXPECT_EQ(after.data, before.data);
    ColorRGBA32 pixel;
    ReadPixelColor32(after.data + 5 * after.rowBytes + 3 * 4, kTexFormatARGB32, pixel);
    // Pixel (3, 5) of the pattern: red 3 * 8 = 24, green 5 * 16 = 80.
    EXPECT_EQ(pixel, ColorRGBA32(24, 80, 200, 255));
}

TEST_F(ImageLoadingTest, CompressingOnADeviceWithDXTLeavesADXT5TextureAndFails)
{
    const std::vector<uint8_t> png = MakePng(16, 8);
    for (const bool hasDXT : {false, true})
    {
        SCOPED_TRACE(hasDXT);
        // Set both ways by hand, so the outcome does not depend on the machine running the test.
        GetGraphicsCaps().textureFormatSupported[kTexFormatDXT5] = hasDXT;
        Texture2D& texture = MakeTexture(4, 4, kTexFormatRGBA32, Texture2D::kMipmapMask);
        // markNonReadable is true in both passes. With DXT5 the load returns false before the
        // marking step; without it compress is ignored and the load completes.
        EXPECT_EQ(LoadImageIntoTexture(texture, png.data(), png.size(), true, true), !hasDXT);
        // The format also tells the paths apart: ARGB32 is what a PNG gives when compress is
        // dropped.
        EXPECT_EQ(texture.GetTextureFormat(), hasDXT ? kTexFormatDXT5 : kTexFormatARGB32);
        EXPECT_EQ(texture.GetDataWidth(), 16);
        EXPECT_EQ(texture.GetDataHeight(), 8);
        // Only a load that succeeded gives readability up.
        EXPECT_EQ(texture.IsReadable(), hasDXT);
        EXPECT_EQ(texture.IsGPUOnly(), !hasDXT);
    }
}

TEST_F(ImageLoadingTest, ADecoderFailingAfterTheTextureIsSizedFailsTheLoad)
{
    std::vector<uint8_t> png = MakePng(40, 30);
    // Cut inside the data chunk: the header reads, the rows do not.
    png.resize(png.size() - 40);
    Texture2D& cut = MakeTexture(4, 4, kTexFormatRGBA32);
    EXPECT_FALSE(LoadImageIntoTexture(cut, png.data(), png.size(), false, false));
    // 40 x 30 rather than 8 x 8 shows that a failure this late does not paint the question mark.
    EXPECT_EQ(cut.GetDataWidth(), 40);
    EXPECT_EQ(cut.GetDataHeight(), 30);
    EXPECT_EQ(cut.GetTextureFormat(), kTexFormatARGB32);
    EXPECT_TRUE(cut.IsReadable());

    const std::vector<uint8_t> whole = MakePng(16, 8);
    // Size and format match the PNG, so the texture is not remade and the load must fail on the
    // readability check alone.
    Texture2D& unreadable = MakeTexture(16, 8, kTexFormatARGB32);
    unreadable.SetIsReadable(false);
    EXPECT_FALSE(LoadImageIntoTexture(unreadable, whole.data(), whole.size(), false, false));
}

TEST_F(ImageLoadingTest, LoadImageRebuildsTheMipmapsFromTheLoadedPicture)
{
    const std::vector<uint8_t> png = MakePng(16, 8);
    // Starts at another size and format, so the load has to remake it and carry the mipmap flag
    // over.
    Texture2D& texture = MakeTexture(2, 2, kTexFormatRGBA32, Texture2D::kMipmapMask);
    ASSERT_TRUE(LoadImage(texture, png.data(), png.size(), false, false));
    // The levels are 16 x 8, 8 x 4, 4 x 2, 2 x 1 and 1 x 1.
    ASSERT_EQ(texture.CountDataMipmaps(), 5);
    ImageReference level;
    // Level 1 is read because the decoder writes only level 0; correct values here must come from
    // the rebuild.
    ASSERT_TRUE(texture.GetWriteImageReference(level, 0, 1));
    ColorRGBA32 pixel;
    ReadPixelColor32(level.data, kTexFormatARGB32, pixel);
    // The 2 x 2 box of (0..8, 0..16): red 4, green 8.
    EXPECT_EQ(pixel, ColorRGBA32(4, 8, 200, 255));
}
