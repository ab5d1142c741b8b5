// The hall frame's art drawn in code: the panel slices without seams, the busy ring shows which
// way it turns, the blocker darkens by half.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "Content/Hall/HallFrameArt.h"

namespace HallContent
{
namespace
{
ColorRGBA32 At(const UiContent::DrawnTexture& drawn, int32_t x, int32_t y)
{
    return drawn.texels.at(size_t(y) * size_t(drawn.width) + size_t(x));
}

bool Same(const ColorRGBA32& a, const ColorRGBA32& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

TEST(HallFrameArtTest, ThePanelsMiddleSlicesStretchWithoutChangeAndItsCornersAreRounded)
{
    const UiContent::DrawnTexture panel = PanelTexture();
    ASSERT_EQ(panel.texels.size(), size_t(kPanelTextureSize * kPanelTextureSize));
    const int32_t border = int32_t(kPanelBorder);
    const int32_t far = kPanelTextureSize - border;
    // Every row of the middle columns, and every column of the middle rows, repeats one texel:
    // stretching them shows no seam.
    for (int32_t y = 0; y < kPanelTextureSize; ++y)
        for (int32_t x = border; x < far; ++x)
            ASSERT_TRUE(Same(At(panel, x, y), At(panel, border, y))) << x << ", " << y;
    for (int32_t x = 0; x < kPanelTextureSize; ++x)
        for (int32_t y = border; y < far; ++y)
            ASSERT_TRUE(Same(At(panel, x, y), At(panel, x, border))) << x << ", " << y;
    EXPECT_EQ(At(panel, 0, 0).a, 0);
    EXPECT_EQ(At(panel, kPanelTextureSize - 1, kPanelTextureSize - 1).a, 0);
    // The rim at an edge's middle is opaque gold, the middle is the dark fill.
    const ColorRGBA32 rim = At(panel, 0, kPanelTextureSize / 2);
    EXPECT_EQ(rim.a, 255);
    EXPECT_GT(rim.r, 200);
    const ColorRGBA32 fill = At(panel, kPanelTextureSize / 2, kPanelTextureSize / 2);
    EXPECT_LT(fill.r, 40);
    EXPECT_GT(fill.a, 200);
}

TEST(HallFrameArtTest, TheBusyRingIsEmptyInsideAndOutsideAndGrowsOpaqueGoingRound)
{
    const UiContent::DrawnTexture ring = BusyRingTexture();
    ASSERT_EQ(ring.width, kBusyRingSize);
    const int32_t middle = kBusyRingSize / 2;
    EXPECT_EQ(At(ring, middle, middle).a, 0);
    EXPECT_EQ(At(ring, 0, 0).a, 0);
    // Round the ring's middle circle clockwise from the top the opacity never falls.
    int previous = -1;
    for (int step = 1; step < 16; ++step)
    {
        const float angle = float(step) / 16.0f * 2.0f * std::numbers::pi_v<float>;
        const int32_t x = int32_t(std::floor(float(middle) + 26.0f * std::sin(angle)));
        const int32_t y = int32_t(std::floor(float(middle) + 26.0f * std::cos(angle)));
        const int alpha = At(ring, x, y).a;
        EXPECT_GE(alpha, previous) << "step " << step;
        previous = alpha;
    }
    EXPECT_GT(previous, 200);
    EXPECT_LT(At(ring, middle + 2, middle + 26).a, 40);
}

TEST(HallFrameArtTest, TheBlockerIsBlackAtHalfOpacity)
{
    const UiContent::DrawnTexture blocker = BlockerTexture();
    ASSERT_EQ(blocker.texels.size(), size_t(kBlockerTextureSize * kBlockerTextureSize));
    for (const ColorRGBA32& texel : blocker.texels)
        EXPECT_TRUE(Same(texel, ColorRGBA32(0, 0, 0, 128)));
}
} // namespace
} // namespace HallContent
