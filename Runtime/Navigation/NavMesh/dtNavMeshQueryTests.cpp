/*
 * Runs the navigation mesh queries against grids of square cells built in memory and checks the
 * answers against values that follow from the cells' coordinates. Tile data goes from the grid
 * writer through Insert into the mesh, and the query then reads the mesh through references formed
 * as tile | polygon index. A path search goes through begin, continue, end and copy in that order,
 * over state kept in the query, so one query holds one search at a time. The fixture owns the
 * query and a filter that its lookup and search helpers share, so a test that changes the filter
 * changes both.
 */
#include "Runtime/Navigation/NavMesh/dtNavMeshQuery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Content/NavMeshTileWriter.h"
#include "Runtime/Navigation/NavMesh/NavMeshTestFixture.h"
#include "Runtime/Navigation/NavMesh/NavMeshTestGrids.h"

namespace
{
// Cells are numbered along x first: in a grid 10 wide, cell (4, 1) is 1 * 10 + 4 = 14, and removed
// lists such numbers. Without removals the polygon index equals the cell number; tests that cut
// holes through this helper look polygons up by position instead.
std::vector<uint8_t> Grid(int cellsX, int cellsZ, std::vector<int> removed = {})
{
    NavTileGridDescription grid;
    grid.cellsX = cellsX;
    grid.cellsZ = cellsZ;
    grid.removedCells = std::move(removed);
    return WriteNavMeshTile(grid);
}

class NavMeshQueryTest : public NavMeshTest
{
protected:
    // A fatal failure in here skips the test body, but TearDown still runs. m_Query is then still
    // null, which destroyNavMeshQuery ignores.
    void SetUp() override
    {
        NavMeshTest::SetUp();
        // One tile holds every grid of these tests.
        ASSERT_EQ(m_Mesh->setup({64.0f, 2.0f, 0.5f, 0.4f, 1.0f}), NavStatusSucceeded);
        // Nodes are keyed by polygon reference, and the largest grid path-searched with this query
        // has 30 cells, so 4096 nodes do not run out. Tests that need another pool size create
        // their own query.
        m_Query = createNavMeshQuery(m_Mesh, 4096);
        ASSERT_NE(m_Query, nullptr);
    }
    void TearDown() override
    {
        // The query keeps a pointer to the mesh, so it goes before the base class tears down.
        destroyNavMeshQuery(m_Query);
        NavMeshTest::TearDown();
    }

    // The box is 0.2 wide in x and z, so a point in the middle of a unit cell meets that cell
    // alone: 0.5 gives 0.4 to 0.6. A lookup that finds nothing also succeeds and leaves 0, so the
    // status check does not catch a miss; beginPathSearch then refuses the 0. The lookup goes
    // through m_Filter, so a narrowed mask hides polygons here too.
    PolyRef RefAt(float x, float z) const
    {
        const float center[3] = {x, 0.0f, z};
        const float extents[3] = {0.1f, 1.0f, 0.1f};
        PolyRef ref = 0;
        EXPECT_EQ(m_Query->findNearestPoly(center, extents, m_Filter, &ref, nullptr), NavStatusSucceeded);
        return ref;
    }

    // The whole search in one slice; the copy's status.
    NavStatus FindPath(float fromX, float fromZ, float toX, float toZ, std::vector<PolyRef>& path, int maxPath = 256)
    {
        const float from[3] = {fromX, 0.0f, fromZ};
        const float to[3] = {toX, 0.0f, toZ};
        const NavStatus begun = m_Query->beginPathSearch(RefAt(fromX, fromZ), RefAt(toX, toZ), from, to, m_Filter);
        // Only failures leave early. A begin that succeeds at once, with both ends in one polygon,
        // goes through the same steps as a running one. On an early return path keeps what an
        // earlier call put there, so callers check the status before reading it.
        if (NavStatusIsFailure(begun))
            return begun;
        // The result is dropped because endPathSearch reports a failed or incomplete search again.
        // 1 << 20 iterations are far more than these grids need, so the search finishes within
        // this one call.
        m_Query->continuePathSearch(1 << 20, nullptr);
        int count = 0;
        if (NavStatusIsFailure(m_Query->endPathSearch(&count)))
            return NavStatusFailed;
        // A negative maxPath would turn into a huge size_t, hence the clamp to 0; the query itself
        // still gets the value unchanged.
        path.assign(size_t(std::max(maxPath, 0)), 0);
        const NavStatus copied = m_Query->copyPathResult(path.data(), &count, maxPath);
        // copyPathResult has replaced the search's count with the number of entries written, so a
        // path of 10 copied with maxPath 4 shrinks to 4 here.
        path.resize(size_t(count));
        return copied;
    }

    // Ten cells in a row (polygon i is cell i); the search begun from cell 0 towards cell 9.
    // allocationsBeforeBegin, when given, gets the hooks' count between insertion and begin.
    PolyRef BeginStripSearch(int* allocationsBeforeBegin = nullptr)
    {
        // Held in the fixture rather than in a local, so the tile's data lives on after this
        // helper returns and through the slices the test runs next.
        m_Strip = Grid(10, 1);
        PolyRef tile = 0;
        EXPECT_EQ(Insert(m_Strip, 0, &tile), NavStatusSucceeded);
        if (allocationsBeforeBegin != nullptr)
            *allocationsBeforeBegin = CountingHooks::allocations;
        const float from[3] = {0.5f, 0.0f, 0.5f};
        const float to[3] = {9.5f, 0.0f, 0.5f};
        // Running, not succeeded: begin only sets the search up, and the nodes are expanded by the
        // caller's continuePathSearch calls.
        EXPECT_EQ(m_Query->beginPathSearch(tile | 0, tile | 9, from, to, m_Filter), NavStatusRunning);
        return tile;
    }

    // Owned by the fixture. A test may destroy and replace it, as long as it leaves here a query
    // that TearDown can destroy.
    dtNavMeshQuery* m_Query = nullptr;
    // Shared by RefAt, FindPath and BeginStripSearch. It starts with every mask bit set; tests
    // that must not disturb the lookups use a filter of their own.
    dtQueryFilter m_Filter;
    std::vector<uint8_t> m_Strip;
};
} // namespace

