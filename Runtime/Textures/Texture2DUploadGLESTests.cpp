// Texture2D's uploads drawn back from the OpenGL ES device on the software driver.
#include "Runtime/Textures/Texture2D.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Textures/CompressedTextureTestSupport.h"
#include "Runtime/Textures/ImageOperations.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Testing/TextureTestFixture.h"
#include "Runtime/Textures/Texture2DTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace {

// Textures are made under a chosen non-power-of-two support level, uploaded, and drawn back
// through Texels; the result is held against TopLevel's CPU bytes or against values worked out in
// the test. A wrong size, level or format therefore shows up as wrong pixels.
class Texture2DUploadOnTheDevice : public TextureDeviceTest
{
protected:
    // The support level has to be in place before InitTexture, which fixes the GPU size. Filter
    // mode 0 keeps neighbouring texels from blending, which the exact byte comparisons rely on.
    Texture2D& MakeTexture(int32_t width, int32_t height, int32_t format, int32_t npotSupport, uint32_t flags)
    {
        GetGraphicsCaps().npotSupport = npotSupport;
        Texture2D* texture = CreateObject<Texture2D>(kMemBaseObject);
        texture->Reset();
        EXPECT_TRUE(texture->InitTexture(width, height, format, flags));
        texture->SetFilterMode(0);
        return *texture;
    }
    // The size asked for is that of the copy on the device, which can differ from the texture's
    // own: 128 by 64 for a 100 by 60 texture at support level 0.
    std::vector<uint8_t> Texels(TextureID texture, int32_t width, int32_t height)
    {
        const GLuint name = GLTexture(texture);
        EXPECT_NE(name, 0u);
        return texturetest::DrawTextureTexels(name, width, height);
    }
};

// Needs a texture that still has its CPU data. Whole rows are copied, so the bytes compare
// directly with drawn texels as long as a row is exactly width * 4 bytes, 400 for a width of 100.
std::vector<uint8_t> TopLevel(const Texture2D& texture)
{
    const ImageReference image = texture.GetTextureData()->GetImageReference(0, 0);
    return std::vector<uint8_t>(image.data, image.data + size_t(image.rowBytes) * size_t(image.height));
}

} // namespace

TEST_F(Texture2DUploadOnTheDevice, OwnDataDrawsByteForByteAtItsOwnSize)
{
    for (const int32_t npot : {1, 2})
    {
        Texture2D& texture = MakeTexture(100, 60, kTexFormatRGBA32, npot, 0);
        texturetest::FillCodedPattern(texture);
        texture.Apply(false, false);
        EXPECT_EQ(Texels(texture.GetTextureID(), 100, 60), TopLevel(texture)) << npot;
    }
}

TEST_F(Texture2DUploadOnTheDevice, WithoutNonPowerOfTwoSupportTheCopiesDrawScaledAndPadded)
{
    Texture2D& texture = MakeTexture(100, 60, kTexFormatRGBA32, 0, 0);
    texturetest::FillCodedPattern(texture);
    texture.Apply(false, false);
    // The two halves below read different device textures, so a shared ID has to stop the test
    // here.
    ASSERT_NE(texture.GetUnscaledTextureID(), texture.GetTextureID());

    const std::vector<uint8_t> source = TopLevel(texture);
    // ImageReference takes a writable pointer, hence the cast; the image serves as the blit's
    // source.
    ImageReference sourceImage(kTexFormatRGBA32, 100, 60, 400, const_cast<uint8_t*>(source.data()));
    std::vector<uint8_t> scaled(128 * 64 * 4);
    BlitImage(ImageReference(kTexFormatRGBA32, 128, 64, 512, scaled.data()), sourceImage, false,
              ImageBlitter::kBlitBilinear);
    EXPECT_EQ(Texels(texture.GetTextureID(), 128, 64), scaled);

    const std::vector<uint8_t> padded = Texels(texture.GetUnscaledTextureID(), 128, 64);
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 128; ++x)
        {
            // Past the data the last column and row repeat. Pixel (120, 62) clamps to (99, 59), so
            // its bytes at 32224 must equal the source bytes at (59 * 100 + 99) * 4 = 23996.
            const size_t from = (size_t(std::min(y, 59)) * 100 + size_t(std::min(x, 99))) * 4;
            const size_t at = (size_t(y) * 128 + size_t(x)) * 4;
            ASSERT_TRUE(std::equal(padded.begin() + at, padded.begin() + at + 4, source.begin() + from))
                << x << "," << y;
        }
}

