/*
 * Keeps tiles, links and off-mesh connections in three growing pools and joins them into a graph
 * addressed by PolyRef. insertTile validates a blob, points a slot into it, links its edges and
 * retries connections that miss an end; eraseTile undoes this and advances the slot's salt, so old
 * references stop matching. Box queries visit the tiles under the box and report polygons to a
 * callback in batches; nearest-point search and connection attachment build on them. setup must
 * succeed before a tile can be inserted. Pools may move when they grow, so pointers into one must
 * not outlive an acquisition from it.
 */
#include "Runtime/Navigation/NavMesh/dtNavMesh.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>

#include "Runtime/Navigation/NavMesh/NavAllocHooks.h"
#include "Runtime/Navigation/NavMesh/NavMeshEdgeProfile.h"
#include "Runtime/Navigation/NavMesh/NavMeshGeometry.h"

namespace
{
// Must be a power of two, because bucketOf masks the hash with BucketCount - 1.
constexpr int32_t BucketCount = 1024;
// A tile slot is named by 28 bits of a reference.
constexpr int64_t MaxTileSlots = int64_t(1) << PolyRefTileBits;
// Capacities double from 4, so the pool stops at 536870912 links, and both capacity and indices
// stay within int32_t.
constexpr int32_t MaxLinks = INT32_MAX / 2;
// A connection slot is named by the 16-bit index field of a reference.
constexpr int64_t MaxConnectionSlots = int64_t(1) << PolyRefIndexBits;
// Tiles of all surfaces at one neighbouring cell that a new tile links to.
constexpr int MaxNeighbourTiles = 32;
// Cell offset in x and y towards each side, going round the cell in order, so four steps on is the
// opposite direction: side 1 is (1, 1) and side 5 is (-1, -1).
constexpr int SideStep[NavTileSideCount][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};

constexpr int QueryBatchSize = 32;
constexpr float TileCoordinateLimit = 16777216.0f;

// Clamps before converting, because a float outside int32_t's range has no defined conversion.
// floor puts world -1 at tile size 8 in cell -1, where truncation would give 0.
int32_t TileCoordinate(float world, float tileSize)
{
    const float cell = std::fmin(std::fmax(world / tileSize, -TileCoordinateLimit), TileCoordinateLimit);
    // NaN falls to the lower limit.
    return cell == cell ? int32_t(std::floor(cell)) : int32_t(-TileCoordinateLimit);
}

// Boxes that merely touch count as overlapping, since the comparisons are strict.
bool BoxesOverlap(const float* lowA, const float* highA, const float* lowB, const float* highB)
{
    for (int k = 0; k < 3; ++k)
        if (lowA[k] > highB[k] || highA[k] < lowB[k])
            return false;
    return true;
}

// Converts to the box tree's 16-bit steps, rounding a lower bound down to an even value and an
// upper bound up to an odd one, so rounding does not shrink the query. With origin 0 and factor 4,
// 1.3 scales to 5.2: as a lower bound it is cut to 5 and becomes 4; as an upper bound 6.2 is cut
// to 6 and becomes 7.
uint16_t QuantiseBoxCoordinate(float value, float origin, float factor, bool upper)
{
    const float scaled = (value - origin) * factor + (upper ? 1.0f : 0.0f);
    const auto truncated = uint32_t(std::fmin(std::fmax(scaled, 0.0f), 65535.0f));
    return upper ? uint16_t(truncated | 1u) : uint16_t(truncated & 0xFFFEu);
}

// Gathers one tile's hits and passes them on at most 32 at a time. The destructor flushes the
// remainder, so collectTilePolys delivers its last hits on either way out; an empty batch makes no
// call. The tile and the callback are held by reference and must outlive it.
class Batch
{
public:
    Batch(const dtMeshTile& tile, PolyRef base, dtQueryCallback& callback) : m_Tile(tile), m_Base(base), m_Callback(callback) {}
    ~Batch() { Flush(); }
    void Add(int32_t poly)
    {
        if (m_Count == QueryBatchSize)
            Flush();
        // The base is a tile reference with index 0, so OR-ing in the polygon number completes it.
        m_Refs[m_Count] = m_Base | PolyRef(poly);
        m_Polys[m_Count] = &m_Tile.polys[poly];
        ++m_Count;
    }

private:
    void Flush()
    {
        if (m_Count > 0)
            m_Callback.process(&m_Tile, m_Refs, m_Polys, m_Count);
        m_Count = 0;
    }
    const dtMeshTile& m_Tile;
    PolyRef m_Base;
    dtQueryCallback& m_Callback;
    PolyRef m_Refs[QueryBatchSize];
    const NavPoly* m_Polys[QueryBatchSize];
    int m_Count = 0;
};

// Keeps the polygon whose detail surface comes closest to the centre, across all the batches of a
// query. Distances stay squared, which preserves their order. The comparison is strict, so the
// first of several equal polygons wins, and the reference stays 0 when nothing was found. Only the
// pointer to the centre is stored, so the caller's array must outlive the query.
class NearestQuery : public dtQueryCallback
{
public:
    explicit NearestQuery(const float* center) : m_Center(center) {}
    void process(const dtMeshTile* tile, const PolyRef* refs, const NavPoly* const* polys, int count) override
    {
        for (int i = 0; i < count; ++i)
        {
            float closest[3];
            // The polygon's address within the tile's array gives its index, which selects its
            // detail range.
            if (!ClosestOnDetail(*tile, *polys[i], int32_t(polys[i] - tile->polys), closest))
                continue;
            float distance = 0.0f;
            for (int k = 0; k < 3; ++k)
                distance += (closest[k] - m_Center[k]) * (closest[k] - m_Center[k]);
            if (distance < m_Best)
            {
                m_Best = distance;
                m_Ref = refs[i];
                std::memcpy(m_Point, closest, sizeof m_Point);
            }
        }
    }
    PolyRef ref() const { return m_Ref; }
    const float* point() const { return m_Point; }

private:
    // Tries each detail triangle of the polygon and leaves the nearest point in out. Returns false
    // with out untouched when no triangle gives a distance below FLT_MAX, as with an empty range.
    bool ClosestOnDetail(const dtMeshTile& tile, const NavPoly& poly, int32_t index, float* out) const
    {
        const NavDetailRange& range = tile.detailRanges[index];
        float best = FLT_MAX;
        bool found = false;
        for (uint32_t t = 0; t < range.triCount; ++t)
        {
            const NavDetailTriangle& triangle = tile.detailTris[range.triBase + t];
            const float* corner[3];
            DetailTriangleCorners(tile, poly, range, triangle, corner);
            float point[3];
            closestPointOnTriangle(m_Center, corner[0], corner[1], corner[2], point);
            float distance = 0.0f;
            for (int k = 0; k < 3; ++k)
                distance += (point[k] - m_Center[k]) * (point[k] - m_Center[k]);
            if (distance < best)
            {
                best = distance;
                std::memcpy(out, point, sizeof point);
                found = true;
            }
        }
        return found;
    }

