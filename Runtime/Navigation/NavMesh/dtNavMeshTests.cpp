/*
 * Exercises the navigation mesh through its public calls: tile insertion and erasure, reference
 * lookups, links inside and between tiles, box and nearest-polygon queries, and connections. Tile
 * blobs are built in memory by WriteNavMeshTile and handed to the mesh, which reads them in place,
 * so a blob has to outlive the use of its tile. The tile reference that comes back, OR-ed with a
 * polygon index, addresses single polygons in later calls. Link lists are walked from firstLinkOf
 * through linkAt until null. Tests that insert in a loop erase their tiles before the next round,
 * because a second tile on the same cell and surface is refused.
 */
#include "Runtime/Navigation/NavMesh/dtNavMesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <functional>
#include <set>
#include <vector>

#include "Content/NavMeshTileWriter.h"
#include "Runtime/Navigation/NavMesh/NavAllocHooks.h"
#include "Runtime/Navigation/NavMesh/NavMeshTestFixture.h"

namespace
{
// 2 x 2 quads; polygon i is cell (i % 2, i / 2).
std::vector<uint8_t> SquareTile(int32_t tileX = 0, int32_t tileY = 0)
{
    // The origin keeps its default whatever tileX and tileY are, so these tiles suit tests of
    // identity and internal links, not tests of how neighbouring tiles meet.
    NavTileGridDescription grid;
    grid.tileX = tileX;
    grid.tileY = tileY;
    grid.cellsX = 2;
    grid.cellsZ = 2;
    return WriteNavMeshTile(grid);
}

// Polygon records follow the header and the vertex array, so the offset depends on the blob's own
// vertCount. The header must still be intact when this is called. It is copied out with memcpy
// because the vector holds plain bytes, not a NavTileHeader object.
size_t FirstPolyOffset(const std::vector<uint8_t>& blob)
{
    NavTileHeader header;
    std::memcpy(&header, blob.data(), sizeof header);
    return sizeof header + NavTileVertexSize * size_t(header.vertCount);
}
} // namespace

// Every refused blob must leave the mesh as it was; the sound blob then goes into the same cell,
// which shows that no refusal left it occupied.
TEST_F(NavMeshTest, InsertionStatuses)
{
    std::vector<uint8_t> sound = SquareTile();
    // The damage function edits a private copy of the blob. Expected statuses are written as raw
    // numbers, so a changed bit value in the status constants fails here too.
    struct Case
    {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
        NavStatus expected;
    };
    // Each entry breaks one thing only. The vertex index case writes 200 into the first byte of
    // the first polygon, where its vertex indices begin; four quads can use at most 16 vertices,
    // so 200 is out of range.
    const std::vector<Case> cases = {
        {"magic", [](std::vector<uint8_t>& b) { b[0] ^= 1; }, 0x80000001u},
        {"version", [](std::vector<uint8_t>& b) { b[4] = 15; }, 0x80000002u},
        {"size", [](std::vector<uint8_t>& b) { b.resize(b.size() + 4); }, 0x80000000u},
        {"seven vertices", [](std::vector<uint8_t>& b) { b[FirstPolyOffset(b) + offsetof(NavPoly, vertCount)] = 7; }, 0x80000000u},
        {"vertex index", [](std::vector<uint8_t>& b) { b[FirstPolyOffset(b)] = 200; }, 0x80000000u},
    };
    for (const Case& c : cases)
    {
        // A fresh copy per case keeps one kind of damage from hiding the next.
        std::vector<uint8_t> blob = sound;
        c.damage(blob);
        EXPECT_EQ(Insert(blob, 0), c.expected) << c.name;
        EXPECT_EQ(m_Mesh->tileCount(), 0) << c.name;
        EXPECT_EQ(m_Mesh->tileAt(0, 0, 0), nullptr) << c.name;
    }
    PolyRef ref = 0;
    EXPECT_EQ(Insert(sound, 0, &ref), 0x40000000u);
    EXPECT_NE(ref, 0u);
    EXPECT_EQ(m_Mesh->tileRefAt(0, 0, 0), ref);
    // The second blob has equal content but its own memory, so the refusal comes from the occupied
    // cell and surface and not from a repeated pointer.
    std::vector<uint8_t> again = SquareTile();
    EXPECT_EQ(Insert(again, 0), 0x80000000u) << "the same tile and surface";
    EXPECT_EQ(m_Mesh->tileCount(), 1);

    // Read in place as 32-bit records: a blob off its alignment is refused.
    std::vector<uint8_t> shifted(sound.size() + 1);
    // Copying to one byte past the start gives an odd address. Surface 5 is still free, so an
    // occupied cell cannot be the reason for the refusal.
    std::memcpy(shifted.data() + 1, sound.data(), sound.size());
    EXPECT_EQ(m_Mesh->insertTile(shifted.data() + 1, int32_t(sound.size()), 0, 5, nullptr), NavStatusFailed | NavStatusBadParam);
}

// The surface id is part of a tile's key: the same x and y may be filled once per surface, and
// each lookup must name the surface it wants.
TEST_F(NavMeshTest, AnotherSurfaceHoldsItsOwnTileAtTheSameCell)
{
    std::vector<uint8_t> first = SquareTile(2, 3);
    std::vector<uint8_t> second = SquareTile(2, 3);
    PolyRef a = 0, b = 0;
    ASSERT_EQ(Insert(first, 1, &a), NavStatusSucceeded);
    ASSERT_EQ(Insert(second, 2, &b), NavStatusSucceeded);
    EXPECT_NE(a, b);
    EXPECT_EQ(m_Mesh->tileRefAt(1, 2, 3), a);
    EXPECT_EQ(m_Mesh->tileRefAt(2, 2, 3), b);
    // Surface 3 received nothing, so the lookup must not fall back to a tile of surface 1 or 2 at
    // that cell.
    EXPECT_EQ(m_Mesh->tileAt(3, 2, 3), nullptr);
    EXPECT_EQ(m_Mesh->tileByRef(b)->surfaceId, 2);
    // Internal links stay inside each tile.
    for (const NavLink* link = m_Mesh->firstLinkOf(b); link != nullptr; link = m_Mesh->linkAt(link->next))
        EXPECT_EQ(PolyRefTileIndex(link->target), PolyRefTileIndex(b));
}

