// The sliced search of the crowd: handles, a search spread over frames by its budget, results
// nobody collects, stale and out-of-nodes results, and the waiting list.
#include <gtest/gtest.h>

#include <vector>

#include "Content/NavMeshTileWriter.h"
#include "Runtime/Navigation/Crowd/PathRequestQueue.h"
#include "Runtime/Navigation/NavMesh/NavMeshTestFixture.h"

namespace
{
constexpr int kStripCells = 250;

// The fixture inserts one tile whose cells form a single row along x, so the route from cell 0 to
// cell 249 is forced through all 250 of them. That gives the tests a known search cost and a known
// path length.
class PathRequestQueueTest : public NavMeshTest
{
protected:
    void SetUp() override
    {
        NavMeshTest::SetUp();
        ASSERT_EQ(m_Mesh->setup({1024.0f, 2.0f, 0.5f, 0.4f, 1.0f}), NavStatusSucceeded);
        NavTileGridDescription grid;
        grid.cellsX = kStripCells;
        m_Blob = WriteNavMeshTile(grid);
        // A failed fatal assertion in SetUp makes GoogleTest skip the test body, so no test goes
        // on to search with m_Tile still 0.
        ASSERT_EQ(Insert(m_Blob, 0, &m_Tile), NavStatusSucceeded);
    }

    // A search from the strip's first cell to its last.
    int32_t RequestAcross(PathRequestQueue& queue)
    {
        const float from[3] = {0.5f, 0, 0.5f};
        const float to[3] = {kStripCells - 0.5f, 0, 0.5f};
        // Or-ing a cell's index into the tile's base reference names that cell's polygon, 249 for
        // the last one.
        return queue.Request(m_Tile | 0, m_Tile | (kStripCells - 1), from, to, m_Filter);
    }

