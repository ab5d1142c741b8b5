#include "Content/NavMeshTileWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

// The writer is checked against the layout read byte by byte here, not through the navigation
// mesh's reader.
namespace
{
class BlobReader
{
public:
    BlobReader(const std::vector<uint8_t>& blob, bool bigEndian) : m_Blob(blob), m_BigEndian(bigEndian) {}
    uint32_t U(size_t offset, int bytes) const
    {
        uint32_t value = 0;
        for (int i = 0; i < bytes; ++i)
        {
            const int shift = m_BigEndian ? 8 * (bytes - 1 - i) : 8 * i;
            value |= uint32_t(m_Blob.at(offset + size_t(i))) << shift;
        }
        return value;
    }
    int32_t I32(size_t offset) const { return int32_t(U(offset, 4)); }
    uint16_t U16(size_t offset) const { return uint16_t(U(offset, 2)); }
    float F(size_t offset) const
    {
        const uint32_t bits = U(offset, 4);
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

private:
    const std::vector<uint8_t>& m_Blob;
    bool m_BigEndian;
};

constexpr size_t HeaderSize = 72;
constexpr size_t PolyCountAt = 20;
constexpr size_t VertCountAt = 24;
constexpr size_t DetailRangeCountAt = 28;
constexpr size_t DetailVertCountAt = 32;
constexpr size_t DetailTriCountAt = 36;
constexpr size_t BoxNodeCountAt = 40;

struct Counts
{
    int32_t polys, verts, detailVerts, detailTris, boxNodes;
};

Counts CountsOf(const BlobReader& r)
{
    return {r.I32(PolyCountAt), r.I32(VertCountAt), r.I32(DetailVertCountAt), r.I32(DetailTriCountAt), r.I32(BoxNodeCountAt)};
}

size_t PolyAt(const Counts& c, int index)
{
    return HeaderSize + 12 * size_t(c.verts) + 32 * size_t(index);
}
} // namespace

TEST(NavMeshTileWriter, OneCellInEitherByteOrder)
{
    NavTileGridDescription grid;
    grid.tileX = -1;
    grid.tileY = 4;
    grid.cellSize = 2.0f;
    grid.originX = 10.0f;
    grid.originZ = 20.0f;
    grid.height = 1.5f;
    grid.flags = 0x21;
    grid.area = 3;
    for (NavTileByteOrder order : {NavTileByteOrder::LittleEndian, NavTileByteOrder::BigEndian})
    {
        grid.byteOrder = order;
        const std::vector<uint8_t> blob = WriteNavMeshTile(grid);
        const BlobReader r(blob, order == NavTileByteOrder::BigEndian);
        ASSERT_EQ(blob.size(), HeaderSize + 4 * 12 + 32 + 12 + 2 * 8);
        EXPECT_EQ(r.U(0, 4), 0x444E4156u);
        EXPECT_EQ(r.I32(4), 16);
        EXPECT_EQ(r.I32(8), -1);
        EXPECT_EQ(r.I32(12), 4);
        EXPECT_EQ(r.I32(PolyCountAt), 1);
        EXPECT_EQ(r.I32(VertCountAt), 4);
        EXPECT_EQ(r.I32(DetailRangeCountAt), 1);
        EXPECT_EQ(r.I32(DetailVertCountAt), 0);
        EXPECT_EQ(r.I32(DetailTriCountAt), 2);
        EXPECT_EQ(r.I32(BoxNodeCountAt), 0);
        EXPECT_EQ(r.F(44), 10.0f);
        EXPECT_EQ(r.F(48), 1.5f);
        EXPECT_EQ(r.F(52), 20.0f);
        EXPECT_EQ(r.F(56), 12.0f);
        EXPECT_EQ(r.F(64), 22.0f);
        EXPECT_EQ(r.F(68), 0.5f);
        // Clockwise from above: south-west, north-west, north-east, south-east.
        const float expected[4][3] = {{10, 1.5f, 20}, {10, 1.5f, 22}, {12, 1.5f, 22}, {12, 1.5f, 20}};
        for (size_t v = 0; v < 4; ++v)
            for (size_t k = 0; k < 3; ++k)
                EXPECT_EQ(r.F(HeaderSize + 12 * v + 4 * k), expected[v][k]);
        const size_t poly = HeaderSize + 48;
        for (size_t i = 0; i < 4; ++i)
        {
            EXPECT_EQ(r.U16(poly + 2 * i), i);
            EXPECT_EQ(r.U16(poly + 12 + 2 * i), 0) << "no portal sides: every edge is a wall";
        }
        EXPECT_EQ(r.U(poly + 24, 4), 0x21u);
        EXPECT_EQ(blob[poly + 28], 4);
        EXPECT_EQ(blob[poly + 29], 3);
        const size_t range = poly + 32;
        EXPECT_EQ(r.U(range, 4), 0u);
        EXPECT_EQ(r.U(range + 4, 4), 0u);
        EXPECT_EQ(r.U16(range + 8), 0);
        EXPECT_EQ(r.U16(range + 10), 2);
        const size_t tris = range + 12;
        const uint16_t fan[2][3] = {{0, 1, 2}, {0, 2, 3}};
        for (size_t t = 0; t < 2; ++t)
            for (size_t k = 0; k < 3; ++k)
                EXPECT_EQ(r.U16(tris + 8 * t + 2 * k), fan[t][k]);
    }
}

TEST(NavMeshTileWriter, NeighbourCodesOfHolesBordersAndShapes)
{
    // 3 x 1 cells: east border a portal, the middle cell removed.
    NavTileGridDescription grid;
    grid.cellsX = 3;
    grid.portalSides[0] = true;
    grid.removedCells = {1};
    struct Case
    {
        NavGridCellShape shape;
        int polys;
        // Per polygon its neighbour codes, as many as it has vertices.
        std::vector<std::vector<uint16_t>> codes;
    };
    const Case cases[] = {
        {NavGridCellShape::Quad, 2, {{0, 0, 0, 0}, {0, 0, 0x8000, 0}}},
        {NavGridCellShape::Hexagon, 2, {{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0x8000, 0x8000, 0}}},
        // Triangle pairs: each cell's two triangles name each other across the diagonal.
        {NavGridCellShape::TrianglePair, 4, {{0, 0, 2}, {1, 0, 0}, {0, 0, 4}, {3, 0x8000, 0}}},
    };
    for (const Case& c : cases)
    {
        grid.shape = c.shape;
        const std::vector<uint8_t> blob = WriteNavMeshTile(grid);
        const BlobReader r(blob, false);
        const Counts counts = CountsOf(r);
        ASSERT_EQ(counts.polys, c.polys);
        for (int p = 0; p < c.polys; ++p)
        {
            const size_t poly = PolyAt(counts, p);
            ASSERT_EQ(blob[poly + 28], c.codes[size_t(p)].size());
            for (size_t e = 0; e < c.codes[size_t(p)].size(); ++e)
                EXPECT_EQ(r.U16(poly + 12 + 2 * e), c.codes[size_t(p)][e]) << int(c.shape) << " polygon " << p << " edge " << e;
        }
    }

    // 2 x 2 quads: internal codes are the neighbour's index + 1; west and north borders portals.
    NavTileGridDescription square;
    square.cellsX = 2;
    square.cellsZ = 2;
    square.portalSides[4] = true;
    square.portalSides[2] = true;
    const std::vector<uint8_t> blob = WriteNavMeshTile(square);
    const BlobReader r(blob, false);
    const Counts counts = CountsOf(r);
    ASSERT_EQ(counts.polys, 4);
    EXPECT_EQ(counts.verts, 9) << "corners are shared";
    // Edges: west, north, east, south.
    const uint16_t expected[4][4] = {{0x8004, 3, 2, 0}, {1, 4, 0, 0}, {0x8004, 0x8002, 4, 1}, {3, 0x8002, 0, 2}};
    for (int p = 0; p < 4; ++p)
        for (size_t e = 0; e < 4; ++e)
            EXPECT_EQ(r.U16(PolyAt(counts, p) + 12 + 2 * e), expected[p][e]) << "polygon " << p << " edge " << e;
}

TEST(NavMeshTileWriter, CentreHeightsAddADetailVertexAndAFan)
{
    NavTileGridDescription grid;
    grid.cellsX = 2;
    grid.centreHeights = {0.25f, -0.5f};
    grid.boxTree = true;
    const std::vector<uint8_t> blob = WriteNavMeshTile(grid);
    const BlobReader r(blob, false);
    const Counts counts = CountsOf(r);
    ASSERT_EQ(counts.polys, 2);
    ASSERT_EQ(counts.detailVerts, 2);
    ASSERT_EQ(counts.detailTris, 8);
    ASSERT_EQ(counts.boxNodes, 3);
    EXPECT_EQ(r.F(48), -0.5f) << "the bounds take the detail vertices";
    EXPECT_EQ(r.F(60), 0.25f);
    const size_t ranges = PolyAt(counts, 2);
    EXPECT_EQ(r.U(ranges + 12, 4), 1u) << "second polygon's vertex base";
    EXPECT_EQ(r.U(ranges + 16, 4), 4u) << "second polygon's triangle base";
    EXPECT_EQ(r.U16(ranges + 12 + 8), 1);
    const size_t detailVerts = ranges + 24;
    EXPECT_EQ(r.F(detailVerts + 12), 1.5f);
    EXPECT_EQ(r.F(detailVerts + 16), -0.5f);
    EXPECT_EQ(r.F(detailVerts + 20), 0.5f);
    const size_t tris = detailVerts + 24;
    // Around the centre, index 4 (first past the quad's own vertices).
    const uint16_t fan[4][3] = {{4, 0, 1}, {4, 1, 2}, {4, 2, 3}, {4, 3, 0}};
    for (size_t t = 0; t < 4; ++t)
        for (size_t k = 0; k < 3; ++k)
            EXPECT_EQ(r.U16(tris + 8 * t + 2 * k), fan[t][k]);
    // The root spans every node; a leaf per polygon, quantised by 1 / cell size from bounds min.
    const size_t boxes = tris + 8 * 8;
    EXPECT_EQ(r.I32(boxes + 12), -3);
    EXPECT_EQ(r.I32(boxes + 16 + 12), 0);
    EXPECT_EQ(r.I32(boxes + 32 + 12), 1);
    const uint16_t secondLeaf[6] = {1, 0, 0, 2, 1, 1};
    for (size_t k = 0; k < 6; ++k)
        EXPECT_EQ(r.U16(boxes + 32 + 2 * k), secondLeaf[k]) << k;
}
