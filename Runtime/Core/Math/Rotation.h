#pragma once
// Conversions between rotation quaternions, rotation matrices and Euler angles, and the
// rotations built from directions.
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"

// The order in which Euler angles are applied, named first to last. As a product acting on
// column vectors (the rightmost rotation acts first) order 0 is qz qy qx, 1 qy qz qx, 2 qx qz qy,
// 3 qz qx qy, 4 qy qx qz and 5 qx qy qz.
enum RotationOrder : int
{
    kRotationOrderXYZ = 0,
    kRotationOrderXZY = 1,
    kRotationOrderYZX = 2,
    kRotationOrderYXZ = 3,
    kRotationOrderZXY = 4,
    kRotationOrderZYX = 5,
    kRotationOrderCount = 6,
    // The order the script API uses for Euler angles.
    kRotationOrderDefault = kRotationOrderZXY,
};

// The rotation of a rotation matrix, normalised.
inline void MatrixToQuaternion(const Matrix3x3f& m, Quaternionf& q)
{
    float trace = m.Get(0, 0) + m.Get(1, 1) + m.Get(2, 2);
    if (trace > 0.0f)
    {
        float root = Sqrt(trace + 1.0f);
        float scale = 0.5f / root;
        q = Quaternionf((m.Get(2, 1) - m.Get(1, 2)) * scale, (m.Get(0, 2) - m.Get(2, 0)) * scale,
                        (m.Get(1, 0) - m.Get(0, 1)) * scale, 0.5f * root);
    }
    else
    {
        // Starting from the largest diagonal element keeps the square root's argument large.
        int i = 0;
        if (m.Get(1, 1) > m.Get(0, 0))
            i = 1;
        if (m.Get(2, 2) > m.Get(i, i))
            i = 2;
        int j = (i + 1) % 3;
        int k = (j + 1) % 3;
        float root = Sqrt(m.Get(i, i) - m.Get(j, j) - m.Get(k, k) + 1.0f);
        float scale = 0.5f / root;
        float axes[3];
        axes[i] = 0.5f * root;
        axes[j] = (m.Get(j, i) + m.Get(i, j)) * scale;
        axes[k] = (m.Get(k, i) + m.Get(i, k)) * scale;
        q = Quaternionf(axes[0], axes[1], axes[2], (m.Get(k, j) - m.Get(j, k)) * scale);
    }
    q = Normalize(q);
}

// Ry(y) Rx(x) Rz(z), angles in radians.
void EulerToMatrix(const Vector3f& radians, Matrix3x3f& m);

// The half-angle rotations about x, y and z combined in the order. An order outside 0-5 is
// reported and gives the identity.
Quaternionf EulerToQuaternion(const Vector3f& radians, RotationOrder order);

// The Euler angles (radians, each in [0, 2 pi) up to a tolerance of 1e-4 below 0) that
// EulerToQuaternion turns back into the unit quaternion q. At the poles of the middle rotation
// the first rotation is 0 and the last absorbs it. An order outside 0-5 is reported and gives 0.
Vector3f QuaternionToEuler(const Quaternionf& q, RotationOrder order);

// The rotation whose z axis points along forward and whose y axis lies in the plane of forward
// and up. A forward of (near) zero length or one parallel to up gives the identity and false; when
// the basis cannot be made orthonormal, false with out unchanged.
bool LookRotationToMatrix(const Vector3f& forward, const Vector3f& up, Matrix3x3f& out);
// The same rotation as a quaternion; out is unchanged when false is returned.
bool LookRotation(const Vector3f& forward, const Vector3f& up, Quaternionf& out);

// The rotation turning the unit vector from onto the unit vector to.
void FromToRotation(const Vector3f& from, const Vector3f& to, Matrix3x3f& out);