TEST_F(NavMeshTest, InternalEdgesLinkInEdgeOrder)
{
    std::vector<uint8_t> blob = SquareTile();
    PolyRef tile = 0;
    ASSERT_EQ(Insert(blob, 0, &tile), NavStatusSucceeded);
    // Edges run west, north, east, south.
    struct Expected
    {
        int poly;
        std::vector<std::pair<int, int>> edgeAndTarget;
    };
    // Pairs are edge number, then target polygon. Polygon 0 is cell (0, 0): its north edge 1 leads
    // to cell (0, 1), polygon 2, and its east edge 2 to cell (1, 0), polygon 1. Its west and south
    // edges lie on the tile's rim and get no link.
    const Expected cases[] = {
        {0, {{1, 2}, {2, 1}}},
        {1, {{0, 0}, {1, 3}}},
        {2, {{2, 3}, {3, 0}}},
        {3, {{0, 2}, {3, 1}}},
    };
    for (const Expected& c : cases)
    {
        std::vector<std::pair<int, int>> seen;
        for (const NavLink* link = m_Mesh->firstLinkOf(tile | PolyRef(c.poly)); link != nullptr; link = m_Mesh->linkAt(link->next))
        {
            EXPECT_EQ(link->side, NavLinkInsideTile);
            // Masking off the polygon index leaves the tile reference, so this holds only if the
            // link stays within the same tile and carries its current salt.
            EXPECT_EQ(link->target & ~PolyRefIndexMask, tile);
            seen.emplace_back(link->edge, int(PolyRefIndex(link->target)));
        }
        // Comparing vectors checks the order of the list as well as its content.
        EXPECT_EQ(seen, c.edgeAndTarget) << "polygon " << c.poly;
    }
}

TEST_F(NavMeshTest, ReferenceLookups)
{
    std::vector<uint8_t> blob = SquareTile();
    PolyRef tile = 0;
    ASSERT_EQ(Insert(blob, 0, &tile), NavStatusSucceeded);
    const dtMeshTile* outTile = nullptr;
    const NavPoly* outPoly = nullptr;
    // Polygon 3 is the last of the four, the highest index that still resolves.
    EXPECT_EQ(m_Mesh->tileAndPolyByRef(tile | 3, &outTile, &outPoly), NavStatusSucceeded);
    EXPECT_EQ(outTile, m_Mesh->tileByRef(tile));
    EXPECT_EQ(outPoly, &outTile->polys[3]);
    // Each of these differs from a good reference in one field: a salt that is one ahead, or a
    // tile index past the slots in use.
    const PolyRef wrongSalt = EncodePolyRef(PolyRefSalt(tile) + 1, PolyRefTileIndex(tile), 0);
    const PolyRef beyondPool = EncodePolyRef(PolyRefSalt(tile), 1000, 0);
    // The null reference gets the bare failure value, while the others get a different one. Index
    // 4 is the first past the last polygon, and a connection reference names no tile polygon even
    // though it may be valid elsewhere.
    const struct
    {
        PolyRef ref;
        NavStatus status;
    } cases[] = {{0, 0x80000000u}, {tile | 4, 0x80000008u}, {wrongSalt, 0x80000008u}, {beyondPool, 0x80000008u},
        {EncodeConnectionRef(1, 0), 0x80000008u}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(m_Mesh->tileAndPolyByRef(c.ref, &outTile, &outPoly), c.status) << std::hex << c.ref;
        EXPECT_FALSE(m_Mesh->isValidRef(c.ref)) << std::hex << c.ref;
        // Asking a bad reference for links yields null, so the usual walking loop simply runs zero
        // times on it.
        EXPECT_EQ(m_Mesh->firstLinkOf(c.ref), nullptr);
    }
    EXPECT_TRUE(m_Mesh->isValidRef(tile | 3));
}

// A tile slot is reused, and the salt tells its successive tenants apart: a reference kept from
// before the erase must not resolve to the tile that takes the slot next.
TEST_F(NavMeshTest, ErasingInvalidatesReferencesAndAdvancesTheSalt)
{
    std::vector<uint8_t> blob = SquareTile();
    PolyRef first = 0;
    ASSERT_EQ(Insert(blob, 0, &first), NavStatusSucceeded);
    uint8_t* data = nullptr;
    int32_t size = 0;
    // The tile was inserted without NavTileFreeData, so the caller keeps ownership and gets
    // pointer and size back.
    ASSERT_EQ(m_Mesh->eraseTile(first, &data, &size), NavStatusSucceeded);
    EXPECT_EQ(data, blob.data()) << "a blob the mesh does not own is handed back";
    EXPECT_EQ(size_t(size), blob.size());
    EXPECT_FALSE(m_Mesh->isValidRef(first | 1));
    EXPECT_EQ(m_Mesh->tileAt(0, 0, 0), nullptr);
    EXPECT_EQ(m_Mesh->tileCount(), 0);
    EXPECT_EQ(m_Mesh->eraseTile(first, nullptr, nullptr), 0x80000008u) << "erased twice";

    PolyRef second = 0;
    ASSERT_EQ(Insert(blob, 0, &second), NavStatusSucceeded);
    // Same slot, next salt: the two references differ in the salt alone.
    EXPECT_EQ(PolyRefTileIndex(second), PolyRefTileIndex(first));
    EXPECT_EQ(PolyRefSalt(second), PolyRefSalt(first) + 1);

    // The salt runs up to 65535 and then starts over at 1, never 0.
    PolyRef ref = second;
    // Each erase and insert advances the salt by one, so the loop makes tens of thousands of
    // rounds. ASSERT is used inside it to stop at the first failure, and also because a failed
    // insert would leave ref stale and the loop without an end.
    while (PolyRefSalt(ref) != 0xFFFF)
    {
        ASSERT_EQ(m_Mesh->eraseTile(ref, nullptr, nullptr), NavStatusSucceeded);
        ASSERT_EQ(Insert(blob, 0, &ref), NavStatusSucceeded);
    }
    // One more round starting from salt 65535 performs the wrap itself.
    ASSERT_EQ(m_Mesh->eraseTile(ref, nullptr, nullptr), NavStatusSucceeded);
    ASSERT_EQ(Insert(blob, 0, &ref), NavStatusSucceeded);
    // Skipping 0 keeps a tile reference from ever equalling 0, the value that findNearestPoly
    // returns for no polygon.
    EXPECT_EQ(PolyRefSalt(ref), 1u);
    EXPECT_TRUE(m_Mesh->isValidRef(ref | 2));
    // Links came back with the tile and went with every erase: the pool did not grow past one tile's.
    EXPECT_NE(m_Mesh->firstLinkOf(ref), nullptr);
}

