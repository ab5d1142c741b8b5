#pragma once
// Whether the library's polygon construction accepts a set of points, decided beforehand so that
// it is never handed input it cannot build: 3 to 8 points that after welding (closer than half
// the linear slop) span a convex hull of at least 3 corners with no degenerate edge and a
// positive area.
#include <cstdint>

#include "Runtime/Core/Math/Vector2.h"

// Corners closer than this (squared) are one corner to the library.
constexpr float kPolygonWeldSquaredDistance = 0.00000625f;

bool IsValidPolygonShape(const Vector2f* points, int32_t count);
