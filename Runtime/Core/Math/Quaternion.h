#pragma once
// Rotation quaternion (x, y, z, w) and its operations. A plain standard-layout value of 16 bytes:
// scripts pass it by address. Rotations are unit quaternions; products are Hamilton products,
// and a * b rotates by b first, then by a.
#include <type_traits>

#include "Runtime/Core/Math/Vector3.h"

struct Quaternionf
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr Quaternionf() = default;
    constexpr Quaternionf(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}

    constexpr Quaternionf operator+(const Quaternionf& q) const { return Quaternionf(x + q.x, y + q.y, z + q.z, w + q.w); }
    constexpr Quaternionf operator-(const Quaternionf& q) const { return Quaternionf(x - q.x, y - q.y, z - q.z, w - q.w); }
    constexpr Quaternionf operator*(float s) const { return Quaternionf(x * s, y * s, z * s, w * s); }
    constexpr Quaternionf operator/(float s) const { return Quaternionf(x / s, y / s, z / s, w / s); }
    constexpr Quaternionf operator-() const { return Quaternionf(-x, -y, -z, -w); }
    constexpr bool operator==(const Quaternionf& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }

    constexpr Quaternionf operator*(const Quaternionf& q) const
    {
        return Quaternionf(w * q.x + x * q.w + y * q.z - z * q.y, w * q.y + y * q.w + z * q.x - x * q.z,
                           w * q.z + z * q.w + x * q.y - y * q.x, w * q.w - x * q.x - y * q.y - z * q.z);
    }
    constexpr Quaternionf& operator*=(const Quaternionf& q) { return *this = *this * q; }

    static const Quaternionf identity;
};

inline constexpr Quaternionf Quaternionf::identity(0.0f, 0.0f, 0.0f, 1.0f);

static_assert(sizeof(Quaternionf) == 16 && std::is_standard_layout_v<Quaternionf> &&
              std::is_trivially_copyable_v<Quaternionf>);

constexpr float Dot(const Quaternionf& a, const Quaternionf& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

inline float Magnitude(const Quaternionf& q)
{
    return Sqrt(Dot(q, q));
}

inline Quaternionf Normalize(const Quaternionf& q)
{
    return q / Magnitude(q);
}

// The normalised quaternion, or the identity when its length is below 1e-5.
inline Quaternionf NormalizeSafe(const Quaternionf& q)
{
    float length = Magnitude(q);
    return length < 1e-5f ? Quaternionf::identity : q / length;
}

// The inverse rotation of a unit quaternion.
constexpr Quaternionf Conjugate(const Quaternionf& q)
{
    return Quaternionf(-q.x, -q.y, -q.z, q.w);
}

// Writes the rotation matrix of the unit quaternion q into a column-major block whose columns
// are columnStride floats apart (3 for a 3x3 matrix, 4 for the upper part of a 4x4 one).
constexpr void WriteQuaternionRotation(const Quaternionf& q, float* m, int columnStride)
{
    float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
    float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    float* c0 = m;
    float* c1 = m + columnStride;
    float* c2 = m + 2 * columnStride;
    c0[0] = 1.0f - (yy + zz);
    c0[1] = xy + wz;
    c0[2] = xz - wy;
    c1[0] = xy - wz;
    c1[1] = 1.0f - (xx + zz);
    c1[2] = yz + wx;
    c2[0] = xz + wy;
    c2[1] = yz - wx;
    c2[2] = 1.0f - (xx + yy);
}

// q applied to v: the rotation matrix of q times v.
constexpr Vector3f RotateVectorByQuat(const Quaternionf& q, const Vector3f& v)
{
    float m[9] = {};
    WriteQuaternionRotation(q, m, 3);
    return Vector3f(m[0] * v.x + m[3] * v.y + m[6] * v.z, m[1] * v.x + m[4] * v.y + m[7] * v.z,
                    m[2] * v.x + m[5] * v.y + m[8] * v.z);
}

// Rotation by angle radians about a unit axis.
inline Quaternionf AxisAngleToQuaternion(const Vector3f& axis, float angle)
{
    float halfAngle = angle * 0.5f;
    float s = Sin(halfAngle);
    return Quaternionf(axis.x * s, axis.y * s, axis.z * s, Cos(halfAngle));
}

inline bool CompareApproximately(const Quaternionf& a, const Quaternionf& b, float epsilon)
{
    return CompareApproximately(a.x, b.x, epsilon) && CompareApproximately(a.y, b.y, epsilon) &&
           CompareApproximately(a.z, b.z, epsilon) && CompareApproximately(a.w, b.w, epsilon);
}

// a b c, left to right.
constexpr Quaternionf MultiplyQuaternions3(const Quaternionf& a, const Quaternionf& b, const Quaternionf& c)
{
    return a * b * c;
}

// Spherical interpolation along the shorter arc; close quaternions are interpolated linearly
// and normalised, where the spherical formula would divide by a sine near zero.
Quaternionf SlerpQuaternion(const Quaternionf& a, const Quaternionf& b, float t);

// The angle in radians of the rotation that turns a into b.
float AngleBetweenQuaternions(const Quaternionf& a, const Quaternionf& b);