    const float* m_Center;
    float m_Best = FLT_MAX;
    PolyRef m_Ref = 0;
    float m_Point[3] = {};
};

// Places value between from and to on a scale of 0 to 255. from may be the larger one, as both
// differences then change sign: value 1 between 4 and 0 gives -3 / -4 = 0.75, stored as 191. An
// edge without extent gives 0 instead of dividing by zero.
uint8_t PortalFraction(float value, float from, float to)
{
    const float span = to - from;
    const float t = span != 0.0f ? (value - from) / span : 0.0f;
    return uint8_t(255.0f * std::fmin(std::fmax(t, 0.0f), 1.0f));
}

// Salts run from 1 to 65535: 65535 + 1 masks to 0 and becomes 1. Without the skip, the tile
// reference of slot 0 could be 0, which names nothing.
uint32_t NextSalt(uint32_t salt)
{
    const uint32_t next = (salt + 1) & uint32_t(PolyRefSaltMask);
    return next == 0 ? 1 : next;
}

// Doubles a pool (4 when empty) up to limit entries; the new entries are left for the caller.
template <typename T>
bool GrowPool(T*& array, int32_t& capacity, int64_t limit)
{
    // Doubled in 64 bits, so the result can be compared with the limit before it is narrowed.
    const int64_t grown = capacity == 0 ? 4 : int64_t(capacity) * 2;
    if (grown > limit)
        return false;
    // The result goes to a separate variable, so a failed growth leaves array and capacity as they
    // were.
    void* block = NavRealloc(array, size_t(grown) * sizeof(T));
    if (block == nullptr)
        return false;
    array = static_cast<T*>(block);
    capacity = int32_t(grown);
    return true;
}
// Takes the head of a pool's free list, first growing the pool when the list is empty: fresh
// entries are set up by prepare and threaded in increasing index order. -1 when it cannot grow.
template <typename T, typename Prepare>
int32_t AcquirePoolEntry(T*& array, int32_t& capacity, int32_t& freeHead, int64_t limit, Prepare prepare)
{
    if (freeHead == -1)
    {
        const int32_t first = capacity;
        if (!GrowPool(array, capacity, limit))
            return -1;
        // Going from the top down and pushing at the front leaves the lowest new index at the
        // head: growth from 4 to 8 gives the list 4, 5, 6, 7.
        for (int32_t i = capacity - 1; i >= first; --i)
        {
            array[i] = T {};
            prepare(array[i]);
            array[i].next = freeHead;
            freeHead = i;
        }
    }
    const int32_t index = freeHead;
    freeHead = array[index].next;
    // Only next is reset. A reused entry keeps its other fields, which is how a slot's salt
    // survives from one use to the next.
    array[index].next = -1;
    return index;
}
} // namespace

// Constructs the mesh in memory from NavAlloc, so it must be released with destroyNavMesh, which
// runs the destructor by hand before NavFree; a plain delete would not match.
dtNavMesh* createNavMesh()
{
    void* block = NavAlloc(sizeof(dtNavMesh));
    return block != nullptr ? new (block) dtNavMesh() : nullptr;
}

void destroyNavMesh(dtNavMesh* mesh)
{
    if (mesh == nullptr)
        return;
    mesh->~dtNavMesh();
    NavFree(mesh);
}

dtNavMesh::~dtNavMesh()
{
    for (int32_t i = 0; i < m_TileCapacity; ++i)
    {
        dtMeshTile& tile = m_Tiles[i];
        // A slot without a header is free, and eraseTile has already released what it held.
        if (tile.header == nullptr)
            continue;
        // A blob without this flag still belongs to whoever passed it in.
        if ((tile.flags & NavTileFreeData) != 0)
            NavFree(tile.data);
        NavFree(tile.firstLinks);
    }
    NavFree(m_Tiles);
    NavFree(m_Links);
    NavFree(m_Connections);
    NavFree(m_Buckets);
}

// insertTile, tileAt and tilesAt test m_Buckets to see whether this has succeeded. The new table
// is had before the old one is freed, so a failed allocation leaves the old one in place.
NavStatus dtNavMesh::setup(const NavMeshParams& params)
{
    m_Params = params;
    auto* buckets = static_cast<int32_t*>(NavAlloc(sizeof(int32_t) * BucketCount));
    if (buckets == nullptr)
        return NavStatusFailed | NavStatusNoMemory;
    NavFree(m_Buckets);
    m_Buckets = buckets;
    m_BucketMask = BucketCount - 1;
    // A bucket holds the first slot of its chain, and -1 marks an empty one.
    for (int32_t i = 0; i < BucketCount; ++i)
        m_Buckets[i] = -1;
    return NavStatusSucceeded;
}

// Unsigned arithmetic wraps by definition, so negative coordinates hash without overflow. The
// surface is left out of the hash: tiles of all surfaces at one cell share a chain, which lets
// tilesAt gather them in a single walk.
uint32_t dtNavMesh::bucketOf(int32_t x, int32_t y) const
{
    return (uint32_t(x) * 0x8DA6B343u + uint32_t(y) * 0xD8163841u) & m_BucketMask;
}

