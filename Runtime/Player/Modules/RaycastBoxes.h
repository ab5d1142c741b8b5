#pragma once
// Box helpers that the raycast interface's implementation uses for its broad phase.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Meshes/Geometry/MinMaxAABB.h"

// One 32-byte entry of two points, each padded to 16 bytes as the physics kit stores them.
struct PaddedPointPair
{
    Vector3f first;
    float firstPadding = 0;
    Vector3f second;
    float secondPadding = 0;
};
static_assert(sizeof(PaddedPointPair) == 32);

// Whether the box touches any of the count centre-and-extent boxes (false for count 0); touching
// faces count, and corners given the wrong way round are put in order first.
bool AabbIntersectsAnyBox(const MinMaxAABB& box, const AABB* boxes, size_t count);
// The smallest box holding both points of every entry; for no entries the inverted box
// (+infinity minimum, -infinity maximum), which contains nothing.
MinMaxAABB BoundsOfBoxPairs(const PaddedPointPair* pairs, size_t count);
