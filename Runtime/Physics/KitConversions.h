#pragma once
// The engine's vectors, rotations and rigid matrices as the kit's values and back.
#include "Host/PhysicsKit/KitMath.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Core/Math/Vector3.h"

inline physicskit::Vec3 ToKit(const Vector3f& v)
{
    return {v.x, v.y, v.z};
}
inline physicskit::Quat ToKit(const Quaternionf& q)
{
    return {q.x, q.y, q.z, q.w};
}
inline Vector3f FromKit(const physicskit::Vec3& v)
{
    return Vector3f(v.x, v.y, v.z);
}
inline Quaternionf FromKit(const physicskit::Quat& q)
{
    return Quaternionf(q.x, q.y, q.z, q.w);
}
// A matrix of a rotation and a translation (no scale): the rotation as a quaternion, the
// translation from the last column.
inline physicskit::Transform KitPoseFromMatrix(const Matrix4x4f& m)
{
    Matrix3x3f rotation;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            rotation.Get(row, column) = m.Get(row, column);
    Quaternionf q;
    MatrixToQuaternion(rotation, q);
    return {{m.Get(0, 3), m.Get(1, 3), m.Get(2, 3)}, ToKit(q)};
}
// The composition a × b of two kit poses.
inline physicskit::Transform ComposeKitPoses(const physicskit::Transform& a, const physicskit::Transform& b)
{
    const Quaternionf qa = FromKit(a.q);
    return {ToKit(FromKit(a.p) + RotateVectorByQuat(qa, FromKit(b.p))), ToKit(qa * FromKit(b.q))};
}