TEST_F(NavMeshQueryTest, PointsOnASlopedPolygon)
{
    // Two cells need 3 x 2 corners, given row by row from z = 0. Both rows are 0, 1, 2, so the
    // surface height equals x everywhere and an expected height can be read off the expected x.
    NavTileGridDescription grid;
    grid.cellsX = 2;
    grid.cellsZ = 1;
    // Rising one unit per unit of x.
    grid.cornerHeights = {0.0f, 1.0f, 2.0f, 0.0f, 1.0f, 2.0f};
    std::vector<uint8_t> blob = WriteNavMeshTile(grid);
    PolyRef tile = 0;
    ASSERT_EQ(Insert(blob, 0, &tile), NavStatusSucceeded);
    const PolyRef poly = tile | 0;
    struct Case
    {
        float pos[3];
        float inPoly[3];
        float onBoundary[3];
    };
    // Polygon 0 covers x and z from 0 to 1. For the point south of it, z = -2 is pulled to the
    // edge at 0 while x stays 0.25, and the height there is 0.25. The two queries differ only for
    // a point inside: one puts it on the surface, the other returns it untouched, height 5
    // included.
    const Case cases[] = {
        // Inside: x and z kept, the surface's height (the boundary query keeps the point whole).
        {{0.5f, 5.0f, 0.5f}, {0.5f, 0.5f, 0.5f}, {0.5f, 5.0f, 0.5f}},
        // South of the polygon: the nearest edge point.
        {{0.25f, 3.0f, -2.0f}, {0.25f, 0.25f, 0.0f}, {0.25f, 0.25f, 0.0f}},
        // West of it: the west edge, height 0.
        {{-1.0f, 0.0f, 0.5f}, {0.0f, 0.0f, 0.5f}, {0.0f, 0.0f, 0.5f}},
    };
    for (const Case& c : cases)
    {
        float out[3];
        ASSERT_EQ(m_Query->nearestPointInPoly(poly, c.pos, out), NavStatusSucceeded);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(out[k], c.inPoly[k], 1e-5f) << "in polygon, axis " << k;
        ASSERT_EQ(m_Query->nearestPointOnBoundary(poly, c.pos, out), NavStatusSucceeded);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(out[k], c.onBoundary[k], 1e-5f) << "on boundary, axis " << k;
    }
    // Outside every detail triangle the nearest triangle edge gives the height.
    const float south[3] = {0.75f, 0.0f, -3.0f};
    float height = 0.0f;
    ASSERT_EQ(m_Query->surfaceHeightAt(poly, south, &height), NavStatusSucceeded);
    EXPECT_NEAR(height, 0.75f, 1e-5f);

    float out[3];
    // The tile has two polygons, so indices 2 and 7 name none; like the reference 0 they are bad
    // parameters. A reference to a connection that was not added fails without the bad-parameter
    // bit.
    EXPECT_EQ(m_Query->nearestPointInPoly(tile | 2, south, out), NavStatusFailed | NavStatusBadParam);
    EXPECT_EQ(m_Query->surfaceHeightAt(0, south, &height), NavStatusFailed | NavStatusBadParam);
    EXPECT_EQ(m_Query->nearestPointOnBoundary(tile | 7, south, out), NavStatusFailed | NavStatusBadParam);
    EXPECT_EQ(m_Query->nearestPointInPoly(EncodeConnectionRef(1, 3), south, out), NavStatusFailed);
}

// Two polygons lie over each other at heights 0 and 0.6, and the box around height 0.5 meets both.
// The upper one is 0.1 away and the lower one 0.5, so the upper wins unless the mask leaves it
// out.
TEST_F(NavMeshQueryTest, NearestPolygonPassesTheFilter)
{
    NavTileGridDescription low;
    low.flags = 1;
    NavTileGridDescription high = low;
    high.flags = 2;
    high.height = 0.6f;
    std::vector<uint8_t> lowBlob = WriteNavMeshTile(low);
    std::vector<uint8_t> highBlob = WriteNavMeshTile(high);
    PolyRef lowTile = 0, highTile = 0;
    ASSERT_EQ(Insert(lowBlob, 0, &lowTile), NavStatusSucceeded);
    ASSERT_EQ(Insert(highBlob, 1, &highTile), NavStatusSucceeded);
    const float center[3] = {0.5f, 0.5f, 0.5f};
    const float extents[3] = {1.0f, 1.0f, 1.0f};
    const struct
    {
        uint32_t mask;
        PolyRef expected;
    } cases[] = {{0xFFFFFFFFu, highTile}, {1u, lowTile}, {2u, highTile}, {4u, 0}};
    for (const auto& c : cases)
    {
        dtQueryFilter filter;
        filter.setIncludeMask(c.mask);
        // A value that is no expected answer, so the 0 for mask 4 has to be written by the query.
        // Finding nothing is a success with reference 0, not a failure.
        PolyRef ref = 77;
        float point[3] = {};
        ASSERT_EQ(m_Query->findNearestPoly(center, extents, filter, &ref, point), NavStatusSucceeded);
        EXPECT_EQ(ref, c.expected) << "mask " << c.mask;
        // With no polygon found there is no point to compare.
        if (c.expected != 0)
        {
            EXPECT_FLOAT_EQ(point[1], c.expected == lowTile ? 0.0f : 0.6f);
        }
    }
}

TEST_F(NavMeshQueryTest, PortalsOfLinks)
{
    std::vector<uint8_t> blob = Grid(3, 1);
    PolyRef tile = 0;
    ASSERT_EQ(Insert(blob, 0, &tile), NavStatusSucceeded);
    float left[3], right[3];
    ASSERT_EQ(m_Query->linkPortal(tile | 0, tile | 1, left, right), NavStatusSucceeded);
    EXPECT_EQ(left[0], 1.0f);
    EXPECT_EQ(right[0], 1.0f);
    // Cells 0 and 1 share the edge at x = 1 from z = 0 to 1. Taking the smaller and larger z
    // leaves open which end is left and which is right.
    EXPECT_EQ(std::min(left[2], right[2]), 0.0f);
    EXPECT_EQ(std::max(left[2], right[2]), 1.0f);
    EXPECT_EQ(m_Query->linkPortal(tile | 0, tile | 2, left, right), NavStatusFailed | NavStatusBadParam) << "no link";

    NavConnectionParams jump {};
    jump.start[0] = 0.5f;
    jump.start[2] = 0.5f;
    jump.end[0] = 2.5f;
    jump.end[2] = 0.5f;
    // A negative override leaves the connection at its area's cost.
    jump.costOverride = -1.0f;
    jump.flags = 1;
    // The connection leads one way, from cell 0 to cell 2. Its links join it to the polygons under
    // its two ends, and the portal of such a link is a single point, so left and right coincide.
    const PolyRef connection = m_Mesh->addConnection(jump);
    ASSERT_EQ(m_Query->linkPortal(connection, tile | 2, left, right), NavStatusSucceeded);
    EXPECT_EQ(left[0], 2.5f) << "the connection's end on the mesh";
    EXPECT_EQ(right[0], 2.5f);
    ASSERT_EQ(m_Query->linkPortal(tile | 0, connection, left, right), NavStatusSucceeded);
    EXPECT_EQ(left[0], 0.5f);
    // A missing link to a connection fails without the bad-parameter bit, unlike the missing link
    // between two polygons above.
    EXPECT_EQ(m_Query->linkPortal(tile | 2, connection, left, right), NavStatusFailed) << "one way: no link from the end";
}

