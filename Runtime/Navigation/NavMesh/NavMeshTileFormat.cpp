/*
 * Checks and byte-swaps tile blobs by offset: section starts are computed from the header's
 * counts, and values are copied in and out with memcpy instead of being addressed in place. A
 * foreign blob is turned native by swapping the header first and the body second, because the body
 * swap needs readable counts; in the other direction the body goes first. Validation compares the
 * blob's size with the counts before it follows an index stored in a section, and its later loops
 * rely on that order.
 */
#include "Runtime/Navigation/NavMesh/NavMeshTileFormat.h"

#include <cstring>

namespace
{
// What a native read sees in a blob of the other byte order: 0x444E4156 reversed is 0x56414E44,
// and version 16 (0x00000010) becomes 0x10000000.
constexpr uint32_t SwappedTileMagic = 0x56414E44u;
constexpr uint32_t SwappedTileVersion = 0x10000000u;

// Where each section starts, from the header's counts (all known non-negative).
struct NavTileSections
{
    int64_t verts;
    int64_t polys;
    int64_t detailRanges;
    int64_t detailVerts;
    int64_t detailTris;
    int64_t boxNodes;
    int64_t end;
};

bool CountsAreNonNegative(const NavTileHeader& header)
{
    return header.polyCount >= 0 && header.vertCount >= 0 && header.detailRangeCount >= 0 && header.detailVertCount >= 0
        && header.detailTriCount >= 0 && header.boxNodeCount >= 0;
}

// Adds count times record size section by section, in 64 bits. With 4 vertices and 1 polygon,
// verts is 72, polys 72 + 48 = 120 and detailRanges 120 + 32 = 152.
NavTileSections SectionsOf(const NavTileHeader& header)
{
    NavTileSections sections {};
    sections.verts = int64_t(sizeof(NavTileHeader));
    sections.polys = sections.verts + int64_t(NavTileVertexSize) * header.vertCount;
    sections.detailRanges = sections.polys + int64_t(sizeof(NavPoly)) * header.polyCount;
    sections.detailVerts = sections.detailRanges + int64_t(sizeof(NavDetailRange)) * header.detailRangeCount;
    sections.detailTris = sections.detailVerts + int64_t(NavTileDetailVertexSize) * header.detailVertCount;
    sections.boxNodes = sections.detailTris + int64_t(sizeof(NavDetailTriangle)) * header.detailTriCount;
    sections.end = sections.boxNodes + int64_t(sizeof(NavBoxNode)) * header.boxNodeCount;
    return sections;
}

// Goes through memcpy, so the offset need not be aligned for T. The caller must know that
// sizeof(T) bytes exist there.
template <typename T>
T ReadAt(const uint8_t* data, int64_t offset)
{
    T value;
    std::memcpy(&value, data + offset, sizeof value);
    return value;
}

NavTileHeader ReadHeader(const uint8_t* data)
{
    return ReadAt<NavTileHeader>(data, 0);
}

void Swap16(uint8_t* data, int64_t offset)
{
    uint16_t value = ReadAt<uint16_t>(data, offset);
    value = __builtin_bswap16(value);
    std::memcpy(data + offset, &value, sizeof value);
}

void Swap32(uint8_t* data, int64_t offset)
{
    uint32_t value = ReadAt<uint32_t>(data, offset);
    value = __builtin_bswap32(value);
    std::memcpy(data + offset, &value, sizeof value);
}

void Swap32Run(uint8_t* data, int64_t offset, int64_t words)
{
    for (int64_t i = 0; i < words; ++i)
        Swap32(data, offset + 4 * i);
}

void Swap16Run(uint8_t* data, int64_t offset, int64_t values)
{
    for (int64_t i = 0; i < values; ++i)
        Swap16(data, offset + 2 * i);
}

bool HeaderIsNative(const uint8_t* data, size_t size)
{
    if (size < sizeof(NavTileHeader))
        return false;
    const NavTileHeader header = ReadHeader(data);
    return header.magic == NavTileMagic && header.version == NavTileVersion;
}

// vertCount is bounded first because it drives the loop over the two six-entry arrays. Slots at
// and past vertCount are not examined.
bool PolygonIsSound(const NavPoly& poly, const NavTileHeader& header)
{
    if (poly.vertCount < NavMinPolyVertices || poly.vertCount > NavMaxPolyVertices || poly.area >= NavAreaCount)
        return false;
    for (int i = 0; i < poly.vertCount; ++i)
    {
        if (poly.verts[i] >= header.vertCount)
            return false;
        const uint16_t code = poly.neighbours[i];
        // With the portal bit masked off, 0x8008 leaves 8 and 0x8102 leaves 0x102; neither is
        // below 8, so both are refused.
        if (IsPortalNeighbour(code))
        {
            // Only the side byte may follow the portal bit; a side indexes the eight neighbour cells.
            if ((code & ~NavNeighbourPortalBit) >= NavTileSideCount)
                return false;
        }
        else if (IsInternalNeighbour(code) && InternalNeighbourIndex(code) >= header.polyCount)
            return false;
    }
    return true;
}

bool DetailRangeIsSound(const uint8_t* data, const NavTileSections& sections, const NavTileHeader& header, const NavPoly& poly,
    const NavDetailRange& range)
{
    // The sums are taken in 64 bits: base 0xFFFFFFFF with count 1 gives 4294967296, above an
    // int32_t count, where 32-bit arithmetic would wrap to 0 and pass. This check also keeps the
    // triangle reads below inside their section.
    if (int64_t(range.vertBase) + range.vertCount > header.detailVertCount
        || int64_t(range.triBase) + range.triCount > header.detailTriCount)
        return false;
    // Own vertices come first and the range's extra ones after them: 4 corners and 1 extra allow
    // the indices 0 to 4.
    const int vertexLimit = poly.vertCount + range.vertCount;
    for (uint32_t t = 0; t < range.triCount; ++t)
    {
        const auto triangle = ReadAt<NavDetailTriangle>(data, sections.detailTris + int64_t(sizeof(NavDetailTriangle)) * (int64_t(range.triBase) + t));
        for (int corner = 0; corner < 3; ++corner)
            if (triangle.indices[corner] >= vertexLimit)
                return false;
    }
    return true;
}

// A traversal moves forward by one node or by -index, so bounding each skip keeps it inside the
// array. With 5 nodes, node 1 may skip at most 4, which lands on the end. The negation is done in
// 64 bits, so INT32_MIN does not overflow.
bool BoxTreeIsSound(const uint8_t* data, const NavTileSections& sections, const NavTileHeader& header)
{
    for (int64_t i = 0; i < header.boxNodeCount; ++i)
    {
        const auto node = ReadAt<NavBoxNode>(data, sections.boxNodes + int64_t(sizeof(NavBoxNode)) * i);
        if (node.index >= 0)
        {
            if (node.index >= header.polyCount)
                return false;
        }
        else if (i + -int64_t(node.index) > header.boxNodeCount)
            // A skip past the last node would leave the traversal outside the tree.
            return false;
    }
    return true;
}
} // namespace

