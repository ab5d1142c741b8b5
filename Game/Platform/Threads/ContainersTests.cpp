/*
 * Checks RingBuffer and LockedQueue at their edges: content that wraps past the end, requests for
 * more than is held, growth, and an empty queue. Several ring tests start from a prepared backing
 * array with a given head and count, which puts the wrap at a known index without a series of
 * writes and reads.
 */
#include "Game/Platform/Threads/LockedQueue.h"
#include "Game/Platform/Threads/RingBuffer.h"

#include <gtest/gtest.h>

#include <numeric>

namespace GamePlatform
{
namespace
{
// The count comes first, then the starting value: Iota(5, 100) is 100 to 104.
std::vector<int> Iota(int count, int first)
{
    std::vector<int> values(static_cast<size_t>(count));
    std::iota(values.begin(), values.end(), first);
    return values;
}

// With head 6 and two items held in eight slots, the next write lands at (6 + 2) mod 8 = 0. Five
// more items move the tail to 5 and leave one slot free.
TEST(RingBufferTests, WriteIntoWrappedFreeRunFillsFromIndexZero)
{
    RingBuffer<int> ring(std::vector<int>(8), 6, 2);
    ring.Write(Iota(5, 100));
    EXPECT_EQ(5, ring.Tail());
    EXPECT_EQ(7, ring.Count());
    EXPECT_EQ(1, ring.FreeSpace());
}

// The four items start at index 5: three lie at 5 to 7 and the last at index 0, so the head ends
// at 1.
TEST(RingBufferTests, ReadAcrossTheEndCopiesTailRunThenFront)
{
    std::vector<int> items{10, 0, 0, 0, 0, 15, 16, 17};
    RingBuffer<int> ring(items, 5, 4);
    int out[4] = {};
    EXPECT_EQ(4, ring.Read(out, 4));
    EXPECT_EQ((std::vector<int>{15, 16, 17, 10}), std::vector<int>(out, out + 4));
    EXPECT_EQ(1, ring.Head());
    EXPECT_EQ(0, ring.Count());
}

TEST(RingBufferTests, PeekOfMoreThanHeldGivesNothingAndPeekConsumesNothing)
{
    RingBuffer<int> ring(8);
    ring.Write(Iota(4, 1));
    EXPECT_FALSE(ring.Peek(5).has_value());
    ring.Write(Iota(1, 5));
    EXPECT_EQ(Iota(5, 1), ring.Peek(5).value());
    EXPECT_EQ(5, ring.Count());
    EXPECT_EQ(Iota(5, 1), ring.Read(5).value());
    EXPECT_EQ(0, ring.Count());
}

// With four items held in eight slots, 0 and 3 could not hold the content and 8 is already the
// capacity.
TEST(RingBufferTests, SetCapacityIgnoresZeroTooSmallAndCurrent)
{
    for (int32_t capacity : {0, 3, 8})
    {
        RingBuffer<int> ring(8);
        ring.Write(Iota(4, 1));
        ring.SetCapacity(capacity);
        EXPECT_EQ(8, ring.Capacity()) << capacity;
        EXPECT_EQ(Iota(4, 1), ring.Peek(4).value()) << capacity;
    }
}

// Only 1000 slots are free, so 16400 more bytes force growth. The varying fill pattern would
// reveal held bytes that were moved or reordered.
TEST(RingBufferTests, ChunkLargerThanFreeSpaceDoublesCapacityAndKeepsOrder)
{
    RingBuffer<uint8_t> ring;
    std::vector<uint8_t> held(static_cast<size_t>(RingBuffer<uint8_t>::kDefaultCapacity - 1000));
    for (size_t i = 0; i < held.size(); ++i)
        held[i] = static_cast<uint8_t>(i * 7);
    ring.Write(held);
    std::vector<uint8_t> chunk(16400, 0xAB);
    ring.Write(chunk);
    EXPECT_EQ(0x100000, ring.Capacity());
    auto all = ring.Read(ring.Count()).value();
    EXPECT_TRUE(std::equal(held.begin(), held.end(), all.begin()));
    EXPECT_TRUE(std::equal(chunk.begin(), chunk.end(), all.begin() + static_cast<std::ptrdiff_t>(held.size())));
}

// The items 1 to 4 begin at index 6 and wrap to index 1. Adding ten makes 14, more than 8 slots
// hold, and the enlarged ring must still read 1 to 14 in order.
TEST(RingBufferTests, WrappedContentSurvivesGrowing)
{
    RingBuffer<int> ring(std::vector<int>{3, 4, 0, 0, 0, 0, 1, 2}, 6, 4);
    ring.Write(Iota(10, 5));
    EXPECT_EQ(16, ring.Capacity());
    EXPECT_EQ(Iota(14, 1), ring.Read(14).value());
}

TEST(LockedQueueTests, FirstInFirstOutAndEmptyGivesNothing)
{
    LockedQueue<std::string> queue;
    EXPECT_FALSE(queue.Dequeue().has_value());
    queue.Enqueue("a");
    queue.Enqueue("b");
    EXPECT_EQ(2u, queue.Count());
    EXPECT_EQ("a", queue.Dequeue().value());
    EXPECT_EQ("b", queue.Dequeue().value());
    EXPECT_FALSE(queue.Dequeue().has_value());
}
} // namespace
} // namespace GamePlatform
