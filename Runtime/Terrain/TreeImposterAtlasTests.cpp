// The imposter atlas of a terrain's tree prototypes: its strip layout, the billboard blend values
// from the camera's pitch, and when it renders and which of its two textures it draws into.
#include "Runtime/Terrain/TreeImposterAtlas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ImageReference.h"
#include "Runtime/Shaders/ShaderLang/GLESSquareDrawing.h"
#include "Runtime/Terrain/TreeImposterAtlasTestSupport.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
const glestest::Pixel kRed = {255, 0, 0, 255};
// The atlas's background, (0.2, 0.2, 0.2, 0).
const glestest::Pixel kBackground = {51, 51, 51, 0};

class TreeImposterAtlasTest : public ImposterAtlasSuite<>
{
protected:
    TreeDatabase& Trees(const std::vector<float>& ratios) { return m_Trees->Load(ratios); }
    void Look(float pitch, float yaw) { ImposterTrees::Look(*m_Viewer, pitch, yaw); }
};

TEST_F(TreeImposterAtlasTest, StripsShareTheWidthOfTheNearerPowerOfTwo)
{
    struct Case
    {
        std::vector<float> ratios;
        int32_t width;
        std::vector<float> strips;  // each prototype's share of the sum
    };
    const Case cases[] = {
        // 129 + 257 = 386: 386 - 256 is not below 512 - 386.
        {{0.5f, 2.0f}, 512, {128.0f / 386.0f, 256.0f / 386.0f}},
        // 257: 257 - 256 is below 512 - 257.
        {{1.0f}, 256, {256.0f / 257.0f}},
    };
    for (const Case& c : cases)
    {
        TreeImposterAtlas atlas(Trees(c.ratios));
        ASSERT_TRUE(atlas.IsSupported());
        EXPECT_EQ(atlas.GetWidth(), c.width);
        ASSERT_EQ(atlas.GetRectangles().size(), c.strips.size());
        const float texel = 1.0f / float(c.width);
        float start = 0.0f;
        for (size_t i = 0; i < c.strips.size(); ++i)
        {
            const Rectf& strip = atlas.GetRectangles()[i];
            EXPECT_NEAR(strip.x, start + texel, 1e-4f);
            EXPECT_NEAR(strip.width, c.strips[i] - 2.0f * texel, 1e-4f);
            EXPECT_EQ(strip.y, 0.0f);
            EXPECT_EQ(strip.height, 1.0f);
            start += c.strips[i];
        }
        RenderTexture* texture = atlas.GetTexture();
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetWidth(), c.width);
        EXPECT_EQ(texture->GetHeight(), 256);
        EXPECT_STREQ(texture->GetName(), "Tree Imposter Texture");
        EXPECT_EQ(texture->GetHideFlags(), 61u);
    }
}

TEST_F(TreeImposterAtlasTest, BillboardBlendFollowsThePitchOfTheLastRender)
{
    struct Case
    {
        float pitch;
        float s;
        float b;
    };
    const Case cases[] = {{30.0f, 0.0f, 0.1f}, {65.0f, 0.5f, 0.5f}, {-65.0f, 0.5f, 0.5f}, {90.0f, 1.0f, 1.0f}};
    TreeImposterAtlas atlas(Trees({1.0f}));
    for (const Case& c : cases)
    {
        Look(c.pitch, 0.0f);
        atlas.Update(*m_Viewer);
        const TreeImposterAtlas::BillboardParams params = atlas.GetBillboardParams();
        EXPECT_NEAR(params.s, c.s, 1e-4f) << c.pitch;
        EXPECT_NEAR(params.b, c.b, 1e-4f) << c.pitch;
        EXPECT_NEAR(params.a, 1.0f - std::cos(c.pitch * kPI / 180.0f), 1e-4f) << c.pitch;
    }
}

