#pragma once
// Kit values to Bullet's and back.
#include <LinearMath/btTransform.h>

#include "Host/PhysicsKit/KitMath.h"

namespace physicskit
{
inline btVector3 ToBullet(const Vec3& v)
{
    return btVector3(v.x, v.y, v.z);
}
inline btTransform ToBullet(const Transform& t)
{
    return btTransform(btQuaternion(t.q.x, t.q.y, t.q.z, t.q.w), ToBullet(t.p));
}
inline Vec3 FromBullet(const btVector3& v)
{
    return {v.x(), v.y(), v.z()};
}
inline Transform FromBullet(const btTransform& t)
{
    const btQuaternion q = t.getRotation();
    return {FromBullet(t.getOrigin()), {q.x(), q.y(), q.z(), q.w()}};
}
// What a Bullet object's user index says it stands for.
enum BulletObjectTag : int
{
    kBulletActorObject = 1,
    kBulletSeparateShapeObject = 2,
};
} // namespace physicskit
