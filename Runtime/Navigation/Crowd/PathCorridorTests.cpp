// The corridor: merges of moves and shortcuts (and their cut at the capacity), paths and their
// room, staleness, moving along a strip, corners, shortcuts by sight and by a local search, and
// crossing an off-mesh connection.
#include <gtest/gtest.h>

#include <vector>

#include "Content/NavMeshTileWriter.h"
#include "Runtime/Navigation/Crowd/PathCorridor.h"
#include "Runtime/Navigation/NavMesh/NavMeshTestFixture.h"
#include "Runtime/Navigation/NavMesh/NavMeshTestGrids.h"

namespace
{
// Gives each test a mesh and a query of its own. Grid cells are 1 wide and a polygon's reference
// is the tile's with the cell number or-ed in, so the expected paths can be read off the
// coordinates: x = 1.7 in the first row is cell 1.
class PathCorridorTest : public NavMeshTest
{
protected:
    void SetUp() override
    {
        NavMeshTest::SetUp();
        ASSERT_EQ(m_Mesh->setup({64.0f, 2.0f, 0.5f, 0.4f, 1.0f}), NavStatusSucceeded);
        m_Query = createNavMeshQuery(m_Mesh, 512);
        ASSERT_NE(m_Query, nullptr);
    }
    void TearDown() override
    {
        // The query was made on the mesh, so it goes before the base class tears down.
        destroyNavMeshQuery(m_Query);
        NavMeshTest::TearDown();
    }

    // A grid of cellsX x cellsZ cells of 1; cell k is polygon k.
    PolyRef InsertCorridorGrid(int cellsX, int cellsZ)
    {
        NavTileGridDescription grid;
        grid.cellsX = cellsX;
        grid.cellsZ = cellsZ;
        // Held in a member, so the tile's bytes outlive this helper.
        m_Blob = WriteNavMeshTile(grid);
        PolyRef tile = 0;
        // EXPECT and not ASSERT, which can't be used in a function that returns a value.
        EXPECT_EQ(Insert(m_Blob, 0, &tile), NavStatusSucceeded);
        return tile;
    }

    std::vector<PolyRef> PathOf(const PathCorridor& corridor) const
    {
        return std::vector<PolyRef>(corridor.Path(), corridor.Path() + corridor.PathCount());
    }

    // A corridor over the given cells of the tile, from the first cell's centre to target.
    void Follow(PathCorridor& corridor, PolyRef tile, std::vector<uint32_t> cells, const float* position, const float* target)
    {
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_TRUE(corridor.Init(m_Mesh, 32));
        // Sets the position, which SetPath doesn't touch; SetPath then replaces the one-polygon
        // path. There has to be at least one cell.
        corridor.Reset(tile | cells.front(), position);
        std::vector<PolyRef> path;
        for (uint32_t cell : cells)
            path.push_back(tile | cell);
        corridor.SetPath(target, path.data(), int(path.size()), false, *m_Query);
    }

