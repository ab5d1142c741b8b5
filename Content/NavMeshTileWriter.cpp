#include "Content/NavMeshTileWriter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>
#include <utility>

namespace
{
constexpr uint32_t TileMagic = 0x444E4156u;
constexpr int32_t TileVersion = 16;
constexpr uint16_t PortalBit = 0x8000;
constexpr int SideEast = 0;
constexpr int SideNorth = 2;
constexpr int SideWest = 4;
constexpr int SideSouth = 6;

struct Vertex
{
    float x, y, z;
};

struct Polygon
{
    std::vector<uint16_t> verts;
    std::vector<uint16_t> neighbours;
    int cell;
};

class OrderedBytes
{
public:
    explicit OrderedBytes(NavTileByteOrder order) : m_BigEndian(order == NavTileByteOrder::BigEndian) {}
    void Put8(uint8_t value) { m_Bytes.push_back(value); }
    void Put16(uint16_t value)
    {
        PutOrdered(value, 2);
    }
    void Put32(uint32_t value)
    {
        PutOrdered(value, 4);
    }
    void PutInt(int32_t value) { Put32(uint32_t(value)); }
    void PutFloat(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        Put32(bits);
    }
    void PutVertex(const Vertex& v)
    {
        PutFloat(v.x);
        PutFloat(v.y);
        PutFloat(v.z);
    }
    std::vector<uint8_t> Take() { return std::move(m_Bytes); }

private:
    void PutOrdered(uint32_t value, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
        {
            const int shift = m_BigEndian ? 8 * (bytes - 1 - i) : 8 * i;
            m_Bytes.push_back(uint8_t(value >> shift));
        }
    }
    bool m_BigEndian;
    std::vector<uint8_t> m_Bytes;
};

class GridTile
{
public:
    explicit GridTile(const NavTileGridDescription& description) : m_Grid(description)
    {
        m_Removed.assign(size_t(m_Grid.cellsX) * size_t(m_Grid.cellsZ), false);
        for (int cell : m_Grid.removedCells)
            m_Removed[size_t(cell)] = true;
        AssignPolygonIndices();
        for (int cz = 0; cz < m_Grid.cellsZ; ++cz)
            for (int cx = 0; cx < m_Grid.cellsX; ++cx)
                if (Kept(cx, cz))
                    AddCellPolygons(cx, cz);
    }

    std::vector<uint8_t> Write() const;

private:
    bool Inside(int cx, int cz) const { return cx >= 0 && cz >= 0 && cx < m_Grid.cellsX && cz < m_Grid.cellsZ; }
    int CellOf(int cx, int cz) const { return cx + cz * m_Grid.cellsX; }
    bool Kept(int cx, int cz) const { return Inside(cx, cz) && !m_Removed[size_t(CellOf(cx, cz))]; }
    bool Triangles() const { return m_Grid.shape == NavGridCellShape::TrianglePair; }

    void AssignPolygonIndices()
    {
        m_FirstPolygon.assign(m_Removed.size(), -1);
        int next = 0;
        for (size_t cell = 0; cell < m_Removed.size(); ++cell)
            if (!m_Removed[cell])
            {
                m_FirstPolygon[cell] = next;
                next += Triangles() ? 2 : 1;
            }
    }

    float CornerHeight(int px, int pz) const
    {
        if (m_Grid.cornerHeights.empty())
            return m_Grid.height;
        return m_Grid.cornerHeights[size_t(px + pz * (m_Grid.cellsX + 1))];
    }

    Vertex CornerPosition(int px, int pz) const
    {
        return {m_Grid.originX + float(px) * m_Grid.cellSize, CornerHeight(px, pz), m_Grid.originZ + float(pz) * m_Grid.cellSize};
    }

    // Corner (px, pz); a midpoint of the vertical edge above corner (px, pz) when midpoint is set.
    uint16_t VertexIndex(int px, int pz, bool midpoint)
    {
        const auto key = std::make_tuple(px, pz, midpoint);
        const auto found = m_VertexIndex.find(key);
        if (found != m_VertexIndex.end())
            return found->second;
        Vertex v = CornerPosition(px, pz);
        if (midpoint)
        {
            const Vertex above = CornerPosition(px, pz + 1);
            v = {v.x, 0.5f * (v.y + above.y), 0.5f * (v.z + above.z)};
        }
        const auto index = uint16_t(m_Vertices.size());
        m_Vertices.push_back(v);
        m_VertexIndex.emplace(key, index);
        return index;
    }

