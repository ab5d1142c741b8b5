/*
 * Compares the string and Murmur hashes with fixed expected values, and checks unaligned input,
 * signed widening and odd lengths. One table of texts feeds both parameterised tests, which run
 * once per row.
 */
#include "Runtime/Core/Hashing/HashFunctions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// Expected values were computed apart from this code, by a separate script written from the
// algorithms' descriptions.
namespace
{
struct StringHashCase
{
    const char* text;
    uint32_t murmur2ASeed0;
    uint32_t murmur2ASeed9747b28c;
    uint64_t murmur64ASeed0;
    // Expected result for the seed 0xdeadbeef186726fe, which the first test passes in.
    uint64_t murmur64AVoxelSeed;
};

// The lengths 0 to 5 take MurmurHash2A through an empty input, tails of 1 to 3 bytes, one whole
// word, and a word with a tail. The last text has 43 bytes, and it alone gives MurmurHash64A whole
// words: five, with 3 bytes left.
const StringHashCase kCases[] = {
    {"", 0x0u, 0xe37c4f59u, 0x0ull, 0xe2ef2636501701d7ull},
    {"a", 0x0803888bu, 0x541bc5c9u, 0x071717d2d36b6b11ull, 0xe7ae88c30ef19c84ull},
    {"ab", 0x618515afu, 0x2c0e0366u, 0x62be85b2fe53d1f8ull, 0xedbf5745f8ec3e72ull},
    {"abc", 0x11589f67u, 0x4e0e2aa7u, 0x9cc9c33498a95efbull, 0x6aa39c2803351390ull},
    {"abcd", 0x5c193c47u, 0xbfd2bf11u, 0xec1044c45cc5097aull, 0xc760f81aa96b33a6ull},
    {"abcde", 0x3254454du, 0xac0d40a0u, 0x1182974836d6dbb7ull, 0xde385b97b4493274ull},
    {"The quick brown fox jumps over the lazy dog", 0x53e1b5e5u, 0xe5809c92u, 0x5589ca33042a861bull,
     0xab9988a88519b1e4ull},
};

class StringHashTest : public testing::TestWithParam<StringHashCase>
{
};

TEST_P(StringHashTest, MurmurHashesMatchIndependentlyComputedValues)
{
    const StringHashCase& c = GetParam();
    const uint32_t length = uint32_t(std::strlen(c.text));
    EXPECT_EQ(MurmurHash2A(c.text, length, 0), c.murmur2ASeed0);
    EXPECT_EQ(MurmurHash2A(c.text, length, 0x9747b28cu), c.murmur2ASeed9747b28c);
    EXPECT_EQ(MurmurHash64A(c.text, int32_t(length), 0), c.murmur64ASeed0);
    EXPECT_EQ(MurmurHash64A(c.text, int32_t(length), 0xdeadbeef186726feull), c.murmur64AVoxelSeed);
}

TEST_P(StringHashTest, MurmurHashesReadUnalignedInput)
{
    const StringHashCase& c = GetParam();
    const size_t length = std::strlen(c.text);
    // Has to hold the longest text at the largest offset, 43 + 7 = 50 bytes; a longer row in the
    // table needs more room.
    char buffer[64];
    for (size_t offset = 1; offset < 8; ++offset)
    {
        // The terminating zero is not copied, since both functions go by the length they are
        // given.
        std::memcpy(buffer + offset, c.text, length);
        EXPECT_EQ(MurmurHash2A(buffer + offset, uint32_t(length), 7), MurmurHash2A(c.text, uint32_t(length), 7));
        EXPECT_EQ(MurmurHash64A(buffer + offset, int32_t(length), 7), MurmurHash64A(c.text, int32_t(length), 7));
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, StringHashTest, testing::ValuesIn(kCases));

TEST(HashStringFNV, EmptyAndAbc)
{
    // An empty text skips the loop, so this is the starting value after the final shifts alone.
    EXPECT_EQ(HashStringFNV(""), 0x5902879Eu);
    EXPECT_EQ(HashStringFNV("abc"), 0x02062503u);
}

TEST(HashStringFNV, BytesAboveAsciiAreWidenedWithTheirSign)
{
    // "caf" + 0xE9: the signed widening gives 0x89ead2f6, an unsigned one would give 0x33efbbdc.
    EXPECT_EQ(HashStringFNV("caf\xE9"), 0x89ead2f6u);
    EXPECT_NE(HashStringFNV("caf\xE9"), 0x33efbbdcu);
}

TEST(MurmurHash2A, TailOnlyLengthsDependOnEveryByteAndTheLength)
{
    // Lengths 1 to 3 go through the tail alone; the length is mixed in as well, so a trailing
    // zero byte still changes the hash.
    const char bytes[4] = {'x', 'y', 'z', '\0'};
    // Both calls read the same first word, as the missing fourth byte is zero in either case; what
    // differs is the length and the extra empty tail mixed for 4 bytes.
    EXPECT_NE(MurmurHash2A(bytes, 3, 0), MurmurHash2A(bytes, 4, 0));
    EXPECT_NE(MurmurHash2A(bytes, 2, 0), MurmurHash2A(bytes, 3, 0));
    // Differs from the first array in its third byte alone, the one a 3-byte tail places highest.
    const char other[3] = {'x', 'y', 'Z'};
    EXPECT_NE(MurmurHash2A(bytes, 3, 0), MurmurHash2A(other, 3, 0));
}

TEST(MurmurHash64A, NegativeLengthMixesTheLengthButReadsNoByte)
{
    const char byte = 'q';
    // The pointer is valid, but no byte is read: the seed and the length make up the state, and
    // the final mixing follows at once.
    EXPECT_EQ(MurmurHash64A(&byte, -1, 5), 0x8980b06ae5205ab9ull);
}
} // namespace