TEST_F(NavMeshTest, AnOwnedBlobIsFreedWithItsTile)
{
    const std::vector<uint8_t> blob = SquareTile();
    // With NavTileFreeData the mesh releases the blob itself, so the memory has to come from
    // NavAlloc and not from a vector, which would free it a second time.
    auto* owned = static_cast<uint8_t*>(NavAlloc(blob.size()));
    ASSERT_NE(owned, nullptr);
    std::memcpy(owned, blob.data(), blob.size());
    PolyRef ref = 0;
    ASSERT_EQ(m_Mesh->insertTile(owned, int32_t(blob.size()), NavTileFreeData, 0, &ref), NavStatusSucceeded);
    // Both outputs start with wrong values, which proves that eraseTile writes null and 0 and does
    // not merely leave them alone. A non-null pointer here would invite the caller to use freed
    // memory.
    uint8_t* data = owned;
    int32_t size = -1;
    ASSERT_EQ(m_Mesh->eraseTile(ref, &data, &size), NavStatusSucceeded);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0);
    // The hooks track live blocks by address, so a count of zero means the blob went back through
    // them.
    EXPECT_EQ(CountingHooks::live.count(owned), 0u);
}

TEST_F(NavMeshTest, ExhaustedMemoryLeavesTheMeshUnchanged)
{
    std::vector<uint8_t> blob = SquareTile();
    // Allocations fail from this running count onwards. Setting it to the current count makes the
    // very next one fail; adding 1 or 2 further down lets that many succeed first. The count is
    // read again before each attempt, so earlier attempts do not shift the failure point.
    CountingHooks::failFrom = CountingHooks::allocations;
    // 7 is a marker: a failed insert must leave the caller's reference untouched.
    PolyRef ref = 7;
    EXPECT_EQ(Insert(blob, 0, &ref), NavStatusFailed | NavStatusNoMemory);
    EXPECT_EQ(ref, 7u);
    EXPECT_EQ(m_Mesh->tileCount(), 0);
    EXPECT_EQ(m_Mesh->tileAt(0, 0, 0), nullptr);
    // The first-link array is had, the slot pool cannot grow.
    CountingHooks::failFrom = CountingHooks::allocations + 1;
    EXPECT_EQ(Insert(blob, 0), 0x80000004u);
    EXPECT_EQ(m_Mesh->tileAt(0, 0, 0), nullptr);
    // Links that cannot be had are skipped; the tile itself goes in.
    CountingHooks::failFrom = CountingHooks::allocations + 2;
    // An insert that succeeds may therefore have no links at all, and callers must not take an
    // empty list as proof that the reference is bad.
    ASSERT_EQ(Insert(blob, 0, &ref), NavStatusSucceeded);
    EXPECT_EQ(m_Mesh->firstLinkOf(ref), nullptr);
}

// Uses TEST without the fixture, so only the null passed below decides which allocator serves the
// mesh. It is set before creation, so the mesh is created, set up and destroyed under the same
// setting.
TEST(NavMeshHooks, TheEngineAllocatorServesAMeshWhenNoHooksAreInstalled)
{
    SetNavAllocHooks(nullptr);
    dtNavMesh* mesh = createNavMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->setup({4.0f, 2.0f, 0.5f, 0.4f, 1.0f}), NavStatusSucceeded);
    destroyNavMesh(mesh);
    // Destroying null must be accepted and do nothing.
    destroyNavMesh(nullptr);
}

namespace
{
// A 4 x 4-cell tile of 1 x 1 cells at tile (x, 0) with portals on its west and east borders.
std::vector<uint8_t> RowTile(int32_t tileX, float height = 0.0f)
{
    NavTileGridDescription grid;
    grid.tileX = tileX;
    grid.cellsX = 4;
    grid.cellsZ = 4;
    // Four cells of size 1 make a tile 4 wide, so tile 0 covers x from 0 to 4 and tile 1 from 4 to
    // 8, and their borders coincide.
    grid.originX = 4.0f * float(tileX);
    grid.height = height;
    // The indices are link side numbers: 0 is the east border and 4 the west, as the side checks
    // in the border tests show.
    grid.portalSides[0] = true;
    grid.portalSides[4] = true;
    return WriteNavMeshTile(grid);
}

// The link is held by value, so the collected list does not depend on the mesh's link storage once
// it has been gathered.
struct BorderLink
{
    int poly;
    NavLink link;
};

// Gathers links in polygon order and leaves out those inside the tile. The tile reference must be
// live, since the header is read without a check.
std::vector<BorderLink> BorderLinksOf(const dtNavMesh& mesh, PolyRef tile)
{
    std::vector<BorderLink> links;
    for (int poly = 0; poly < mesh.tileByRef(tile)->header->polyCount; ++poly)
        for (const NavLink* link = mesh.firstLinkOf(tile | PolyRef(poly)); link != nullptr; link = mesh.linkAt(link->next))
            if (link->side != NavLinkInsideTile)
                links.push_back({poly, *link});
    return links;
}
} // namespace

