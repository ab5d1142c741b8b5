#pragma once
// The byte form of one navigation tile, which is also its in-memory layout: the mesh reads every
// section in place. Sections follow the header without padding, in the order of the records
// below. Values are in the reading machine's byte order; the two swap functions turn a blob around.
#include <cstddef>
#include <cstdint>

#include "Runtime/Navigation/NavMesh/NavStatus.h"

constexpr uint32_t NavTileMagic = 0x444E4156u; // the bytes "VAND" stored little-endian
constexpr int32_t NavTileVersion = 16;
constexpr int NavMaxPolyVertices = 6;
constexpr int NavMinPolyVertices = 3;
// Polygon indices of a tile are the 16-bit index field of a reference.
constexpr int64_t NavMaxTilePolygons = 65536;
constexpr int NavAreaCount = 32;
constexpr int NavTileSideCount = 8;

struct NavTileHeader
{
    uint32_t magic;
    int32_t version;
    int32_t tileX;
    int32_t tileY;
    uint32_t reserved; // carried unchanged, swapped as one word
    int32_t polyCount;
    int32_t vertCount;
    int32_t detailRangeCount;
    int32_t detailVertCount;
    int32_t detailTriCount;
    int32_t boxNodeCount;
    float boundsMin[3];
    float boundsMax[3];
    float boxQuantFactor;
};

struct NavPoly
{
    uint16_t verts[NavMaxPolyVertices];
    // Per edge (vertex i to vertex i + 1, the last back to 0): 0 wall, 1..0x7FFF polygon
    // (code - 1) of this tile, 0x8000 | side a portal towards the tile on that side.
    uint16_t neighbours[NavMaxPolyVertices];
    uint32_t flags;
    uint8_t vertCount;
    uint8_t area;
    uint8_t padding[2];
};

struct NavDetailRange
{
    uint32_t vertBase;
    uint32_t triBase;
    uint16_t vertCount;
    uint16_t triCount;
};

// Three vertex indices and a fourth value nobody reads. An index below the polygon's vertex
// count names the polygon's own vertex; a larger one an extra detail vertex of its range.
struct NavDetailTriangle
{
    uint16_t indices[4];
};

struct NavBoxNode
{
    uint16_t min[3];
    uint16_t max[3];
    // 0 or more: a leaf holding that polygon; negative: an inner node whose subtree spans -index nodes.
    int32_t index;
};

static_assert(sizeof(NavTileHeader) == 72, "the header is eighteen words");
static_assert(sizeof(NavPoly) == 32);
static_assert(sizeof(NavDetailRange) == 12);
static_assert(sizeof(NavDetailTriangle) == 8);
static_assert(sizeof(NavBoxNode) == 16);
constexpr size_t NavTileVertexSize = 12;
constexpr size_t NavTileDetailVertexSize = 12;

// Neighbour codes.
constexpr uint16_t NavNeighbourWall = 0;
constexpr uint16_t NavNeighbourPortalBit = 0x8000;
constexpr bool IsPortalNeighbour(uint16_t code)
{
    return (code & NavNeighbourPortalBit) != 0;
}
constexpr int PortalSide(uint16_t code)
{
    return code & 0xFF;
}
constexpr bool IsInternalNeighbour(uint16_t code)
{
    return code != NavNeighbourWall && !IsPortalNeighbour(code);
}
// Only meaningful for internal codes.
constexpr int InternalNeighbourIndex(uint16_t code)
{
    return int(code) - 1;
}
constexpr int OppositeTileSide(int side)
{
    return (side + 4) % NavTileSideCount;
}

// The blob size the header's counts call for, -1 when a count is negative. 64-bit, so no set of
// 32-bit counts overflows.
int64_t NavTileDataSizeFromHeader(const NavTileHeader& header);

// Turns the header around, in either direction. The blob must hold at least the header's 72
// bytes; a magic or version that reads wrong in both byte orders returns false and changes nothing.
bool dtNavMeshHeaderSwapEndian(uint8_t* data, size_t size);

// Turns the sections after a header already in this machine's order around, in place. Returns
// false, converting nothing, when the header is not native or its sections' size is not size.
bool dtNavMeshDataSwapEndian(uint8_t* data, size_t size);

// Everything a tile must satisfy before the mesh reads it in place: magic (BadMagic), version
// (BadVersion), then counts and size and every index of every section (plain failure). Succeeded
// when the blob is sound. Reads only; the blob must be 4-byte aligned for the mesh but not for this.
NavStatus ValidateNavTileData(const uint8_t* data, size_t size);
