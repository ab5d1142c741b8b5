#pragma once
// What an obstacle gives for carving, copied by value into every job.
#include <cstdint>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Meshes/Geometry/MinMaxAABB.h"

enum CarveShapeKind : int32_t
{
    kCarveShapeCapsule = 0,
    kCarveShapeBox = 1,
};

struct CarveShape
{
    int32_t kind = kCarveShapeBox; // other values are skipped
    Vector3f center;
    Vector3f extents; // half sizes along the axes; a capsule: radius in x and z, half height in y
    Vector3f xAxis = Vector3f::xAxis;
    Vector3f yAxis = Vector3f::yAxis;
    Vector3f zAxis = Vector3f::zAxis;
    MinMaxAABB bounds;
};

// The jobs' order: centre x, then z, then y ascending, then the larger squared extents first.
bool CompareCarveShapes(const CarveShape& a, const CarveShape& b);
