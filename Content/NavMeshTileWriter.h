#pragma once
// Navigation tile blobs from a grid description, for tests and content (no baker exists). Each
// kept cell becomes one convex polygon; removed cells are holes. Written field by field in the
// asked byte order, independent of the machine's.
#include <cstdint>
#include <vector>

enum class NavTileByteOrder
{
    LittleEndian,
    BigEndian,
};

// How a kept cell is cut into polygons.
enum class NavGridCellShape
{
    Quad,          // one polygon of 4 vertices
    Hexagon,       // one polygon of 6: the 4 corners and the midpoints of the west and east edges
    TrianglePair,  // two triangles split along the cell's diagonal
};

struct NavTileGridDescription
{
    int32_t tileX = 0;
    int32_t tileY = 0;
    int cellsX = 1;
    int cellsZ = 1;
    float cellSize = 1.0f;
    // World position of the grid's (0, 0) corner.
    float originX = 0.0f;
    float originZ = 0.0f;
    float height = 0.0f;
    // Optional corner heights, (cellsX + 1) x (cellsZ + 1) row by row along x; empty: flat at height.
    std::vector<float> cornerHeights;
    // Optional centre heights, cellsX x cellsZ: a cell given one gets one extra detail vertex at its
    // centre (a sloped or bumped cell); empty: no extra detail vertices.
    std::vector<float> centreHeights;
    // Cells left out, as x + z * cellsX.
    std::vector<int> removedCells;
    NavGridCellShape shape = NavGridCellShape::Quad;
    // Border edges towards these sides (0 = +x, 2 = +z, 4 = -x, 6 = -z) are portals; others walls.
    bool portalSides[8] = {};
    uint32_t flags = 1;
    uint8_t area = 0;
    bool boxTree = false;
    NavTileByteOrder byteOrder = NavTileByteOrder::LittleEndian;
};

// The blob of the described tile. The description must be sound (positive cell counts, at least
// one cell, heights sized as stated); the writer is a content tool and refuses nothing itself.
std::vector<uint8_t> WriteNavMeshTile(const NavTileGridDescription& description);
