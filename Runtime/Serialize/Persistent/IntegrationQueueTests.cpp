/*
 * Checks element order, growth and chunk freeing on one thread, reading the capacity as the sign
 * of which chunks exist.
 */
#include <gtest/gtest.h>

#include "Runtime/Serialize/Persistent/IntegrationQueue.h"

TEST(IntegrationQueue, ChunksDoubleTheCapacityAndAreFreedOnceRead)
{
    // 16 bytes: a first chunk of four elements.
    IntegrationQueue<int32_t> queue(16);
    EXPECT_EQ(queue.GetCapacity(), 4u);
    for (int32_t i = 0; i < 4; ++i)
        queue.Push(i);
    // The fourth push fills the first chunk and links a second of four at once: 4 + 4.
    EXPECT_EQ(queue.GetCapacity(), 8u);
    for (int32_t i = 4; i < 8; ++i)
        queue.Push(i);
    EXPECT_EQ(queue.GetCapacity(), 16u);

    int32_t value = -1;
    ASSERT_TRUE(queue.Peek(value));
    EXPECT_EQ(value, 0);
    // The fifth pop moves into the second chunk and frees the first: 16 - 4 = 12.
    for (int32_t i = 0; i < 5; ++i)
    {
        ASSERT_TRUE(queue.Pop(value));
        EXPECT_EQ(value, i);
    }
    // The first chunk was read to its end and is gone.
    EXPECT_EQ(queue.GetCapacity(), 12u);
    for (int32_t i = 5; i < 8; ++i)
        ASSERT_TRUE(queue.Pop(value));
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_FALSE(queue.Pop(value));
}

TEST(IntegrationQueue, ARingChunkIsReusedWhileTheConsumerKeepsUp)
{
    IntegrationQueue<int32_t> queue(16);
    int32_t value = -1;
    // Written minus read never passes 1 here, so no chunk fills.
    for (int32_t i = 0; i < 20; ++i)
    {
        queue.Push(i);
        ASSERT_TRUE(queue.Pop(value));
        EXPECT_EQ(value, i);
    }
    EXPECT_EQ(queue.GetCapacity(), 4u);
}
