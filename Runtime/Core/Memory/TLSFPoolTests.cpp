/*
 * Builds pools inside ordinary vector memory and checks what the allocator does to the layout:
 * splitting, merging, alignment gaps, resizing and the consistency check. Most tests create a pool
 * in a PoolMemory, allocate and free, then read the layout back through Blocks, which has
 * tlsf::Walk call Record once per block. The control record and the blocks all live in the
 * PoolMemory, so it has to outlive every use of the pool.
 */
#include "Runtime/Core/Memory/TLSFPool.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
struct PoolMemory
{
    // Counts whole 8-byte words and adds one, so the memory is never shorter than asked for: 8192
    // bytes give 1025 words, or 8200 bytes. Using uint64_t elements also gives the pool its 8-byte
    // alignment.
    explicit PoolMemory(size_t size) : bytes(size / 8 + 1) {}
    void* data() { return bytes.data(); }
    std::vector<uint64_t> bytes;
};

struct BlockRecord
{
    void* block;
    size_t size;
    int used;
};

// Has the tlsf::Walker signature; user must be the vector that Blocks passes through Walk.
void Record(void* block, size_t size, int used, void* user)
{
    static_cast<std::vector<BlockRecord>*>(user)->push_back({block, size, used});
}

std::vector<BlockRecord> Blocks(TLSFPool pool)
{
    std::vector<BlockRecord> blocks;
    tlsf::Walk(pool, Record, &blocks);
    return blocks;
}
}

TEST(TLSFPool, RefusesPoolsBelow6576BytesAndAccepts6576)
{
    PoolMemory memory(8192);
    testing::internal::CaptureStdout();
    // Sizes are rounded down to 8 before the limit is applied: 6575 and 6569 both become 6568,
    // which is under 6576. Each refusal prints its own line, hence the doubled text below.
    EXPECT_EQ(nullptr, tlsf::Create(memory.data(), 6575));
    EXPECT_EQ(nullptr, tlsf::Create(memory.data(), 6569));
    EXPECT_EQ("tlsf_create: Pool size must be at least 6576 bytes.\n"
              "tlsf_create: Pool size must be at least 6576 bytes.\n",
              testing::internal::GetCapturedStdout());

    testing::internal::CaptureStdout();
    TLSFPool pool = tlsf::Create(memory.data(), 6576);
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    ASSERT_NE(nullptr, pool);
    const std::vector<BlockRecord> blocks = Blocks(pool);
    ASSERT_EQ(1u, blocks.size());
    // At the minimum size 6552 of the 6576 bytes are overhead, which leaves a single free block of
    // 24.
    EXPECT_EQ(tlsf::kBlockSizeMin, blocks[0].size);
    EXPECT_EQ(0, blocks[0].used);
    EXPECT_EQ(0, tlsf::Check(pool));
    // The one smallest block serves exactly one smallest request.
    void* block = tlsf::AllocateAligned(pool, 8, 24);
    EXPECT_NE(nullptr, block);
    // One byte would be raised to a 24-byte block, and the only one is taken.
    EXPECT_EQ(nullptr, tlsf::AllocateAligned(pool, 8, 1));
    tlsf::Free(pool, block);
    EXPECT_EQ(0, tlsf::Check(pool));
}

TEST(TLSFPool, OneByteGetsTheSmallestBlock)
{
    PoolMemory memory(64 * 1024);
    TLSFPool pool = tlsf::Create(memory.data(), 64 * 1024);
    ASSERT_NE(nullptr, pool);
    void* block = tlsf::AllocateAligned(pool, 8, 1);
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(24u, tlsf::BlockSize(block));
    EXPECT_EQ(0u, tlsf::BlockSize(nullptr));
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(block) % 8);
    // A request for zero bytes yields null, not a minimal block, and so does one for 2^32 bytes.
    EXPECT_EQ(nullptr, tlsf::AllocateAligned(pool, 8, 0));
    EXPECT_EQ(nullptr, tlsf::AllocateAligned(pool, 8, size_t(1) << 32));
    tlsf::Free(pool, block);
    tlsf::Free(pool, nullptr);
    EXPECT_EQ(0, tlsf::Check(pool));
}

TEST(TLSFPool, FreshPoolWalksAsOneFreeBlockAndPrintsWithoutWalker)
{
    PoolMemory memory(32 * 1024);
    TLSFPool pool = tlsf::Create(memory.data(), 32 * 1024);
    ASSERT_NE(nullptr, pool);
    const std::vector<BlockRecord> blocks = Blocks(pool);
    ASSERT_EQ(1u, blocks.size());
    EXPECT_EQ(0, blocks[0].used);
    // Besides the control record a pool loses 16 bytes, twice kBlockOverhead, and the rest is cut
    // down to a multiple of 8.
    EXPECT_EQ((32 * 1024 - tlsf::ControlSize() - 16) & ~size_t(7), blocks[0].size);
    testing::internal::CaptureStdout();
    // Without a walker, Walk prints the blocks to stdout itself, so the output is captured and
    // searched.
    tlsf::Walk(pool, nullptr, nullptr);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, printed.find(" free size: "));
    EXPECT_EQ('\t', printed[0]);
}

