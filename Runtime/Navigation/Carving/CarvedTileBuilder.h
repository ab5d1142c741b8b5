#pragma once
// One carve job's work: a baked tile and the obstacle shapes on it become a carved tile with the
// footprints cut out, new vertices on the baked ground, cut detail meshes and the border portals
// marked again. A pure function of its inputs: the baked blob is only read, all scratch is the
// job's temporary memory, and only the carved blob (NavAlloc) is handed out. Any worker thread.
#include <cstddef>
#include <cstdint>

#include "Runtime/Meshes/Geometry/Plane.h"
#include "Runtime/Navigation/Carving/CarveScratch.h"
#include "Runtime/Navigation/Carving/CarveShape.h"

enum CarvedTileStatus : int32_t
{
    kCarvedTileCarved = 0,    // data null when nothing is left or the output could not be had
    kCarvedTileUnchanged = 1, // restore the baked tile
    kCarvedTileFailed = 2,    // the baked data is not a sound tile (or cannot be carved within a tile's indices)
};

// The carved blob is 72 + 12 V + 44 P + 12 DV + 8 DT bytes, with no box tree.
int32_t BuildCarvedTile(uint8_t** outData, int32_t* outSize, const uint8_t* bakedData, size_t bakedSize, int shapeCount, const CarveShape* shapes,
    float walkableHeight, float walkableRadius, float tileSize);

// The carve hull of a shape, relative to the tile centre: a point is inside when its distance to
// every plane is at most 0. False (no hull) when the widened outline has fewer than 3 points.
bool BuildBoxCarveHull(CarveScratchArray<Plane>& planes, const CarveShape& shape, const Vector3f& tileCenter, float walkableHeight, float walkableRadius);
bool BuildCapsuleCarveHull(CarveScratchArray<Plane>& planes, const CarveShape& shape, const Vector3f& tileCenter, float walkableHeight,
    float walkableRadius);
bool BuildCarveHullPlanes(CarveScratchArray<Plane>& planes, const CarveShape& shape, const Vector3f& tileCenter, const Vector3f* points,
    int pointCount, float walkableHeight, float walkableRadius);
