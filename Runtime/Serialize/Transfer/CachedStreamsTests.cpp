/*
 * Checks the cached reader and writer against memory providers, mainly where a value, an alignment
 * or a long run meets a block end or the end of the range. The reader cases cut counting bytes
 * into blocks of 8, so contents follow from positions, and the provider's record of direct reads
 * shows which bytes went around the cache. In each case the provider is declared before its reader
 * or writer and so outlives it, which the unlocking destructors rely on.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "Runtime/Serialize/Transfer/CachedReader.h"
#include "Runtime/Serialize/Transfer/CachedWriter.h"
#include "Runtime/Serialize/Transfer/MemoryCacheProviders.h"
#include "Testing/LogCapture.h"

namespace
{
constexpr const char* kCorruptedMemoryStream =
    "The file 'none' is corrupted! Remove it and launch kolvi again!\n[Position out of bounds!]";

// The block pointers, built before the provider that refers to them.
struct BlockPointers
{
    BlockPointers(const std::vector<uint8_t>& bytes, uint64_t blockSize)
    {
        for (uint64_t at = 0; at < bytes.size(); at += blockSize)
            pointers.push_back(bytes.data() + at);
    }
    std::vector<const uint8_t*> pointers;
};

// Memory cut into blocks of blockSize, with a record of the direct reads.
class CountingBlocks : private BlockPointers, public MemoryCacherReadBlocks
{
public:
    // BlockPointers comes first in the base list, so pointers is filled before
    // MemoryCacherReadBlocks receives its address. The pointers refer into bytes, which has to
    // outlive this object.
    CountingBlocks(const std::vector<uint8_t>& bytes, uint64_t blockSize)
        : BlockPointers(bytes, blockSize), MemoryCacherReadBlocks(pointers.data(), bytes.size(), blockSize)
    {
    }
    void ReadDirect(void* destination, uint64_t position, uint64_t size) override
    {
        directReads.push_back({position, size});
        MemoryCacherReadBlocks::ReadDirect(destination, position, size);
    }
    std::vector<std::pair<uint64_t, uint64_t>> directReads;
};

// Byte i holds i modulo 256, so an expected value can be worked out from its position.
std::vector<uint8_t> Counting(size_t count)
{
    std::vector<uint8_t> bytes(count);
    std::iota(bytes.begin(), bytes.end(), uint8_t(0));
    return bytes;
}
} // namespace

TEST(CachedReader, ValueStraddlingABlockEndReadsBothParts)
{
    const std::vector<uint8_t> bytes = Counting(32);
    CountingBlocks blocks(bytes, 8);
    CachedReader reader;
    reader.InitRead(blocks, 6, 26);
    uint32_t value = 0;
    reader.Read(value);
    // Bytes 6 and 7 come from the first block, 8 and 9 from the second; little-endian, they form
    // 0x09080706.
    EXPECT_EQ(value, 0x09080706u);
    EXPECT_EQ(reader.GetPosition(), 10u);
    EXPECT_EQ(reader.End(), 10u);
}

TEST(CachedReader, ReadPastTheRangeLogsOnceAndYieldsZeros)
{
    const std::vector<uint8_t> bytes = Counting(32);
    CountingBlocks blocks(bytes, 8);
    LogCapture log;
    CachedReader reader;
    // The range ends at 10 while the provider has 32 bytes, so only one limit fails. The 8-byte
    // read stops at 8; the next would reach 12, gets zeros for all four bytes and leaves the
    // position at 8, which End then returns.
    reader.InitRead(blocks, 0, 10);
    uint64_t first = 0;
    reader.Read(first);
    uint32_t past = 0xFFFFFFFF;
    reader.Read(past);
    uint8_t again = 0xFF;
    reader.Read(again);
    EXPECT_EQ(past, 0u);
    EXPECT_EQ(again, 0u);
    EXPECT_TRUE(reader.IsOutOfBounds());
    EXPECT_EQ(log.CountMessage(kCorruptedMemoryStream), 1u);
    EXPECT_EQ(reader.End(), 8u);
}

TEST(CachedReader, ReadPastTheProviderEndLogsForEachFailedLimit)
{
    const std::vector<uint8_t> bytes = Counting(16);
    CountingBlocks blocks(bytes, 8);
    LogCapture log;
    CachedReader reader;
    reader.InitRead(blocks, 0, 16);
    // The skip leaves the first block, so no block is locked when the read starts; it would end at
    // 18 of 16.
    reader.Skip(14);
    uint32_t value = 1;
    reader.Read(value);
    EXPECT_EQ(value, 0u);
    // Past both the provider's length and the range's end.
    EXPECT_EQ(log.CountMessage(kCorruptedMemoryStream), 2u);
}

TEST(CachedReader, AlignMovesToTheNextMultipleOfFour)
{
    const std::vector<uint8_t> bytes = Counting(32);
    CountingBlocks blocks(bytes, 8);
    CachedReader reader;
    reader.InitRead(blocks, 5, 27);
    // 5 + 3 with the low two bits cleared is 8, the end of the locked block. A second call stays
    // there, and the one-byte read then has to lock the next block.
    reader.Align();
    EXPECT_EQ(reader.GetPosition(), 8u);
    reader.Align();
    EXPECT_EQ(reader.GetPosition(), 8u);
    uint8_t value = 0;
    reader.Read(value);
    EXPECT_EQ(value, 8);
}

TEST(CachedReader, LongReadGoesAroundTheCacheForWholeBlocks)
{
    const std::vector<uint8_t> bytes = Counting(64);
    CountingBlocks blocks(bytes, 8);
    CachedReader reader;
    reader.InitRead(blocks, 0, 64);
    reader.Skip(4);
    // Half a block, three whole blocks, half a block.
    std::vector<uint8_t> out(32);
    reader.ReadBytes(out.data(), out.size());
    EXPECT_EQ(out, std::vector<uint8_t>(bytes.begin() + 4, bytes.begin() + 36));
    ASSERT_EQ(blocks.directReads.size(), 1u);
    // Position and size: the head takes 4 to 8, the direct read 8 to 32 and the tail 32 to 36,
    // from where the cursor goes on.
    EXPECT_EQ(blocks.directReads[0], (std::pair<uint64_t, uint64_t>(8, 24)));
    uint8_t next = 0;
    reader.Read(next);
    EXPECT_EQ(next, 36);
    EXPECT_EQ(reader.End(), 37u);
}

TEST(CachedReader, PositionedReadsReturnToEarlierBlocks)
{
    const std::vector<uint8_t> bytes = Counting(32);
    CountingBlocks blocks(bytes, 8);
    CachedReader reader;
    reader.InitRead(blocks, 0, 32);
    uint16_t value = 0;
    // Position 20 is in the third block and 2 in the first; the cursor ends after the value read
    // last, at 2 + 2.
    reader.ReadValueAt16(value, 20);
    EXPECT_EQ(value, 0x1514);
    reader.ReadValueAt16(value, 2);
    EXPECT_EQ(value, 0x0302);
    EXPECT_EQ(reader.GetPosition(), 4u);
}

TEST(CachedReader, PositionedLongReadReturnsToAnEarlierBlockAndGoesAroundTheCache)
{
    const std::vector<uint8_t> bytes = Counting(64);
    CountingBlocks blocks(bytes, 8);
    LogCapture log;
    CachedReader reader;
    reader.InitRead(blocks, 0, 60);
    reader.Skip(50);
    // From behind the cursor: half a block, two whole blocks, half a block.
    std::vector<uint8_t> out(24);
    reader.ReadBytesAt(out.data(), out.size(), 4);
    EXPECT_EQ(out, std::vector<uint8_t>(bytes.begin() + 4, bytes.begin() + 28));
    ASSERT_EQ(blocks.directReads.size(), 1u);
    EXPECT_EQ(blocks.directReads[0], (std::pair<uint64_t, uint64_t>(8, 16)));
    EXPECT_EQ(reader.GetPosition(), 28u);
    // A run past the range's end (not the provider's) reads nothing of it: zeros, one message.
    std::vector<uint8_t> past(10, 0xFF);
    // 52 + 10 is 62, past the range end at 60 but within the provider's 64 bytes, hence one
    // message.
    reader.ReadBytesAt(past.data(), past.size(), 52);
    EXPECT_EQ(past, std::vector<uint8_t>(10, 0));
    EXPECT_TRUE(reader.IsOutOfBounds());
    EXPECT_EQ(log.CountMessage(kCorruptedMemoryStream), 1u);
}

TEST(CachedWriter, WriteThatFillsABlockMovesToTheNextBlock)
{
    dynamic_array<uint8_t> data(kMemTempAlloc);
    MemoryCacheWriter provider(data);
    CachedWriter writer;
    writer.InitWrite(provider);
    std::vector<uint8_t> bytes = Counting(252);
    writer.WriteBytes(bytes.data(), bytes.size());
    const uint32_t filler = 0xAABBCCDD;
    // 252 + 4 fills the 256-byte block exactly. The writer moves on at once, so the buffer already
    // has room for a second block (512 bytes) while only one is locked.
    writer.Write(filler);
    EXPECT_EQ(writer.GetPosition(), 256u);
    EXPECT_EQ(provider.GetLockCount(), 1);
    EXPECT_EQ(data.size(), 512u);
    const uint8_t one = 1;
    writer.Write(one);
    // One byte at 256, then three zeros up to 260; completion cuts the buffer from 512 to that
    // length.
    writer.Align();
    EXPECT_EQ(writer.GetPosition(), 260u);
    ASSERT_TRUE(writer.CompleteWriting());
    EXPECT_EQ(provider.GetLockCount(), 0);
    ASSERT_EQ(data.size(), 260u);
    EXPECT_EQ(data.capacity(), 260u);
    EXPECT_EQ(data[252], 0xDD);
    EXPECT_EQ(data[256], 1);
    EXPECT_EQ(data[259], 0);
}

TEST(MemoryCache, BytesWrittenAcrossBlocksReadBackUnchanged)
{
    dynamic_array<uint8_t> data(kMemTempAlloc);
    MemoryCacheWriter provider(data);
    CachedWriter writer;
    writer.InitWrite(provider);
    // Three full blocks of 256 and 232 bytes of a fourth.
    const std::vector<uint8_t> bytes = Counting(1000);
    writer.WriteBytes(bytes.data(), bytes.size());
    ASSERT_TRUE(writer.CompleteWriting());
    ASSERT_EQ(data.size(), 1000u);

    MemoryCacheReader source(data);
    CachedReader reader;
    reader.InitRead(source, 0, data.size());
    std::vector<uint8_t> out(1000);
    reader.ReadBytes(out.data(), out.size());
    EXPECT_EQ(out, bytes);
    EXPECT_EQ(reader.End(), 1000u);
    // End has given the block back although the reader is still alive. The address check shows
    // that the source serves the buffer itself, not a copy.
    EXPECT_EQ(source.GetLockCount(), 0);
    EXPECT_EQ(source.GetAddressOfMemory(), data.data());
}

TEST(CacheProviders, WritersHaveNoAddressOfMemory)
{
    dynamic_array<uint8_t> data(kMemTempAlloc);
    MemoryCacheWriter provider(data);
    LogCapture log;
    EXPECT_EQ(provider.GetAddressOfMemory(), nullptr);
    EXPECT_EQ(log.CountMessage("GetAddressOfMemory called on CacheWriterBase which does not support it"), 1u);
}