const dtMeshTile* dtNavMesh::tileAt(int32_t surfaceId, int32_t x, int32_t y) const
{
    if (m_Buckets == nullptr)
        return nullptr;
    // Different cells can share a bucket, so the coordinates are compared as well. Chained slots
    // have a header, because eraseTile unhooks a slot before clearing it.
    for (int32_t slot = m_Buckets[bucketOf(x, y)]; slot != -1; slot = m_Tiles[slot].next)
    {
        const dtMeshTile& tile = m_Tiles[slot];
        if (tile.header->tileX == x && tile.header->tileY == y && tile.surfaceId == surfaceId)
            return &tile;
    }
    return nullptr;
}

int dtNavMesh::tilesAt(int32_t x, int32_t y, const dtMeshTile** out, int max) const
{
    int count = 0;
    if (m_Buckets == nullptr)
        return 0;
    for (int32_t slot = m_Buckets[bucketOf(x, y)]; slot != -1 && count < max; slot = m_Tiles[slot].next)
    {
        const dtMeshTile& tile = m_Tiles[slot];
        if (tile.header->tileX == x && tile.header->tileY == y)
            out[count++] = &tile;
    }
    return count;
}

int dtNavMesh::neighbourTilesAt(int32_t x, int32_t y, int side, const dtMeshTile** out, int max) const
{
    if (side < 0 || side >= NavTileSideCount)
        return 0;
    // Added in 64 bits, so a cell at the edge of int32_t's range does not overflow the addition.
    return tilesAt(int32_t(int64_t(x) + SideStep[side][0]), int32_t(int64_t(y) + SideStep[side][1]), out, max);
}

PolyRef dtNavMesh::tileRefAt(int32_t surfaceId, int32_t x, int32_t y) const
{
    return tileRefOf(tileAt(surfaceId, x, y));
}

// The slot number is the tile's distance from the start of m_Tiles, so the pointer must come from
// this mesh's pool. Null gives 0.
PolyRef dtNavMesh::tileRefOf(const dtMeshTile* tile) const
{
    if (tile == nullptr)
        return 0;
    return EncodeTileRef(tile->salt, uint32_t(tile - m_Tiles));
}

// Resolves a polygon or tile reference, or returns null. Both the salt and the header are tested:
// a freed slot already carries its next salt, so the salt alone would not show that the slot is
// empty. The polygon index is not checked here; callers that use it compare it with polyCount.
const dtMeshTile* dtNavMesh::slotOf(PolyRef ref) const
{
    if (ref == 0 || IsConnectionRef(ref))
        return nullptr;
    const uint32_t slot = PolyRefTileIndex(ref);
    if (slot >= uint32_t(m_TileCapacity))
        return nullptr;
    const dtMeshTile& tile = m_Tiles[slot];
    if (tile.salt != PolyRefSalt(ref) || tile.header == nullptr)
        return nullptr;
    return &tile;
}

const dtMeshTile* dtNavMesh::tileByRef(PolyRef ref) const
{
    return slotOf(ref);
}

// The outputs are written on success only. Reference 0 is a plain failure, while one that does not
// resolve adds the bad-parameter bit.
NavStatus dtNavMesh::tileAndPolyByRef(PolyRef ref, const dtMeshTile** outTile, const NavPoly** outPoly) const
{
    if (ref == 0)
        return NavStatusFailed;
    const dtMeshTile* tile = slotOf(ref);
    if (tile == nullptr || int64_t(PolyRefIndex(ref)) >= tile->header->polyCount)
        return NavStatusFailed | NavStatusBadParam;
    *outTile = tile;
    *outPoly = &tile->polys[PolyRefIndex(ref)];
    return NavStatusSucceeded;
}

// The caller must hold a reference that is valid now, because slot, salt and index are used
// without comparison. A connection has no tile, so it gives two null pointers.
void dtNavMesh::tileAndPolyByRefUnchecked(PolyRef ref, const dtMeshTile** outTile, const NavPoly** outPoly) const
{
    if (IsConnectionRef(ref))
    {
        *outTile = nullptr;
        *outPoly = nullptr;
        return;
    }
    const dtMeshTile& tile = m_Tiles[PolyRefTileIndex(ref)];
    *outTile = &tile;
    *outPoly = &tile.polys[PolyRefIndex(ref)];
}

bool dtNavMesh::isValidRef(PolyRef ref) const
{
    if (IsConnectionRef(ref))
        return connectionByRef(ref) != nullptr;
    const dtMeshTile* tile = slotOf(ref);
    return tile != nullptr && int64_t(PolyRefIndex(ref)) < tile->header->polyCount;
}

// Polygons keep their list heads in the tile's firstLinks array and connections in their own slot;
// both lead into the same link pool. A valid reference without links has head -1 and gives null.
const NavLink* dtNavMesh::firstLinkOf(PolyRef ref) const
{
    if (!isValidRef(ref))
        return nullptr;
    if (IsConnectionRef(ref))
        return linkAt(connectionByRef(ref)->firstLink);
    return linkAt(slotOf(ref)->firstLinks[PolyRefIndex(ref)]);
}

// Zeroes the outputs first, so an invalid reference reads as 0 instead of the caller's old values.
// Either pointer may be null, which polyFlags and polyArea make use of.
void dtNavMesh::polyFlagsAndArea(PolyRef ref, uint32_t* outFlags, uint8_t* outArea) const
{
    if (outFlags != nullptr)
        *outFlags = 0;
    if (outArea != nullptr)
        *outArea = 0;
    uint32_t flags = 0;
    uint8_t area = 0;
    if (const NavConnection* connection = connectionByRef(ref))
    {
        flags = connection->flags;
        area = connection->area;
    }
    else if (isValidRef(ref))
    {
        const NavPoly& poly = slotOf(ref)->polys[PolyRefIndex(ref)];
        flags = poly.flags;
        area = poly.area;
    }
    else
        return;
    if (outFlags != nullptr)
        *outFlags = flags;
    if (outArea != nullptr)
        *outArea = area;
}

