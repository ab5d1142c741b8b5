#include "Runtime/Core/Math/Half.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

TEST(Half, Tables)
{
    struct Case
    {
        int exponentIndex;
        uint16_t base;
        uint8_t shift;
    };
    const Case cases[] = {
        {0, 0, 24},        {102, 0, 24},      {103, 0x0001, 23}, {104, 0x0002, 22}, {112, 0x0200, 14},
        {113, 0x0400, 13}, {127, 0x3C00, 13}, {142, 0x7800, 13}, {143, 0x7C00, 24}, {254, 0x7C00, 24},
        {255, 0x7C00, 13},
    };
    FloatToHalfTables tables{};
    BuildFloatToHalfTables(tables);
    EXPECT_EQ(1, tables.initialised);
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.base, tables.base[c.exponentIndex]) << c.exponentIndex;
        EXPECT_EQ(c.shift, tables.shift[c.exponentIndex]) << c.exponentIndex;
    }
    EXPECT_EQ(1, GetFloatToHalfTables().initialised);
}

TEST(Half, FloatToHalfTruncates)
{
    struct Case
    {
        float value;
        uint16_t half;
    };
    const float infinity = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {1.0f, 0x3C00},
        {-2.0f, 0xC000},
        {0.0f, 0x0000},
        {-0.0f, 0x8000},
        {65504.0f, 0x7BFF},
        {65519.0f, 0x7BFF},
        {65536.0f, 0x7C00},
        {1e10f, 0x7C00},
        {infinity, 0x7C00},
        {-infinity, 0xFC00},
        {1.0f + 0x1p-10f, 0x3C01},
        {1.0f + 0x1p-11f, 0x3C00},
        {0x1p-14f, 0x0400},
        {0x1p-15f, 0x0200},
        {0x1p-24f, 0x0001},
        {0x1.8p-24f, 0x0001},
        {0x1p-25f, 0x0000},
        {1e-10f, 0x0000},
        {-1e-10f, 0x8000},
        {std::numeric_limits<float>::quiet_NaN(), 0x7E00},
        // NaNs keep being NaNs, even when only low mantissa bits are set.
        {std::bit_cast<float>(0x7F800001u), 0x7E00},
        {std::bit_cast<float>(0xFFC00000u), 0xFE00},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.half, FloatToHalf(c.value)) << std::hexfloat << c.value;
}

TEST(Half, EveryHalfSurvivesTheRoundTrip)
{
    for (uint32_t half = 0; half <= 0xFFFF; ++half)
    {
        float value = HalfToFloat(uint16_t(half));
        bool isNaN = (half & 0x7C00) == 0x7C00 && (half & 0x03FF) != 0;
        if (isNaN)
            EXPECT_TRUE(std::isnan(value)) << half;
        else
            ASSERT_EQ(half, FloatToHalf(value)) << std::hex << half;
    }
    EXPECT_EQ(0x1p-24f, HalfToFloat(0x0001));
    EXPECT_EQ(0x1.ff8p-15f, HalfToFloat(0x03FF));
    EXPECT_EQ(-65504.0f, HalfToFloat(0xFBFF));
}