TEST_F(NavMeshQueryTest, StartAndEndInOnePolygon)
{
    std::vector<uint8_t> blob = Grid(2, 2);
    ASSERT_EQ(Insert(blob, 0), NavStatusSucceeded);
    const PolyRef ref = RefAt(0.5f, 0.5f);
    const float from[3] = {0.2f, 0.0f, 0.2f};
    const float to[3] = {0.8f, 0.0f, 0.8f};
    // With both ends in one polygon the search is finished at begin, so it can be ended without a
    // single continuePathSearch. The path is that one polygon.
    EXPECT_EQ(m_Query->beginPathSearch(ref, ref, from, to, m_Filter), NavStatusSucceeded);
    int count = 0;
    EXPECT_EQ(m_Query->endPathSearch(&count), NavStatusSucceeded);
    EXPECT_EQ(count, 1);
    PolyRef path[4] = {};
    EXPECT_EQ(m_Query->copyPathResult(path, &count, 4), NavStatusSucceeded);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(path[0], ref);
    EXPECT_EQ(m_Query->copyPathResult(path, &count, 4), NavStatusFailed) << "copying cleared the search";
}

TEST_F(NavMeshQueryTest, AStripIsWalkedCellByCellAndAFullBufferSaysSo)
{
    std::vector<uint8_t> blob = Grid(10, 1);
    PolyRef tile = 0;
    ASSERT_EQ(Insert(blob, 0, &tile), NavStatusSucceeded);
    std::vector<PolyRef> expected;
    for (int i = 0; i < 10; ++i)
        expected.push_back(tile | PolyRef(i));
    // A buffer filled to its last entry reports itself full even when nothing was cut: 10 polygons
    // into 10 places give the bit, into 64 they do not. A shorter buffer keeps the start of the
    // path, here cells 0 to 3.
    const struct
    {
        int maxPath;
        NavStatus status;
        int count;
    } cases[] = {{64, NavStatusSucceeded, 10}, {10, NavStatusSucceeded | NavStatusBufferFull, 10}, {4, NavStatusSucceeded | NavStatusBufferFull, 4}};
    for (const auto& c : cases)
    {
        std::vector<PolyRef> path;
        EXPECT_EQ(FindPath(0.5f, 0.5f, 9.5f, 0.5f, path, c.maxPath), c.status) << "maxPath " << c.maxPath;
        EXPECT_EQ(path, std::vector<PolyRef>(expected.begin(), expected.begin() + c.count)) << "maxPath " << c.maxPath;
    }
}

// The end lies in cell (4, 2), across the gap from x = 2 to 3. Cell (1, 2) borders that gap and
// has the end's z of 2.5 within its own range, so its east edge comes within 2.5 of the end,
// nearer than any other reachable cell.
TEST_F(NavMeshQueryTest, AnUnreachableEndGivesAPartialPathToTheClosestPolygon)
{
    // Column x = 2 removed: two halves with no link between them.
    std::vector<uint8_t> blob = Grid(5, 5, {2, 7, 12, 17, 22});
    ASSERT_EQ(Insert(blob, 0), NavStatusSucceeded);
    std::vector<PolyRef> path;
    EXPECT_EQ(FindPath(0.5f, 0.5f, 4.5f, 2.5f, path), NavStatusSucceeded | NavStatusPartial);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), RefAt(0.5f, 0.5f));
    EXPECT_EQ(path.back(), RefAt(1.5f, 2.5f)) << "the polygon whose boundary came closest to the end";
}

TEST_F(NavMeshQueryTest, AnExcludedStartFailsAtBegin)
{
    std::vector<uint8_t> blob = Grid(2, 1);
    ASSERT_EQ(Insert(blob, 0), NavStatusSucceeded);
    // Only the search gets this filter. RefAt still looks up through m_Filter, so both references
    // are valid and it is the mask that makes begin fail. Mask 2 shares no bit with the flags of a
    // plain grid.
    dtQueryFilter filter;
    filter.setIncludeMask(2);
    const float from[3] = {0.5f, 0.0f, 0.5f};
    const float to[3] = {1.5f, 0.0f, 0.5f};
    EXPECT_EQ(m_Query->beginPathSearch(RefAt(0.5f, 0.5f), RefAt(1.5f, 0.5f), from, to, filter), NavStatusFailed);
    int count = 0;
    // A search whose begin failed has no result to end.
    EXPECT_EQ(m_Query->endPathSearch(&count), NavStatusFailed);
    EXPECT_EQ(m_Query->beginPathSearch(0, RefAt(1.5f, 0.5f), from, to, m_Filter), NavStatusFailed | NavStatusBadParam);
}

TEST_F(NavMeshQueryTest, ASmallPoolRunsOutOfNodes)
{
    std::vector<uint8_t> blob = Grid(30, 30);
    ASSERT_EQ(Insert(blob, 0), NavStatusSucceeded);
    // Corner to corner takes at least 29 + 29 + 1 = 59 cells, and on open ground the search also
    // makes nodes for cells beside the path, so 64 do not suffice. References belong to the mesh,
    // not to a query, so those found through m_Query serve this one too.
    dtNavMeshQuery* small = createNavMeshQuery(m_Mesh, 64);
    ASSERT_NE(small, nullptr);
    const float from[3] = {0.5f, 0.0f, 0.5f};
    const float to[3] = {29.5f, 0.0f, 29.5f};
    ASSERT_EQ(small->beginPathSearch(RefAt(0.5f, 0.5f), RefAt(29.5f, 29.5f), from, to, m_Filter), NavStatusRunning);
    const NavStatus status = small->continuePathSearch(100000, nullptr);
    EXPECT_FALSE(NavStatusIsFailure(status));
    // Running out of nodes is not a failure: the search ends with what it has and sets this bit,
    // and endPathSearch passes the bit on.
    EXPECT_NE(status & NavStatusNodesExhausted, 0u);
    int count = 0;
    EXPECT_NE(small->endPathSearch(&count) & NavStatusNodesExhausted, 0u);
    destroyNavMeshQuery(small);
}

