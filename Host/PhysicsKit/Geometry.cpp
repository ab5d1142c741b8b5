#include "Host/PhysicsKit/Geometry.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>

#include "Host/PhysicsKit/BulletConvert.h"

namespace physicskit
{
bool isValid(const Geometry& geometry)
{
    if (const BoxGeometry* box = std::get_if<BoxGeometry>(&geometry))
        return IsPositiveFinite(box->halfExtents.x) && IsPositiveFinite(box->halfExtents.y) &&
               IsPositiveFinite(box->halfExtents.z);
    if (const SphereGeometry* sphere = std::get_if<SphereGeometry>(&geometry))
        return IsPositiveFinite(sphere->radius);
    const CapsuleGeometry& capsule = std::get<CapsuleGeometry>(geometry);
    return IsPositiveFinite(capsule.radius) && std::isfinite(capsule.halfHeight) && capsule.halfHeight >= 0.0f;
}

Bounds3 computeWorldBounds(const Geometry& geometry, const Transform& pose)
{
    const btMatrix3x3 basis(btQuaternion(pose.q.x, pose.q.y, pose.q.z, pose.q.w));
    btVector3 half(0, 0, 0);
    if (const BoxGeometry* box = std::get_if<BoxGeometry>(&geometry))
    {
        // A rotated box spans the absolute rotation applied to its half extents.
        half = basis.absolute() * btVector3(box->halfExtents.x, box->halfExtents.y, box->halfExtents.z);
    }
    else if (const SphereGeometry* sphere = std::get_if<SphereGeometry>(&geometry))
    {
        half = btVector3(sphere->radius, sphere->radius, sphere->radius);
    }
    else
    {
        const CapsuleGeometry& capsule = std::get<CapsuleGeometry>(geometry);
        const btVector3 axis = basis.getColumn(0).absolute() * capsule.halfHeight;
        half = axis + btVector3(capsule.radius, capsule.radius, capsule.radius);
    }
    const btVector3 centre(pose.p.x, pose.p.y, pose.p.z);
    return {FromBullet(centre - half), FromBullet(centre + half)};
}

btCollisionShape* CreateBulletShape(const Geometry& geometry)
{
    if (const BoxGeometry* box = std::get_if<BoxGeometry>(&geometry))
        return new btBoxShape(btVector3(box->halfExtents.x, box->halfExtents.y, box->halfExtents.z));
    if (const SphereGeometry* sphere = std::get_if<SphereGeometry>(&geometry))
        return new btSphereShape(sphere->radius);
    const CapsuleGeometry& capsule = std::get<CapsuleGeometry>(geometry);
    return new btCapsuleShapeX(capsule.radius, 2.0f * capsule.halfHeight);
}
} // namespace physicskit
