/*
 * Tests the tile format and the reference encoding with gtest, on two kinds of blob: a bare header
 * with all counts zero, and tiles from WriteNavMeshTile. The swap tests compare whole blobs, which
 * shows both that a refused call changes nothing and that a conversion equals the writer's own
 * output in the other order. The damage test alters a fresh copy of one sound blob per case and
 * compares the full status word. Little-endian output is taken as native, so the tests expect a
 * little-endian machine.
 */
#include "Runtime/Navigation/NavMesh/NavMeshTileFormat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Content/NavMeshTileWriter.h"
#include "Runtime/Navigation/NavMesh/PolyRef.h"

namespace
{
using Blob = std::vector<uint8_t>;

// Value-initialising the header leaves the counts at zero, so 72 bytes are the whole tile. The
// coordinates, reserved word and floats set here give the swap test words that change when
// reversed.
Blob EmptyTile()
{
    NavTileHeader header {};
    header.magic = NavTileMagic;
    header.version = NavTileVersion;
    header.tileX = 3;
    header.tileY = -2;
    header.reserved = 0xA1B2C3D4u;
    header.boundsMax[0] = 8.0f;
    header.boxQuantFactor = 4.0f;
    Blob blob(sizeof header);
    std::memcpy(blob.data(), &header, sizeof header);
    return blob;
}

NavTileHeader HeaderOf(const Blob& blob)
{
    NavTileHeader header;
    std::memcpy(&header, blob.data(), sizeof header);
    return header;
}

// T is spelled out at the calls because its size decides how many bytes are overwritten: one for
// uint8_t, four for uint32_t. The offset is not checked against the blob.
template <typename T>
void Poke(Blob& blob, size_t offset, T value)
{
    std::memcpy(blob.data() + offset, &value, sizeof value);
}

// A 3 x 2 grid with one cell removed, sloped, with detail vertices, portals and a box tree: every
// section is present.
NavTileGridDescription FullGrid(NavTileByteOrder order = NavTileByteOrder::LittleEndian)
{
    NavTileGridDescription grid;
    grid.tileX = 1;
    grid.tileY = 2;
    grid.cellsX = 3;
    grid.cellsZ = 2;
    grid.cellSize = 0.5f;
    // A grid of 3 x 2 cells has (3 + 1) * (2 + 1) = 12 corners and 3 * 2 = 6 centres, which sets
    // the lengths of the two height lists.
    grid.cornerHeights = {0.0f, 0.1f, 0.2f, 0.3f, 0.0f, 0.1f, 0.2f, 0.3f, 0.5f, 0.6f, 0.7f, 0.8f};
    grid.centreHeights = {0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f};
    grid.removedCells = {4};
    grid.portalSides[0] = true;
    grid.portalSides[6] = true;
    grid.boxTree = true;
    grid.byteOrder = order;
    return grid;
}

// One full grid per cell shape, then a 4 x 4 grid that otherwise keeps the description's defaults.
std::vector<NavTileGridDescription> WriterShapes()
{
    std::vector<NavTileGridDescription> shapes;
    for (NavGridCellShape shape : {NavGridCellShape::Quad, NavGridCellShape::Hexagon, NavGridCellShape::TrianglePair})
    {
        NavTileGridDescription grid = FullGrid();
        grid.shape = shape;
        shapes.push_back(grid);
    }
    NavTileGridDescription flat;
    flat.cellsX = 4;
    flat.cellsZ = 4;
    shapes.push_back(flat);
    return shapes;
}

// Takes the blob by value, so the caller's copy remains for comparison. headerFirst suits a
// foreign blob, whose counts cannot be read until the header is turned; a native blob needs the
// body first, because the body swap refuses a header that already reads foreign.
Blob Convert(Blob blob, bool headerFirst)
{
    if (headerFirst)
    {
        EXPECT_TRUE(dtNavMeshHeaderSwapEndian(blob.data(), blob.size()));
        EXPECT_TRUE(dtNavMeshDataSwapEndian(blob.data(), blob.size()));
    }
    else
    {
        EXPECT_TRUE(dtNavMeshDataSwapEndian(blob.data(), blob.size()));
        EXPECT_TRUE(dtNavMeshHeaderSwapEndian(blob.data(), blob.size()));
    }
    return blob;
}
} // namespace