TEST_F(NavMeshQueryTest, TheSearchRunsInSlicesWithoutAllocating)
{
    int allocations = 0;
    const PolyRef tile = BeginStripSearch(&allocations);
    int iterations = 0;
    EXPECT_EQ(m_Query->continuePathSearch(1, &iterations), NavStatusRunning);
    EXPECT_EQ(iterations, 1);
    int slices = 1;
    NavStatus status = NavStatusRunning;
    // The cap on slices keeps a search that stays running from hanging the test.
    while (status == NavStatusRunning && slices < 100)
    {
        status = m_Query->continuePathSearch(2, &iterations);
        ++slices;
    }
    EXPECT_EQ(status, NavStatusSucceeded);
    // Cell 9 is nine links from cell 0. Three slices run at most 1 + 2 + 2 = 5 iterations, each
    // going one cell further, so more than three are needed.
    EXPECT_GT(slices, 3);
    int count = 0;
    EXPECT_EQ(m_Query->endPathSearch(&count), NavStatusSucceeded);
    EXPECT_EQ(count, 10);
    PolyRef path[16];
    EXPECT_EQ(m_Query->copyPathResult(path, &count, 16), NavStatusSucceeded);
    EXPECT_EQ(path[9], tile | 9);
    EXPECT_EQ(CountingHooks::allocations, allocations) << "a search allocates nothing";
}

TEST_F(NavMeshQueryTest, ATileErasedBetweenSlicesFailsTheSearch)
{
    const PolyRef tile = BeginStripSearch();
    ASSERT_EQ(m_Query->continuePathSearch(1, nullptr), NavStatusRunning);
    // The start, the end and the nodes made so far all refer to polygons of this tile. The next
    // slice therefore has to notice that they no longer exist, and the failure has to last until
    // the search is ended.
    ASSERT_EQ(m_Mesh->eraseTile(tile, nullptr, nullptr), NavStatusSucceeded);
    EXPECT_EQ(m_Query->continuePathSearch(10, nullptr), NavStatusFailed);
    int count = 0;
    EXPECT_EQ(m_Query->endPathSearch(&count), NavStatusFailed);
}

TEST_F(NavMeshQueryTest, ConnectionsAreTakenByTheirCost)
{
    // Cells (4, 0), (5, 0), (4, 1) and (5, 1) removed: walking from row 0's west end to its east
    // end goes round through row 2; a connection jumps the gap in row 0.
    std::vector<uint8_t> blob = Grid(10, 3, {4, 5, 14, 15});
    ASSERT_EQ(Insert(blob, 0), NavStatusSucceeded);
    NavConnectionParams jump {};
    jump.start[0] = 3.5f;
    jump.start[2] = 0.5f;
    jump.end[0] = 6.5f;
    jump.end[2] = 0.5f;
    jump.costOverride = -1.0f;
    // Bit 5 is not among the flags of the grid's polygons, so mask 1 further down shuts out the
    // connection while the cells still pass.
    jump.flags = 1u << 5;
    jump.area = 5;
    const PolyRef connection = m_Mesh->addConnection(jump);
    ASSERT_NE(connection, 0u);
    // A connection taken by a path stands in it as an entry of its own, between the polygons it
    // joins.
    const auto usesJump = [&](const std::vector<PolyRef>& path) { return std::find(path.begin(), path.end(), connection) != path.end(); };

    std::vector<PolyRef> path;
    ASSERT_EQ(FindPath(0.5f, 0.5f, 9.5f, 0.5f, path), NavStatusSucceeded);
    EXPECT_TRUE(usesJump(path));
    EXPECT_EQ(path.back(), RefAt(9.5f, 0.5f));
    // Its corners mark where the path enters the connection.
    const float from[3] = {0.5f, 0.0f, 0.5f};
    const float to[3] = {9.5f, 0.0f, 0.5f};
    float points[3 * 16];
    uint8_t flags[16];
    PolyRef refs[16];
    int count = 0;
    ASSERT_EQ(m_Query->buildStraightPath(from, to, path.data(), int(path.size()), points, flags, refs, &count, 16), NavStatusSucceeded);
    // An exact match, so the start and end points are passed over. The same position in refs and
    // in points, times 3, gives the connection's reference and the place where it is entered, x =
    // 3.5.
    const uint8_t* entry = std::find(flags, flags + count, NavStraightPathConnection);
    ASSERT_NE(entry, flags + count);
    EXPECT_EQ(refs[entry - flags], connection);
    EXPECT_FLOAT_EQ(points[3 * (entry - flags)], 3.5f);
    // One way: coming back goes round.
    ASSERT_EQ(FindPath(9.5f, 0.5f, 0.5f, 0.5f, path), NavStatusSucceeded);
    EXPECT_FALSE(usesJump(path));

    // The jump spans 3 units, so at 50 per unit it costs 150, far more than walking round through
    // row 2.
    m_Filter.setAreaCost(5, 50.0f);
    ASSERT_EQ(FindPath(0.5f, 0.5f, 9.5f, 0.5f, path), NavStatusSucceeded);
    EXPECT_FALSE(usesJump(path)) << "the area's cost";
    ASSERT_EQ(m_Mesh->setConnectionCost(connection, 0.5f), NavStatusSucceeded);
    ASSERT_EQ(FindPath(0.5f, 0.5f, 9.5f, 0.5f, path), NavStatusSucceeded);
    EXPECT_TRUE(usesJump(path)) << "the connection's own cost overrides its area's";
    m_Filter.setIncludeMask(1);
    ASSERT_EQ(FindPath(0.5f, 0.5f, 9.5f, 0.5f, path), NavStatusSucceeded);
    EXPECT_FALSE(usesJump(path)) << "a connection the filter excludes is never entered";
    m_Filter.setIncludeMask(0xFFFFFFFFu);
    m_Filter.setAreaCost(0, 40.0f);
    // A negative value puts the area's cost back in force, so the jump costs 150 again. Ground now
    // costs 40 per unit instead, which weighs on the longer walk round more than on the 3 + 3
    // units walked before and after the jump.
    ASSERT_EQ(m_Mesh->setConnectionCost(connection, -1.0f), NavStatusSucceeded);
    ASSERT_EQ(FindPath(0.5f, 0.5f, 9.5f, 0.5f, path), NavStatusSucceeded);
    EXPECT_TRUE(usesJump(path)) << "dear ground makes the jump worth its cost";
}