uint32_t dtNavMesh::polyFlags(PolyRef ref) const
{
    uint32_t flags = 0;
    polyFlagsAndArea(ref, &flags, nullptr);
    return flags;
}

uint8_t dtNavMesh::polyArea(PolyRef ref) const
{
    uint8_t area = 0;
    polyFlagsAndArea(ref, nullptr, &area);
    return area;
}

// Fills outNeighbours as one row of perEdge entries per edge: with perEdge 4, edge 2 owns entries
// 8 to 11. Links beyond a full row are left out. outVerts needs three floats per vertex, 18 for
// the largest polygon. Connections and invalid references return 0 and write nothing.
int dtNavMesh::polyVertsAndNeighbours(PolyRef ref, float* outVerts, PolyRef* outNeighbours, int perEdge) const
{
    if (IsConnectionRef(ref) || !isValidRef(ref))
        return 0;
    const dtMeshTile& tile = *slotOf(ref);
    const NavPoly& poly = tile.polys[PolyRefIndex(ref)];
    if (outVerts != nullptr)
        for (int v = 0; v < poly.vertCount; ++v)
            std::memcpy(&outVerts[3 * v], &tile.verts[3 * size_t(poly.verts[v])], 3 * sizeof(float));
    if (outNeighbours != nullptr && perEdge > 0)
    {
        // Zero also marks a free entry for the std::find below, so the rows must be cleared before
        // links are placed.
        std::fill(outNeighbours, outNeighbours + size_t(poly.vertCount) * size_t(perEdge), PolyRef(0));
        for (const NavLink* link = linkAt(tile.firstLinks[PolyRefIndex(ref)]); link != nullptr; link = linkAt(link->next))
        {
            // Links to connections sit in the same list, but their edge holds the connection's
            // end, 0 or 1, and would be mistaken for a polygon edge.
            if (IsConnectionRef(link->target) || link->edge >= poly.vertCount)
                continue;
            PolyRef* entries = &outNeighbours[size_t(link->edge) * size_t(perEdge)];
            PolyRef* empty = std::find(entries, entries + perEdge, PolyRef(0));
            if (empty != entries + perEdge)
                *empty = link->target;
        }
    }
    return poly.vertCount;
}

// Gives null for -1, the end of a list, so loops can step with linkAt(link->next) and stop on
// null.
const NavLink* dtNavMesh::linkAt(int32_t index) const
{
    return index >= 0 && index < m_LinkCapacity ? &m_Links[index] : nullptr;
}

int32_t dtNavMesh::acquireTileSlot()
{
    // Fresh slots begin at salt 1, in keeping with NextSalt, which never returns 0.
    return AcquirePoolEntry(m_Tiles, m_TileCapacity, m_FreeTile, MaxTileSlots, [](dtMeshTile& tile) { tile.salt = 1; });
}

// Growth may move m_Links, so a NavLink pointer or reference taken before this call must not be
// used after it.
int32_t dtNavMesh::acquireLink()
{
    return AcquirePoolEntry(m_Links, m_LinkCapacity, m_FreeLink, MaxLinks, [](NavLink&) {});
}

// Puts a new link in front of the list at head and returns its index, or -1 with the list
// unchanged when no link can be had. The link starts out as one inside a tile; linkBorderEdges
// then sets the side and portal range of its own.
int32_t dtNavMesh::pushLink(int32_t* head, PolyRef target, uint8_t edge)
{
    // Heads live in first-link arrays and connection slots, which the link pool's growth leaves in place.
    const int32_t index = acquireLink();
    if (index == -1)
        return -1;
    NavLink& link = m_Links[index];
    link.target = target;
    link.edge = edge;
    link.side = NavLinkInsideTile;
    link.portalMin = 0;
    link.portalMax = 0;
    link.next = *head;
    *head = index;
    return index;
}

void dtNavMesh::releaseLink(int32_t index)
{
    m_Links[index].next = m_FreeLink;
    m_FreeLink = index;
}

