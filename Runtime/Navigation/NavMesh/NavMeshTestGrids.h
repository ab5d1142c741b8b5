#pragma once
// Grids of tiles for the tests and benchmarks: tilesPerSide x tilesPerSide tiles of
// cellsPerTile x cellsPerTile cells of 1 from the world origin, portals on all four sides, box
// trees, the cells for which removed(x, z) holds (world cell coordinates) left out.
#include <cstdint>
#include <functional>
#include <vector>

#include "Content/NavMeshTileWriter.h"
#include "Runtime/Navigation/NavMesh/dtNavMesh.h"

inline std::vector<std::vector<uint8_t>> WriteTiledGrid(int tilesPerSide, int cellsPerTile, const std::function<bool(int x, int z)>& removed)
{
    std::vector<std::vector<uint8_t>> blobs;
    for (int ty = 0; ty < tilesPerSide; ++ty)
        for (int tx = 0; tx < tilesPerSide; ++tx)
        {
            NavTileGridDescription grid;
            grid.tileX = tx;
            grid.tileY = ty;
            grid.cellsX = cellsPerTile;
            grid.cellsZ = cellsPerTile;
            grid.originX = float(tx * cellsPerTile);
            grid.originZ = float(ty * cellsPerTile);
            grid.boxTree = true;
            for (int side : {0, 2, 4, 6})
                grid.portalSides[side] = true;
            for (int z = 0; z < cellsPerTile; ++z)
                for (int x = 0; x < cellsPerTile; ++x)
                    if (removed(tx * cellsPerTile + x, ty * cellsPerTile + z))
                        grid.removedCells.push_back(x + z * cellsPerTile);
            blobs.push_back(WriteNavMeshTile(grid));
        }
    return blobs;
}

// 100 x 100 cells with a wall of 60 removed cells (x 0..59 of row z = 50).
inline std::vector<std::vector<uint8_t>> WriteWalledGrid(int tilesPerSide)
{
    return WriteTiledGrid(tilesPerSide, 100 / tilesPerSide, [](int x, int z) { return z == 50 && x < 60; });
}

// A one-way connection at height 0 with flag 1 and the area's cost.
inline NavConnectionParams GroundConnection(float fromX, float fromZ, float toX, float toZ)
{
    NavConnectionParams link {};
    link.start[0] = fromX;
    link.start[2] = fromZ;
    link.end[0] = toX;
    link.end[2] = toZ;
    link.costOverride = -1.0f;
    link.flags = 1;
    return link;
}
