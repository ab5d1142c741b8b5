#include "Host/PhysicsKit/Geometry.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>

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