TEST_F(NavMeshQueryTest, EndingTowardsAnExistingPathStopsAtItsLastReachedPolygon)
{
    // Three slices reach a few cells; the old path's far part is not reached yet.
    const PolyRef tile = BeginStripSearch();
    ASSERT_EQ(m_Query->continuePathSearch(3, nullptr), NavStatusRunning);
    const PolyRef existing[] = {tile | 2, tile | 3, tile | 8, tile | 9};
    int count = 0;
    // An existing path of no entries is refused, and the search stays usable: the next call ends
    // it successfully.
    EXPECT_EQ(m_Query->endPathSearchTowards(&count, existing, 0), NavStatusFailed);
    // Three iterations from cell 0 reach cell 3 but not 8 or 9, so 3 is the last entry of the old
    // path with a node. The result runs from the search's own start, cells 0 to 3, though the old
    // path begins at 2.
    ASSERT_EQ(m_Query->endPathSearchTowards(&count, existing, 4), NavStatusSucceeded);
    EXPECT_EQ(count, 4);
    PolyRef path[8];
    ASSERT_EQ(m_Query->copyPathResult(path, &count, 8), NavStatusSucceeded);
    ASSERT_EQ(count, 4);
    EXPECT_EQ(path[0], tile | 0);
    EXPECT_EQ(path[3], tile | 3);

    const float from[3] = {0.5f, 0.0f, 0.5f};
    const float to[3] = {9.5f, 0.0f, 0.5f};
    ASSERT_EQ(m_Query->beginPathSearch(tile | 0, tile | 9, from, to, m_Filter), NavStatusRunning);
    ASSERT_EQ(m_Query->continuePathSearch(1, nullptr), NavStatusRunning);
    // One iteration reaches cell 1 at most, so neither entry has a node.
    const PolyRef far[] = {tile | 8, tile | 9};
    EXPECT_EQ(m_Query->endPathSearchTowards(&count, far, 2), NavStatusFailed) << "no polygon of the old path was reached";
}

TEST_F(NavMeshQueryTest, StraightPathsOverOnePolygonAndABrokenPath)
{
    std::vector<uint8_t> blob = Grid(3, 1);
    PolyRef tile = 0;
    ASSERT_EQ(Insert(blob, 0, &tile), NavStatusSucceeded);
    const float start[3] = {0.2f, 0.0f, 0.2f};
    const float end[3] = {0.8f, 0.0f, 0.8f};
    const PolyRef one[] = {tile | 0};
    float points[3 * 8];
    uint8_t flags[8];
    PolyRef refs[8];
    int count = 0;
    ASSERT_EQ(m_Query->buildStraightPath(start, end, one, 1, points, flags, refs, &count, 8), NavStatusSucceeded);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(flags[0], NavStraightPathStart);
    EXPECT_EQ(refs[0], tile | 0);
    EXPECT_EQ(flags[1], NavStraightPathEnd);
    // The end point of a complete path carries reference 0, because no polygon follows it.
    EXPECT_EQ(refs[1], 0u);
    EXPECT_EQ(points[3], 0.8f);
    ASSERT_EQ(m_Query->buildStraightPath(start, start, one, 1, points, flags, nullptr, &count, 8), NavStatusSucceeded);
    EXPECT_EQ(count, 1) << "an end equal to the start is one point";

    // The third entry no longer names a polygon: the path ends on the boundary of the second.
    const PolyRef broken[] = {tile | 0, tile | 1, EncodePolyRef(PolyRefSalt(tile) + 1, PolyRefTileIndex(tile), 2)};
    const float farEnd[3] = {2.5f, 0.0f, 0.5f};
    const float from[3] = {0.5f, 0.0f, 0.5f};
    ASSERT_EQ(m_Query->buildStraightPath(from, farEnd, broken, 3, points, flags, refs, &count, 8), 0x40000040u);
    ASSERT_EQ(count, 2);
    // Cell 1 covers x from 1 to 2, so the wanted end at 2.5 is pulled back to 2. The last point
    // then names cell 1 instead of carrying 0.
    EXPECT_FLOAT_EQ(points[3], 2.0f);
    EXPECT_FLOAT_EQ(points[5], 0.5f);
    EXPECT_EQ(refs[1], tile | 1);
    const PolyRef none[] = {0};
    EXPECT_EQ(m_Query->buildStraightPath(from, farEnd, none, 1, points, flags, refs, &count, 8), NavStatusFailed | NavStatusBadParam);
}

TEST_F(NavMeshQueryTest, APathRoundAWallTurnsAtItsOpenEndInOneTileOrSixteen)
{
    std::vector<std::vector<float>> cornersByLayout;
    for (const int tilesPerSide : {1, 4})
    {
        // The mesh is set up anew with another tile size, 100 for one tile and 25 for 4 x 4, so
        // the fixture's own pair is replaced. The query goes first because it points to the mesh,
        // and TearDown releases the last pair.
        destroyNavMeshQuery(m_Query);
        destroyNavMesh(m_Mesh);
        m_Mesh = createNavMesh();
        ASSERT_EQ(m_Mesh->setup({100.0f / float(tilesPerSide), 2.0f, 0.5f, 0.4f, 1.0f}), NavStatusSucceeded);
        m_Query = createNavMeshQuery(m_Mesh, 10000);
        ASSERT_NE(m_Query, nullptr);
        std::vector<std::vector<uint8_t>> blobs = WriteWalledGrid(tilesPerSide);
        for (std::vector<uint8_t>& blob : blobs)
            ASSERT_EQ(Insert(blob, 0), NavStatusSucceeded);

        std::vector<PolyRef> path;
        ASSERT_EQ(FindPath(5.0f, 5.0f, 5.0f, 95.0f, path, 1024), NavStatusSucceeded) << tilesPerSide << " tiles a side";
        const float start[3] = {5.0f, 0.0f, 5.0f};
        const float end[3] = {5.0f, 0.0f, 95.0f};
        float points[3 * 32];
        uint8_t flags[32];
        int count = 0;
        ASSERT_EQ(m_Query->buildStraightPath(start, end, path.data(), int(path.size()), points, flags, nullptr, &count, 32), NavStatusSucceeded);
        // The least that can go round the wall is the start, two corners and the end.
        ASSERT_GE(count, 4) << tilesPerSide << " tiles a side";
        EXPECT_EQ(flags[0], NavStraightPathStart);
        EXPECT_EQ(flags[count - 1], NavStraightPathEnd);
        // The path turns round the wall's end cell at its two open corners, one after the other;
        // no corner lies inside the wall.
        int turn = -1;
        // Stops one short of the end because each step also reads the following point. Exact
        // comparison works since 50, 51 and 60 have exact float values. The path runs towards
        // larger z, so the corner at 50 comes first.
        for (int i = 0; i + 1 < count; ++i)
            if (points[3 * i] == 60.0f && points[3 * i + 2] == 50.0f && points[3 * i + 3] == 60.0f && points[3 * i + 5] == 51.0f)
                turn = i;
        EXPECT_NE(turn, -1) << tilesPerSide << " tiles a side";
        for (int i = 0; i < count; ++i)
        {
            const float x = points[3 * i], z = points[3 * i + 2];
            // The comparisons are strict, so corners on the wall's outline, such as (60, 50), are
            // allowed.
            EXPECT_FALSE(x > 0.0f && x < 60.0f && z > 50.0f && z < 51.0f) << "corner " << i << " inside the wall";
        }
        cornersByLayout.emplace_back(points, points + 3 * count);
    }
    EXPECT_EQ(cornersByLayout[0], cornersByLayout[1]) << "one tile and 4 x 4 linked tiles give the same corners";
}

