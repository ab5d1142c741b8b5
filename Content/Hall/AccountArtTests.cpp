// The built-in avatars drawn in code: discs of twelve different hues, each with its number.
#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "Content/Hall/AccountPrefabs.h"

namespace HallContent
{
namespace
{
ColorRGBA32 AvatarTexel(const UiContent::DrawnTexture& drawn, int32_t x, int32_t y)
{
    return drawn.texels.at(size_t(y) * size_t(drawn.width) + size_t(x));
}

size_t WhiteTexels(const UiContent::DrawnTexture& drawn)
{
    size_t white = 0;
    for (const ColorRGBA32& texel : drawn.texels)
        white += texel.r == 255 && texel.g == 255 && texel.b == 255 && texel.a == 255;
    return white;
}

TEST(AccountArtTest, TheTwelveAvatarsAreDiscsOfTheirOwnHueWithTheirNumber)
{
    std::set<std::tuple<uint8_t, uint8_t, uint8_t>> fills;
    std::set<size_t> inked;
    for (int32_t index = 0; index < GameHall::UI::Names::kPersonalAvatarCount; ++index)
    {
        SCOPED_TRACE(index);
        const UiContent::DrawnTexture avatar = AvatarTexture(index);
        ASSERT_EQ(avatar.texels.size(), size_t(kAvatarTextureSize * kAvatarTextureSize));
        EXPECT_EQ(AvatarTexel(avatar, 0, 0).a, 0) << "a corner lies outside the disc";
        const ColorRGBA32 fill = AvatarTexel(avatar, kAvatarTextureSize / 2, 8);
        EXPECT_EQ(fill.a, 255);
        fills.insert({fill.r, fill.g, fill.b});
        EXPECT_GT(WhiteTexels(avatar), 0u) << "the number is drawn";
        inked.insert(WhiteTexels(avatar));
    }
    EXPECT_EQ(fills.size(), 12u) << "every avatar has its own hue";
    EXPECT_GT(inked.size(), 6u) << "the numbers differ";
    // "1" uses fewer cells than "8".
    EXPECT_LT(WhiteTexels(AvatarTexture(1)), WhiteTexels(AvatarTexture(8)));
}
} // namespace
} // namespace HallContent
