/*
 * Pins down how DateTime splits a count of seconds, what it drops and how its eight bytes lie in
 * memory, since stored records depend on that layout.
 */
#include "Runtime/Core/Application/DateTime.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace
{
TEST(DateTime, SplitsTheSecondsIntoBits32To47AndBits0To31)
{
    struct Case
    {
        uint64_t seconds;
        uint16_t high;
        uint32_t low;
        uint64_t kept;
    };
    for (const Case c : {Case{0, 0, 0, 0}, Case{1700000000, 0, 1700000000u, 1700000000},
                         Case{0x1234'89AB'CDEFull, 0x1234, 0x89AB'CDEFu, 0x1234'89AB'CDEFull},
                         // Bits above 47 are dropped.
                         Case{0xFFFF'0001'0000'0002ull, 0x0001, 2u, 0x0001'0000'0002ull}})
    {
        SCOPED_TRACE(c.seconds);
        const DateTime stamp = DateTime::FromSeconds(c.seconds);
        EXPECT_EQ(stamp.secondsHigh, c.high);
        EXPECT_EQ(stamp.reserved, 0);
        EXPECT_EQ(stamp.secondsLow, c.low);
        EXPECT_EQ(stamp.Seconds(), c.kept);
        // Holds for these cases because none has bits only above 47; a count of 1 << 48 would be
        // cut to an all-zero stamp.
        EXPECT_EQ(stamp.IsZero(), c.seconds == 0);
    }
}

TEST(DateTime, BytesAreHighWordZeroWordThenLowWord)
{
    const DateTime stamp = DateTime::FromSeconds(0x0102'0304'0506ull);
    std::array<uint8_t, 8> bytes{};
    std::memcpy(bytes.data(), &stamp, sizeof stamp);
    // Each field is little-endian: 0x0102 gives 02 01, the reserved word 00 00, and 0x03040506
    // gives 06 05 04 03.
    EXPECT_EQ(bytes, (std::array<uint8_t, 8>{0x02, 0x01, 0x00, 0x00, 0x06, 0x05, 0x04, 0x03}));
    const DateTime cleared;
    std::memcpy(bytes.data(), &cleared, sizeof cleared);
    EXPECT_EQ(bytes, (std::array<uint8_t, 8>{}));
}
} // namespace
