/*
 * Checks the decode vectors and the decoded constants against tables of expected values, one row
 * per mode and colour space tried. The first test compares whole vectors bit by bit through the
 * float and integer helpers. The second feeds constants through DecodeTextureValue and takes its
 * converted values from a separate double-precision curve, so the first component alone gets a
 * rounding tolerance. Failure messages name the mode and whether the row is linear.
 */
#include "Runtime/Textures/TextureDecodeValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace
{
// Copies the bytes, since reading the float through an integer pointer would break the aliasing
// rules. Comparing patterns also tells 0.0 from -0.0, which == does not.
uint32_t Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

void ExpectBitsEqual(const ShaderVector4& actual, const ShaderVector4& expected, const char* what)
{
    EXPECT_EQ(Bits(actual.x), Bits(expected.x)) << what;
    EXPECT_EQ(Bits(actual.y), Bits(expected.y)) << what;
    EXPECT_EQ(Bits(actual.z), Bits(expected.z)) << what;
    EXPECT_EQ(Bits(actual.w), Bits(expected.w)) << what;
}

float Float(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// sRGB to linear in double precision, apart from the code under test.
float ToLinear(double v)
{
    // The last branch serves doubled inputs: 0.6 arrives as about 1.2 and becomes about 1.49.
    if (v <= 0.04045)
        return float(v / 12.92);
    if (v < 1.0)
        return float(std::pow((v + 0.055) / 1.055, 2.4));
    return float(std::pow(v, 2.2));
}
} // namespace

TEST(TextureDecodeValues, VectorsPerUsageModeAreExactToTheBit)
{
    const float hundredth = Float(0x3C23D70Au);
    // 2 and 5 raised to 2.2, as the single-precision constants the shaders are written against.
    const float twoToThePower = 4.5947938f;
    const float fiveToThePower = 34.493244f;
    struct Case
    {
        int32_t mode;
        bool linear;
        ShaderVector4 expected;
    };
    // Modes 3, 6 and -9 expect the unscaled vector, so negative and unencoded modes must both be
    // accepted.
    const Case cases[] = {
        {0, false, {1, hundredth, 0, 0}},       {0, true, {1, hundredth, 0, 0}},
        {1, false, {2, hundredth, 0, 0}},       {1, true, {twoToThePower, hundredth, 0, 0}},
        {7, true, {twoToThePower, hundredth, 0, 0}}, {2, false, {5, 1, 0, 0}},
        {5, true, {fiveToThePower, 2.2f, 0, 0}}, {4, false, {2, hundredth, -1, 0}},
        {4, true, {2, hundredth, -1, 0}},       {3, true, {1, hundredth, 0, 0}},
        {6, false, {1, hundredth, 0, 0}},       {-9, true, {1, hundredth, 0, 0}},
    };
    for (const Case& c : cases)
        ExpectBitsEqual(GetTextureDecodeValues(c.mode, c.linear), c.expected,
                        (std::to_string(c.mode) + (c.linear ? " linear" : " gamma")).c_str());
}

TEST(TextureDecodeValues, ConstantsDecodeAsTheirTexturesWould)
{
    const float hundredth = Float(0x3C23D70Au);
    struct Case
    {
        int32_t mode;
        bool linear;
        float v;
        ShaderVector4 expected;
    };
    // The 0.04045 row sits on the curve's threshold and must still take the division by 12.92.
    const Case cases[] = {
        {0, false, 0.3f, {0.3f, hundredth, 0, 0}},
        {0, true, 0.04045f, {0.04045f / 12.92f, hundredth, 0, 0}},
        {0, true, 0.5f, {ToLinear(0.5f), hundredth, 0, 0}},
        {0, true, 1.0f, {1.0f, hundredth, 0, 0}},
        {1, false, 0.6f, {1.2f, hundredth, 0, 0}},
        // 2 x 0.6 is above 1: the plain 2.2 power.
        {1, true, 0.6f, {ToLinear(2.0 * double(0.6f)), hundredth, 0, 0}},
        {7, true, 0.25f, {ToLinear(0.5), hundredth, 0, 0}},
        {2, false, 0.5f, {2.5f, 1, 0, 0}},
        {5, true, 0.5f, {ToLinear(0.5f) * 34.493244f, 2.2f, 0, 0}},
        {4, true, 0.7f, {2, hundredth, -1, 0}},
        {3, false, 0.7f, {1, hundredth, 0, 0}},
        {6, true, 0.7f, {1, hundredth, 0, 0}},
    };
    for (const Case& c : cases)
    {
        const ShaderVector4 decoded = DecodeTextureValue(c.mode, c.linear, c.v);
        const std::string what = std::to_string(c.mode) + (c.linear ? " linear " : " gamma ") + std::to_string(c.v);
        EXPECT_FLOAT_EQ(decoded.x, c.expected.x) << what;
        // The expected first component is passed on both sides, which leaves the exact comparison
        // to the other three.
        ExpectBitsEqual({c.expected.x, decoded.y, decoded.z, decoded.w}, c.expected, what.c_str());
    }
}