// The tiles go in one after the other, so the links of the west tile have to be added to a tile
// that is already there, and both directions must appear.
TEST_F(NavMeshTest, ANeighbourInsertedLaterGainsBorderLinksAndLosesThemWhenErased)
{
    std::vector<uint8_t> west = RowTile(0);
    std::vector<uint8_t> east = RowTile(1);
    PolyRef westRef = 0, eastRef = 0;
    ASSERT_EQ(Insert(west, 0, &westRef), NavStatusSucceeded);
    EXPECT_TRUE(BorderLinksOf(*m_Mesh, westRef).empty());
    ASSERT_EQ(Insert(east, 0, &eastRef), NavStatusSucceeded);

    // The west tile's east column (polygons 3, 7, 11, 15) meets the east tile's west column (0, 4, 8, 12).
    const std::vector<BorderLink> westLinks = BorderLinksOf(*m_Mesh, westRef);
    ASSERT_EQ(westLinks.size(), 4u);
    for (const BorderLink& b : westLinks)
    {
        // Polygons are numbered row by row, four to a row, so column 3 is the east one. Polygon 7,
        // at the end of row 1, must lead to polygon 4 of the other tile, the start of the same
        // row: 7 - 3 = 4.
        EXPECT_EQ(b.poly % 4, 3);
        EXPECT_EQ(b.link.target, eastRef | PolyRef(b.poly - 3));
        EXPECT_EQ(b.link.side, 0);
        EXPECT_EQ(b.link.edge, 2) << "the east edge";
        // The range 0 to 255 spans the whole edge, because both tiles have cells of equal size.
        EXPECT_EQ(b.link.portalMin, 0);
        EXPECT_EQ(b.link.portalMax, 255);
    }
    const std::vector<BorderLink> eastLinks = BorderLinksOf(*m_Mesh, eastRef);
    ASSERT_EQ(eastLinks.size(), 4u);
    for (const BorderLink& b : eastLinks)
    {
        // The reverse of the mapping above: polygon 4 leads back to 4 + 3 = 7.
        EXPECT_EQ(b.link.target, westRef | PolyRef(b.poly + 3));
        EXPECT_EQ(b.link.side, 4);
        EXPECT_EQ(b.link.edge, 0) << "the west edge";
    }

    // Erasing a tile must also clean the lists of its neighbours, or the west tile would keep
    // links to a reference that no longer resolves.
    ASSERT_EQ(m_Mesh->eraseTile(eastRef, nullptr, nullptr), NavStatusSucceeded);
    EXPECT_TRUE(BorderLinksOf(*m_Mesh, westRef).empty());
    // Internal links stay: polygon 0 still reaches polygons 4 and 1.
    int internal = 0;
    // A tile reference has polygon index 0, so used as it is it walks the links of polygon 0.
    for (const NavLink* link = m_Mesh->firstLinkOf(westRef); link != nullptr; link = m_Mesh->linkAt(link->next))
        ++internal;
    EXPECT_EQ(internal, 2);
}

TEST_F(NavMeshTest, BorderEdgesLinkOnlyOnOneSurfaceAndWithinAStep)
{
    // links is the number expected on each side: 4 when all four rows join, 0 when none does.
    struct Case
    {
        const char* name;
        float eastHeight;
        int32_t eastSurface;
        size_t links;
    };
    // Cell size 1: a step of up to one cell links, more at both ends does not.
    const Case cases[] = {
        {"level", 0.0f, 0, 4},
        {"half a cell up", 0.5f, 0, 4},
        {"one cell down", -1.0f, 0, 4},
        {"a cell and a half up", 1.5f, 0, 0},
        {"another surface", 0.0f, 1, 0},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> west = RowTile(0);
        std::vector<uint8_t> east = RowTile(1, c.eastHeight);
        PolyRef westRef = 0, eastRef = 0;
        ASSERT_EQ(Insert(west, 0, &westRef), NavStatusSucceeded) << c.name;
        ASSERT_EQ(Insert(east, c.eastSurface, &eastRef), NavStatusSucceeded) << c.name;
        EXPECT_EQ(BorderLinksOf(*m_Mesh, westRef).size(), c.links) << c.name;
        // Both tiles are counted, so a link made in one direction only would show.
        EXPECT_EQ(BorderLinksOf(*m_Mesh, eastRef).size(), c.links) << c.name;
        // Both cells must be free again for the next round, and the blobs die at the end of this
        // one.
        ASSERT_EQ(m_Mesh->eraseTile(westRef, nullptr, nullptr), NavStatusSucceeded);
        ASSERT_EQ(m_Mesh->eraseTile(eastRef, nullptr, nullptr), NavStatusSucceeded);
    }
}

TEST_F(NavMeshTest, APortalMeetingHalfAnEdgeCoversThatHalf)
{
    // East tile of 2 x 2 cells of size 2 over the west tile's 4 x 4 of size 1: each east edge
    // meets two west edges, each covering half of it.
    std::vector<uint8_t> west = RowTile(0);
    // Two cells of size 2 also make 4, so this tile fills the same area as a RowTile at x 1, with
    // half as many edges along the shared border.
    NavTileGridDescription grid;
    grid.tileX = 1;
    grid.cellsX = 2;
    grid.cellsZ = 2;
    grid.cellSize = 2.0f;
    grid.originX = 4.0f;
    grid.portalSides[4] = true;
    std::vector<uint8_t> east = WriteNavMeshTile(grid);
    PolyRef westRef = 0, eastRef = 0;
    ASSERT_EQ(Insert(west, 0, &westRef), NavStatusSucceeded);
    ASSERT_EQ(Insert(east, 0, &eastRef), NavStatusSucceeded);
    const std::vector<BorderLink> eastLinks = BorderLinksOf(*m_Mesh, eastRef);
    // Two east polygons, each meeting two west edges, give four links.
    ASSERT_EQ(eastLinks.size(), 4u);
    // The set folds the four links into their distinct ranges. Half of 255 is 127.5, stored as 127
    // for both halves, so they meet without a gap.
    std::set<std::pair<int, int>> portals;
    for (const BorderLink& b : eastLinks)
        portals.emplace(b.link.portalMin, b.link.portalMax);
    EXPECT_EQ(portals, (std::set<std::pair<int, int>> {{0, 127}, {127, 255}}));
}

