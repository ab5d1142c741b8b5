#pragma once
// The run-time navigation mesh: tiles (blobs read in place) keyed by tile x, tile y and surface
// id, in a pool of slots whose salts make old references fail, with the links between polygons
// in one shared pool. Changed on the main thread only; all memory through the allocation hooks.
#include <cstdint>

#include "Runtime/Navigation/NavMesh/NavMeshTileFormat.h"
#include "Runtime/Navigation/NavMesh/PolyRef.h"

struct NavMeshParams
{
    float tileSize;
    float walkableHeight;
    float walkableRadius;
    float walkableClimb;
    float cellSize;
};

// Insertion flag: the mesh owns the blob and frees it with the tile.
constexpr int32_t NavTileFreeData = 1;

constexpr uint8_t NavLinkInsideTile = 255;

struct NavLink
{
    PolyRef target;
    int32_t next;       // next link of the same owner, -1 ends
    uint8_t edge;       // edge of the owning polygon
    uint8_t side;       // 0-7 across a tile border, NavLinkInsideTile otherwise
    uint8_t portalMin;  // the part of the edge covered, in 1/255 of it; 0 and 0 for all of it
    uint8_t portalMax;
};
static_assert(sizeof(NavLink) == 16);

// What addConnection receives. The radius is kept for callers; linking the ends does not use it.
struct NavConnectionParams
{
    float start[3];
    float end[3];
    float radius;
    float costOverride; // -1: the area's cost
    uint8_t direction;  // bit 0: traversable from end to start as well
    uint32_t flags;     // filter bits; 0 disables the connection for every filter
    uint8_t area;
    uint16_t linkType;
    uint32_t userId;    // the link component's identifier, 0 for baked links
};

constexpr uint8_t NavConnectionBidirectional = 1;

// One slot of the connection pool: an off-mesh connection between two points of the mesh, each
// end linked to the polygon beneath it while one is there.
struct NavConnection
{
    float startPos[3];
    float startOnMesh[3];
    PolyRef startPoly; // 0: the end is not connected
    float endPos[3];
    float endOnMesh[3];
    PolyRef endPoly;
    float radius;
    float costOverride;
    uint8_t direction;
    uint32_t flags;
    uint8_t area;
    uint16_t linkType;
    uint32_t userId;
    int32_t firstLink;
    uint32_t salt; // 16 bits used, never 0
    int32_t next;  // active list or free list
};

struct dtMeshTile
{
    int32_t surfaceId;
    uint32_t salt; // 16 bits used, never 0
    const NavTileHeader* header; // null: the slot is empty
    int32_t* firstLinks; // per polygon, -1 none
    const float* verts;
    const NavPoly* polys;
    const NavDetailRange* detailRanges;
    const float* detailVerts;
    const NavDetailTriangle* detailTris;
    const NavBoxNode* boxNodes; // null without a box tree
    uint8_t* data;
    int32_t dataSize;
    int32_t flags;
    int32_t next; // bucket chain or free list
};

// The three corners of a polygon's detail triangle (its own vertices or its extra detail vertices).
inline void DetailTriangleCorners(const dtMeshTile& tile, const NavPoly& poly, const NavDetailRange& range, const NavDetailTriangle& triangle, const float* corners[3])
{
    for (int k = 0; k < 3; ++k)
    {
        const uint16_t v = triangle.indices[k];
        corners[k] = v < poly.vertCount ? &tile.verts[3 * size_t(poly.verts[v])] : &tile.detailVerts[3 * (size_t(range.vertBase) + v - poly.vertCount)];
    }
}

// Receives the polygons of one tile that a box query finds, in batches of at most 32.
class dtQueryCallback
{
public:
    virtual ~dtQueryCallback() = default;
    virtual void process(const dtMeshTile* tile, const PolyRef* refs, const NavPoly* const* polys, int count) = 0;
};

class dtNavMesh
{
public:
    NavStatus setup(const NavMeshParams& params);

    NavStatus insertTile(uint8_t* data, int32_t dataSize, int32_t flags, int32_t surfaceId, PolyRef* outTileRef);
    // Reports the blob when the mesh does not own it (else null and 0), each output only when given.
    NavStatus eraseTile(PolyRef tileRef, uint8_t** outData, int32_t* outDataSize);

    const dtMeshTile* tileAt(int32_t surfaceId, int32_t x, int32_t y) const;
    // The tiles at a cell, of any surface, in bucket-chain order, at most max; the neighbour form
    // looks one cell towards side first.
    int tilesAt(int32_t x, int32_t y, const dtMeshTile** out, int max) const;
    int neighbourTilesAt(int32_t x, int32_t y, int side, const dtMeshTile** out, int max) const;
    PolyRef tileRefAt(int32_t surfaceId, int32_t x, int32_t y) const;
    const dtMeshTile* tileByRef(PolyRef ref) const;
    PolyRef tileRefOf(const dtMeshTile* tile) const;
    NavStatus tileAndPolyByRef(PolyRef ref, const dtMeshTile** outTile, const NavPoly** outPoly) const;
    // For references this mesh just handed out or checked: no test at all; nulls for a connection.
    void tileAndPolyByRefUnchecked(PolyRef ref, const dtMeshTile** outTile, const NavPoly** outPoly) const;
    bool isValidRef(PolyRef ref) const;

