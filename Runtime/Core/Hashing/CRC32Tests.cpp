/*
 * Pins the CRC-32 to known values and checks that feeding a text in pieces gives the same result
 * as hashing it at once.
 */
#include "Runtime/Core/Hashing/CRC32.h"

#include <gtest/gtest.h>

#include <string>

TEST(CRC32, KnownCheckValues)
{
    struct Case
    {
        std::string text;
        uint32_t crc;
    };
    const Case cases[] = {
        {"", 0x00000000u},
        {"a", 0xE8B7BE43u},
        {"123456789", 0xCBF43926u},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComputeCRC32(c.text.data(), c.text.size()), c.crc) << c.text;
}

TEST(CRC32, PiecewiseUpdateEqualsOneShot)
{
    const std::string text = "123456789";
    uint32_t crc = InitCRC32();
    crc = UpdateCRC32(crc, text.data(), 4);
    // An empty piece must leave the register as it is; the pieces are 4, 0 and 5 bytes long.
    crc = UpdateCRC32(crc, text.data() + 4, 0);
    crc = UpdateCRC32(crc, text.data() + 4, 5);
    EXPECT_EQ(FinishCRC32(crc), 0xCBF43926u);
}