TEST(TLSFPool, FreeingNeighboursLeavesOneBlockCoveringBothHeaders)
{
    PoolMemory memory(64 * 1024);
    TLSFPool pool = tlsf::Create(memory.data(), 64 * 1024);
    const size_t total = Blocks(pool)[0].size;
    void* a = tlsf::AllocateAligned(pool, 8, 100);
    void* b = tlsf::AllocateAligned(pool, 8, 200);
    void* c = tlsf::AllocateAligned(pool, 8, 300);
    ASSERT_TRUE(a && b && c);
    tlsf::Free(pool, a);
    tlsf::Free(pool, b);
    std::vector<BlockRecord> blocks = Blocks(pool);
    // The three are the merged a and b, the used c, and the free tail, which c keeps apart from
    // the merged block.
    ASSERT_EQ(3u, blocks.size());
    EXPECT_EQ(0, blocks[0].used);
    // The request for 100 was rounded up to 104, and merging also wins back the header of b: 104 +
    // 200 + 8 = 312.
    EXPECT_EQ(104u + 200u + tlsf::kBlockOverhead, blocks[0].size);
    EXPECT_EQ(0, tlsf::Check(pool));
    // Now c has a free block on either side and joins with both, so the pool is back to its first
    // size.
    tlsf::Free(pool, c);
    blocks = Blocks(pool);
    ASSERT_EQ(1u, blocks.size());
    EXPECT_EQ(total, blocks[0].size);
    EXPECT_EQ(0, tlsf::Check(pool));
}

TEST(TLSFPool, AlignedAllocationLeavesNoGapSmallerThanAMinimalBlock)
{
    PoolMemory memory(256 * 1024);
    TLSFPool pool = tlsf::Create(memory.data(), 256 * 1024);
    std::vector<void*> live;
    for (int i = 0; i < 200; ++i)
    {
        // Two of three requests ask for 64-byte alignment, and the sizes vary between 8 and 507,
        // so many blocks need a gap in front of them.
        void* block = tlsf::AllocateAligned(pool, (i % 3) ? 64 : 8, size_t(8 + (i * 37) % 500));
        ASSERT_NE(nullptr, block);
        if (i % 3)
        {
            EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(block) % 64);
        }
        live.push_back(block);
    }
    // Such a gap becomes a free block of its own, so it too must have at least 24 bytes; the walk
    // covers gaps and live blocks alike.
    for (const BlockRecord& record : Blocks(pool))
        EXPECT_GE(record.size, tlsf::kBlockSizeMin);
    EXPECT_EQ(0, tlsf::Check(pool));
    // Freeing every other block first makes the second loop merge with free neighbours on both
    // sides, until one block remains.
    for (size_t i = 0; i < live.size(); i += 2)
        tlsf::Free(pool, live[i]);
    EXPECT_EQ(0, tlsf::Check(pool));
    for (size_t i = 1; i < live.size(); i += 2)
        tlsf::Free(pool, live[i]);
    EXPECT_EQ(1u, Blocks(pool).size());
}

TEST(TLSFPool, ReallocateGrowsInPlaceOverAFreeNeighbourAndMovesOtherwise)
{
    PoolMemory memory(64 * 1024);
    TLSFPool pool = tlsf::Create(memory.data(), 64 * 1024);
    char* a = static_cast<char*>(tlsf::AllocateAligned(pool, 8, 64));
    for (int i = 0; i < 64; ++i)
        a[i] = char(i);
    char* grown = static_cast<char*>(tlsf::Reallocate(pool, a, 8, 1000));
    // Only free space follows a, so it can be extended without moving.
    EXPECT_EQ(a, grown);
    EXPECT_GE(tlsf::BlockSize(grown), 1000u);
    // Takes the space right behind grown, which forces the next resize to find another place and
    // copy the contents.
    void* blocker = tlsf::AllocateAligned(pool, 8, 64);
    char* moved = static_cast<char*>(tlsf::Reallocate(pool, grown, 8, 4000));
    ASSERT_NE(nullptr, moved);
    EXPECT_NE(grown, moved);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(char(i), moved[i]);
    char* shrunk = static_cast<char*>(tlsf::Reallocate(pool, moved, 8, 16));
    EXPECT_EQ(moved, shrunk);
    // Shrinking stays in place and stops at the minimal size: 16 bytes still occupy 24.
    EXPECT_EQ(24u, tlsf::BlockSize(shrunk));
    // Size zero frees the block, which is why the walk below finds one block once blocker is gone
    // too.
    EXPECT_EQ(nullptr, tlsf::Reallocate(pool, shrunk, 8, 0));
    tlsf::Free(pool, blocker);
    EXPECT_EQ(0, tlsf::Check(pool));
    EXPECT_EQ(1u, Blocks(pool).size());
    void* fresh = tlsf::Reallocate(pool, nullptr, 8, 10);
    EXPECT_NE(nullptr, fresh);
    // A resize that fails returns null and leaves the old block alive and unchanged, so fresh must
    // still be freed.
    EXPECT_EQ(nullptr, tlsf::Reallocate(pool, fresh, 8, size_t(1) << 33));
    EXPECT_EQ(24u, tlsf::BlockSize(fresh));
    tlsf::Free(pool, fresh);
}

TEST(TLSFPool, CheckFindsACorruptedSizeWord)
{
    PoolMemory memory(16 * 1024);
    TLSFPool pool = tlsf::Create(memory.data(), 16 * 1024);
    void* a = tlsf::AllocateAligned(pool, 8, 100);
    void* b = tlsf::AllocateAligned(pool, 8, 100);
    // Freeing a sets the bit of value 2 in the header word of b, which lies directly before b's
    // memory.
    tlsf::Free(pool, a);
    // Mark b's predecessor as used although it is free.
    reinterpret_cast<uint64_t*>(b)[-1] &= ~uint64_t(2);
    EXPECT_LT(tlsf::Check(pool), 0);
}
