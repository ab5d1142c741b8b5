/*
 * Pins where pieces land and when the chain grows, by comparing addresses with the tail's data
 * start and by counting blocks. The cases go from a first ordinary block through oversized and
 * reserved ones to empty pieces, release and refusal.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "Runtime/Animation/Constant/ChainedAllocator.h"

namespace pelvaro::memory
{
namespace
{
uintptr_t Address(const void* pointer)
{
    return reinterpret_cast<uintptr_t>(pointer);
}

TEST(ChainedAllocator, FirstPieceStartsAFreshBlockAtItsAlignedDataStart)
{
    ChainedAllocator allocator;
    EXPECT_EQ(allocator.GetBlockCount(), 0u);
    void* first = allocator.Allocate(8, 8);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(allocator.GetBlockCount(), 1u);
    EXPECT_EQ(allocator.GetTailCapacity(), AnimationDataBlockSize);
    EXPECT_EQ(first, allocator.GetTailData());
    EXPECT_EQ(Address(first) % 16, 0u);
    // The cursor stands at 8 after the first piece, so alignment 16 moves this one to offset 16.
    EXPECT_EQ(Address(allocator.Allocate(4, 16)), Address(first) + 16);
}

TEST(ChainedAllocator, OversizedPieceGetsABlockOfItsOwnWhoseRestServesWhatFits)
{
    ChainedAllocator allocator;
    allocator.Allocate(8, 8);
    void* large = allocator.Allocate(10000, 16);
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(allocator.GetBlockCount(), 2u);
    // 10000 + 16 - 1 bytes, the piece with its worst padding.
    EXPECT_EQ(allocator.GetTailCapacity(), 10015u);
    EXPECT_EQ(large, allocator.GetTailData());
    // 15 bytes are left: 8 at alignment 8 need at most 15.
    EXPECT_EQ(Address(allocator.Allocate(8, 8)), Address(large) + 10000);
    EXPECT_EQ(allocator.GetBlockCount(), 2u);
    // The cursor is at 10008 with 7 bytes left, while alignment 16 alone needs 8 of padding. The
    // new block holds max(4096, 31) bytes.
    void* next = allocator.Allocate(16, 16);
    EXPECT_EQ(allocator.GetBlockCount(), 3u);
    EXPECT_EQ(allocator.GetTailCapacity(), AnimationDataBlockSize);
    EXPECT_EQ(next, allocator.GetTailData());
}

TEST(ChainedAllocator, ReserveMakesOneBlockOfExactlyTheSizeThatTheNextPiecesFill)
{
    ChainedAllocator allocator;
    allocator.Reserve(0);
    EXPECT_EQ(allocator.GetBlockCount(), 0u);
    allocator.Reserve(64);
    EXPECT_EQ(allocator.GetBlockCount(), 1u);
    EXPECT_EQ(allocator.GetTailCapacity(), 64u);
    // 16 + 16 + 32 bytes at alignment 1 need exactly the reserved bytes.
    EXPECT_EQ(allocator.Allocate(16, 1), allocator.GetTailData());
    allocator.Allocate(16, 1);
    allocator.Allocate(32, 1);
    EXPECT_EQ(allocator.GetBlockCount(), 1u);
    EXPECT_EQ(allocator.GetReservedBytes(), 64u);
    // On a chain that has blocks, the reserved one joins it as the new tail.
    allocator.Reserve(32);
    EXPECT_EQ(allocator.GetBlockCount(), 2u);
    EXPECT_EQ(allocator.GetTailCapacity(), 32u);
    // A block's data starts on a 16-byte boundary, so no padding is spent and the 32 bytes fill it
    // exactly.
    EXPECT_EQ(allocator.Allocate(32, 16), allocator.GetTailData());
    EXPECT_EQ(allocator.GetBlockCount(), 2u);
}

TEST(ChainedAllocator, ZeroSizeAnswersTheAlignedCursorAndMovesNothing)
{
    ChainedAllocator allocator;
    void* first = allocator.Allocate(1, 1);
    void* empty = allocator.Allocate(0, 16);
    EXPECT_EQ(Address(empty), Address(first) + 16);
    // The cursor is still at 1: the empty piece was answered with offset 16 but did not take the
    // padding.
    EXPECT_EQ(allocator.Allocate(1, 1), static_cast<uint8_t*>(first) + 1);
    EXPECT_EQ(allocator.GetBlockCount(), 1u);
}

TEST(ChainedAllocator, ReleaseEmptiesTheChainAndKeepsItUsable)
{
    ChainedAllocator allocator;
    // On an empty chain this first opens an ordinary block and then one of 10015 bytes, so Release
    // has two blocks to free.
    allocator.Allocate(10000, 16);
    allocator.Allocate(8, 8);
    allocator.Release();
    EXPECT_EQ(allocator.GetBlockCount(), 0u);
    EXPECT_EQ(allocator.GetReservedBytes(), 0u);
    EXPECT_NE(allocator.Allocate(8, 8), nullptr);
    EXPECT_EQ(allocator.GetTailCapacity(), AnimationDataBlockSize);
}

TEST(ChainedAllocator, ImpossibleSizeIsRefusedWithoutABlock)
{
    ChainedAllocator allocator;
    // The size is above half the range, so it is turned down before the first block would be
    // opened.
    EXPECT_EQ(allocator.Allocate(SIZE_MAX - 4, 16), nullptr);
    EXPECT_EQ(allocator.GetBlockCount(), 0u);
}
} // namespace
} // namespace pelvaro::memory
