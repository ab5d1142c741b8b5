// The rank medals drawn in code: a disc per place in its own metal, rimmed, transparent outside.
#include <gtest/gtest.h>

#include "Content/Hall/LobbyPopupPrefabs.h"

namespace HallContent
{
namespace
{
ColorRGBA32 MedalAt(const UiContent::DrawnTexture& drawn, int32_t x, int32_t y)
{
    return drawn.texels.at(size_t(y) * size_t(drawn.width) + size_t(x));
}

TEST(LobbyPopupArtTest, EachPlacesMedalIsARimmedDiscOfItsOwnMetal)
{
    const int32_t middle = kMedalTextureSize / 2;
    ColorRGBA32 centres[3];
    for (int32_t place = 1; place <= 3; ++place)
    {
        const UiContent::DrawnTexture medal = MedalTexture(place);
        ASSERT_EQ(medal.texels.size(), size_t(kMedalTextureSize * kMedalTextureSize));
        EXPECT_EQ(MedalAt(medal, 0, 0).a, 0) << "a corner lies outside the disc";
        const ColorRGBA32 centre = MedalAt(medal, middle, middle);
        EXPECT_EQ(centre.a, 255);
        const ColorRGBA32 rim = MedalAt(medal, middle, 1);
        EXPECT_EQ(rim.a, 255);
        EXPECT_NE(rim.r, centre.r) << "the rim is darker than the face";
        centres[place - 1] = centre;
    }
    // Gold, silver and bronze differ.
    EXPECT_NE(centres[0].b, centres[1].b);
    EXPECT_NE(centres[1].r, centres[2].r);
    EXPECT_GT(centres[0].r, centres[0].b) << "gold is warm";
}
} // namespace
} // namespace HallContent
