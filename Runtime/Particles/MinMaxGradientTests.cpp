/*
 * Pins the exact bytes that evaluating, mixing, modulating and baking a colour property give. The
 * expected values follow the floor in the integer formulas, so a change of rounding in one of them
 * shows as a difference of one. Most cases set the mode and the public members directly and call
 * Evaluate; the last compiles the same kind of object into baked gradients.
 */
#include "Runtime/Particles/MinMaxGradient.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Particles/CurveTestSupport.h"

using curvetest::TwoKeyGradient;

TEST(MinMaxGradient, ANewGradientIsOpaqueWhiteInEveryMode)
{
    MinMaxGradient gradient;
    EXPECT_EQ(gradient.minMaxState, kMinMaxColor);
    // Only the mode changes between rounds, so the default gradients have to be white as well as
    // the default colours. Mixing two equal colours gives that colour for both bytes tried.
    for (int16_t mode : {kMinMaxColor, kMinMaxGradient, kMinMaxTwoColors, kMinMaxTwoGradients})
    {
        gradient.minMaxState = mode;
        EXPECT_EQ(gradient.Evaluate(0.5f, 0), ColorRGBA32(255, 255, 255, 255)) << mode;
        EXPECT_EQ(gradient.Evaluate(0.0f, 255), ColorRGBA32(255, 255, 255, 255)) << mode;
    }
}

TEST(MinMaxGradient, TwoColorsMixByTheRandomByte)
{
    MinMaxGradient gradient;
    gradient.minMaxState = kMinMaxTwoColors;
    gradient.minColor = ColorRGBA32(0, 0, 0, 0);
    gradient.maxColor = ColorRGBA32(255, 255, 255, 255);
    EXPECT_EQ(gradient.Evaluate(0.3f, 0), ColorRGBA32(0, 0, 0, 0));
    // 255 * 128 / 256 is 127.5 and floors to 127; byte 255 gives 254.004 and floors to 254, so
    // maxColor itself is not reached.
    EXPECT_EQ(gradient.Evaluate(0.3f, 128), ColorRGBA32(127, 127, 127, 127));
    EXPECT_EQ(gradient.Evaluate(0.3f, 255), ColorRGBA32(254, 254, 254, 254));
    // A falling channel floors too: 200 + floor(-100 * 1 / 256) = 199.
    EXPECT_EQ(MixColor(ColorRGBA32(200, 0, 0, 0), ColorRGBA32(100, 0, 0, 0), 1).r, 199);
}

TEST(MinMaxGradient, GradientModesFollowNormalizedTime)
{
    MinMaxGradient gradient;
    gradient.minMaxState = kMinMaxGradient;
    gradient.maxGradient = TwoKeyGradient(ColorRGBA32(0, 0, 0, 255), ColorRGBA32(255, 255, 255, 255));
    gradient.minGradient = TwoKeyGradient(ColorRGBA32(0, 0, 0, 255), ColorRGBA32(0, 0, 0, 255));
    EXPECT_EQ(gradient.Evaluate(0.0f, 0).r, 0);
    EXPECT_EQ(gradient.Evaluate(1.0f, 0).r, 255);
    EXPECT_EQ(gradient.Evaluate(7.0f, 0).r, 255) << "t is clamped";
    EXPECT_EQ(gradient.Evaluate(-1.0f, 0).r, 0);
    EXPECT_EQ(gradient.Evaluate(std::nanf(""), 0).r, 0) << "a time that is not a number is time 0";
    // Time 0.5 is 32767.5 on the 16-bit scale and rounds up to 32768.
    EXPECT_EQ(gradient.Evaluate(0.5f, 0), gradient.maxGradient.EvaluateFixed(32768));

    gradient.minMaxState = kMinMaxTwoGradients;
    // Byte 0 takes the min gradient alone, which is black at both ends; byte 128 goes half way to
    // the max gradient's 255.
    EXPECT_EQ(gradient.Evaluate(1.0f, 0).r, 0);
    EXPECT_EQ(gradient.Evaluate(1.0f, 128).r, 127);
}

TEST(MinMaxGradient, FewerThanTwoColourKeysGiveWhite)
{
    Gradient gradient = TwoKeyGradient(ColorRGBA32(10, 20, 30, 40), ColorRGBA32(50, 60, 70, 80));
    // The key colours stay in place, so the count alone decides. Alpha has its own keys and is
    // left out of the checks below.
    gradient.m_NumColorKeys = 1;
    for (float t : {0.0f, 0.5f, 1.0f})
    {
        const ColorRGBA32 color = EvaluateGradient(gradient, t);
        EXPECT_EQ(color.r, 255);
        EXPECT_EQ(color.g, 255);
        EXPECT_EQ(color.b, 255);
    }
    gradient.m_NumColorKeys = 0;
    gradient.m_NumAlphaKeys = 1;
    EXPECT_EQ(EvaluateGradient(gradient, 0.5f), ColorRGBA32(255, 255, 255, 255));
}

TEST(MinMaxGradient, ModulationMultipliesByteByByte)
{
    EXPECT_EQ(ModulateColor(ColorRGBA32(200, 100, 50, 255), ColorRGBA32(255, 128, 0, 255)), ColorRGBA32(200, 50, 0, 255));
    // White times a factor gives the factor back: 255 * (1 + 1) / 256 floors to 1 and 255 * (254 +
    // 1) / 256 floors to 254.
    EXPECT_EQ(ModulateColor(ColorRGBA32(255, 255, 255, 255), ColorRGBA32(0, 1, 254, 255)), ColorRGBA32(0, 1, 254, 255));
}

TEST(MinMaxGradient, CompileBakesTheMinGradientOnlyForTwoGradients)
{
    MinMaxGradient gradient;
    gradient.maxGradient = TwoKeyGradient(ColorRGBA32(0, 0, 0, 255), ColorRGBA32(255, 0, 0, 255));
    gradient.minGradient = TwoKeyGradient(ColorRGBA32(0, 9, 0, 255), ColorRGBA32(0, 9, 0, 255));
    CompiledMinMaxGradient compiled{};
    // A marker that baking two keys cannot give: if it survives Compile, the min gradient was not
    // touched.
    compiled.minGradient.count = 77;
    gradient.minMaxState = kMinMaxGradient;
    gradient.Compile(compiled);
    EXPECT_EQ(compiled.maxGradient.count, 2u);
    EXPECT_EQ(compiled.maxGradient.colors[1], ColorRGBA32(255, 0, 0, 255).GetPacked());
    EXPECT_EQ(compiled.minGradient.count, 77u);
    gradient.minMaxState = kMinMaxTwoGradients;
    gradient.Compile(compiled);
    EXPECT_EQ(compiled.minGradient.count, 2u);
    EXPECT_EQ(compiled.minGradient.colors[0], ColorRGBA32(0, 9, 0, 255).GetPacked());
}