    // Flags and area of a polygon or connection, 0 for an invalid reference. The combined form
    // clears each given output and fills it when the reference is valid.
    uint32_t polyFlags(PolyRef ref) const;
    uint8_t polyArea(PolyRef ref) const;
    void polyFlagsAndArea(PolyRef ref, uint32_t* outFlags, uint8_t* outArea) const;
    // The polygon's vertices (3 floats each) and, per edge, up to perEdge neighbouring polygons
    // (0 for none; connections left out); returns the vertex count, 0 for a connection or an
    // invalid reference.
    int polyVertsAndNeighbours(PolyRef ref, float* outVerts, PolyRef* outNeighbours, int perEdge) const;

    // Off-mesh connections. addConnection gives 0 while the mesh holds no tile or when no slot
    // can be had; every change advances the change counter (never 0).
    PolyRef addConnection(const NavConnectionParams& params);
    NavStatus removeConnection(PolyRef ref);
    const NavConnection* connectionByRef(PolyRef ref) const;
    // The stored ends in travel order for a traversal arriving from previousRef.
    NavStatus connectionEndPoints(PolyRef previousRef, PolyRef ref, float* outStart, float* outEnd) const;
    // A negative cost stores -1: the area's cost applies again.
    NavStatus setConnectionCost(PolyRef ref, float cost);
    NavStatus setConnectionFlags(PolyRef ref, uint32_t flags);
    NavStatus connectionUserId(PolyRef ref, uint32_t* outId) const;
    int32_t connectionChangeCounter() const { return m_ConnectionChanges; }
    int32_t tileCount() const { return m_TileCount; }

    // Every polygon whose box meets the box center +- extents, tile by tile within the tiles
    // inserted so far (any surface).
    NavStatus collectPolysInBox(const float* center, const float* extents, dtQueryCallback& callback) const;
    // The polygon whose detail surface comes closest to center among those the box query finds,
    // 0 when none; the closest point goes to nearestPoint when given. No filter.
    PolyRef findNearestPoly(const float* center, const float* extents, float* nearestPoint) const;

    // The first link of a polygon or connection, null when the reference is invalid or it has none; then
    // linkAt(link->next) until -1.
    const NavLink* firstLinkOf(PolyRef ref) const;
    const NavLink* linkAt(int32_t index) const;

private:
    friend dtNavMesh* createNavMesh();
    friend void destroyNavMesh(dtNavMesh* mesh);
    dtNavMesh() = default;
    ~dtNavMesh();

    uint32_t bucketOf(int32_t x, int32_t y) const;
    const dtMeshTile* slotOf(PolyRef ref) const;
    int32_t acquireTileSlot();
    int32_t acquireLink();
    void releaseLink(int32_t index);
    void unhookFromBucket(int32_t slot);
    void linkInternalEdges(int32_t slot);
    void linkBorderEdges(int32_t slot, int32_t targetSlot, int side);
    void removeLinkTo(PolyRef owner, PolyRef target);
    // The new link's index (side inside the tile, whole edge), -1 when none can be had.
    int32_t pushLink(int32_t* head, PolyRef target, uint8_t edge);
    NavConnection* connectionSlotOf(PolyRef ref);
    int32_t acquireConnectionSlot();
    void connectEnds(int32_t slot);
    void detachConnectionsFrom(PolyRef tileRef);
    void advanceConnectionChanges();
    void collectTilePolys(const dtMeshTile& tile, const float* low, const float* high, dtQueryCallback& callback) const;

    NavMeshParams m_Params {};
    int32_t* m_Buckets = nullptr;
    uint32_t m_BucketMask = 0;
    dtMeshTile* m_Tiles = nullptr;
    int32_t m_TileCapacity = 0;
    int32_t m_FreeTile = -1;
    int32_t m_TileCount = 0;
    NavLink* m_Links = nullptr;
    int32_t m_LinkCapacity = 0;
    int32_t m_FreeLink = -1;
    NavConnection* m_Connections = nullptr;
    int32_t m_ConnectionCapacity = 0;
    int32_t m_FreeConnection = -1;
    int32_t m_ActiveConnections = -1;
    int32_t m_ConnectionChanges = 1;
    // Smallest and largest tile coordinates ever inserted (never narrowed).
    int32_t m_TileMinX = INT32_MAX;
    int32_t m_TileMinY = INT32_MAX;
    int32_t m_TileMaxX = INT32_MIN;
    int32_t m_TileMaxY = INT32_MIN;
};

// Null when the allocation hook fails.
dtNavMesh* createNavMesh();
// Null is ignored.
void destroyNavMesh(dtNavMesh* mesh);