namespace
{
// Keeps the size of each batch in order of arrival, and the references in a set. Comparing the
// set's size with the sum of the batches shows whether a polygon was reported twice.
class RecordingCallback : public dtQueryCallback
{
public:
    void process(const dtMeshTile*, const PolyRef* refs, const NavPoly* const*, int count) override
    {
        batches.push_back(count);
        refsSeen.insert(refs, refs + count);
    }
    std::vector<int> batches;
    std::set<PolyRef> refsSeen;
};
} // namespace

TEST_F(NavMeshTest, NearestPolygonWithAndWithoutABoxTree)
{
    // The box tree is only a way to find candidates sooner, so each expectation is the same with
    // and without it.
    for (bool boxTree : {false, true})
    {
        NavTileGridDescription grid;
        grid.cellsX = 2;
        grid.cellsZ = 2;
        grid.boxTree = boxTree;
        // The last cell bulges up at its centre.
        grid.centreHeights = {0.0f, 0.0f, 0.0f, 0.5f};
        std::vector<uint8_t> blob = WriteNavMeshTile(grid);
        PolyRef tile = 0;
        ASSERT_EQ(Insert(blob, 0, &tile), NavStatusSucceeded);
        const float extents[3] = {0.2f, 2.0f, 0.2f};

        // This point hangs 1 above the flat cell (0, 0), so the nearest point lies straight below
        // it, with x and z unchanged.
        const float overFirst[3] = {0.4f, 1.0f, 0.3f};
        float point[3] = {};
        EXPECT_EQ(m_Mesh->findNearestPoly(overFirst, extents, point), tile | 0) << boxTree;
        EXPECT_FLOAT_EQ(point[0], 0.4f);
        EXPECT_FLOAT_EQ(point[1], 0.0f);
        EXPECT_FLOAT_EQ(point[2], 0.3f);

        // The detail surface, not the polygon's plane, gives the height.
        const float overBulge[3] = {1.5f, 2.0f, 1.5f};
        // (1.5, 1.5) is the centre of cell (1, 1), which is polygon 3, where the surface is raised
        // to 0.5.
        EXPECT_EQ(m_Mesh->findNearestPoly(overBulge, extents, point), tile | 3) << boxTree;
        EXPECT_FLOAT_EQ(point[1], 0.5f);

        // Well outside the 2 x 2 tile: the result is 0 and the output point keeps its old content,
        // so callers must test the reference before they read the point.
        const float beside[3] = {5.0f, 0.0f, 5.0f};
        float untouched[3] = {9, 9, 9};
        EXPECT_EQ(m_Mesh->findNearestPoly(beside, extents, untouched), 0u) << boxTree;
        EXPECT_EQ(untouched[0], 9.0f);
        ASSERT_EQ(m_Mesh->eraseTile(tile, nullptr, nullptr), NavStatusSucceeded);
    }
}

TEST_F(NavMeshTest, BoxQueryVisitsOnlyTheInsertedTilesAndBatchesBy32)
{
    NavTileGridDescription grid;
    grid.cellsX = 10;
    grid.cellsZ = 10;
    grid.cellSize = 0.4f;
    grid.boxTree = true;
    std::vector<uint8_t> blob = WriteNavMeshTile(grid);
    ASSERT_EQ(Insert(blob, 0), NavStatusSucceeded);
    // A box over billions of tile cells walks only the one inserted tile.
    const float center[3] = {0, 0, 0};
    // With tiles 4 wide this reaches 2.5e11 tile cells each way, more than a 32-bit tile
    // coordinate can hold, so neither a plain conversion nor a loop over the cells would do.
    const float extents[3] = {1e12f, 1e12f, 1e12f};
    RecordingCallback callback;
    EXPECT_EQ(m_Mesh->collectPolysInBox(center, extents, callback), NavStatusSucceeded);
    // 10 x 10 cells are 100 polygons: three full batches make 96, and the last carries the
    // remaining 4.
    EXPECT_EQ(callback.batches, (std::vector<int> {32, 32, 32, 4}));
    EXPECT_EQ(callback.refsSeen.size(), 100u);

}

TEST_F(NavMeshTest, ASmallBoxMeetsTheCellsItTouches)
{
    for (bool boxTree : {false, true})
    {
        NavTileGridDescription grid;
        grid.cellsX = 10;
        grid.cellsZ = 10;
        grid.cellSize = 0.4f;
        grid.boxTree = boxTree;
        std::vector<uint8_t> blob = WriteNavMeshTile(grid);
        PolyRef tile = 0;
        ASSERT_EQ(Insert(blob, 0, &tile), NavStatusSucceeded);
        RecordingCallback corner;
        // (0.4, 0.4) is the corner shared by four cells. The box from 0.3 to 0.5 reaches columns 0
        // and 1 in rows 0 and 1, which are polygons 0, 1, 10 and 11.
        const float center[3] = {0.4f, 0.0f, 0.4f};
        const float extents[3] = {0.1f, 0.1f, 0.1f};
        m_Mesh->collectPolysInBox(center, extents, corner);
        std::set<uint32_t> cells;
        for (PolyRef ref : corner.refsSeen)
            cells.insert(PolyRefIndex(ref));
        if (!boxTree)
            EXPECT_EQ(cells, (std::set<uint32_t> {0, 1, 10, 11}));
        else
        {
            // Quantised boxes round outwards by up to a quantisation step, never further.
            for (uint32_t cell : {0u, 1u, 10u, 11u})
                EXPECT_EQ(cells.count(cell), 1u) << cell;
            // With the tree, extra cells are allowed but only near the corner, in columns and rows
            // 0 to 3. A missing cell would be an error, a few too many are not.
            for (uint32_t cell : cells)
                EXPECT_TRUE(cell % 10 <= 3 && cell / 10 <= 3) << cell;
        }
        ASSERT_EQ(m_Mesh->eraseTile(tile, nullptr, nullptr), NavStatusSucceeded);
    }
}