TEST_F(Texture2DUploadOnTheDevice, TheMasterLimitDrawsTheLevelItStartsAt)
{
    struct Case
    {
        // The level is the one the upload should start at under a limit of 2: 256 drops two levels
        // to 64, 16 drops one to 8, and 8 drops none.
        int32_t side, level;
    };
    for (const Case c : {Case{256, 2}, Case{16, 1}, Case{8, 0}})
    {
        Texture::SetMasterTextureLimit(2, false);
        Texture2D& texture = MakeTexture(c.side, c.side, kTexFormatRGBA32, 2, Texture2D::kMipmapMask);
        // Every level in a colour of its own.
        for (int32_t level = 0; level < texture.CountMipmaps(); ++level)
        {
            ImageReference image;
            ASSERT_TRUE(texture.GetWriteImageReference(image, 0, level));
            for (int32_t y = 0; y < image.height; ++y)
                for (int32_t x = 0; x < image.width; ++x)
                {
                    uint8_t* pixel = image.data + size_t(y) * size_t(image.rowBytes) + size_t(x) * 4;
                    // Red identifies the level. 256 has nine levels, and although 7 * 40 and 8 *
                    // 40 wrap to 24 and 64, no two levels share a value.
                    pixel[0] = uint8_t(level * 40);
                    pixel[1] = 255;
                    pixel[2] = pixel[3] = 255;
                }
        }
        // The first false leaves the painted levels alone; rebuilding them from level 0 would wipe
        // out their colours.
        texture.Apply(false, false);
        const int32_t side = c.side >> c.level;
        const std::vector<uint8_t> texels = Texels(texture.GetTextureID(), side, side);
        for (size_t pixel = 0; pixel < texels.size(); pixel += 4)
            ASSERT_EQ(texels[pixel], uint8_t(c.level * 40)) << c.side << " at " << pixel / 4;
    }
}

TEST_F(Texture2DUploadOnTheDevice, ATextureLargerThanTheDeviceDrawsThePlaceholder)
{
    // With a single level of 128 there is no smaller one to fall back on under a maximum of 64.
    GetGraphicsCaps().maxTextureSize = 64;
    Texture2D& texture = MakeTexture(128, 128, kTexFormatRGBA32, 2, 0);
    texture.Apply(false, false);
    EXPECT_EQ(Texels(texture.GetTextureID(), 1, 1), (std::vector<uint8_t>{128, 128, 255, 255}));
}

TEST_F(Texture2DUploadOnTheDevice, ACreatingUploadAtANewSizeReplacesTheStorage)
{
    // The master limit went down between two forced uploads of one texture: the second is larger.
    Texture2D& texture = MakeTexture(64, 64, kTexFormatRGBA32, 2, Texture2D::kMipmapMask);
    texturetest::FillCodedPattern(texture);
    // The first upload starts at level 1, so the lower levels need contents before it.
    texture.RebuildMipMap();
    Texture::SetMasterTextureLimit(1, false);
    // Under a limit of 1 this creates 32 by 32 storage; the next forced upload brings 64 by 64,
    // which would not fit into it.
    texture.UploadTexture(true);
    Texture::SetMasterTextureLimit(0, false);
    texture.UploadTexture(true);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(Texels(texture.GetTextureID(), 64, 64), TopLevel(texture));
}

TEST_F(Texture2DUploadOnTheDevice, ColourSpaceOneUploadsIntoTheSRGBFormatAndSamplesDecoded)
{
    // 255 is a fixed point of the sRGB curve, so red and green are the channels that tell the two
    // cases apart.
    const uint8_t pixels[4] = {128, 64, 255, 128};
    struct Case
    {
        int32_t colorSpace;
        std::vector<uint8_t> sampled;
    };
    // sRGB 128 decodes to 0.2158 (55), 64 to 0.0513 (13); alpha stays linear.
    for (const Case& c : {Case{0, {128, 64, 255, 128}}, Case{1, {55, 13, 255, 128}}})
    {
        const TextureID texture = GetGfxDevice().CreateTextureID();
        ASSERT_TRUE(GetGfxDevice().UploadTexture2D(texture, 2, pixels, sizeof(pixels), 1, 1, kTexFormatRGBA32, 1,
                                                   kGfxUploadCreate | 1, 0, c.colorSpace));
        GetGfxDevice().SetTextureParams(texture, 2, 0, 1, 1, false, c.colorSpace, 2, 0.0f);
        const std::vector<uint8_t> texels = Texels(texture, 1, 1);
        ASSERT_EQ(texels.size(), 4u);
        // 0.2158 * 255 is about 55.03 and 0.0513 * 255 about 13.08; the tolerance of 1 leaves room
        // for the driver's rounding.
        for (size_t channel = 0; channel < 4; ++channel)
            EXPECT_NEAR(texels[channel], c.sampled[channel], 1) << c.colorSpace << " channel " << channel;
        // The ID was created by hand, with no Texture2D to release it, so both the device texture
        // and the ID are given back here.
        GetGfxDevice().DeleteTexture(texture);
        GetGfxDevice().FreeTextureID(texture);
    }
}