// With no records behind the header, validation's loops do not run and the size of 72 matches the
// counts exactly.
TEST(NavMeshTileFormat, AHeaderWithAllCountsZeroIsAnEmptyTile)
{
    const Blob blob = EmptyTile();
    EXPECT_EQ(NavTileDataSizeFromHeader(HeaderOf(blob)), 72);
    EXPECT_EQ(ValidateNavTileData(blob.data(), blob.size()), NavStatusSucceeded);
    // The magic's four bytes read as the letters V, A, N, D.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(blob.data()), 4), "VAND");
}

TEST(NavMeshTileFormat, SwappingTheHeaderReversesEveryWordAndTwiceRestoresIt)
{
    const Blob original = EmptyTile();
    Blob blob = original;
    ASSERT_TRUE(dtNavMeshHeaderSwapEndian(blob.data(), blob.size()));
    // Byte b of a word must come from byte 3 - b of the same word; 18 words of 4 bytes are the
    // whole header.
    for (size_t word = 0; word < 18; ++word)
        for (size_t byte = 0; byte < 4; ++byte)
            EXPECT_EQ(blob[4 * word + byte], original[4 * word + 3 - byte]) << "word " << word;
    ASSERT_TRUE(dtNavMeshHeaderSwapEndian(blob.data(), blob.size()));
    EXPECT_EQ(blob, original);
}

TEST(NavMeshTileFormat, HeaderSwapRefusesWhatReadsWrongInBothOrders)
{
    struct Case
    {
        const char* name;
        std::function<void(Blob&)> damage;
        // Passed separately from the blob, so the last case can announce 71 bytes while the buffer
        // still holds 72.
        size_t size;
    };
    // Version 0x10000000 is 16 reversed. Pairing it with a native magic, and a swapped magic with
    // a native version, shows that each word being readable in some order is not enough.
    const std::vector<Case> cases = {
        {"wrong magic", [](Blob& b) { Poke<uint32_t>(b, 0, 0x12345678u); }, 72},
        {"native magic, swapped version", [](Blob& b) { Poke<uint32_t>(b, 4, 0x10000000u); }, 72},
        {"swapped magic, native version", [](Blob& b) { Poke<uint32_t>(b, 0, 0x56414E44u); }, 72},
        {"version 15", [](Blob& b) { Poke<int32_t>(b, 4, 15); }, 72},
        {"shorter than a header", [](Blob&) {}, 71},
    };
    for (const Case& c : cases)
    {
        Blob blob = EmptyTile();
        c.damage(blob);
        const Blob before = blob;
        EXPECT_FALSE(dtNavMeshHeaderSwapEndian(blob.data(), c.size)) << c.name;
        EXPECT_EQ(blob, before) << c.name;
    }
}

// The size is right here, so the refusal comes from the header reading foreign alone.
TEST(NavMeshTileFormat, DataSwapOnAForeignHeaderLeavesTheBody)
{
    Blob blob = WriteNavMeshTile(FullGrid(NavTileByteOrder::BigEndian));
    const Blob before = blob;
    EXPECT_FALSE(dtNavMeshDataSwapEndian(blob.data(), blob.size()));
    EXPECT_EQ(blob, before);
}

TEST(NavMeshTileFormat, DataSwapChecksTheSizeBeforeConvertingAnything)
{
    const Blob native = WriteNavMeshTile(FullGrid());
    // Both shorter and longer blobs must be refused, and the comparison afterwards shows that no
    // section was turned before the size was checked.
    for (long delta : {-4L, -1L, 4L})
    {
        Blob blob = native;
        blob.resize(size_t(long(native.size()) + delta));
        const Blob before = blob;
        EXPECT_FALSE(dtNavMeshDataSwapEndian(blob.data(), blob.size())) << delta;
        EXPECT_EQ(blob, before) << delta;
    }
    // The blob keeps its written size; the negative count alone makes the expected size -1.
    Blob negative = native;
    Poke<int32_t>(negative, offsetof(NavTileHeader, detailVertCount), -1);
    const Blob before = negative;
    EXPECT_FALSE(dtNavMeshDataSwapEndian(negative.data(), negative.size()));
    EXPECT_EQ(negative, before);
}

TEST(NavMeshTileFormat, ABlobWrittenInTheOtherOrderConvertsToTheNativeBlob)
{
    for (const NavTileGridDescription& shape : WriterShapes())
    {
        NavTileGridDescription big = shape;
        big.byteOrder = NavTileByteOrder::BigEndian;
        const Blob native = WriteNavMeshTile(shape);
        const Blob foreign = WriteNavMeshTile(big);
        ASSERT_EQ(native.size(), foreign.size());
        // If the two blobs were equal, the conversions below would prove nothing.
        ASSERT_NE(native, foreign);
        EXPECT_EQ(Convert(foreign, true), native) << int(shape.shape);
        // The other direction: the body first, while the header still reads native.
        EXPECT_EQ(Convert(native, false), foreign) << int(shape.shape);
    }
}