TEST_F(NavMeshTest, BoxQueryOnAnEmptyMeshVisitsNothing)
{
    RecordingCallback callback;
    const float center[3] = {0, 0, 0};
    const float extents[3] = {100, 100, 100};
    // Finding nothing counts as success; the callback is just never called.
    EXPECT_EQ(m_Mesh->collectPolysInBox(center, extents, callback), NavStatusSucceeded);
    EXPECT_TRUE(callback.batches.empty());
}

TEST_F(NavMeshTest, FlagsAreasVerticesAndNeighboursByReference)
{
    NavTileGridDescription grid;
    grid.cellsX = 2;
    grid.cellsZ = 2;
    grid.flags = 5;
    grid.area = 3;
    std::vector<uint8_t> blob = WriteNavMeshTile(grid);
    PolyRef tile = 0;
    ASSERT_EQ(Insert(blob, 0, &tile), NavStatusSucceeded);
    EXPECT_EQ(m_Mesh->polyFlags(tile | 2), 5u);
    EXPECT_EQ(m_Mesh->polyArea(tile | 2), 3);
    // 99 matches neither expected value, so a getter that leaves its outputs alone is noticed.
    uint32_t flags = 99;
    uint8_t area = 99;
    m_Mesh->polyFlagsAndArea(tile | 2, &flags, &area);
    EXPECT_EQ(flags, 5u);
    EXPECT_EQ(area, 3);
    m_Mesh->polyFlagsAndArea(tile | 4, &flags, &area);
    EXPECT_EQ(flags, 0u) << "an index beyond the polygons clears the outputs";
    EXPECT_EQ(area, 0);
    // A reference that names no polygon yields flags 0, the same as a polygon that has none.
    EXPECT_EQ(m_Mesh->polyFlags(0), 0u);

    // Polygon 0 is cell (0, 0); edges run west, north, east, south.
    float verts[3 * NavMaxPolyVertices];
    PolyRef neighbours[NavMaxPolyVertices * 2];
    // The marker 77 reveals which entries were written.
    std::fill(std::begin(neighbours), std::end(neighbours), PolyRef(77));
    // The last argument is the room per edge: with 2, edge e owns entries 2e and 2e + 1, and
    // unused ones become 0. The call returns the vertex count.
    ASSERT_EQ(m_Mesh->polyVertsAndNeighbours(tile | 0, verts, neighbours, 2), 4);
    const dtMeshTile* outTile = nullptr;
    const NavPoly* outPoly = nullptr;
    ASSERT_EQ(m_Mesh->tileAndPolyByRef(tile | 0, &outTile, &outPoly), NavStatusSucceeded);
    for (int v = 0; v < 4; ++v)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(verts[3 * v + k], outTile->verts[3 * outPoly->verts[v] + k]);
    // Edge 1, north, puts polygon 2 into entry 2, and edge 2, east, puts polygon 1 into entry 4.
    // West and south have no neighbour. Four edges of two entries fill indices 0 to 7, so index 8
    // must keep its marker.
    const PolyRef expected[] = {0, 0, tile | 2, 0, tile | 1, 0, 0, 0};
    EXPECT_TRUE(std::equal(std::begin(expected), std::end(expected), neighbours));
    EXPECT_EQ(neighbours[8], 77u) << "only vertex count x perEdge entries are written";
    EXPECT_EQ(m_Mesh->polyVertsAndNeighbours(tile | 9, verts, nullptr, 0), 0);

    const dtMeshTile* uncheckedTile = nullptr;
    const NavPoly* uncheckedPoly = nullptr;
    m_Mesh->tileAndPolyByRefUnchecked(tile | 0, &uncheckedTile, &uncheckedPoly);
    EXPECT_EQ(uncheckedTile, outTile);
    EXPECT_EQ(uncheckedPoly, outPoly);
    // For a connection reference even the unchecked lookup resets both outputs to null, so the
    // tile found before does not linger.
    m_Mesh->tileAndPolyByRefUnchecked(EncodeConnectionRef(1, 0), &uncheckedTile, &uncheckedPoly);
    EXPECT_EQ(uncheckedTile, nullptr);
    EXPECT_EQ(uncheckedPoly, nullptr);
}

namespace
{
// 4 x 4 cells of 1: one whole tile of the test mesh (tile size 4), portals on the east and west.
std::vector<uint8_t> FullTile(int32_t tileX)
{
    NavTileGridDescription grid;
    grid.tileX = tileX;
    grid.cellsX = 4;
    grid.cellsZ = 4;
    grid.originX = 4.0f * float(tileX);
    grid.portalSides[0] = true;
    grid.portalSides[4] = true;
    return WriteNavMeshTile(grid);
}

// Both ends lie at height 0 and z 1.5, in row 1, so an end at x falls in polygon 4 + floor(x) of
// tile 0: 0.5 gives polygon 4 and 3.5 gives polygon 7. The cost of -1 means no override, and the
// area's cost applies.
NavConnectionParams Jump(float startX, float endX, uint8_t direction)
{
    NavConnectionParams params {};
    params.start[0] = startX;
    params.start[2] = 1.5f;
    params.end[0] = endX;
    params.end[2] = 1.5f;
    params.radius = 0.3f;
    params.costOverride = -1.0f;
    params.direction = direction;
    params.flags = 1u << 4;
    params.area = 4;
    params.userId = 42;
    return params;
}

// Counts instead of stopping at the first match, so that a link added twice is noticed. An owner
// that does not resolve gives 0.
int LinksTo(const dtNavMesh& mesh, PolyRef owner, PolyRef target)
{
    int count = 0;
    for (const NavLink* link = mesh.firstLinkOf(owner); link != nullptr; link = mesh.linkAt(link->next))
        count += link->target == target ? 1 : 0;
    return count;
}

int LinkCount(const dtNavMesh& mesh, PolyRef owner)
{
    int count = 0;
    for (const NavLink* link = mesh.firstLinkOf(owner); link != nullptr; link = mesh.linkAt(link->next))
        ++count;
    return count;
}
} // namespace

