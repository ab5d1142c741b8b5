#pragma once
// The shapes' geometries: a box by its half extents, a sphere by its radius, a capsule by its
// radius and the half height of its core along local X.
#include <variant>

#include "Host/PhysicsKit/KitMath.h"

namespace physicskit
{
struct BoxGeometry
{
    Vec3 halfExtents;
};
struct SphereGeometry
{
    float radius = 0.0f;
};
struct CapsuleGeometry
{
    float radius = 0.0f;
    float halfHeight = 0.0f;
};
using Geometry = std::variant<BoxGeometry, SphereGeometry, CapsuleGeometry>;

// Every size finite; extents and radii above zero, a capsule's half height zero or more.
bool isValid(const Geometry& geometry);
} // namespace physicskit