TEST_F(TreeImposterAtlasTest, RendersOnlyWhenTheViewTurnsAndMovesToMipMapsWhenStill)
{
    TreeImposterAtlas atlas(Trees({1.0f}));
    RenderTexture* still = atlas.GetTexture();
    ASSERT_TRUE(still->GetMipMap());
    Look(10.0f, 20.0f);
    // The first update renders into the still texture, which is already the target.
    EXPECT_FALSE(atlas.Update(*m_Viewer));
    EXPECT_EQ(atlas.GetRenderCount(), 1);
    EXPECT_TRUE(still->IsCreated());
    // The same view: counted as still, never switched while the still texture is the target.
    for (int32_t i = 0; i < 20; ++i)
        EXPECT_FALSE(atlas.Update(*m_Viewer));
    EXPECT_EQ(atlas.GetRenderCount(), 1);
    EXPECT_EQ(atlas.GetTexture(), still);

    // Less than 0.1 degree is no turn.
    Look(10.05f, 20.05f);
    EXPECT_FALSE(atlas.Update(*m_Viewer));
    EXPECT_EQ(atlas.GetRenderCount(), 1);

    // A turn renders into the moving texture.
    Look(12.0f, 20.0f);
    EXPECT_TRUE(atlas.Update(*m_Viewer));
    EXPECT_EQ(atlas.GetRenderCount(), 2);
    RenderTexture* moving = atlas.GetTexture();
    EXPECT_NE(moving, still);
    EXPECT_FALSE(moving->GetMipMap());
    for (int32_t i = 0; i < TreeImposterAtlas::kStillUpdatesBeforeMipMaps; ++i)
        EXPECT_FALSE(atlas.Update(*m_Viewer));
    EXPECT_EQ(atlas.GetRenderCount(), 2);
    // The 17th still update renders the mip-mapped copy once.
    EXPECT_TRUE(atlas.Update(*m_Viewer));
    EXPECT_EQ(atlas.GetRenderCount(), 3);
    EXPECT_EQ(atlas.GetTexture(), still);
    EXPECT_FALSE(atlas.Update(*m_Viewer));
    EXPECT_EQ(atlas.GetRenderCount(), 3);

    // A yaw across the wrap at 360 degrees by less than 0.1 is still no turn.
    Look(12.0f, 359.97f);
    atlas.Update(*m_Viewer);
    const int32_t renders = atlas.GetRenderCount();
    Look(12.0f, 0.03f);
    EXPECT_FALSE(atlas.Update(*m_Viewer));
    EXPECT_EQ(atlas.GetRenderCount(), renders);
}

TEST_F(TreeImposterAtlasTest, ARenderDrawsEachPrototypeIntoItsStrip)
{
    // Two trees 4 high, 2 and 8 wide: strips of 128 and 256 of the 512 pixels.
    TreeImposterAtlas atlas(Trees({0.5f, 2.0f}));
    Look(0.0f, 0.0f);
    atlas.Update(*m_Viewer);
    RenderTexture& texture = *atlas.GetTexture();
    ASSERT_EQ(texture.GetWidth(), 512);
    std::vector<uint8_t> texels(size_t(512) * 256 * 4);
    ASSERT_TRUE(RenderTexture::SetActive(&texture));
    ASSERT_TRUE(GetGfxDevice().ReadbackImage(ImageReference(kTexFormatARGB32, 512, 256, 512 * 4, texels.data()), 0,
                                             0, 512, 256, 0, 0));
    RenderTexture::SetActive(nullptr);
    // Rows bottom-up, texels A, R, G, B.
    const auto pixel = [&](int32_t x, int32_t y) {
        const uint8_t* texel = &texels[(size_t(y) * 512 + size_t(x)) * 4];
        return glestest::Pixel{texel[1], texel[2], texel[3], texel[0]};
    };
    // Each tree is the triangle over its upper left half, seen from the front; the wide one's
    // view is as high as it is wide (8), its tree in the middle half.
    const int32_t strips[][2] = {{0, 128}, {129, 256}};
    for (const auto& strip : strips)
    {
        const int32_t left = strip[0];
        const int32_t width = strip[1];
        SCOPED_TRACE(left);
        glestest::ExpectPixelNear(pixel(left + width / 4, 150), kRed, 2);
        glestest::ExpectPixelNear(pixel(left + width * 3 / 4, 50), kBackground, 2);
    }
    // Beyond the strips only the clear colour.
    glestest::ExpectPixelNear(pixel(500, 200), kBackground, 2);
    // The imposter camera looks along the viewer's direction.
    const Vector3f forward = atlas.GetCameraMatrix().MultiplyVector3(Vector3f(0, 0, -1));
    EXPECT_NEAR(forward.z, 1.0f, 1e-4f);
}

TEST_F(TreeImposterAtlasTest, WithoutRenderTexturesTheAtlasStaysEmpty)
{
    GetGraphicsCaps().hasRenderToTexture = false;
    TreeImposterAtlas atlas(Trees({1.0f}));
    EXPECT_FALSE(atlas.IsSupported());
    EXPECT_EQ(atlas.GetTexture(), nullptr);
    EXPECT_TRUE(atlas.GetRectangles().empty());
    EXPECT_FALSE(atlas.Update(*m_Viewer));
    EXPECT_EQ(atlas.GetRenderCount(), 0);
}
}  // namespace
