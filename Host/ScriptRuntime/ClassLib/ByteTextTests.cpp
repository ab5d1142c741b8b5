/*
 * Checks the conversions against fixed texts and by a round trip, and the digests against known
 * MD5 values.
 */
#include "Host/ScriptRuntime/ClassLib/ByteText.h"

#include <gtest/gtest.h>

namespace sr {
namespace {

TEST(ByteTextTest, Base64UsesTheStandardAlphabetWithPaddingAndRefusesOtherText)
{
    EXPECT_EQ(Base64Encode({}), "");
    // The six-bit groups are 62, 63 and 60, which brings in both '+' and '/'.
    EXPECT_EQ(Base64Encode(std::vector<uint8_t>{0xFB, 0xFF}), "+/8=");
    EXPECT_EQ(Base64Encode(std::vector<uint8_t>{'a', 'b', 'c', 'd'}), "YWJjZA==");
    std::vector<uint8_t> every(256);
    for (size_t i = 0; i < every.size(); ++i)
        every[i] = uint8_t(i);
    // Lengths 0 to 3 cover each padding case; 256 covers every byte value.
    for (size_t length : {0u, 1u, 2u, 3u, 256u})
    {
        const std::vector<uint8_t> bytes(every.begin(), every.begin() + std::ptrdiff_t(length));
        EXPECT_EQ(Base64Decode(Base64Encode(bytes)), bytes) << length << " bytes";
    }
    EXPECT_FALSE(Base64Decode("abc"));
    // The length is valid here, so the character alone causes the refusal.
    EXPECT_FALSE(Base64Decode("ab!="));
}

TEST(ByteTextTest, Md5HexGivesTheDigestInEitherCase)
{
    EXPECT_EQ(Md5Hex("", HexCase::Lower), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Md5Hex("abc", HexCase::Lower), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Md5Hex("abc", HexCase::Upper), "900150983CD24FB0D6963F7D28E17F72");
}

} // namespace
} // namespace sr