// The slot points into data instead of copying it, so the blob must stay in place until the tile
// is erased. With NavTileFreeData the mesh frees it then; on failure it remains with the caller. A
// surface can have one tile per cell, so a second one is refused.
NavStatus dtNavMesh::insertTile(uint8_t* data, int32_t dataSize, int32_t flags, int32_t surfaceId, PolyRef* outTileRef)
{
    if (data == nullptr || dataSize < 0 || m_Buckets == nullptr)
        return NavStatusFailed | NavStatusBadParam;
    const NavStatus valid = ValidateNavTileData(data, size_t(dataSize));
    if (NavStatusIsFailure(valid))
        return valid;
    // Sections are read in place as 32-bit records.
    if (reinterpret_cast<uintptr_t>(data) % alignof(NavTileHeader) != 0)
        return NavStatusFailed | NavStatusBadParam;
    const auto* header = reinterpret_cast<const NavTileHeader*>(data);
    if (tileAt(surfaceId, header->tileX, header->tileY) != nullptr)
        return NavStatusFailed;
    // Everything that can fail is had before the mesh changes.
    int32_t* firstLinks = nullptr;
    if (header->polyCount > 0)
        firstLinks = static_cast<int32_t*>(NavAlloc(sizeof(int32_t) * size_t(header->polyCount)));
    if (header->polyCount > 0 && firstLinks == nullptr)
        return NavStatusFailed | NavStatusNoMemory;
    const int32_t slot = acquireTileSlot();
    if (slot == -1)
    {
        NavFree(firstLinks);
        return NavStatusFailed | NavStatusNoMemory;
    }

    // This reference lasts through the linking below, which grows only the link pool. The salt is
    // not written: the one the slot already carries becomes part of the new tile's references.
    dtMeshTile& tile = m_Tiles[slot];
    tile.surfaceId = surfaceId;
    tile.header = header;
    tile.firstLinks = firstLinks;
    for (int32_t p = 0; p < header->polyCount; ++p)
        firstLinks[p] = -1;
    size_t offset = sizeof(NavTileHeader);
    // Returns the current position and moves past the section, so the calls below must follow the
    // blob's order. With 4 vertices the first call returns byte 72 and the second byte 120.
    const auto section = [&](size_t elementSize, int32_t count) {
        const uint8_t* start = data + offset;
        offset += elementSize * size_t(count);
        return start;
    };
    tile.verts = reinterpret_cast<const float*>(section(NavTileVertexSize, header->vertCount));
    tile.polys = reinterpret_cast<const NavPoly*>(section(sizeof(NavPoly), header->polyCount));
    tile.detailRanges = reinterpret_cast<const NavDetailRange*>(section(sizeof(NavDetailRange), header->detailRangeCount));
    tile.detailVerts = reinterpret_cast<const float*>(section(NavTileDetailVertexSize, header->detailVertCount));
    tile.detailTris = reinterpret_cast<const NavDetailTriangle*>(section(sizeof(NavDetailTriangle), header->detailTriCount));
    // A null pointer here makes collectTilePolys test the polygons one by one.
    tile.boxNodes = header->boxNodeCount > 0 ? reinterpret_cast<const NavBoxNode*>(section(sizeof(NavBoxNode), header->boxNodeCount)) : nullptr;
    tile.data = data;
    tile.dataSize = dataSize;
    tile.flags = flags;
    const uint32_t bucket = bucketOf(header->tileX, header->tileY);
    // Chained now because connectEnds, further down, finds this tile's polygons through its
    // bucket.
    tile.next = m_Buckets[bucket];
    m_Buckets[bucket] = slot;

    linkInternalEdges(slot);
    for (int side = 0; side < NavTileSideCount; ++side)
    {
        const dtMeshTile* neighbours[MaxNeighbourTiles];
        const int count = neighbourTilesAt(header->tileX, header->tileY, side, neighbours, MaxNeighbourTiles);
        for (int i = 0; i < count; ++i)
        {
            const auto neighbour = int32_t(neighbours[i] - m_Tiles);
            // A link leads one way, so each pair of tiles is linked twice. The neighbour sees the
            // new tile on the opposite side: side 0 here is side 4 there.
            linkBorderEdges(slot, neighbour, side);
            linkBorderEdges(neighbour, slot, OppositeTileSide(side));
        }
    }
    ++m_TileCount;
    // Widened before the connections look for their ends, so they find polygons of this tile.
    m_TileMinX = std::min(m_TileMinX, header->tileX);
    m_TileMinY = std::min(m_TileMinY, header->tileY);
    m_TileMaxX = std::max(m_TileMaxX, header->tileX);
    m_TileMaxY = std::max(m_TileMaxY, header->tileY);
    // Ends that found no polygon when the connection was added, or that lost theirs to eraseTile,
    // get another try with each new tile.
    for (int32_t c = m_ActiveConnections; c != -1; c = m_Connections[c].next)
        if (m_Connections[c].startPoly == 0 || m_Connections[c].endPoly == 0)
            connectEnds(c);
    if (outTileRef != nullptr)
        *outTileRef = tileRefOf(&m_Tiles[slot]);
    return NavStatusSucceeded;
}

void dtNavMesh::linkInternalEdges(int32_t slot)
{
    // Validation has bounded the neighbour codes by polyCount, so code - 1 is a polygon of this
    // tile and fits the index bits OR-ed into the base.
    const PolyRef base = tileRefOf(&m_Tiles[slot]);
    for (int32_t p = 0; p < m_Tiles[slot].header->polyCount; ++p)
    {
        const NavPoly& poly = m_Tiles[slot].polys[p];
        // Pushed at the front from the last edge, so each list ends up in edge order.
        for (int edge = poly.vertCount - 1; edge >= 0; --edge)
        {
            const uint16_t code = poly.neighbours[edge];
            if (!IsInternalNeighbour(code))
                continue;
            // A failed acquisition skips the link.
            pushLink(&m_Tiles[slot].firstLinks[p], base | PolyRef(InternalNeighbourIndex(code)), uint8_t(edge));
        }
    }
}

// Links the edges of slot that face side to what they meet in targetSlot, in that direction only.
// Tiles of different surfaces are not joined, though neighbourTilesAt returns them together.
void dtNavMesh::linkBorderEdges(int32_t slot, int32_t targetSlot, int side)
{
    if (m_Tiles[slot].surfaceId != m_Tiles[targetSlot].surfaceId)
        return;
    const PolyRef targetBase = tileRefOf(&m_Tiles[targetSlot]);
    // The axis the border runs along: x for sides 2 and 6, which step in tile y, and z for the
    // rest.
    const int along = (side == 2 || side == 6) ? 0 : 2;
    for (int32_t p = 0; p < m_Tiles[slot].header->polyCount; ++p)
    {
        const dtMeshTile& tile = m_Tiles[slot];
        const NavPoly& poly = tile.polys[p];
        for (int edge = 0; edge < poly.vertCount; ++edge)
        {
            const uint16_t code = poly.neighbours[edge];
            if (!IsPortalNeighbour(code) || PortalSide(code) != side)
                continue;
            NavEdgeProfile profile;
            BuildEdgeProfile(tile, p, edge, NavEdgeProfileMaxPoints, profile);
            NavBorderMatch matches[NavBorderMaxMatches];
            const int count = MatchBorderEdges(profile, m_Tiles[targetSlot], OppositeTileSide(side), m_Params.cellSize, matches);
            const float from = tile.verts[3 * size_t(poly.verts[edge]) + size_t(along)];
            const float to = tile.verts[3 * size_t(poly.verts[(edge + 1) % poly.vertCount]) + size_t(along)];
            // An edge can have several matches, and each gets its own link with the stretch of the
            // edge it covers.
            for (int m = 0; m < count; ++m)
            {
                const int32_t index = pushLink(&tile.firstLinks[p], targetBase | PolyRef(matches[m].poly), uint8_t(edge));
                if (index == -1)
                    continue;
                NavLink& link = m_Links[index];
                link.side = uint8_t(side);
                // The edge may run against the axis, so the fractions can come out reversed: from
                // 4 to 0, the range 1 to 3 gives 191 and 63. The minimum and maximum below store
                // it as 63 to 191.
                const uint8_t a = PortalFraction(matches[m].rangeMin, from, to);
                const uint8_t b = PortalFraction(matches[m].rangeMax, from, to);
                link.portalMin = std::min(a, b);
                link.portalMax = std::max(a, b);
            }
        }
    }
}

