#pragma once
// The shapes' geometries: a box by its half extents, a sphere by its radius, a capsule by its
// radius and the half height of its core along local X, a cooked triangle mesh under a scale
// (a surface: it has no inside and no volume), a cooked convex mesh under a scale (solid), a
// height field with its height, row (local x) and column (local z) scales (a surface).
#include <cstdint>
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
class TriangleMesh;
struct TriangleMeshGeometry
{
    TriangleMesh* mesh = nullptr;
    Vec3 scale{1.0f, 1.0f, 1.0f};
    bool operator==(const TriangleMeshGeometry&) const = default;
};
class ConvexMesh;
struct ConvexMeshGeometry
{
    ConvexMesh* mesh = nullptr;
    Vec3 scale{1.0f, 1.0f, 1.0f};
    bool operator==(const ConvexMeshGeometry&) const = default;
};
class HeightField;
struct HeightFieldGeometry
{
    HeightField* heightField = nullptr;
    float heightScale = 1.0f;
    float rowScale = 1.0f;
    float columnScale = 1.0f;
    bool operator==(const HeightFieldGeometry&) const = default;
};
using Geometry = std::variant<BoxGeometry, SphereGeometry, CapsuleGeometry, TriangleMeshGeometry, ConvexMeshGeometry,
                              HeightFieldGeometry>;

// Every size finite; extents and radii above zero, a capsule's half height zero or more; a mesh
// present with a finite scale of no zero axis; a height field present with a height scale other
// than zero and row and column scales above zero.
bool isValid(const Geometry& geometry);
// The volume of a valid geometry.
float computeVolume(const Geometry& geometry);
// Where a valid geometry's volume is centred in its own space (the origin but for a convex mesh).
Vec3 computeCentroid(const Geometry& geometry);
struct Bounds3
{
    Vec3 minimum, maximum;
};
// The world box of a valid geometry at a pose.
Bounds3 computeWorldBounds(const Geometry& geometry, const Transform& pose);

// Where a ray meets a geometry: the distance along the ray's unit direction, the world point and
// the world normal of the surface there.
struct RaycastHit
{
    float distance = 0.0f;
    Vec3 position;
    Vec3 normal;
    // The mesh's triangle met, else 0xFFFFFFFF.
    uint32_t faceIndex = 0xFFFFFFFFu;
};
// The first meet of a ray with a valid geometry at a pose within the distance. A ray that starts
// inside or on the surface meets it at distance 0, its normal against the direction. An origin or
// a pose that is not finite, or a direction that is not of unit length, is refused (false and one
// invalid-parameter report).
bool raycast(const Vec3& origin, const Vec3& unitDirection, const Geometry& geometry, const Transform& pose,
             float maxDistance, RaycastHit& hit);
// Where an upright capsule (its core along the pose's Y) moving along a unit direction first meets
// a valid geometry within the distance: the distance travelled, the world point met and the
// geometry's normal there against the motion. A capsule already touching and moving closer meets
// at 0; one moving away meets nothing.
struct SweepHit
{
    float distance = 0.0f;
    Vec3 position;
    Vec3 normal;
};
bool sweepCapsule(float radius, float halfHeight, const Transform& pose, const Vec3& unitDirection, float distance,
                  const Geometry& geometry, const Transform& geometryPose, SweepHit& hit);
// Whether two valid geometries at their poses touch or overlap (a sphere against the other's
// exact surface; any other pair by Bullet's GJK, whose boxes have corners rounded by its margin).
bool overlap(const Geometry& a, const Transform& poseA, const Geometry& b, const Transform& poseB);
// Bullet's shape for a valid geometry (a capsule as btCapsuleShapeX), from the foundation's allocator.
btCollisionShape* CreateBulletShape(const Geometry& geometry);
} // namespace physicskit