int64_t NavTileDataSizeFromHeader(const NavTileHeader& header)
{
    // Refused before summing, since a negative section could cancel a larger one and still give a
    // plausible size.
    if (!CountsAreNonNegative(header))
        return -1;
    return SectionsOf(header).end;
}

bool dtNavMeshHeaderSwapEndian(uint8_t* data, size_t size)
{
    if (size < sizeof(NavTileHeader))
        return false;
    const NavTileHeader header = ReadHeader(data);
    // Magic and version must agree on one order; a native magic beside a swapped version matches
    // neither test.
    const bool native = header.magic == NavTileMagic && header.version == NavTileVersion;
    const bool swapped = header.magic == SwappedTileMagic && uint32_t(header.version) == SwappedTileVersion;
    if (!native && !swapped)
        return false;
    // Floats and the reserved word are four bytes wide too, so one run of 72 / 4 = 18 words covers
    // the whole header.
    Swap32Run(data, 0, sizeof(NavTileHeader) / 4);
    return true;
}

// The header itself is left alone, so its counts stay readable throughout and a second call turns
// the body back.
bool dtNavMeshDataSwapEndian(uint8_t* data, size_t size)
{
    if (!HeaderIsNative(data, size))
        return false;
    const NavTileHeader header = ReadHeader(data);
    const int64_t expected = NavTileDataSizeFromHeader(header);
    // Checked before converting: a short blob would otherwise be written past its end.
    if (expected < 0 || uint64_t(expected) != uint64_t(size))
        return false;
    const NavTileSections sections = SectionsOf(header);
    Swap32Run(data, sections.verts, 3 * int64_t(header.vertCount));
    for (int64_t i = 0; i < header.polyCount; ++i)
    {
        const int64_t poly = sections.polys + int64_t(sizeof(NavPoly)) * i;
        // verts and neighbours are adjacent, so one run of 2 * 6 = 12 values covers both, unused
        // slots included. vertCount, area and padding are single bytes and have no order.
        Swap16Run(data, poly + offsetof(NavPoly, verts), 2 * NavMaxPolyVertices);
        Swap32(data, poly + offsetof(NavPoly, flags));
    }
    for (int64_t i = 0; i < header.detailRangeCount; ++i)
    {
        const int64_t range = sections.detailRanges + int64_t(sizeof(NavDetailRange)) * i;
        Swap32Run(data, range + offsetof(NavDetailRange, vertBase), 2);
        Swap16Run(data, range + offsetof(NavDetailRange, vertCount), 2);
    }
    Swap32Run(data, sections.detailVerts, 3 * int64_t(header.detailVertCount));
    // Four values per triangle: the unread fourth is turned as well, so the result can match a
    // blob written in this order byte for byte.
    Swap16Run(data, sections.detailTris, 4 * int64_t(header.detailTriCount));
    for (int64_t i = 0; i < header.boxNodeCount; ++i)
    {
        const int64_t node = sections.boxNodes + int64_t(sizeof(NavBoxNode)) * i;
        Swap16Run(data, node + offsetof(NavBoxNode, min), 6);
        Swap32(data, node + offsetof(NavBoxNode, index));
    }
    return true;
}