    dtNavMeshQuery* m_Query = nullptr;
    dtQueryFilter m_Filter;
    std::vector<uint8_t> m_Blob;
};

TEST_F(PathCorridorTest, MergesOfMovesAndShortcuts)
{
    // One merge into the path 1 2 3 4 5. The flag picks MergeShortcut over MergeMoved, and what
    // names the case when it fails.
    struct Case
    {
        const char* what;
        bool shortcut;
        std::vector<PolyRef> visited;
        std::vector<PolyRef> expected;
    };
    // In "moved off the path" only 1 is shared: visited is turned round to 9 1 and the path after
    // the 1 follows. In "moved on" the 2 is shared, so the 1 is left behind. Where nothing is
    // shared, the path has to come out unchanged.
    const Case cases[] = {
        {"moved on", false, {1, 2}, {2, 3, 4, 5}},
        {"moved off the path", false, {1, 9}, {9, 1, 2, 3, 4, 5}},
        {"moved back", false, {3, 2, 1}, {1, 2, 3, 4, 5}},
        {"moved nowhere shared", false, {7, 8}, {1, 2, 3, 4, 5}},
        {"shortcut", true, {1, 6, 4}, {1, 6, 4, 5}},
        {"shortcut from the first polygon only", true, {1}, {1, 2, 3, 4, 5}},
        {"shortcut sharing nothing", true, {7, 8}, {1, 2, 3, 4, 5}},
    };
    const std::vector<PolyRef> path = {1, 2, 3, 4, 5};
    for (const Case& c : cases)
    {
        PathCorridor corridor;
        ASSERT_TRUE(corridor.Init(m_Mesh, 32));
        // The merges only compare references, so small plain numbers serve as polygons here.
        corridor.SetPath(corridor.Position(), path.data(), int(path.size()), false, *m_Query);
        if (c.shortcut)
            corridor.MergeShortcut(c.visited.data(), int(c.visited.size()));
        else
            corridor.MergeMoved(c.visited.data(), int(c.visited.size()));
        EXPECT_EQ(PathOf(corridor), c.expected) << c.what;
    }

    // A merge never runs past the room there is.
    PathCorridor small;
    // A growth step of 4 gives room for exactly 4 polygons, which the path fills.
    ASSERT_TRUE(small.Init(m_Mesh, 4));
    const PolyRef four[] = {1, 2, 3, 4};
    small.SetPath(small.Position(), four, 4, false, *m_Query);
    const PolyRef detour[] = {1, 9, 8};
    // The move brings in 8 9 1, which leaves room for one more polygon: the 2 stays, while 3 and 4
    // fall off the end.
    small.MergeMoved(detour, 3);
    EXPECT_EQ(PathOf(small), (std::vector<PolyRef>{8, 9, 1, 2}));
}

TEST_F(PathCorridorTest, PathsGrowInStepsAndPutTheTargetOnTheSurface)
{
    NavTileGridDescription grid;
    grid.cellsX = 40;
    grid.height = 3.0f;
    m_Blob = WriteNavMeshTile(grid);
    PolyRef tile = 0;
    ASSERT_EQ(Insert(m_Blob, 0, &tile), NavStatusSucceeded);
    std::vector<PolyRef> path;
    // 33 polygons are one more than the first growth step holds, so the capacity has to go to 64.
    for (uint32_t cell = 0; cell < 33; ++cell)
        path.push_back(tile | cell);

    PathCorridor corridor;
    ASSERT_TRUE(corridor.Init(m_Mesh, 32));
    EXPECT_EQ(corridor.Capacity(), 32);
    // The height of 0 is wrong on purpose: the grid lies at 3, and SetPath has to lift the target
    // there.
    const float target[3] = {32.5f, 0.0f, 0.5f};
    corridor.SetPath(target, path.data(), 33, true, *m_Query);
    EXPECT_EQ(corridor.Capacity(), 64);
    EXPECT_EQ(corridor.PathCount(), 33);
    EXPECT_EQ(corridor.Flags(), CorridorValid | CorridorPartial);
    EXPECT_FLOAT_EQ(corridor.Target()[1], 3.0f);

    // A path of no polygons is not valid, and without the partial argument no flag is left.
    corridor.SetPath(target, path.data(), 0, false, *m_Query);
    EXPECT_EQ(corridor.Flags(), 0);
    const float at[3] = {1.5f, 3.0f, 0.5f};
    // Polygon 0 clears the valid flag; the Reset after it with a real polygon has to bring it
    // back.
    corridor.Reset(0, at);
    EXPECT_FALSE(corridor.IsValid());
    corridor.Reset(tile | 1, at);
    EXPECT_TRUE(corridor.IsValid());
    EXPECT_EQ(corridor.PathCount(), 1);
}

TEST_F(PathCorridorTest, ACorridorMadeBeforeAConnectionChangeIsStale)
{
    const PolyRef tile = InsertCorridorGrid(3, 1);
    PathCorridor corridor;
    ASSERT_TRUE(corridor.Init(m_Mesh, 32));
    const float at[3] = {0.5f, 0.0f, 0.5f};
    corridor.Reset(tile | 0, at);
    EXPECT_FALSE(corridor.IsStale());
    // Adding a connection changes the mesh's counter, while the corridor still holds the one from
    // its Reset.
    ASSERT_NE(m_Mesh->addConnection(GroundConnection(0.5f, 0.5f, 2.5f, 0.5f)), 0u);
    EXPECT_TRUE(corridor.IsStale());
    // Reset notes the counter anew, which makes the corridor current again.
    corridor.Reset(tile | 0, at);
    EXPECT_FALSE(corridor.IsStale());
    // The mesh doesn't change here; the version of 0 alone makes the corridor stale.
    corridor.MarkStale();
    EXPECT_TRUE(corridor.IsStale());
}

TEST_F(PathCorridorTest, MovingAlongAStripDropsThePolygonsLeftBehind)
{
    const PolyRef tile = InsertCorridorGrid(5, 1);
    PathCorridor corridor;
    const float start[3] = {0.5f, 0.0f, 0.5f};
    const float target[3] = {4.5f, 0.0f, 0.5f};
    Follow(corridor, tile, {0, 1, 2, 3, 4}, start, target);

    const float ahead[3] = {1.7f, 0.0f, 0.5f};
    // From x = 0.5 to 1.7 the slide goes from cell 0 into cell 1, so cell 0 drops off the front
    // and the rest stays.
    corridor.MovePosition(ahead, *m_Query, m_Filter);
    EXPECT_EQ(PathOf(corridor), (std::vector<PolyRef>{tile | 1, tile | 2, tile | 3, tile | 4}));
    EXPECT_FLOAT_EQ(corridor.Position()[0], 1.7f);

    // Beyond the strip's side the position stops at its wall.
    const float aside[3] = {1.9f, 0.0f, 3.0f};
    // The strip covers z from 0 to 1, so the slide towards z = 3 ends at z = 1. Stopping at a wall
    // is no failure, and the corridor stays valid.
    corridor.MovePosition(aside, *m_Query, m_Filter);
    EXPECT_NEAR(corridor.Position()[2], 1.0f, 1e-5f);
    EXPECT_TRUE(corridor.IsValid());

    CorridorCorners corners;
    // Starts as true, so the check below shows that FindCorners wrote it.
    bool partial = true;
    ASSERT_TRUE(corridor.FindCorners(*m_Query, corners, &partial));
    EXPECT_FALSE(partial);
    // Nothing bends the way in a straight strip, so the target is the only corner. The distance
    // runs from (1.9, 1.0) to (4.5, 0.5), about 2.65.
    ASSERT_EQ(corners.count, 1);
    EXPECT_EQ(corners.flags[0], NavStraightPathEnd);
    EXPECT_NEAR(corridor.RemainingDistance(corners), std::hypot(4.5f - 1.9f, 0.5f), 1e-4f);

    corridor.JumpToTarget();
    EXPECT_EQ(PathOf(corridor), (std::vector<PolyRef>{tile | 4}));
    CorridorCorners none;
    // With no corners and one polygon left, the distance is taken straight to the target, where
    // the jump has put the position.
    EXPECT_FLOAT_EQ(corridor.RemainingDistance(none), 0.0f);
}

TEST_F(PathCorridorTest, ADetourIsCutBySightAndByALocalSearch)
{
    // Two rows of three: the path goes up, along the upper row and down again.
    const PolyRef tile = InsertCorridorGrid(3, 2);
    const float start[3] = {0.5f, 0.0f, 0.5f};
    const float target[3] = {2.5f, 0.0f, 0.5f};
    const std::vector<PolyRef> straight = {tile | 0, tile | 1, tile | 2};

    // The lower row is cells 0 1 2, the upper one 3 4 5. The ray along the lower row crosses 0 1 2
    // and shares cell 2 with the end of the path, so the whole detour goes.
    PathCorridor seen;
    Follow(seen, tile, {0, 3, 4, 5, 2}, start, target);
    seen.OptimiseVisibility(target, *m_Query, m_Filter);
    EXPECT_EQ(PathOf(seen), straight);

    // A second corridor with the same detour, as the first one is already straight.
    PathCorridor searched;
    Follow(searched, tile, {0, 3, 4, 5, 2}, start, target);
    searched.OptimiseTopology(*m_Query, m_Filter);
    EXPECT_EQ(PathOf(searched), straight);

    // Paths of one or two polygons are never searched again.
    PathCorridor two;
    const float next[3] = {0.5f, 0.0f, 1.5f};
    // The second cell is right above the first, so the path is as short as it can be.
    Follow(two, tile, {0, 3}, start, next);
    two.OptimiseTopology(*m_Query, m_Filter);
    EXPECT_EQ(PathOf(two), (std::vector<PolyRef>{tile | 0, tile | 3}));
}

TEST_F(PathCorridorTest, CrossingAConnectionPutsThePositionAtItsFarEnd)
{
    const PolyRef tile = InsertCorridorGrid(5, 1);
    const NavConnectionParams link = GroundConnection(0.5f, 0.5f, 4.5f, 0.5f);
    const PolyRef connection = m_Mesh->addConnection(link);
    ASSERT_NE(connection, 0u);

    PathCorridor corridor;
    ASSERT_TRUE(corridor.Init(m_Mesh, 32));
    const float start[3] = {0.5f, 0.0f, 0.5f};
    corridor.Reset(tile | 0, start);
    // The connection stands in the path like a polygon, between the cells at its two ends; cells 1
    // to 3 are not walked.
    const PolyRef path[] = {tile | 0, connection, tile | 4};
    corridor.SetPath(link.end, path, 3, false, *m_Query);

    float from[3], to[3];
    // A reference that isn't on the path has to fail without changing the path, or the crossing
    // after it would not work.
    EXPECT_FALSE(corridor.MoveOverConnection(connection + 1, *m_Query, from, to));
    // Entered from cell 0, the connection runs from x = 0.5 to x = 4.5. Cell 0 and the connection
    // leave the path and only cell 4 stays.
    ASSERT_TRUE(corridor.MoveOverConnection(connection, *m_Query, from, to));
    EXPECT_EQ(PathOf(corridor), (std::vector<PolyRef>{tile | 4}));
    EXPECT_FLOAT_EQ(from[0], 0.5f);
    EXPECT_FLOAT_EQ(to[0], 4.5f);
    EXPECT_FLOAT_EQ(corridor.Position()[0], 4.5f);
}
} // namespace