TEST_F(NavMeshTest, AConnectionNeedsATile)
{
    // With no tile at either end nothing is created. One end on a tile is enough, as the tests
    // with a missing or unreachable end show.
    EXPECT_EQ(m_Mesh->addConnection(Jump(1.5f, 2.5f, 0)), 0u);
    EXPECT_EQ(m_Mesh->connectionChangeCounter(), 1) << "nothing was added";
    EXPECT_EQ(m_Mesh->connectionByRef(EncodeConnectionRef(1, 0)), nullptr);
}

TEST_F(NavMeshTest, OneWayConnectionsHaveThreeLinksBidirectionalFour)
{
    std::vector<uint8_t> blob = FullTile(0);
    PolyRef tile = 0;
    ASSERT_EQ(Insert(blob, 0, &tile), NavStatusSucceeded);
    // The cast gives both elements one type, which a braced list in a range-for needs.
    for (const uint8_t direction : {uint8_t(0), NavConnectionBidirectional})
    {
        const PolyRef ref = m_Mesh->addConnection(Jump(0.5f, 3.5f, direction));
        ASSERT_NE(ref, 0u);
        EXPECT_TRUE(IsConnectionRef(ref));
        EXPECT_TRUE(m_Mesh->isValidRef(ref));
        const NavConnection* connection = m_Mesh->connectionByRef(ref);
        ASSERT_NE(connection, nullptr);
        // Cells (0, 1) and (3, 1) are polygons 4 and 7.
        EXPECT_EQ(connection->startPoly, tile | 4);
        EXPECT_EQ(connection->endPoly, tile | 7);
        EXPECT_EQ(connection->startOnMesh[0], 0.5f);
        // The connection's own list leads to both ends whatever the direction. The polygons hold
        // the rest: one link at the start, plus one at the end if bidirectional, which makes three
        // or four in total.
        EXPECT_EQ(LinkCount(*m_Mesh, ref), 2);
        EXPECT_EQ(LinksTo(*m_Mesh, tile | 4, ref), 1);
        EXPECT_EQ(LinksTo(*m_Mesh, tile | 7, ref), direction == 0 ? 0 : 1) << "a one-way connection is entered at its start only";
        EXPECT_EQ(m_Mesh->polyFlags(ref), 1u << 4);
        EXPECT_EQ(m_Mesh->polyArea(ref), 4);
        EXPECT_EQ(m_Mesh->polyVertsAndNeighbours(ref, nullptr, nullptr, 0), 0);

        float from[3], to[3];
        // The first argument is the polygon one comes from, and it decides which end is reported
        // as the origin.
        ASSERT_EQ(m_Mesh->connectionEndPoints(tile | 4, ref, from, to), NavStatusSucceeded);
        EXPECT_EQ(from[0], 0.5f);
        EXPECT_EQ(to[0], 3.5f);
        ASSERT_EQ(m_Mesh->connectionEndPoints(tile | 7, ref, from, to), NavStatusSucceeded);
        EXPECT_EQ(from[0], 3.5f) << "arriving from the end runs backwards";
        EXPECT_EQ(to[0], 0.5f);
        // Polygon 5 touches neither end. That is a plain failure without the bad-parameter bit,
        // unlike the removed connection below.
        EXPECT_EQ(m_Mesh->connectionEndPoints(tile | 5, ref, from, to), NavStatusFailed);

        ASSERT_EQ(m_Mesh->removeConnection(ref), NavStatusSucceeded);
        EXPECT_FALSE(m_Mesh->isValidRef(ref));
        // The polygons must drop their links too, or a path search could step onto a removed
        // connection.
        EXPECT_EQ(LinksTo(*m_Mesh, tile | 4, ref) + LinksTo(*m_Mesh, tile | 7, ref), 0);
        EXPECT_EQ(m_Mesh->removeConnection(ref), NavStatusFailed | NavStatusBadParam);
        EXPECT_EQ(m_Mesh->connectionEndPoints(tile | 4, ref, from, to), NavStatusFailed | NavStatusBadParam);
    }
}

TEST_F(NavMeshTest, AConnectionEndConnectsWhenItsTileArrivesAndDetachesWhenItGoes)
{
    std::vector<uint8_t> west = FullTile(0);
    std::vector<uint8_t> east = FullTile(1);
    PolyRef westRef = 0;
    ASSERT_EQ(Insert(west, 0, &westRef), NavStatusSucceeded);
    // The end at x 5.5 lies 1.5 into tile 1, in cell (1, 1), which is polygon 5 there. Until that
    // tile arrives only the start is attached, hence one link.
    const PolyRef ref = m_Mesh->addConnection(Jump(3.5f, 5.5f, NavConnectionBidirectional));
    ASSERT_NE(ref, 0u);
    EXPECT_EQ(m_Mesh->connectionByRef(ref)->endPoly, 0u);
    EXPECT_EQ(LinkCount(*m_Mesh, ref), 1);

    // The east tile lies beyond every tile inserted before; its arrival still reaches the end.
    PolyRef eastRef = 0;
    ASSERT_EQ(Insert(east, 0, &eastRef), NavStatusSucceeded);
    EXPECT_EQ(m_Mesh->connectionByRef(ref)->endPoly, eastRef | 5);
    EXPECT_EQ(LinkCount(*m_Mesh, ref), 2);
    EXPECT_EQ(LinksTo(*m_Mesh, eastRef | 5, ref), 1);
    // Taken after the end was attached, so the later comparison covers the erase alone.
    const int32_t changes = m_Mesh->connectionChangeCounter();

    ASSERT_EQ(m_Mesh->eraseTile(eastRef, nullptr, nullptr), NavStatusSucceeded);
    EXPECT_EQ(m_Mesh->connectionByRef(ref)->endPoly, 0u);
    EXPECT_EQ(m_Mesh->connectionByRef(ref)->startPoly, westRef | 7);
    EXPECT_EQ(LinkCount(*m_Mesh, ref), 1);
    EXPECT_EQ(LinksTo(*m_Mesh, westRef | 7, ref), 1);
    EXPECT_TRUE(m_Mesh->isValidRef(ref)) << "the connection stays active";
    EXPECT_EQ(m_Mesh->connectionChangeCounter(), changes) << "tiles coming and going change no connection";

    // The tile comes back under a new reference, written to eastRef, and the end must attach to
    // that one and not to the old.
    ASSERT_EQ(Insert(east, 0, &eastRef), NavStatusSucceeded);
    EXPECT_EQ(m_Mesh->connectionByRef(ref)->endPoly, eastRef | 5);
    // Erasing the start's tile of a one-way-entered end leaves nothing pointing at it.
    ASSERT_EQ(m_Mesh->eraseTile(westRef, nullptr, nullptr), NavStatusSucceeded);
    EXPECT_EQ(m_Mesh->connectionByRef(ref)->startPoly, 0u);
    // The link to the east polygon remains; only the half that belonged to the erased tile is
    // gone.
    EXPECT_EQ(LinkCount(*m_Mesh, ref), 1);
}

