/*
 * Checks the channel lookups, their misses included, then that clearing empties all four arrays
 * and that reserving afterwards gives room.
 */
#include "Runtime/Meshes/BlendShapeData.h"

#include <gtest/gtest.h>

TEST(BlendShapeData, ChannelsAreFoundByIndexNameAndHash)
{
    BlendShapeData data;
    // Two channels share a name but not a hash: the name finds the first, at 0, while hash 33
    // still reaches the one at 2.
    data.channels = {{"smile", 11, 0, 1}, {"blink", 22, 1, 2}, {"smile", 33, 3, 1}};
    EXPECT_EQ(data.GetChannelName(1), "blink");
    EXPECT_EQ(data.GetChannelName(3), "");
    EXPECT_EQ(data.GetChannelName(-1), "");
    EXPECT_EQ(data.GetChannelIndex("smile"), 0);
    EXPECT_EQ(data.GetChannelIndex("frown"), -1);
    EXPECT_EQ(data.GetChannelIndexFromHash(33), 2);
    EXPECT_EQ(data.GetChannelIndexFromHash(44), -1);

    data.vertices.resize(2);
    data.shapes.resize(1);
    data.fullWeights = {100};
    data.Clear();
    EXPECT_TRUE(data.vertices.empty());
    EXPECT_TRUE(data.shapes.empty());
    EXPECT_TRUE(data.channels.empty());
    EXPECT_TRUE(data.fullWeights.empty());
    data.ReserveVertices(40);
    EXPECT_GE(data.vertices.capacity(), 40u);
}
