// The proximity grid: ids once per query however many cells an item covers, only the asked
// cell's items from a shared bucket, ranges of negative cells, a full pool and the nearest ids
// kept when the output is short.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Runtime/Navigation/Crowd/ProximityGrid.h"

namespace
{
std::vector<uint16_t> Query(const ProximityGrid& grid, float minX, float minZ, float maxX, float maxZ, int32_t maxIds = 64)
{
    std::vector<uint16_t> ids(size_t(std::max(maxIds, 1)));
    ids.resize(size_t(grid.Query(minX, minZ, maxX, maxZ, ids.data(), maxIds)));
    std::sort(ids.begin(), ids.end());
    return ids;
}

TEST(ProximityGridTest, AQueryOverSeveralCellsReturnsEachIdOnce)
{
    ProximityGrid grid;
    ASSERT_TRUE(grid.Resize(64));
    grid.Clear(1.0f, 1.0f);
    grid.Add(7, 0.5f, 0.5f, 2.5f, 2.5f);  // 3 x 3 cells
    grid.Add(9, 1.2f, 1.2f, 1.4f, 1.4f);
    EXPECT_EQ(grid.GetItemCount(), 10);
    EXPECT_EQ(Query(grid, -1.0f, -1.0f, 4.0f, 4.0f), (std::vector<uint16_t>{7, 9}));
    EXPECT_EQ(Query(grid, 2.1f, 2.1f, 2.2f, 2.2f), (std::vector<uint16_t>{7}));
    EXPECT_EQ(Query(grid, 5.0f, 5.0f, 6.0f, 6.0f), (std::vector<uint16_t>{}));
}

TEST(ProximityGridTest, ACellQueryTakesOnlyThatCellsItemsFromASharedBucket)
{
    ProximityGrid grid;
    ASSERT_TRUE(grid.Resize(1));  // one item, one bucket
    grid.Clear(1.0f, 1.0f);
    grid.Add(3, 4.5f, 4.5f, 4.5f, 4.5f);
    EXPECT_EQ(Query(grid, 4.2f, 4.2f, 4.8f, 4.8f), (std::vector<uint16_t>{3}));
    EXPECT_TRUE(Query(grid, 3.2f, 4.2f, 3.8f, 4.8f).empty());

    ProximityGrid shared;
    ASSERT_TRUE(shared.Resize(2));
    shared.Clear(1.0f, 1.0f);
    for (uint16_t id = 0; id < 4; ++id)
        shared.Add(id, float(id) + 0.5f, 0.5f, float(id) + 0.5f, 0.5f);
    EXPECT_EQ(shared.GetItemCount(), 2);  // the pool holds two; the rest are not entered
    EXPECT_EQ(Query(shared, 1.1f, 0.1f, 1.9f, 0.9f), (std::vector<uint16_t>{1}));
    EXPECT_TRUE(Query(shared, 2.1f, 0.1f, 2.9f, 0.9f).empty());
}

TEST(ProximityGridTest, RangesOfNegativeCellsAreCoveredWhole)
{
    ProximityGrid grid;
    ASSERT_TRUE(grid.Resize(16));
    grid.Clear(1.0f, 1.0f);
    grid.Add(1, -2.5f, -2.5f, -2.5f, -2.5f);  // cell (-3, -3)
    grid.Add(2, 0.5f, 0.5f, 0.5f, 0.5f);      // cell (0, 0)
    EXPECT_EQ(Query(grid, -2.9f, -2.9f, 0.9f, 0.9f), (std::vector<uint16_t>{1, 2}));
}

TEST(ProximityGridTest, AShortOutputKeepsTheIdsNearestTheCentre)
{
    ProximityGrid grid;
    ASSERT_TRUE(grid.Resize(64));
    grid.Clear(2.0f, 2.0f);
    for (uint16_t id = 0; id < 5; ++id)
        grid.Add(id, 2.0f * id + 1.0f, 1.0f, 2.0f * id + 1.0f, 1.0f);  // cells 0..4 of row 0
    EXPECT_EQ(grid.GetCellSizeX(), 2.0f);
    EXPECT_EQ(Query(grid, 0.0f, 0.0f, 9.9f, 1.9f, 1), (std::vector<uint16_t>{2}));
    EXPECT_EQ(Query(grid, 0.0f, 0.0f, 9.9f, 1.9f).size(), 5u);
}

TEST(ProximityGridTest, AnEmptyGridAnswersNothing)
{
    ProximityGrid grid;
    EXPECT_TRUE(Query(grid, 0.0f, 0.0f, 1.0f, 1.0f).empty());
    ASSERT_TRUE(grid.Resize(8));
    grid.Clear(1.0f, 1.0f);
    EXPECT_TRUE(Query(grid, 0.0f, 0.0f, 1.0f, 1.0f).empty());
}
} // namespace