// 0x8002 is the portal bit with side 2, and 0x0003 names polygon 3 - 1 = 2. Opposite sides are
// four steps apart modulo eight: (2 + 4) % 8 = 6 and (5 + 4) % 8 = 1.
TEST(NavMeshTileFormat, NeighbourCodes)
{
    EXPECT_TRUE(IsPortalNeighbour(0x8002));
    EXPECT_EQ(PortalSide(0x8002), 2);
    EXPECT_FALSE(IsInternalNeighbour(0x8002));
    EXPECT_TRUE(IsInternalNeighbour(0x0003));
    EXPECT_EQ(InternalNeighbourIndex(0x0003), 2);
    EXPECT_FALSE(IsPortalNeighbour(0x0003));
    EXPECT_FALSE(IsInternalNeighbour(NavNeighbourWall));
    EXPECT_FALSE(IsPortalNeighbour(NavNeighbourWall));
    EXPECT_EQ(OppositeTileSide(2), 6);
    EXPECT_EQ(OppositeTileSide(5), 1);
}

// The shifts 16, 20 and 48 are written out beside the accessors, so a changed constant in the
// encoding cannot satisfy both. The third case fills index, tile and salt with ones, where a field
// spilling into the kind bits would show.
TEST(PolyRef, FieldsSitInTheirBits)
{
    struct Case
    {
        PolyRef ref;
        uint64_t index, kind, tile, salt;
    };
    const Case cases[] = {
        {EncodePolyRef(7, 3, 5), 5, 0, 3, 7},
        {EncodeConnectionRef(2, 9), 9, 1, 0, 2},
        {EncodePolyRef(0xFFFF, 0x0FFFFFFF, 0xFFFF), 0xFFFF, 0, 0x0FFFFFFF, 0xFFFF},
        {EncodeTileRef(4, 11), 0, 0, 11, 4},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.ref & 0xFFFF, c.index);
        EXPECT_EQ((c.ref >> 16) & 0xF, c.kind);
        EXPECT_EQ((c.ref >> 20) & 0x0FFFFFFF, c.tile);
        EXPECT_EQ(c.ref >> 48, c.salt);
        EXPECT_EQ(PolyRefIndex(c.ref), c.index);
        EXPECT_EQ(PolyRefTileIndex(c.ref), c.tile);
        EXPECT_EQ(PolyRefSalt(c.ref), c.salt);
        EXPECT_EQ(IsConnectionRef(c.ref), c.kind == 1);
    }
    EXPECT_EQ(EncodePolyRef(7, 3, 5), (uint64_t(7) << 48) | (uint64_t(3) << 20) | 5);
}

// Holds the writer and the validator to the same layout for each shape; the shape's number is
// printed to tell failures apart.
TEST(NavMeshTileFormat, WrittenTilesAreSound)
{
    for (const NavTileGridDescription& shape : WriterShapes())
    {
        const Blob blob = WriteNavMeshTile(shape);
        EXPECT_EQ(ValidateNavTileData(blob.data(), blob.size()), NavStatusSucceeded) << int(shape.shape);
    }
}