    // The code of an edge of cell (cx, cz) leaving towards side, reaching the neighbour polygon
    // that touches it (for triangle pairs: the west/north triangle is the first, east/south the second).
    uint16_t NeighbourCode(int cx, int cz, int side) const
    {
        static constexpr std::array<std::pair<int, int>, 8> step = {
            {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}}};
        const int nx = cx + step[size_t(side)].first;
        const int nz = cz + step[size_t(side)].second;
        if (!Inside(nx, nz))
            return m_Grid.portalSides[side] ? uint16_t(PortalBit | side) : uint16_t(0);
        if (!Kept(nx, nz))
            return 0;
        int polygon = m_FirstPolygon[size_t(CellOf(nx, nz))];
        if (Triangles() && (side == SideWest || side == SideNorth))
            polygon += 1;
        return uint16_t(polygon + 1);
    }

    // Vertices run clockwise seen from above with x to the right and z up.
    void AddCellPolygons(int cx, int cz)
    {
        const uint16_t sw = VertexIndex(cx, cz, false);
        const uint16_t nw = VertexIndex(cx, cz + 1, false);
        const uint16_t ne = VertexIndex(cx + 1, cz + 1, false);
        const uint16_t se = VertexIndex(cx + 1, cz, false);
        const uint16_t west = NeighbourCode(cx, cz, SideWest);
        const uint16_t north = NeighbourCode(cx, cz, SideNorth);
        const uint16_t east = NeighbourCode(cx, cz, SideEast);
        const uint16_t south = NeighbourCode(cx, cz, SideSouth);
        const int cell = CellOf(cx, cz);
        switch (m_Grid.shape)
        {
        case NavGridCellShape::Quad:
            m_Polygons.push_back({{sw, nw, ne, se}, {west, north, east, south}, cell});
            break;
        case NavGridCellShape::Hexagon:
        {
            const uint16_t westMid = VertexIndex(cx, cz, true);
            const uint16_t eastMid = VertexIndex(cx + 1, cz, true);
            m_Polygons.push_back({{sw, westMid, nw, ne, eastMid, se}, {west, west, north, east, east, south}, cell});
            break;
        }
        case NavGridCellShape::TrianglePair:
        {
            const auto first = uint16_t(m_FirstPolygon[size_t(cell)]);
            m_Polygons.push_back({{sw, nw, ne}, {west, north, uint16_t(first + 2)}, cell});
            m_Polygons.push_back({{sw, ne, se}, {uint16_t(first + 1), east, south}, cell});
            break;
        }
        }
    }

    bool HasCentres() const { return !m_Grid.centreHeights.empty() && !Triangles(); }

    Vertex CentreOf(const Polygon& polygon) const
    {
        const int cx = polygon.cell % m_Grid.cellsX;
        const int cz = polygon.cell / m_Grid.cellsX;
        return {m_Grid.originX + (float(cx) + 0.5f) * m_Grid.cellSize, m_Grid.centreHeights[size_t(polygon.cell)],
            m_Grid.originZ + (float(cz) + 0.5f) * m_Grid.cellSize};
    }

    const NavTileGridDescription& m_Grid;
    std::vector<bool> m_Removed;
    std::vector<int> m_FirstPolygon;
    std::map<std::tuple<int, int, bool>, uint16_t> m_VertexIndex;
    std::vector<Vertex> m_Vertices;
    std::vector<Polygon> m_Polygons;
};