namespace
{
// A tile whose listed sides can link to a neighbouring tile: side 0 is its east edge and side 4
// its west edge. The tile's column and its place in the world are given separately; TileAt(1, 2,
// 2, 1, 1, {4}) is column 1 and covers x from 2 to 4 and z from 0 to 2.
std::vector<uint8_t> TileAt(int tileX, float originX, float cellSize, int cellsX, int cellsZ, std::initializer_list<int> portalSides,
    std::vector<int> removed = {})
{
    NavTileGridDescription grid;
    grid.tileX = tileX;
    grid.originX = originX;
    grid.cellSize = cellSize;
    grid.cellsX = cellsX;
    grid.cellsZ = cellsZ;
    grid.removedCells = std::move(removed);
    for (int side : portalSides)
        grid.portalSides[side] = true;
    return WriteNavMeshTile(grid);
}
} // namespace

TEST_F(NavMeshQueryTest, RaysEndInsideOrStopAtTheWallTheyLeaveThrough)
{
    std::vector<uint8_t> strip = Grid(3, 1);
    PolyRef tile = 0;
    ASSERT_EQ(Insert(strip, 0, &tile), NavStatusSucceeded);
    struct Case
    {
        const char* what;
        float from[3];
        float to[3];
        float t;
        float normalX, normalZ;
        std::vector<uint32_t> cells;
        // The expected secondRef: the end polygon again when the ray arrives, 0 at a wall with
        // nothing behind it.
        PolyRef second;
    };
    // The ray north is 3 long and meets the wall at z = 1 after 0.5, so t is 0.5 / 3 = 1/6. The
    // ray east is 5 long and leaves the strip at x = 3 after 2.5, so t is 0.5. Normals point back
    // into the polygon being left.
    const Case cases[] = {
        {"inside", {0.5f, 0, 0.5f}, {2.5f, 0, 0.5f}, 1.0f, 0, 0, {0, 1, 2}, tile | 2},
        {"north wall", {0.5f, 0, 0.5f}, {0.5f, 0, 3.5f}, 1.0f / 6.0f, 0, -1, {0}, 0},
        {"east end", {0.5f, 0, 0.5f}, {5.5f, 0, 0.5f}, 0.5f, -1, 0, {0, 1, 2}, 0},
    };
    for (const Case& c : cases)
    {
        NavRayHit hit {};
        PolyRef path[8];
        int count = 0;
        ASSERT_EQ(m_Query->castRay(tile | 0, c.from, c.to, m_Filter, &hit, path, &count, 8), NavStatusSucceeded) << c.what;
        EXPECT_NEAR(hit.t, c.t, 1e-6f) << c.what;
        EXPECT_FLOAT_EQ(hit.normalX, c.normalX) << c.what;
        EXPECT_FLOAT_EQ(hit.normalZ, c.normalZ) << c.what;
        ASSERT_EQ(size_t(count), c.cells.size()) << c.what;
        for (size_t k = 0; k < c.cells.size(); ++k)
            EXPECT_EQ(path[k], tile | c.cells[k]) << c.what;
        EXPECT_EQ(hit.firstRef, tile | c.cells.back()) << c.what;
        EXPECT_EQ(hit.secondRef, c.second) << c.what;
    }

    // The cost is the travelled share of each polygon's area cost times the length.
    NavRayHit hit {};
    PolyRef path[1];
    int count = 0;
    const float from[3] = {0.5f, 0, 0.5f};
    const float to[3] = {2.5f, 0, 0.5f};
    EXPECT_EQ(m_Query->castRay(tile | 0, from, to, m_Filter, &hit, path, &count, 1), NavStatusSucceeded | NavStatusBufferFull);
    EXPECT_EQ(count, 1);
    // The ray crosses three cells but the buffer holds one. The cost still covers the full 2 units
    // at cost 1, so a full buffer stops the recording and not the walk.
    EXPECT_NEAR(hit.pathCost, 2.0f, 1e-5f);
    EXPECT_EQ(m_Query->castRay(0, from, to, m_Filter, &hit, path, &count, 1), NavStatusFailed | NavStatusBadParam);
}

TEST_F(NavMeshQueryTest, ARayThroughAPartialBorderPortalPassesOnlyWithinIt)
{
    // One cell of 2 east of a column of two cells of 1, of which the upper one is missing: the
    // big cell's west edge is a portal for its lower half only.
    std::vector<uint8_t> west = TileAt(0, 0.0f, 1.0f, 2, 2, {0}, {3});
    std::vector<uint8_t> east = TileAt(1, 2.0f, 2.0f, 1, 1, {4});
    PolyRef westTile = 0, eastTile = 0;
    ASSERT_EQ(Insert(west, 0, &westTile), NavStatusSucceeded);
    ASSERT_EQ(Insert(east, 0, &eastTile), NavStatusSucceeded);

    NavRayHit hit {};
    PolyRef path[8];
    int count = 0;
    const float low[3] = {3.0f, 0, 0.5f};
    const float lowEnd[3] = {0.5f, 0, 0.5f};
    ASSERT_EQ(m_Query->castRay(eastTile | 0, low, lowEnd, m_Filter, &hit, path, &count, 8), NavStatusSucceeded);
    EXPECT_EQ(hit.t, 1.0f);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(path[1], westTile | 1);
    EXPECT_EQ(path[2], westTile | 0);

    const float high[3] = {3.0f, 0, 1.5f};
    const float highEnd[3] = {0.5f, 0, 1.5f};
    ASSERT_EQ(m_Query->castRay(eastTile | 0, high, highEnd, m_Filter, &hit, path, &count, 8), NavStatusSucceeded);
    // The ray is 2.5 long and reaches the edge at x = 2 after 1, giving 0.4. At z = 1.5 that edge
    // has no neighbour behind it, although the same edge let the ray at z = 0.5 through.
    EXPECT_NEAR(hit.t, 0.4f, 1e-6f);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(hit.secondRef, 0u);
    EXPECT_FLOAT_EQ(hit.normalX, 1.0f);
}