TEST(NavMeshTileFormat, ValidationRefusesEveryDamagedField)
{
    const Blob sound = WriteNavMeshTile(FullGrid());
    const NavTileHeader header = HeaderOf(sound);
    // The cases below damage the second box node and the bounds of the detail vertices, so the
    // grid must supply both.
    ASSERT_GT(header.boxNodeCount, 1);
    ASSERT_GT(header.detailVertCount, 0);
    // Section starts are worked out from literal record sizes instead of the format's own
    // arithmetic, so a change of layout fails here.
    const size_t polys = 72 + 12 * size_t(header.vertCount);
    const size_t ranges = polys + 32 * size_t(header.polyCount);
    const size_t tris = ranges + 12 * size_t(header.detailRangeCount) + 12 * size_t(header.detailVertCount);
    const size_t boxes = tris + 8 * size_t(header.detailTriCount);
    const auto polyVertCount = polys + offsetof(NavPoly, vertCount);
    struct Case
    {
        const char* name;
        std::function<void(Blob&)> damage;
        NavStatus expected;
    };
    // 0x80000001 is failure with the bad-magic bit, 0x80000002 failure with the bad-version bit,
    // and 0x80000000 failure with no detail. A header in the other order counts as bad magic,
    // since the magic is compared first.
    const std::vector<Case> cases = {
        {"magic", [](Blob& b) { Poke<uint32_t>(b, 0, 0x444E4157u); }, 0x80000001u},
        {"foreign-order magic", [](Blob& b) { dtNavMeshHeaderSwapEndian(b.data(), b.size()); }, 0x80000001u},
        {"version", [](Blob& b) { Poke<int32_t>(b, 4, 15); }, 0x80000002u},
        {"negative count", [](Blob& b) { Poke<int32_t>(b, offsetof(NavTileHeader, boxNodeCount), -1); }, 0x80000000u},
        {"a negative count the others make up for",
            [&](Blob& b) {
                Poke<int32_t>(b, offsetof(NavTileHeader, boxNodeCount), -1);
                Poke<int32_t>(b, offsetof(NavTileHeader, detailTriCount), header.detailTriCount + 2);
            },
            0x80000000u},
        {"one byte more", [](Blob& b) { b.push_back(0); }, 0x80000000u},
        {"one node short", [](Blob& b) { b.resize(b.size() - 16); }, 0x80000000u},
        {"two vertices", [&](Blob& b) { Poke<uint8_t>(b, polyVertCount, 2); }, 0x80000000u},
        {"seven vertices", [&](Blob& b) { Poke<uint8_t>(b, polyVertCount, 7); }, 0x80000000u},
        {"vertex index at the vertex count", [&](Blob& b) { Poke<uint16_t>(b, polys + 2, uint16_t(header.vertCount)); }, 0x80000000u},
        {"neighbour above the polygon count",
            [&](Blob& b) { Poke<uint16_t>(b, polys + 12, uint16_t(header.polyCount + 1)); }, 0x80000000u},
        {"portal side 8", [&](Blob& b) { Poke<uint16_t>(b, polys + 12, uint16_t(0x8008)); }, 0x80000000u},
        {"portal code with stray bits", [&](Blob& b) { Poke<uint16_t>(b, polys + 12, uint16_t(0x8102)); }, 0x80000000u},
        {"area 32", [&](Blob& b) { Poke<uint8_t>(b, polys + offsetof(NavPoly, area), 32); }, 0x80000000u},
        {"detail vertices past their section",
            [&](Blob& b) { Poke<uint32_t>(b, ranges, uint32_t(header.detailVertCount)); }, 0x80000000u},
        {"detail triangles past their section",
            [&](Blob& b) { Poke<uint32_t>(b, ranges + 4, uint32_t(header.detailTriCount - 1)); }, 0x80000000u},
        {"huge detail base", [&](Blob& b) { Poke<uint32_t>(b, ranges + 4, 0xFFFFFFFFu); }, 0x80000000u},
        {"triangle index past the polygon's vertices", [&](Blob& b) { Poke<uint16_t>(b, tris, uint16_t(5)); }, 0x80000000u},
        {"box leaf past the polygons",
            [&](Blob& b) { Poke<int32_t>(b, boxes + 16 + offsetof(NavBoxNode, index), header.polyCount); }, 0x80000000u},
        {"box skip past the last node",
            [&](Blob& b) { Poke<int32_t>(b, boxes + offsetof(NavBoxNode, index), -(header.boxNodeCount + 1)); }, 0x80000000u},
        {"lowest box skip", [&](Blob& b) { Poke<int32_t>(b, boxes + offsetof(NavBoxNode, index), INT32_MIN); }, 0x80000000u},
    };
    // Every case starts from its own copy of the sound blob, so damage does not add up.
    for (const Case& c : cases)
    {
        Blob blob = sound;
        c.damage(blob);
        EXPECT_EQ(ValidateNavTileData(blob.data(), blob.size()), c.expected) << c.name;
    }
}

TEST(NavMeshTileFormat, ValidationWantsOneDetailRangePerPolygon)
{
    Blob blob = EmptyTile();
    // Two ranges of 12 bytes make the size right, 72 + 24 = 96, so the refusal comes from two
    // ranges facing zero polygons and not from the size.
    Poke<int32_t>(blob, offsetof(NavTileHeader, detailRangeCount), 2);
    blob.resize(72 + 2 * 12);
    EXPECT_EQ(ValidateNavTileData(blob.data(), blob.size()), NavStatusFailed);
}
