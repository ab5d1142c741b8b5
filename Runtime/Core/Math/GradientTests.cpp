#include "Runtime/Core/Math/Gradient.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
TEST(Gradient, DefaultIsOpaqueWhiteFromZeroToOne)
{
    const Gradient gradient;
    EXPECT_EQ(gradient.m_NumColorKeys, 2);
    EXPECT_EQ(gradient.m_NumAlphaKeys, 2);
    EXPECT_EQ(gradient.m_Keys[0], ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(gradient.m_Keys[1], ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(gradient.m_Keys[2], ColorRGBA32(0, 0, 0, 0));
    EXPECT_EQ(gradient.m_ColorTime[1], 65535);
    EXPECT_EQ(gradient.m_AlphaTime[1], 65535);
    EXPECT_EQ(gradient.m_ColorTime[2], 0);
}

TEST(Gradient, DefaultBakesToTwoWhiteTimesWithReciprocal257)
{
    BakedGradient baked;
    Gradient().Bake(baked);
    ASSERT_EQ(baked.count, 2u);
    EXPECT_EQ(baked.times[0], 0u);
    EXPECT_EQ(baked.times[1], 65535u);
    EXPECT_EQ(baked.colors[0], 0xFFFFFFFFu);
    EXPECT_EQ(baked.colors[1], 0xFFFFFFFFu);
    EXPECT_EQ(baked.reciprocals[0], 257u);
}

TEST(Gradient, BakeMergesColourAndAlphaTimes)
{
    Gradient gradient;
    gradient.m_Keys[0] = ColorRGBA32(0, 0, 0, 0);
    gradient.m_Keys[1] = ColorRGBA32(200, 100, 50, 255);
    gradient.m_Keys[2] = ColorRGBA32(0, 0, 0, 128);
    gradient.m_NumAlphaKeys = 3;
    gradient.m_AlphaTime[1] = 32768;
    gradient.m_AlphaTime[2] = 65535;
    BakedGradient baked;
    gradient.Bake(baked);
    ASSERT_EQ(baked.count, 3u);
    EXPECT_EQ(baked.times[0], 0u);
    EXPECT_EQ(baked.times[1], 32768u);
    EXPECT_EQ(baked.times[2], 65535u);
    // At 32768 the colour is about halfway; the alpha is exactly alpha key 1.
    const ColorRGBA32 middle(100, 50, 25, 255);
    EXPECT_EQ(baked.colors[1], middle.GetPacked());
    EXPECT_EQ(baked.colors[2], ColorRGBA32(200, 100, 50, 128).GetPacked());
    EXPECT_EQ(baked.reciprocals[0], (1u << 24) / 32768 + 1);
    EXPECT_EQ(baked.reciprocals[1], (1u << 24) / 32767 + 1);
}

TEST(Gradient, EvaluateClampsToTheKeyRangeInFixedPoint)
{
    Gradient gradient;
    gradient.m_Keys[0] = ColorRGBA32(0, 255, 10, 255);
    gradient.m_Keys[1] = ColorRGBA32(255, 0, 10, 0);
    gradient.m_ColorTime[0] = 16384;
    gradient.m_ColorTime[1] = 49152;
    EXPECT_EQ(gradient.EvaluateFixed(0), ColorRGBA32(0, 255, 10, 255));
    EXPECT_EQ(gradient.EvaluateFixed(65535), ColorRGBA32(255, 0, 10, 0));
    // A quarter through the colour range: f = 64 of 256.
    const ColorRGBA32 quarter = gradient.EvaluateFixed(24576);
    EXPECT_EQ(quarter.r, 63);
    EXPECT_EQ(quarter.g, 255 - 63);
    // Alpha follows the alpha times (0 to 65535), not the colour times.
    EXPECT_EQ(quarter.a, 255 - 255 * 96 / 256);
}

TEST(Gradient, OneStoredKeyIsRepairedToTwoOfTheSameColour)
{
    Gradient gradient;
    gradient.m_Keys[0] = ColorRGBA32(10, 20, 30, 40);
    gradient.m_Keys[1] = ColorRGBA32(1, 2, 3, 4);
    gradient.m_NumColorKeys = 1;
    gradient.m_NumAlphaKeys = 1;
    gradient.m_ColorTime[0] = 500;
    gradient.ValidateColorKeys();
    gradient.ValidateAlphaKeys();
    EXPECT_EQ(gradient.m_NumColorKeys, 2);
    EXPECT_EQ(gradient.m_NumAlphaKeys, 2);
    EXPECT_EQ(gradient.m_Keys[1], ColorRGBA32(10, 20, 30, 40));
    EXPECT_EQ(gradient.m_ColorTime[0], 0);
    EXPECT_EQ(gradient.m_ColorTime[1], 65535);
    EXPECT_EQ(gradient.m_AlphaTime[1], 65535);
}

struct ColorCase
{
    const char* text;
    bool parses;
    ColorRGBA32 color;
};

class ParseHtmlColorTest : public testing::TestWithParam<ColorCase>
{
};

TEST_P(ParseHtmlColorTest, ParsesHexAndNamedColours)
{
    const ColorCase& c = GetParam();
    ColorRGBA32 out(1, 2, 3, 4);
    EXPECT_EQ(ParseHtmlColor(c.text, out), c.parses) << c.text;
    EXPECT_EQ(out, c.parses ? c.color : ColorRGBA32(255, 255, 255, 255)) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ParseHtmlColorTest,
    testing::Values(ColorCase{"#F80", true, {255, 136, 0, 255}}, ColorCase{"#F808", true, {255, 136, 0, 136}},
                    ColorCase{"#FF8800", true, {255, 136, 0, 255}}, ColorCase{"#FF880080", true, {255, 136, 0, 128}},
                    ColorCase{"#ff880080", true, {255, 136, 0, 128}}, ColorCase{"red", true, {255, 0, 0, 255}},
                    ColorCase{"ReD", true, {255, 0, 0, 255}}, ColorCase{"LightBlue", true, {173, 216, 230, 255}},
                    ColorCase{"magenta", true, {255, 0, 255, 255}}, ColorCase{"gray", false, {}},
                    ColorCase{"#GG0000", false, {}}, ColorCase{"#12345", false, {}}, ColorCase{"#", false, {}},
                    ColorCase{"#FF8800801", false, {}}, ColorCase{"", false, {}}, ColorCase{nullptr, false, {}}));
} // namespace
