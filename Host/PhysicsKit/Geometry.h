#pragma once
// The shapes' geometries: a box by its half extents, a sphere by its radius, a capsule by its
// radius and the half height of its core along local X.
#include <variant>

#include "Host/PhysicsKit/KitMath.h"

class btCollisionShape;

namespace physicskit
{
struct BoxGeometry
{
    Vec3 halfExtents;
    bool operator==(const BoxGeometry&) const = default;
};
struct SphereGeometry
{
    float radius = 0.0f;
    bool operator==(const SphereGeometry&) const = default;
};
struct CapsuleGeometry
{
    float radius = 0.0f;
    float halfHeight = 0.0f;
    bool operator==(const CapsuleGeometry&) const = default;
};
using Geometry = std::variant<BoxGeometry, SphereGeometry, CapsuleGeometry>;

// Every size finite; extents and radii above zero, a capsule's half height zero or more.
bool isValid(const Geometry& geometry);
struct Bounds3
{
    Vec3 minimum, maximum;
};
// The world box of a valid geometry at a pose.
Bounds3 computeWorldBounds(const Geometry& geometry, const Transform& pose);
// Bullet's shape for a valid geometry (a capsule as btCapsuleShapeX), from the foundation's allocator.
btCollisionShape* CreateBulletShape(const Geometry& geometry);
} // namespace physicskit
