// The applied atlas drawn back from the OpenGL ES device on the software driver.
#include "Runtime/Textures/TextureAtlas.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Textures/CompressedTextureTestSupport.h"
#include "Runtime/Textures/Testing/TextureTestFixture.h"

namespace {
// Gives the whole of level 0 one colour, so a texel read anywhere inside the packed rectangle
// identifies its input. The four colours used below differ in every channel, which also shows up
// swapped channels.
Texture2D& MakeTexture(int32_t width, int32_t height, ColorRGBA32 color)
{
    Texture2D* texture = CreateObject<Texture2D>(kMemBaseObject);
    texture->Reset();
    EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatRGBA32, 0));
    std::vector<ColorRGBA32> pixels(size_t(width) * size_t(height), color);
    texture->SetPixels32(0, pixels.data(), int32_t(pixels.size()));
    return *texture;
}
} // namespace

using TextureAtlasOnTheDevice = TextureDeviceTest;

TEST_F(TextureAtlasOnTheDevice, EachInputsColourDrawsAtItsRectangleCentre)
{
    const ColorRGBA32 colors[] = {{200, 10, 20, 255}, {30, 220, 40, 255}, {50, 60, 230, 255}, {240, 250, 70, 255}};
    Texture2D* textures[] = {&MakeTexture(64, 64, colors[0]), &MakeTexture(32, 64, colors[1]),
                             &MakeTexture(32, 32, colors[2]), &MakeTexture(16, 8, colors[3])};
    // The 2 x 2 size is only a start: packing resizes the atlas, which is why its size is read
    // after the call.
    Texture2D& atlas = MakeTexture(2, 2, {0, 0, 0, 0});
    atlas.SetFilterMode(0);
    Rectf rects[4];
    ASSERT_TRUE(PackAtlas(atlas, 2048, 4, textures, rects, 0, true, true));
    // Unreadable and GPU only, as an applied texture: a device reload must not lose the atlas.
    EXPECT_FALSE(atlas.IsReadable());
    EXPECT_TRUE(atlas.IsGPUOnly());

    const int32_t width = atlas.GetDataWidth(), height = atlas.GetDataHeight();
    // The atlas was made unreadable, so its texels are obtained by drawing the GL texture and
    // reading the result, four bytes a texel.
    const std::vector<uint8_t> texels = texturetest::DrawTextureTexels(GLTexture(atlas.GetTextureID()), width, height);
    ASSERT_EQ(texels.size(), size_t(width) * size_t(height) * 4);
    for (int i = 0; i < 4; ++i)
    {
        // Normalized centre times atlas size gives the texel: x 0.5 and width 0.5 in an atlas 128
        // wide give 0.75 * 128 = 96. Even the 16 x 8 input keeps its centre four texels from its
        // nearest edge.
        const int32_t x = int32_t((rects[i].x + rects[i].width / 2) * float(width));
        const int32_t y = int32_t((rects[i].y + rects[i].height / 2) * float(height));
        const uint8_t* texel = &texels[(size_t(y) * size_t(width) + size_t(x)) * 4];
        EXPECT_EQ(texel[0], colors[i].r) << i;
        EXPECT_EQ(texel[1], colors[i].g) << i;
        EXPECT_EQ(texel[2], colors[i].b) << i;
        EXPECT_EQ(texel[3], colors[i].a) << i;
    }
}