// cursor points at whichever field holds the current index, the bucket head or a next, so both are
// unlinked alike. The bucket is found from the header, so this must run before the slot is
// cleared.
void dtNavMesh::unhookFromBucket(int32_t slot)
{
    const NavTileHeader* header = m_Tiles[slot].header;
    int32_t* cursor = &m_Buckets[bucketOf(header->tileX, header->tileY)];
    while (*cursor != -1 && *cursor != slot)
        cursor = &m_Tiles[*cursor].next;
    if (*cursor == slot)
        *cursor = m_Tiles[slot].next;
}

// Takes at most one link to target out of owner's list, where owner is a polygon or a connection.
// An owner that no longer resolves is ignored. Callers run it once per link they drop, so two
// polygons joined by two links lose one back link per call.
void dtNavMesh::removeLinkTo(PolyRef owner, PolyRef target)
{
    NavConnection* connection = connectionSlotOf(owner);
    int32_t* cursor = nullptr;
    if (connection != nullptr)
        cursor = &connection->firstLink;
    else if (const dtMeshTile* ownerTile = slotOf(owner); ownerTile != nullptr && int64_t(PolyRefIndex(owner)) < ownerTile->header->polyCount)
        cursor = &ownerTile->firstLinks[PolyRefIndex(owner)];
    if (cursor == nullptr)
        return;
    while (*cursor != -1)
    {
        const int32_t index = *cursor;
        if (m_Links[index].target == target)
        {
            // A connection forgets the end the link served.
            if (connection != nullptr)
                (m_Links[index].edge == 0 ? connection->startPoly : connection->endPoly) = 0;
            *cursor = m_Links[index].next;
            releaseLink(index);
            return;
        }
        cursor = &m_Links[index].next;
    }
}

// Undoes insertTile in an order that matters: the slot leaves its bucket and the links go while
// the header can still be read, and the blob is released after that.
NavStatus dtNavMesh::eraseTile(PolyRef tileRef, uint8_t** outData, int32_t* outDataSize)
{
    const dtMeshTile* found = tileByRef(tileRef);
    if (found == nullptr)
        return NavStatusFailed | NavStatusBadParam;
    const auto slot = int32_t(found - m_Tiles);
    unhookFromBucket(slot);

    dtMeshTile& tile = m_Tiles[slot];
    const PolyRef base = tileRefOf(&tile);
    for (int32_t p = 0; p < tile.header->polyCount; ++p)
    {
        const PolyRef self = base | PolyRef(p);
        int32_t index = tile.firstLinks[p];
        while (index != -1)
        {
            // Read before the release, because releaseLink reuses next to thread the free list.
            const int32_t next = m_Links[index].next;
            removeLinkTo(m_Links[index].target, self);
            releaseLink(index);
            index = next;
        }
        tile.firstLinks[p] = -1;
    }
    // Clears the ends that no polygon link led to, such as the far end of a one-way connection,
    // which points at its polygon without a link back.
    detachConnectionsFrom(base);

    const bool owned = (tile.flags & NavTileFreeData) != 0;
    // The header lies inside this blob, so tile.header must not be read from here on.
    if (owned)
        NavFree(tile.data);
    // A blob the mesh does not own goes back to the caller; an owned one has just been freed, so
    // null and 0 are reported.
    if (outData != nullptr)
        *outData = owned ? nullptr : tile.data;
    if (outDataSize != nullptr)
        *outDataSize = owned ? 0 : tile.dataSize;
    NavFree(tile.firstLinks);
    // The slot is reset but keeps a changed salt, so references to the erased tile do not match
    // the next tile stored here.
    const uint32_t salt = NextSalt(tile.salt);
    tile = dtMeshTile {};
    tile.salt = salt;
    tile.next = m_FreeTile;
    m_FreeTile = slot;
    --m_TileCount;
    return NavStatusSucceeded;
}

// Reports polygons whose bounds overlap the box, which does not mean that their surfaces do. With
// a box tree the test uses quantised coordinates, otherwise world units.
void dtNavMesh::collectTilePolys(const dtMeshTile& tile, const float* low, const float* high, dtQueryCallback& callback) const
{
    const NavTileHeader& header = *tile.header;
    Batch batch(tile, tileRefOf(&tile), callback);
    if (tile.boxNodes != nullptr)
    {
        uint16_t qLow[3], qHigh[3];
        for (int k = 0; k < 3; ++k)
        {
            const float lowClamped = std::fmin(std::fmax(low[k], header.boundsMin[k]), header.boundsMax[k]);
            const float highClamped = std::fmin(std::fmax(high[k], header.boundsMin[k]), header.boundsMax[k]);
            qLow[k] = QuantiseBoxCoordinate(lowClamped, header.boundsMin[k], header.boxQuantFactor, false);
            qHigh[k] = QuantiseBoxCoordinate(highClamped, header.boundsMin[k], header.boxQuantFactor, true);
        }
        // An inner node is followed directly by its subtree. An overlap or a leaf therefore steps
        // to the next node, while a missed inner node with index -5 jumps 5 ahead, past its whole
        // subtree.
        int32_t node = 0;
        while (node < header.boxNodeCount)
        {
            const NavBoxNode& box = tile.boxNodes[node];
            bool overlap = true;
            for (int k = 0; k < 3; ++k)
                overlap = overlap && qLow[k] <= box.max[k] && qHigh[k] >= box.min[k];
            const bool leaf = box.index >= 0;
            if (leaf && overlap)
                batch.Add(box.index);
            // Validation keeps every skip inside the tree.
            node += (overlap || leaf) ? 1 : -box.index;
        }
        return;
    }
    for (int32_t p = 0; p < header.polyCount; ++p)
    {
        const NavPoly& poly = tile.polys[p];
        float polyLow[3], polyHigh[3];
        // Validation guarantees at least three vertices, so the first can seed both corners of the
        // bounds.
        std::memcpy(polyLow, &tile.verts[3 * size_t(poly.verts[0])], sizeof polyLow);
        std::memcpy(polyHigh, polyLow, sizeof polyHigh);
        for (int v = 1; v < poly.vertCount; ++v)
            for (int k = 0; k < 3; ++k)
            {
                const float value = tile.verts[3 * size_t(poly.verts[v]) + size_t(k)];
                polyLow[k] = std::fmin(polyLow[k], value);
                polyHigh[k] = std::fmax(polyHigh[k], value);
            }
        if (BoxesOverlap(low, high, polyLow, polyHigh))
            batch.Add(p);
    }
}