std::vector<uint8_t> GridTile::Write() const
{
    // Detail: a fan over the polygon's own vertices, or around its centre vertex when it has one.
    std::vector<Vertex> detailVertices;
    std::vector<std::array<uint16_t, 4>> detailTriangles;
    std::vector<std::array<uint32_t, 4>> detailRanges; // vertex base, triangle base, vertex count, triangle count
    for (const Polygon& polygon : m_Polygons)
    {
        const auto count = uint16_t(polygon.verts.size());
        const auto vertexBase = uint32_t(detailVertices.size());
        const auto triangleBase = uint32_t(detailTriangles.size());
        if (HasCentres())
        {
            detailVertices.push_back(CentreOf(polygon));
            for (uint16_t i = 0; i < count; ++i)
                detailTriangles.push_back({count, i, uint16_t((i + 1) % count), 0});
        }
        else
        {
            for (uint16_t i = 1; i + 1 < count; ++i)
                detailTriangles.push_back({0, i, uint16_t(i + 1), 0});
        }
        detailRanges.push_back({vertexBase, triangleBase, uint32_t(detailVertices.size()) - vertexBase,
            uint32_t(detailTriangles.size()) - triangleBase});
    }

    Vertex boundsMin = {m_Grid.originX, m_Grid.height, m_Grid.originZ};
    Vertex boundsMax = boundsMin;
    if (!m_Vertices.empty())
    {
        boundsMin = boundsMax = m_Vertices.front();
        for (const std::vector<Vertex>* list : {&m_Vertices, static_cast<const std::vector<Vertex>*>(&detailVertices)})
            for (const Vertex& v : *list)
            {
                boundsMin = {std::min(boundsMin.x, v.x), std::min(boundsMin.y, v.y), std::min(boundsMin.z, v.z)};
                boundsMax = {std::max(boundsMax.x, v.x), std::max(boundsMax.y, v.y), std::max(boundsMax.z, v.z)};
            }
    }
    const float quantFactor = 1.0f / m_Grid.cellSize;
    const bool boxTree = m_Grid.boxTree && !m_Polygons.empty();
    const auto boxNodeCount = boxTree ? int32_t(m_Polygons.size() + 1) : 0;

    OrderedBytes out(m_Grid.byteOrder);
    out.Put32(TileMagic);
    out.PutInt(TileVersion);
    out.PutInt(m_Grid.tileX);
    out.PutInt(m_Grid.tileY);
    out.Put32(0);
    out.PutInt(int32_t(m_Polygons.size()));
    out.PutInt(int32_t(m_Vertices.size()));
    out.PutInt(int32_t(detailRanges.size()));
    out.PutInt(int32_t(detailVertices.size()));
    out.PutInt(int32_t(detailTriangles.size()));
    out.PutInt(boxNodeCount);
    out.PutVertex(boundsMin);
    out.PutVertex(boundsMax);
    out.PutFloat(quantFactor);
    for (const Vertex& v : m_Vertices)
        out.PutVertex(v);
    for (const Polygon& polygon : m_Polygons)
    {
        for (size_t i = 0; i < 6; ++i)
            out.Put16(i < polygon.verts.size() ? polygon.verts[i] : uint16_t(0));
        for (size_t i = 0; i < 6; ++i)
            out.Put16(i < polygon.neighbours.size() ? polygon.neighbours[i] : uint16_t(0));
        out.Put32(m_Grid.flags);
        out.Put8(uint8_t(polygon.verts.size()));
        out.Put8(m_Grid.area);
        out.Put8(0);
        out.Put8(0);
    }
    for (const auto& range : detailRanges)
    {
        out.Put32(range[0]);
        out.Put32(range[1]);
        out.Put16(uint16_t(range[2]));
        out.Put16(uint16_t(range[3]));
    }
    for (const Vertex& v : detailVertices)
        out.PutVertex(v);
    for (const auto& triangle : detailTriangles)
        for (uint16_t index : triangle)
            out.Put16(index);
    if (boxTree)
    {
        const auto quantise = [&](float value, float origin, bool up) {
            const float scaled = (value - origin) * quantFactor;
            const float rounded = up ? std::ceil(scaled) : std::floor(scaled);
            return uint16_t(std::clamp(rounded, 0.0f, 65535.0f));
        };
        const auto putBox = [&](const Vertex& low, const Vertex& high, int32_t index) {
            out.Put16(quantise(low.x, boundsMin.x, false));
            out.Put16(quantise(low.y, boundsMin.y, false));
            out.Put16(quantise(low.z, boundsMin.z, false));
            out.Put16(quantise(high.x, boundsMin.x, true));
            out.Put16(quantise(high.y, boundsMin.y, true));
            out.Put16(quantise(high.z, boundsMin.z, true));
            out.PutInt(index);
        };
        // One root spanning every leaf, then a leaf per polygon: depth-first order.
        putBox(boundsMin, boundsMax, -boxNodeCount);
        for (size_t p = 0; p < m_Polygons.size(); ++p)
        {
            const Polygon& polygon = m_Polygons[p];
            Vertex low = m_Vertices[polygon.verts.front()];
            Vertex high = low;
            for (uint16_t index : polygon.verts)
            {
                const Vertex& v = m_Vertices[index];
                low = {std::min(low.x, v.x), std::min(low.y, v.y), std::min(low.z, v.z)};
                high = {std::max(high.x, v.x), std::max(high.y, v.y), std::max(high.z, v.z)};
            }
            if (HasCentres())
            {
                const Vertex c = CentreOf(polygon);
                low.y = std::min(low.y, c.y);
                high.y = std::max(high.y, c.y);
            }
            putBox(low, high, int32_t(p));
        }
    }
    return out.Take();
}
} // namespace

std::vector<uint8_t> WriteNavMeshTile(const NavTileGridDescription& description)
{
    return GridTile(description).Write();
}
