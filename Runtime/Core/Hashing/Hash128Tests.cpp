/*
 * Pins the 128-bit hash to fixed values on both of its paths and checks where the paths divide,
 * that reads stay within the input, and that content, length and seeds all count. The tests share
 * a byte pattern in which byte i is i + 128, and a helper that hashes with zero seeds. Where the
 * choice of path matters, the two SpookyHash functions are called directly and compared with the
 * public one.
 */
#include "Runtime/Core/Hashing/Hash128.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "Runtime/Core/Hashing/SpookyHash.h"

namespace
{
std::vector<unsigned char> CountingBytes(size_t length)
{
    std::vector<unsigned char> bytes(length);
    // The sum is cut to eight bits, so the pattern runs from 128 to 255 and goes on with 0 at
    // index 128.
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<unsigned char>(i + 128);
    return bytes;
}

Hash128 HashOf(const void* data, size_t length)
{
    // A new Hash128 holds zeros, and these are the seeds of the computation.
    Hash128 hash;
    ComputeHash128(data, length, hash);
    return hash;
}

// The first values of the algorithm's published self-test: the low 32 bits of the first half
// for the prefixes 0 to 15 bytes long of a buffer whose byte i is i + 128, seeds 0 and 0.
TEST(ComputeHash128, ShortInputsGiveThePublishedSelfTestValues)
{
    const uint32_t expected[16] = {0x6bf50919, 0x70de1d26, 0xa2b37298, 0x35bc5fbf, 0x8223b279, 0x5bcb315e,
                                   0x53fe88a1, 0xf9f1a233, 0xee193982, 0x54f86f29, 0xc8772d36, 0x9ed60886,
                                   0x5f23d1da, 0x1ed9f474, 0xf2ef0c89, 0x83ec01f9};
    const std::vector<unsigned char> bytes = CountingBytes(16);
    for (size_t length = 0; length < 16; ++length)
        EXPECT_EQ(uint32_t(HashOf(bytes.data(), length).u64[0]), expected[length]) << "length " << length;
}

// Stored hashes are compared with new ones, so the long path is pinned as well: values of the
// algorithm's reference implementation for the same buffer, seeds 0 and 0.
TEST(ComputeHash128, LongInputsGiveTheReferenceValues)
{
    struct Case
    {
        size_t length;
        uint64_t first;
        uint64_t second;
    };
    // 192 bytes are two whole 96-byte blocks with nothing left over; 400 bytes are four blocks and
    // a 16-byte rest.
    const Case cases[] = {{192, 0x246ed6ee77e012bdull, 0xd3aeed226839e477ull},
                          {400, 0xeb92085d3e6d5294ull, 0x9272c3cb3a49ae0cull}};
    const std::vector<unsigned char> bytes = CountingBytes(400);
    for (const Case& c : cases)
    {
        const Hash128 hash = HashOf(bytes.data(), c.length);
        EXPECT_EQ(hash.u64[0], c.first) << "length " << c.length;
        EXPECT_EQ(hash.u64[1], c.second) << "length " << c.length;
    }
}

TEST(ComputeHash128, InputsBelow192BytesTakeTheShortPathAndTheRestTheLongPath)
{
    const std::vector<unsigned char> bytes = CountingBytes(400);
    // Lengths on both sides of the edges: 31 and 32 for the short path's 32-byte groups, 191 and
    // 192 for the change of path, 287 and 288 for a whole block.
    for (size_t length : {size_t(0), size_t(1), size_t(31), size_t(32), size_t(190), size_t(191), size_t(192),
                          size_t(193), size_t(287), size_t(288), size_t(400)})
    {
        // Two different seeds that are not zero, so that swapping or ignoring them would show.
        uint64_t a = 3, b = 4;
        ComputeHash128(bytes.data(), length, a, b);
        uint64_t shortA = 3, shortB = 4, longA = 3, longB = 4;
        SpookyHashShort(bytes.data(), length, shortA, shortB);
        SpookyHashLong(bytes.data(), length, longA, longB);
        const bool isShort = length < 192;
        EXPECT_EQ(a, isShort ? shortA : longA) << "length " << length;
        EXPECT_EQ(b, isShort ? shortB : longB) << "length " << length;
        // If both paths agreed at some length, the two comparisons above could not tell which one
        // had run.
        EXPECT_NE(shortA, longA) << "the two paths must be told apart at length " << length;
    }
}

TEST(ComputeHash128, ReadsUnalignedInputAndNothingPastItsEnd)
{
    const std::vector<unsigned char> bytes = CountingBytes(600);
    for (size_t length : {size_t(0), size_t(7), size_t(15), size_t(16), size_t(33), size_t(191), size_t(192),
                          size_t(200), size_t(287), size_t(500)})
    {
        const Hash128 aligned = HashOf(bytes.data(), length);
        // Offsets 1 to 7 cover the ways an address can miss an 8-byte boundary.
        for (size_t offset = 1; offset < 8; ++offset)
        {
            // The filler surrounds the copied input and differs from what follows the input in the
            // original buffer, so bytes read beyond the end would be likely to change the hash.
            std::vector<unsigned char> shifted(length + offset + 16, 0xAA);
            std::memcpy(shifted.data() + offset, bytes.data(), length);
            EXPECT_EQ(HashOf(shifted.data() + offset, length), aligned) << "length " << length << " offset " << offset;
        }
    }
}

TEST(ComputeHash128, EveryInputByteChangesTheResultOnBothPaths)
{
    // 100 bytes go through the short path and 250 through the long one.
    for (size_t length : {size_t(100), size_t(250)})
    {
        std::vector<unsigned char> bytes = CountingBytes(length);
        std::set<std::pair<uint64_t, uint64_t>> seen;
        const Hash128 original = HashOf(bytes.data(), length);
        seen.insert({original.u64[0], original.u64[1]});
        for (size_t i = 0; i < length; ++i)
        {
            bytes[i] ^= 1;
            const Hash128 changed = HashOf(bytes.data(), length);
            // The insertion fails on a duplicate, so a changed input has to differ from the
            // original and from the other changes before it.
            EXPECT_TRUE(seen.insert({changed.u64[0], changed.u64[1]}).second) << "byte " << i << " of " << length;
            // Flipping the same bit again restores the byte, so that one byte at a time differs
            // from the original.
            bytes[i] ^= 1;
        }
    }
}

TEST(ComputeHash128, LongPathCountsTheLastBlockLengthNotOnlyItsBytes)
{
    // A 192-byte input ends with an all-zero final block; appending one zero byte gives the same
    // padded bytes, told apart only by the block length stored in the last byte.
    std::vector<unsigned char> bytes = CountingBytes(193);
    // The pattern would put 64 here (192 + 128 = 320, less 256), which would tell the inputs apart
    // by content instead of length.
    bytes[192] = 0;
    EXPECT_NE(HashOf(bytes.data(), 192), HashOf(bytes.data(), 193));
    // Whole blocks: 288 bytes are three mixed blocks and an empty final block.
    std::vector<unsigned char> longer = CountingBytes(289);
    longer[288] = 0;
    EXPECT_NE(HashOf(longer.data(), 288), HashOf(longer.data(), 289));
}

TEST(ComputeHash128, SeedsAreTheRunningStateForMultiFieldHashes)
{
    const char first[] = "first field";
    const char second[] = "second field";
    uint64_t a = 0, b = 0;
    // sizeof counts the terminating zero too, so this field is 12 bytes long and the second one
    // 13.
    ComputeHash128(first, sizeof(first), a, b);
    ComputeHash128(second, sizeof(second), a, b);

    uint64_t c = 0, d = 0;
    ComputeHash128(second, sizeof(second), c, d);
    ComputeHash128(first, sizeof(first), c, d);
    // Fails only if both halves agree; a match in one half alone is accepted.
    EXPECT_FALSE(a == c && b == d) << "field order must matter";

    // The seeds differ from the pair below in the first half alone.
    uint64_t e = 1, f = 0;
    ComputeHash128(first, sizeof(first), e, f);
    uint64_t g = 0, h = 0;
    ComputeHash128(first, sizeof(first), g, h);
    EXPECT_FALSE(e == g && f == h) << "the seed must matter";
}

TEST(Hash128, NewHashIsZeroAndPrintsAs32Zeros)
{
    const Hash128 hash;
    EXPECT_FALSE(hash.IsValid());
    EXPECT_EQ(Hash128ToString(hash), std::string(32, '0'));
}

TEST(Hash128, PrintsBytesInMemoryOrder)
{
    Hash128 hash;
    auto* bytes = reinterpret_cast<unsigned char*>(hash.u64);
    for (int i = 0; i < 16; ++i)
        bytes[i] = static_cast<unsigned char>(i * 0x11);
    EXPECT_EQ(Hash128ToString(hash), "00112233445566778899aabbccddeeff");
}

TEST(Hash128, WordsArePrintedLittleEndianInOrder)
{
    EXPECT_EQ(Hash128WordsToString(1, 0, 0, 0), "01000000" + std::string(24, '0'));
    EXPECT_EQ(Hash128WordsToString(0x04030201, 0x08070605, 0x0c0b0a09, 0x100f0e0d), "0102030405060708090a0b0c0d0e0f10");
}
} // namespace