NavStatus dtNavMesh::collectPolysInBox(const float* center, const float* extents, dtQueryCallback& callback) const
{
    float low[3], high[3];
    for (int k = 0; k < 3; ++k)
    {
        low[k] = center[k] - extents[k];
        high[k] = center[k] + extents[k];
    }
    // World z selects the tile's y. Clamping to the range of cells that tiles have occupied bounds
    // the loops even for a huge box; eraseTile does not narrow that range, so some visited cells
    // may be empty.
    const int32_t minX = std::max(TileCoordinate(low[0], m_Params.tileSize), m_TileMinX);
    const int32_t maxX = std::min(TileCoordinate(high[0], m_Params.tileSize), m_TileMaxX);
    const int32_t minY = std::max(TileCoordinate(low[2], m_Params.tileSize), m_TileMinY);
    const int32_t maxY = std::min(TileCoordinate(high[2], m_Params.tileSize), m_TileMaxY);
    for (int64_t y = minY; y <= maxY; ++y)
        for (int64_t x = minX; x <= maxX; ++x)
        {
            const dtMeshTile* tiles[MaxNeighbourTiles];
            const int count = tilesAt(int32_t(x), int32_t(y), tiles, MaxNeighbourTiles);
            for (int i = 0; i < count; ++i)
                collectTilePolys(*tiles[i], low, high, callback);
        }
    return NavStatusSucceeded;
}

// Returns 0 and leaves nearestPoint alone when nothing is found. The point can lie outside the
// extents, because a polygon is picked up by its bounds; connectEnds measures the distance again.
PolyRef dtNavMesh::findNearestPoly(const float* center, const float* extents, float* nearestPoint) const
{
    NearestQuery query(center);
    collectPolysInBox(center, extents, query);
    if (query.ref() != 0 && nearestPoint != nullptr)
        std::memcpy(nearestPoint, query.point(), 3 * sizeof(float));
    return query.ref();
}

const NavConnection* dtNavMesh::connectionByRef(PolyRef ref) const
{
    // The range is tested before the slot is read. removeConnection advances the salt, so a
    // reference to a removed connection fails the comparison below.
    if (!IsConnectionRef(ref) || PolyRefIndex(ref) >= uint32_t(m_ConnectionCapacity))
        return nullptr;
    const NavConnection& connection = m_Connections[PolyRefIndex(ref)];
    return connection.salt == PolyRefSalt(ref) ? &connection : nullptr;
}

NavConnection* dtNavMesh::connectionSlotOf(PolyRef ref)
{
    // Shares the const lookup; the cast drops the const which that lookup added, since the pool
    // itself is not const.
    return const_cast<NavConnection*>(connectionByRef(ref));
}

int32_t dtNavMesh::acquireConnectionSlot()
{
    return AcquirePoolEntry(m_Connections, m_ConnectionCapacity, m_FreeConnection, MaxConnectionSlots, [](NavConnection& connection) {
        connection.firstLink = -1;
        connection.salt = 1;
    });
}

void dtNavMesh::advanceConnectionChanges()
{
    // Never 0: corridors remember 0 as "no path yet".
    const auto next = int32_t(uint32_t(m_ConnectionChanges) + 1u);
    m_ConnectionChanges = next == 0 ? 1 : next;
}

// Returns a reference even when neither end finds a polygon, since insertTile tries again later.
// Gives 0 when the mesh has no tiles or no slot can be had.
PolyRef dtNavMesh::addConnection(const NavConnectionParams& params)
{
    if (m_TileCount == 0)
        return 0;
    const int32_t slot = acquireConnectionSlot();
    if (slot == -1)
        return 0;
    NavConnection& connection = m_Connections[slot];
    // Saved across the reset, as the salt belongs to the slot and not to the connection stored in
    // it.
    const uint32_t salt = connection.salt;
    connection = NavConnection {};
    connection.salt = salt;
    std::memcpy(connection.startPos, params.start, sizeof connection.startPos);
    std::memcpy(connection.endPos, params.end, sizeof connection.endPos);
    connection.radius = params.radius;
    connection.costOverride = params.costOverride;
    connection.direction = params.direction;
    connection.flags = params.flags;
    connection.area = params.area;
    connection.linkType = params.linkType;
    connection.userId = params.userId;
    connection.firstLink = -1;
    connection.next = m_ActiveConnections;
    m_ActiveConnections = slot;
    connectEnds(slot);
    advanceConnectionChanges();
    return EncodeConnectionRef(salt, uint32_t(slot));
}