TEST_F(NavMeshTest, AnEndBeyondTheClimbStaysUnconnected)
{
    std::vector<uint8_t> blob = FullTile(0);
    ASSERT_EQ(Insert(blob, 0), NavStatusSucceeded);
    // The ground is at height 0, and the two ends straddle a limit of about 0.4: 0.39 attaches,
    // 0.41 does not. One attached end is enough for the connection to exist.
    NavConnectionParams params = Jump(0.5f, 3.5f, 0);
    params.end[1] = 0.39f;
    params.start[1] = 0.41f;
    const PolyRef ref = m_Mesh->addConnection(params);
    ASSERT_NE(ref, 0u);
    EXPECT_EQ(m_Mesh->connectionByRef(ref)->startPoly, 0u);
    EXPECT_NE(m_Mesh->connectionByRef(ref)->endPoly, 0u);
}

TEST_F(NavMeshTest, ConnectionCostFlagsAndUserId)
{
    std::vector<uint8_t> blob = FullTile(0);
    ASSERT_EQ(Insert(blob, 0), NavStatusSucceeded);
    const PolyRef ref = m_Mesh->addConnection(Jump(0.5f, 3.5f, 0));
    int32_t changes = m_Mesh->connectionChangeCounter();
    // The counter starts at 1, and adding the connection makes it 2.
    EXPECT_EQ(changes, 2);
    ASSERT_EQ(m_Mesh->setConnectionCost(ref, 2.5f), NavStatusSucceeded);
    EXPECT_EQ(m_Mesh->connectionByRef(ref)->costOverride, 2.5f);
    ASSERT_EQ(m_Mesh->setConnectionCost(ref, -7.0f), NavStatusSucceeded);
    EXPECT_EQ(m_Mesh->connectionByRef(ref)->costOverride, -1.0f) << "a negative cost gives the area's cost back";
    ASSERT_EQ(m_Mesh->setConnectionFlags(ref, 0), NavStatusSucceeded);
    EXPECT_EQ(m_Mesh->polyFlags(ref), 0u);
    // Two cost changes and one flag change make three steps, from 2 to 5.
    EXPECT_EQ(m_Mesh->connectionChangeCounter(), changes + 3);
    uint32_t id = 0;
    ASSERT_EQ(m_Mesh->connectionUserId(ref, &id), NavStatusSucceeded);
    EXPECT_EQ(id, 42u);
    // Right slot, wrong salt: this stands for a reference kept after its slot was reused. All
    // setters and getters must refuse it.
    const PolyRef stale = EncodeConnectionRef(PolyRefSalt(ref) + 1, PolyRefIndex(ref));
    EXPECT_EQ(m_Mesh->setConnectionCost(stale, 1.0f), NavStatusFailed | NavStatusBadParam);
    EXPECT_EQ(m_Mesh->setConnectionFlags(stale, 1), NavStatusFailed | NavStatusBadParam);
    EXPECT_EQ(m_Mesh->connectionUserId(stale, &id), NavStatusFailed | NavStatusBadParam);
    EXPECT_EQ(m_Mesh->setConnectionCost(EncodeConnectionRef(1, 500), 1.0f), NavStatusFailed | NavStatusBadParam);
    // Neither reading the user id nor the refused calls count as a change.
    EXPECT_EQ(m_Mesh->connectionChangeCounter(), changes + 3);
}

TEST_F(NavMeshTest, AReusedConnectionSlotWrapsItsSaltToOne)
{
    std::vector<uint8_t> blob = FullTile(0);
    ASSERT_EQ(Insert(blob, 0), NavStatusSucceeded);
    PolyRef ref = m_Mesh->addConnection(Jump(0.5f, 3.5f, 0));
    EXPECT_EQ(PolyRefSalt(ref), 1u);
    // The first use has salt 1, so 65534 reuses reach 65535 and the last one wraps to 1.
    for (int reuse = 0; reuse < 65535; ++reuse)
    {
        ASSERT_EQ(m_Mesh->removeConnection(ref), NavStatusSucceeded);
        const PolyRef next = m_Mesh->addConnection(Jump(0.5f, 3.5f, 0));
        // A single freed slot is taken again at once, so the index stays put and only the salt
        // moves.
        ASSERT_EQ(PolyRefIndex(next), PolyRefIndex(ref));
        ASSERT_FALSE(m_Mesh->isValidRef(ref));
        ref = next;
    }
    EXPECT_EQ(PolyRefSalt(ref), 1u) << "65535 is followed by 1";
    EXPECT_TRUE(m_Mesh->isValidRef(ref));
    // After so many rounds the connection still attaches to its start polygon.
    EXPECT_NE(m_Mesh->connectionByRef(ref)->startPoly, 0u);
    ASSERT_EQ(m_Mesh->removeConnection(ref), NavStatusSucceeded);
}