NavStatus ValidateNavTileData(const uint8_t* data, size_t size)
{
    if (size < sizeof(NavTileHeader))
        return NavStatusFailed;
    const NavTileHeader header = ReadHeader(data);
    if (header.magic != NavTileMagic)
        return NavStatusFailed | NavStatusBadMagic;
    if (header.version != NavTileVersion)
        return NavStatusFailed | NavStatusBadVersion;
    const int64_t expected = NavTileDataSizeFromHeader(header);
    // The size must match exactly, so trailing bytes are refused as well as missing ones.
    if (expected < 0 || uint64_t(expected) != uint64_t(size))
        return NavStatusFailed;
    // The mesh reads one detail range per polygon, by polygon index.
    if (header.polyCount > NavMaxTilePolygons || header.detailRangeCount != header.polyCount)
        return NavStatusFailed;
    const NavTileSections sections = SectionsOf(header);
    for (int64_t i = 0; i < header.polyCount; ++i)
    {
        const auto poly = ReadAt<NavPoly>(data, sections.polys + int64_t(sizeof(NavPoly)) * i);
        if (!PolygonIsSound(poly, header))
            return NavStatusFailed;
        // Index i is in range here because the range count was found equal to polyCount above.
        const auto range = ReadAt<NavDetailRange>(data, sections.detailRanges + int64_t(sizeof(NavDetailRange)) * i);
        if (!DetailRangeIsSound(data, sections, header, poly, range))
            return NavStatusFailed;
    }
    return BoxTreeIsSound(data, sections, header) ? NavStatusSucceeded : NavStatusFailed;
}
