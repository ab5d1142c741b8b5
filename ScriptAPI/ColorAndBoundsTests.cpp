// The colour and box value types: conversions, comparisons, interpolation, growth, colour
// spaces, hashes and text forms.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "Host/ScriptRuntime/Core/Reflect.h"
#include "ScriptAPI/EngineTestFixture.h"
#include "ScriptAPI/ScriptTypes.h"

namespace {

using KolviEngine::Bounds;
using KolviEngine::Color;
using KolviEngine::Color32;
using KolviEngine::Vector3;

// Checks the colour and box value types by small worked cases, many held in tables whose loops
// trace the failing input. Results that arithmetic may round are compared with EXPECT_FLOAT_EQ, as
// this helper does for each component of a vector, while EXPECT_EQ marks values that must match
// exactly. Tests that box a value for Equals call sr::RegisterAllClasses first, and the
// colour-space test installs the engine calls before it asks for a curve.
void ExpectVector(const Vector3& actual, const Vector3& expected)
{
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_FLOAT_EQ(actual.z, expected.z);
}

TEST(Color32, AChannelIsClampedScaledAndTruncated)
{
    struct ChannelCase
    {
        float channel;
        uint8_t expected;
    };
    // 0.5 * 255 is 127.5 and truncates to 127, where rounding would give 128. -0.2 and 1.7 are
    // clamped to 0 and 1 before scaling, so the conversion to a byte cannot wrap. Not a number
    // fails the clamp's "greater than 0" test and becomes 0.
    const ChannelCase cases[] = {
        {0.5f, 127}, {1.0f, 255}, {-0.2f, 0}, {1.7f, 255}, {0.0f, 0}, {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const ChannelCase& c : cases)
    {
        SCOPED_TRACE(c.channel);
        const Color32 converted = Color32::FromColor(Color(c.channel, c.channel, c.channel, c.channel));
        EXPECT_EQ(converted.r, c.expected);
        EXPECT_EQ(converted.g, c.expected);
        EXPECT_EQ(converted.b, c.expected);
        EXPECT_EQ(converted.a, c.expected);
    }
    const Color back = Color32(255, 0, 128, 255).ToColor();
    EXPECT_EQ(back.r, 1.0f);
    EXPECT_EQ(back.g, 0.0f);
    // 128 / 255 is about 0.50196, so the two directions are not inverses for every value: 0.5
    // becomes 127, not 128.
    EXPECT_EQ(back.b, 0.501960814f);
    EXPECT_EQ(back.a, 1.0f);
}

TEST(Color, GrayscaleWeighsTheThreeChannelsInFloat)
{
    // Exact equality relies on the order of the sum, (0.299 + 0.587) + 0.114; adding in another
    // order may round differently.
    EXPECT_EQ(Color::get_white().get_grayscale(), 1.0f);
    EXPECT_EQ(Color(0, 0, 1, 1).get_grayscale(), 0.114f);
    EXPECT_EQ(Color(1, 0, 0, 0).get_grayscale(), 0.299f) << "alpha takes no part";
}

TEST(Color, LerpClampsItsParameter)
{
    const Color from(0, 0.2f, 0.4f, 1), to(1, 0.6f, 0.0f, 0);
    struct LerpCase
    {
        float t;
        Color expected;
    };
    // At 0.5 green is 0.2 + 0.4 * 0.5 = 0.4 and blue is 0.4 - 0.4 * 0.5 = 0.2. Unclamped, -1 would
    // give a red of -1 and 1.5 a red of 1.5.
    const LerpCase cases[] = {{-1.0f, from}, {0.0f, from}, {0.5f, Color(0.5f, 0.4f, 0.2f, 0.5f)}, {1.5f, to}};
    for (const LerpCase& c : cases)
    {
        SCOPED_TRACE(c.t);
        const Color mixed = Color::Lerp(from, to, c.t);
        EXPECT_FLOAT_EQ(mixed.r, c.expected.r);
        EXPECT_FLOAT_EQ(mixed.g, c.expected.g);
        EXPECT_FLOAT_EQ(mixed.b, c.expected.b);
        EXPECT_FLOAT_EQ(mixed.a, c.expected.a);
    }
}

TEST(Color, TheOperatorComparesApproximatelyAndEqualsExactly)
{
    sr::RegisterAllClasses();
    const Color base(0.25f, 0.5f, 0.75f, 1.0f);
    // 1e-6 is many float steps at 0.25, so the two reds really differ and only the approximate
    // operator may call them equal.
    const Color near(0.25f + 1e-6f, 0.5f, 0.75f, 1.0f);
    EXPECT_TRUE(base == near);
    EXPECT_FALSE(base.Equals(sr::BoxValue(near).Get()));
    EXPECT_TRUE(base.Equals(sr::BoxValue(base).Get()));
    EXPECT_FALSE(base == Color(0.25f, 0.5f, 0.75f, 0.99f));
    // The bytes are close to the same colour, so it is the boxed type that decides, not the
    // channel values.
    EXPECT_FALSE(base.Equals(sr::BoxValue(Color32(64, 128, 191, 255)).Get())) << "another value type";
    EXPECT_FALSE(base.Equals(nullptr));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(Color(nan, 0, 0, 0).Equals(sr::BoxValue(Color(nan, 0, 0, 0)).Get()));
    EXPECT_EQ(Color::get_yellow().g, 235.0f / 255.0f);
    EXPECT_EQ(Color(1, 0.5f, 2.0f, 9.0f).MaxChannel(), 2.0f) << "alpha takes no part";
}

TEST(Bounds, ABoxKeepsItsCenterAndGrowsToIncludePoints)
{
    Bounds box(Vector3{1, 2, 3}, Vector3{2, 4, 6});
    ExpectVector(box.get_min(), Vector3{0, 0, 0});
    ExpectVector(box.get_max(), Vector3{2, 4, 6});
    // The corners (0, 0, 0) and (2, 4, 6) become (-1, 0, 0) and (2, 5, 6). Half their difference
    // is (1.5, 2.5, 3), and adding that to the lower corner moves the center to (0.5, 2.5, 3).
    box.GrowToInclude(Vector3{-1, 5, 3});
    ExpectVector(box.get_min(), Vector3{-1, 0, 0});
    ExpectVector(box.get_max(), Vector3{2, 5, 6});
    ExpectVector(box.get_center(), Vector3{0.5f, 2.5f, 3});
    box.GrowToInclude(Vector3{0, 1, 1});
    ExpectVector(box.get_size(), Vector3{3, 5, 6}); // a point inside changes nothing

    // Setting the size replaces only the extents, so the box resizes around its center and both
    // corners move.
    box.set_size(Vector3{10, 10, 10});
    ExpectVector(box.get_center(), Vector3{0.5f, 2.5f, 3});
    ExpectVector(box.get_extents(), Vector3{5, 5, 5});
}

TEST(Bounds, TheOperatorComparesApproximatelyAndEqualsExactly)
{
    sr::RegisterAllClasses();
    const Bounds box(Vector3{1, 1, 1}, Vector3{2, 2, 2});
    const Bounds near(Vector3{1 + 1e-6f, 1, 1}, Vector3{2, 2, 2});
    EXPECT_TRUE(box == near);
    EXPECT_FALSE(box != near);
    EXPECT_FALSE(box.Equals(sr::BoxValue(near).Get()));
    EXPECT_TRUE(box.Equals(sr::BoxValue(box).Get()));
    // The size is stored halved, so the extents differ by 0.05 in z, far more than the 1e-6
    // accepted above.
    EXPECT_FALSE(box == Bounds(Vector3{1, 1, 1}, Vector3{2, 2, 2.1f}));
}

TEST(Color, TheColourSpaceCurvesComeFromTheEngineAndLeaveAlpha)
{
    ScriptApiTesting::InstallEngineCalls();
    const Color linear = Color(0.5f, 0.04f, 1.0f, 0.3f).ToLinearSpace();
    EXPECT_FLOAT_EQ(linear.r, std::pow((0.5f + 0.055f) / 1.055f, 2.4f));
    EXPECT_FLOAT_EQ(linear.g, 0.04f / 12.92f) << "the straight part of the curve";
    EXPECT_EQ(linear.b, 1.0f);
    EXPECT_EQ(linear.a, 0.3f);

    // 0.5 takes the power part of the curve, 0.002 the straight part, and a negative channel comes
    // out as 0.
    const Color gamma = Color(0.5f, 0.002f, -0.5f, 0.3f).ToGammaSpace();
    EXPECT_FLOAT_EQ(gamma.r, 1.055f * std::pow(0.5f, 0.4166667f) - 0.055f);
    EXPECT_FLOAT_EQ(gamma.g, 12.92f * 0.002f);
    EXPECT_EQ(gamma.b, 0.0f);
    EXPECT_EQ(gamma.a, 0.3f);
}

TEST(Color, HashesCombineTheChannelsAsTheVector4Does)
{
    // Float bits of each channel, the second shifted left by 2, the third and fourth right by 2 and 1.
    EXPECT_EQ(Color(1, 0, 0, 1).GetHashCode(), 0x3F800000 ^ (0x3F800000 >> 1));
    // The shift is done unsigned because the result, 0xFE000000, does not fit a signed 32-bit
    // integer; the cast then gives the negative hash.
    EXPECT_EQ(Color(0, 1, 0, 0).GetHashCode(), int32_t(0x3F800000u << 2));
    const Color some(0.25f, 0.5f, 0.75f, 1.0f);
    EXPECT_EQ(some.GetHashCode(), some.ToVector4().GetHashCode());

    const Bounds box(Vector3{1, 2, 3}, Vector3{0, 0, 2});
    EXPECT_EQ(box.GetHashCode(), Vector3(1, 2, 3).GetHashCode() ^ (Vector3(0, 0, 1).GetHashCode() << 2));
    // The second box has center (0, 0, 1) and extents (1, 2, 3), the first one's two vectors
    // swapped. Without the shift of the extents' hash the exclusive or would be the same for both.
    EXPECT_NE(box.GetHashCode(), Bounds(Vector3{0, 0, 1}, Vector3{2, 4, 6}).GetHashCode())
        << "center and extents are not interchangeable";
}

TEST(Color, TheTextFormsNameEachPart)
{
    struct TextCase
    {
        std::string actual;
        const char* expected;
    };
    // Color32 channels must print as numbers although they are bytes, and a box prints its
    // extents, so a size of (2, 4, 1) reads (1, 2, 0.5).
    const TextCase cases[] = {
        {Color(1, 0.5f, 0.25f, 0).ToString()->ToUtf8(), "(r 1, g 0.5, b 0.25, a 0)"},
        {Color(-2, 0.1f, 10, 1).ToString()->ToUtf8(), "(r -2, g 0.1, b 10, a 1)"},
        {Color32(255, 0, 128, 7).ToString()->ToUtf8(), "(r 255, g 0, b 128, a 7)"},
        {Bounds(Vector3{1, 2, 3}, Vector3{2, 4, 1}).ToString()->ToUtf8(), "center (1, 2, 3), extents (1, 2, 0.5)"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(c.actual, c.expected);
}

} // namespace