TEST_F(NavMeshQueryTest, ARayStopsAtANeighbourTheFilterRefuses)
{
    std::vector<uint8_t> first = TileAt(0, 0.0f, 1.0f, 1, 1, {0});
    NavTileGridDescription refused;
    // Built directly because TileAt has no parameter for flags.
    refused.tileX = 1;
    refused.originX = 1.0f;
    refused.flags = 2;
    refused.portalSides[4] = true;
    std::vector<uint8_t> second = WriteNavMeshTile(refused);
    PolyRef firstTile = 0, secondTile = 0;
    ASSERT_EQ(Insert(first, 0, &firstTile), NavStatusSucceeded);
    ASSERT_EQ(Insert(second, 0, &secondTile), NavStatusSucceeded);
    dtQueryFilter onlyFirst;
    onlyFirst.setIncludeMask(1);

    NavRayHit hit {};
    PolyRef path[4];
    int count = 0;
    const float from[3] = {0.5f, 0, 0.5f};
    const float to[3] = {1.5f, 0, 0.5f};
    ASSERT_EQ(m_Query->castRay(firstTile | 0, from, to, onlyFirst, &hit, path, &count, 4), NavStatusSucceeded);
    EXPECT_FLOAT_EQ(hit.t, 0.5f);
    EXPECT_EQ(hit.firstRef, firstTile | 0);
    // At a refused neighbour secondRef names that neighbour, which tells this stop from one at a
    // plain wall, where it is 0. The hit itself looks the same: the edge at x = 1 halfway along,
    // with its normal facing back.
    EXPECT_EQ(hit.secondRef, secondTile | 0);
    EXPECT_FLOAT_EQ(hit.normalX, -1.0f);
}

TEST_F(NavMeshQueryTest, SlidingEndsAtAReachablePointOrTheNearestWallPoint)
{
    std::vector<uint8_t> strip = Grid(3, 1);
    PolyRef tile = 0;
    ASSERT_EQ(Insert(strip, 0, &tile), NavStatusSucceeded);
    struct Case
    {
        const char* what;
        float to[3];
        float expected[3];
        std::vector<uint32_t> visited;
    };
    // The target north of the strip keeps its x of 1.5 and is pulled from z = 2 to the wall at z =
    // 1. The visited cells are the chain from the start to the cell reached, so cell 2 is not
    // listed there.
    const Case cases[] = {
        {"inside a neighbour", {2.2f, 0, 0.7f}, {2.2f, 0, 0.7f}, {0, 1, 2}},
        {"beyond the north wall", {1.5f, 0, 2.0f}, {1.5f, 0, 1.0f}, {0, 1}},
        {"inside the start", {0.25f, 0, 0.75f}, {0.25f, 0, 0.75f}, {0}},
    };
    const float from[3] = {0.5f, 0, 0.5f};
    for (const Case& c : cases)
    {
        float reached[3] = {};
        PolyRef visited[8];
        int count = 0;
        ASSERT_EQ(m_Query->slideAlongSurface(tile | 0, from, c.to, m_Filter, reached, visited, &count, 8), NavStatusSucceeded) << c.what;
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(reached[k], c.expected[k], 1e-5f) << c.what << " axis " << k;
        ASSERT_EQ(size_t(count), c.visited.size()) << c.what;
        for (size_t k = 0; k < c.visited.size(); ++k)
            EXPECT_EQ(visited[k], tile | c.visited[k]) << c.what;
    }

    float reached[3];
    PolyRef visited[1];
    int count = 0;
    EXPECT_EQ(m_Query->slideAlongSurface(tile | 0, from, cases[0].to, m_Filter, reached, visited, &count, 1),
        NavStatusSucceeded | NavStatusBufferFull);
    // Three cells would be listed; the one kept is the start, so a cut list still begins where the
    // move began.
    EXPECT_EQ(count, 1);
    EXPECT_EQ(visited[0], tile | 0);
    dtQueryFilter none;
    // A mask of 0 shares a bit with nothing, so the start polygon itself is refused and the move
    // fails.
    none.setIncludeMask(0);
    EXPECT_EQ(m_Query->slideAlongSurface(tile | 0, from, cases[0].to, none, reached, visited, &count, 1), NavStatusFailed);
}

TEST_F(NavMeshQueryTest, LocalNeighboursAreThoseWithPortalsInRange)
{
    std::vector<uint8_t> square = Grid(3, 3);
    PolyRef tile = 0;
    ASSERT_EQ(Insert(square, 0, &tile), NavStatusSucceeded);
    const float center[3] = {1.5f, 0, 1.5f};
    struct Case
    {
        float radius;
        int maxCount;
        NavStatus status;
        int count;
    };
    // The side cells' portals lie 0.5 away, the corner cells' 0.71.
    for (const Case& c : {Case{0.6f, 16, NavStatusSucceeded, 5}, Case{1.0f, 16, NavStatusSucceeded, 9},
             Case{1.0f, 3, NavStatusSucceeded | NavStatusBufferFull, 3}, Case{1.0f, 0, NavStatusSucceeded | NavStatusBufferFull, 0}})
    {
        PolyRef refs[16];
        PolyRef parents[16];
        // Neither a valid count nor an expected one, so the 0 of the last case has to come from
        // the query.
        int count = -1;
        EXPECT_EQ(m_Query->collectLocalNeighbours(tile | 4, center, m_Filter, refs, parents, &count, c.maxCount, c.radius), c.status)
            << c.radius << " " << c.maxCount;
        ASSERT_EQ(count, c.count) << c.radius << " " << c.maxCount;
        // With room for nothing not even the start is recorded, so the arrays hold no values to
        // read.
        if (count == 0)
            continue;
        EXPECT_EQ(refs[0], tile | 4);
        EXPECT_EQ(parents[0], 0u);
        // Side cells (odd indices) are reached from the centre, corner cells from a side cell.
        for (int k = 1; k < count; ++k)
        {
            // In a 3 x 3 grid 4 is the centre, 1, 3, 5 and 7 are the sides and 0, 2, 6 and 8 the
            // corners. Cells link only through shared edges, so a corner's parent has an odd
            // index.
            const uint32_t cell = PolyRefIndex(refs[k]);
            if (cell % 2 == 1)
                EXPECT_EQ(parents[k], tile | 4) << cell;
            else
                EXPECT_EQ(PolyRefIndex(parents[k]) % 2, 1u) << cell;
        }
    }
}