// Attaches only ends that are still 0, so it can be repeated on one connection. An attached end
// has a link to its polygon whose edge is the end's number, 0 for the start and 1 for the end.
void dtNavMesh::connectEnds(int32_t slot)
{
    NavConnection& connection = m_Connections[slot];
    const PolyRef self = EncodeConnectionRef(connection.salt, uint32_t(slot));
    const float radius = m_Params.walkableRadius;
    const float climb = m_Params.walkableClimb;
    const float extents[3] = {radius, climb, radius};
    for (uint8_t end = 0; end < 2; ++end)
    {
        PolyRef& endPoly = end == 0 ? connection.startPoly : connection.endPoly;
        if (endPoly != 0)
            continue;
        const float* position = end == 0 ? connection.startPos : connection.endPos;
        float onMesh[3];
        const PolyRef found = findNearestPoly(position, extents, onMesh);
        const dtMeshTile* tile = nullptr;
        const NavPoly* poly = nullptr;
        if (found == 0 || NavStatusIsFailure(tileAndPolyByRef(found, &tile, &poly)))
            continue;
        const float dx = onMesh[0] - position[0];
        const float dz = onMesh[2] - position[2];
        // The search box is square in x and z, so this narrows it to a circle. With radius 0.5, an
        // offset of 0.4 on both axes gives 0.32, above 0.25, and the end stays unattached.
        if (dx * dx + dz * dz > radius * radius || std::fabs(onMesh[1] - position[1]) > climb)
            continue;
        std::memcpy(end == 0 ? connection.startOnMesh : connection.endOnMesh, onMesh, sizeof onMesh);
        endPoly = found;
        pushLink(&connection.firstLink, found, end);
        // A one-way connection is entered at its start only.
        if (end == 0 || (connection.direction & NavConnectionBidirectional) != 0)
            pushLink(&tile->firstLinks[PolyRefIndex(found)], self, end);
    }
}

void dtNavMesh::detachConnectionsFrom(PolyRef tileRef)
{
    // Compares slot and salt only, so the polygon's index within the tile does not matter.
    const auto onTile = [tileRef](PolyRef poly) {
        return poly != 0 && PolyRefTileIndex(poly) == PolyRefTileIndex(tileRef) && PolyRefSalt(poly) == PolyRefSalt(tileRef);
    };
    for (int32_t c = m_ActiveConnections; c != -1; c = m_Connections[c].next)
    {
        NavConnection& connection = m_Connections[c];
        const PolyRef self = EncodeConnectionRef(connection.salt, uint32_t(c));
        for (uint8_t end = 0; end < 2; ++end)
        {
            PolyRef& endPoly = end == 0 ? connection.startPoly : connection.endPoly;
            if (!onTile(endPoly))
                continue;
            // A link's edge tells which end it serves, so only the lost end's links go. The other
            // end stays attached, and the connection stays in the active list for insertTile to
            // complete.
            int32_t* cursor = &connection.firstLink;
            while (*cursor != -1)
            {
                const int32_t index = *cursor;
                if (m_Links[index].edge != end)
                {
                    cursor = &m_Links[index].next;
                    continue;
                }
                // This edits the polygon's list and not the one being walked, so cursor stays
                // correct.
                removeLinkTo(m_Links[index].target, self);
                *cursor = m_Links[index].next;
                releaseLink(index);
            }
            endPoly = 0;
        }
    }
}

// Drops the links on both sides, since a polygon's remaining link would lead to a reference that
// no longer resolves, then moves the slot from the active list to the free list.
NavStatus dtNavMesh::removeConnection(PolyRef ref)
{
    NavConnection* connection = connectionSlotOf(ref);
    if (connection == nullptr)
        return NavStatusFailed | NavStatusBadParam;
    const auto slot = int32_t(connection - m_Connections);
    int32_t index = connection->firstLink;
    while (index != -1)
    {
        const int32_t next = m_Links[index].next;
        removeLinkTo(m_Links[index].target, ref);
        releaseLink(index);
        index = next;
    }
    connection->firstLink = -1;
    connection->startPoly = 0;
    connection->endPoly = 0;
    int32_t* cursor = &m_ActiveConnections;
    while (*cursor != -1 && *cursor != slot)
        cursor = &m_Connections[*cursor].next;
    // Unhooked before next is overwritten below, because the same field threads both the active
    // and the free list.
    if (*cursor == slot)
        *cursor = connection->next;
    connection->salt = NextSalt(connection->salt);
    connection->next = m_FreeConnection;
    m_FreeConnection = slot;
    advanceConnectionChanges();
    return NavStatusSucceeded;
}

// Orients the connection by the polygon it is entered from: a link to previousRef with edge 0
// means start to end, edge 1 the reverse. The points are the positions given to addConnection, not
// those found on the mesh. A previousRef that is not attached is a plain failure.
NavStatus dtNavMesh::connectionEndPoints(PolyRef previousRef, PolyRef ref, float* outStart, float* outEnd) const
{
    const NavConnection* connection = connectionByRef(ref);
    if (connection == nullptr)
        return NavStatusFailed | NavStatusBadParam;
    for (const NavLink* link = linkAt(connection->firstLink); link != nullptr; link = linkAt(link->next))
    {
        if (link->target != previousRef)
            continue;
        if (link->edge > 1)
            return NavStatusFailed;
        const float* from = link->edge == 0 ? connection->startPos : connection->endPos;
        const float* to = link->edge == 0 ? connection->endPos : connection->startPos;
        std::memcpy(outStart, from, 3 * sizeof(float));
        std::memcpy(outEnd, to, 3 * sizeof(float));
        return NavStatusSucceeded;
    }
    return NavStatusFailed;
}

NavStatus dtNavMesh::setConnectionCost(PolyRef ref, float cost)
{
    NavConnection* connection = connectionSlotOf(ref);
    if (connection == nullptr)
        return NavStatusFailed | NavStatusBadParam;
    // Any negative cost is stored as -1, and so is NaN, because it fails the comparison.
    connection->costOverride = cost >= 0.0f ? cost : -1.0f;
    advanceConnectionChanges();
    return NavStatusSucceeded;
}

NavStatus dtNavMesh::setConnectionFlags(PolyRef ref, uint32_t flags)
{
    NavConnection* connection = connectionSlotOf(ref);
    if (connection == nullptr)
        return NavStatusFailed | NavStatusBadParam;
    connection->flags = flags;
    // A flag change counts like an added or removed connection, so a holder of an older count can
    // notice it.
    advanceConnectionChanges();
    return NavStatusSucceeded;
}

// outId is written only on success and must not be null.
NavStatus dtNavMesh::connectionUserId(PolyRef ref, uint32_t* outId) const
{
    const NavConnection* connection = connectionByRef(ref);
    if (connection == nullptr)
        return NavStatusFailed | NavStatusBadParam;
    *outId = connection->userId;
    return NavStatusSucceeded;
}