    std::vector<uint8_t> m_Blob;
    PolyRef m_Tile = 0;
    dtQueryFilter m_Filter;
};

TEST_F(PathRequestQueueTest, ASearchNeeding250IterationsArrivesInTheThirdFrameOf100)
{
    PathRequestQueue queue;
    ASSERT_TRUE(queue.Init(m_Mesh, 4096));
    const int32_t handle = RequestAcross(queue);
    ASSERT_NE(handle, 0);
    // A return of 0 means the request was refused; the running search is left alone, as the
    // updates below show.
    EXPECT_EQ(RequestAcross(queue), 0) << "one search at a time";

    // Update returns the iterations it spent. A full 100 means the budget ran out first; after two
    // frames about 50 of the 250 remain, so the third call must return less than 100.
    EXPECT_EQ(queue.Update(100), 100);
    EXPECT_EQ(queue.Status(handle), NavStatusRunning);
    EXPECT_EQ(queue.Update(100), 100);
    EXPECT_EQ(queue.Status(handle), NavStatusRunning);
    EXPECT_LT(queue.Update(100), 100);
    EXPECT_EQ(queue.Status(handle), NavStatusSucceeded);
    ASSERT_EQ(queue.ResultSize(handle), kStripCells);

    std::vector<PolyRef> path(kStripCells);
    int count = 0;
    float end[3];
    // Starting at -1, which the queue must overwrite, keeps an untouched version from passing for
    // a reported one.
    int32_t version = -1;
    EXPECT_EQ(queue.TakeResult(handle, path.data(), &count, kStripCells, end, &version), NavStatusSucceeded);
    EXPECT_EQ(count, kStripCells);
    EXPECT_EQ(path.back(), m_Tile | (kStripCells - 1));
    EXPECT_EQ(version, m_Mesh->connectionChangeCounter());
    EXPECT_FLOAT_EQ(end[0], kStripCells - 0.5f);
    EXPECT_EQ(queue.Status(handle), NavStatusFailed) << "a taken result is gone";

    const int32_t next = RequestAcross(queue);
    EXPECT_NE(next, 0);
    // A handle is not given out again for the very next search, so a caller still holding the old
    // one cannot read the new result by mistake.
    EXPECT_NE(next, handle);
}

TEST_F(PathRequestQueueTest, AResultNobodyCollectsGoesAtTheThirdUpdate)
{
    PathRequestQueue queue;
    ASSERT_TRUE(queue.Init(m_Mesh, 4096));
    const int32_t handle = RequestAcross(queue);
    // A budget of 1000 finishes the 250-cell search in this one call, so the updates after it do
    // nothing but age the result.
    queue.Update(1000);
    ASSERT_EQ(queue.Status(handle), NavStatusSucceeded);
    queue.Update(1000);
    queue.Update(1000);
    EXPECT_EQ(queue.Status(handle), NavStatusSucceeded);
    queue.Update(1000);
    EXPECT_EQ(queue.Status(handle), NavStatusFailed);
    // No active handle means the uncollected result has given up its place as well as its status.
    EXPECT_EQ(queue.ActiveHandle(), 0);
}

TEST_F(PathRequestQueueTest, StaleAndOutOfNodesResultsCarryNoMeshVersion)
{
    struct Case
    {
        const char* what;
        int nodes;
        bool markStale;
    };
    // 4096 nodes are ample for 250 cells, so the first case fails to get a version only through
    // the mark. In the second, 64 nodes run out long before the far end and the path stops short.
    for (const Case& c : {Case{"marked stale", 4096, true}, Case{"out of nodes", 64, false}})
    {
        PathRequestQueue queue;
        ASSERT_TRUE(queue.Init(m_Mesh, c.nodes));
        const int32_t handle = RequestAcross(queue);
        // Ten iterations leave the search unfinished, so the mark lands on a search in progress
        // and has to survive until its result is taken.
        queue.Update(10);
        if (c.markStale)
            queue.MarkResultStale(handle);
        queue.Update(100000);
        ASSERT_FALSE(NavStatusIsFailure(queue.Status(handle))) << c.what;
        std::vector<PolyRef> path(kStripCells);
        int count = 0;
        float end[3];
        int32_t version = -1;
        EXPECT_FALSE(NavStatusIsFailure(queue.TakeResult(handle, path.data(), &count, kStripCells, end, &version))) << c.what;
        EXPECT_GT(count, 0) << c.what;
        // Both results are still usable paths; version 0 in place of the mesh's counter is what
        // tells the caller not to count them as current.
        EXPECT_EQ(version, 0) << c.what;
    }
}

TEST_F(PathRequestQueueTest, ACancelledSearchAndTheWaitingList)
{
    PathRequestQueue queue;
    ASSERT_TRUE(queue.Init(m_Mesh, 4096));
    const int32_t handle = RequestAcross(queue);
    queue.Update(10);
    queue.Cancel(handle);
    EXPECT_EQ(queue.Status(handle), NavStatusFailed);
    // Cancelling frees the queue at once: a new search is accepted with no Update in between.
    EXPECT_NE(RequestAcross(queue), 0);

    for (int32_t slot : {4, 7, 9})
        ASSERT_TRUE(queue.Append(slot));
    // Removal is by position, not by slot: position 0 holds slot 4, which leaves 7 and 9 in their
    // order. Position 5 is past those two and must change nothing.
    queue.RemoveAt(0);
    queue.RemoveAt(5);
    ASSERT_EQ(queue.WaitingCount(), 2);
    EXPECT_EQ(queue.WaitingAt(0), 7);
    EXPECT_EQ(queue.WaitingAt(1), 9);
}
} // namespace

namespace
{
TEST_F(PathRequestQueueTest, ASearchThatCannotReachItsEndIsPartial)
{
    NavTileGridDescription apart;
    apart.tileX = 3;
    apart.originX = 2000.0f;
    std::vector<uint8_t> island = WriteNavMeshTile(apart);
    PolyRef islandTile = 0;
    ASSERT_EQ(Insert(island, 0, &islandTile), NavStatusSucceeded);
    PathRequestQueue queue;
    ASSERT_TRUE(queue.Init(m_Mesh, 4096));
    const float from[3] = {0.5f, 0, 0.5f};
    const float to[3] = {2000.5f, 0, 0.5f};
    const int32_t handle = queue.Request(m_Tile | 0, islandTile | 0, from, to, m_Filter);
    queue.Update(100000);
    EXPECT_EQ(queue.Status(handle), NavStatusSucceeded | NavStatusPartial);
    // The island starts at x 2000 and the strip ends at 250 with no link between them. The strip's
    // last cell is the nearest reachable one to the goal, so the partial path runs the whole
    // strip.
    EXPECT_EQ(queue.ResultSize(handle), kStripCells);
}
} // namespace