TEST_F(NavMeshQueryTest, WallSegmentsWithAndWithoutPortals)
{
    // A cell of 1 west of a cell of 2: the big cell's west edge is half portal, half wall.
    std::vector<uint8_t> west = TileAt(0, 0.0f, 1.0f, 2, 1, {0});
    std::vector<uint8_t> east = TileAt(1, 2.0f, 2.0f, 1, 1, {4});
    PolyRef westTile = 0, eastTile = 0;
    ASSERT_EQ(Insert(west, 0, &westTile), NavStatusSucceeded);
    ASSERT_EQ(Insert(east, 0, &eastTile), NavStatusSucceeded);

    struct Case
    {
        const char* what;
        PolyRef ref;
        bool withRefs;
        uint32_t includeMask;
        int count;
        int portals;
    };
    // Cell 1 of the west tile has walls north and south and portals east and west: 2 segments, or
    // 4 with portals. The big cell has three whole walls plus half of its west edge, so 4, or 5
    // with the portal half. Mask 2 turns the neighbour of cell 0 into a fourth wall; the mask
    // refuses cell 0 as well, yet the call succeeds.
    const Case cases[] = {
        {"inner and border neighbours, walls only", westTile | 1, false, 1, 2, 0},
        {"inner and border neighbours with portals", westTile | 1, true, 1, 4, 2},
        {"refused inner neighbour", westTile | 0, false, 2, 4, 0},
        {"half portal edge, walls only", eastTile | 0, false, 1, 4, 0},
        {"half portal edge with portals", eastTile | 0, true, 1, 5, 1},
    };
    for (const Case& c : cases)
    {
        dtQueryFilter filter;
        filter.setIncludeMask(c.includeMask);
        float segments[6 * 16];
        PolyRef refs[16];
        int count = 0;
        ASSERT_EQ(m_Query->collectWallSegments(c.ref, filter, segments, c.withRefs ? refs : nullptr, &count, 16), NavStatusSucceeded) << c.what;
        EXPECT_EQ(count, c.count) << c.what;
        if (c.withRefs)
        {
            EXPECT_EQ(std::count_if(refs, refs + count, [](PolyRef r) { return r != 0; }), c.portals) << c.what;
        }
    }

    // The wall half of the big cell's west edge runs from about z = 1 to z = 2.
    float segments[6 * 16];
    int count = 0;
    ASSERT_EQ(m_Query->collectWallSegments(eastTile | 0, m_Filter, segments, nullptr, &count, 16), NavStatusSucceeded);
    bool found = false;
    for (int k = 0; k < count; ++k)
    {
        const float* s = &segments[6 * k];
        // A segment is two points of x, y and z, so 0 and 3 are the x values and 2 and 5 the z
        // values. The order of the ends is left open. The end at 2 is a corner of the cell and
        // compared exactly; the end where the portal stops gets a tolerance of 0.1.
        if (s[0] == 2.0f && s[3] == 2.0f && std::min(s[2], s[5]) > 0.9f && std::min(s[2], s[5]) < 1.1f && std::max(s[2], s[5]) == 2.0f)
            found = true;
    }
    EXPECT_TRUE(found);

    // Room for two of the four wall segments, so the call fills both places and reports the buffer
    // full.
    float few[6 * 2];
    EXPECT_EQ(m_Query->collectWallSegments(eastTile | 0, m_Filter, few, nullptr, &count, 2), NavStatusSucceeded | NavStatusBufferFull);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(m_Query->collectWallSegments(0, m_Filter, few, nullptr, &count, 2), NavStatusFailed | NavStatusBadParam);
}

TEST_F(NavMeshQueryTest, ARayThroughPolygonsLinkedInALoopStopsAndCallsTheDataBad)
{
    // Two cells, the second made a copy of the first whose east edge leads back to it: a ray
    // leaving east bounces between them without getting further.
    std::vector<uint8_t> blob = Grid(2, 1);
    NavTileHeader header;
    std::memcpy(&header, blob.data(), sizeof header);
    // The blob holds the header, then the vertices, then the polygons one after another. Copying
    // the structures out and back with memcpy avoids reading them in place from a byte buffer.
    const size_t polys = sizeof(NavTileHeader) + size_t(header.vertCount) * NavTileVertexSize;
    NavPoly first, second;
    std::memcpy(&first, blob.data() + polys, sizeof first);
    std::memcpy(&second, blob.data() + polys + sizeof(NavPoly), sizeof second);
    std::memcpy(second.verts, first.verts, sizeof second.verts);
    // Edge 2 is the east edge, and a neighbour inside the tile is stored as its index plus one, so
    // 1 means polygon 0.
    second.neighbours[2] = 1;
    std::memcpy(blob.data() + polys + sizeof(NavPoly), &second, sizeof second);
    PolyRef tile = 0;
    ASSERT_EQ(Insert(blob, 0, &tile), NavStatusSucceeded);

    NavRayHit hit {};
    PolyRef path[8];
    int count = 0;
    const float from[3] = {0.5f, 0, 0.5f};
    const float to[3] = {1.5f, 0, 0.5f};
    // The ray leaves polygon 0 at x = 1, with t at 0.5. Polygon 1 has the same outline, so its way
    // out is that same edge at the same t, and it leads back to polygon 0. The ray cannot get
    // beyond 0.5, and the call has to give up instead of going round for ever.
    EXPECT_EQ(m_Query->castRay(tile | 0, from, to, m_Filter, &hit, path, &count, 8), NavStatusFailed | NavStatusBadParam);
    EXPECT_FLOAT_EQ(hit.t, 0.5f);
    // Each bounce records a polygon, so the path is full by the time the ray gives up. The status
    // is still the failure alone, without the buffer-full bit.
    EXPECT_EQ(count, 8);
}
