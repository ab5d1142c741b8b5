#pragma once
// Three-component float vector and its operations. A plain standard-layout value of 12 bytes:
// scripts pass it by address.
#include <type_traits>

#include "Runtime/Core/Math/MathUtility.h"

struct Vector3f
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vector3f() = default;
    constexpr Vector3f(float inX, float inY, float inZ) : x(inX), y(inY), z(inZ) {}

    // Component access by index 0-2, for code that walks the axes.
    constexpr float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    constexpr float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    constexpr Vector3f operator+(const Vector3f& v) const { return Vector3f(x + v.x, y + v.y, z + v.z); }
    constexpr Vector3f operator-(const Vector3f& v) const { return Vector3f(x - v.x, y - v.y, z - v.z); }
    constexpr Vector3f operator*(float s) const { return Vector3f(x * s, y * s, z * s); }
    constexpr Vector3f operator/(float s) const { return Vector3f(x / s, y / s, z / s); }
    constexpr Vector3f operator-() const { return Vector3f(-x, -y, -z); }
    constexpr Vector3f& operator+=(const Vector3f& v) { return *this = *this + v; }
    constexpr Vector3f& operator-=(const Vector3f& v) { return *this = *this - v; }
    constexpr Vector3f& operator*=(float s) { return *this = *this * s; }
    constexpr Vector3f& operator/=(float s) { return *this = *this / s; }
    constexpr bool operator==(const Vector3f& v) const { return x == v.x && y == v.y && z == v.z; }

    static const Vector3f zero;
    static const Vector3f one;
    static const Vector3f xAxis;
    static const Vector3f yAxis;
    static const Vector3f zAxis;
};

inline constexpr Vector3f Vector3f::zero(0.0f, 0.0f, 0.0f);
inline constexpr Vector3f Vector3f::one(1.0f, 1.0f, 1.0f);
inline constexpr Vector3f Vector3f::xAxis(1.0f, 0.0f, 0.0f);
inline constexpr Vector3f Vector3f::yAxis(0.0f, 1.0f, 0.0f);
inline constexpr Vector3f Vector3f::zAxis(0.0f, 0.0f, 1.0f);

static_assert(sizeof(Vector3f) == 12 && std::is_standard_layout_v<Vector3f> && std::is_trivially_copyable_v<Vector3f>);

constexpr Vector3f operator*(float s, const Vector3f& v)
{
    return v * s;
}

// Per-axis product.
constexpr Vector3f Scale(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x * b.x, a.y * b.y, a.z * b.z);
}

constexpr float Dot(const Vector3f& a, const Vector3f& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

constexpr Vector3f Cross(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

constexpr float SqrMagnitude(const Vector3f& v)
{
    return Dot(v, v);
}

inline float Magnitude(const Vector3f& v)
{
    return Sqrt(SqrMagnitude(v));
}

inline Vector3f Normalize(const Vector3f& v)
{
    return v / Magnitude(v);
}

// The normalised vector, or the fallback when the length is at most epsilon.
inline Vector3f NormalizeSafe(const Vector3f& v, const Vector3f& fallback = Vector3f::zero, float epsilon = 1e-5f)
{
    float length = Magnitude(v);
    return length > epsilon ? v / length : fallback;
}

constexpr Vector3f Lerp(const Vector3f& from, const Vector3f& to, float t)
{
    return from + (to - from) * t;
}

inline bool CompareApproximately(const Vector3f& a, const Vector3f& b, float epsilon)
{
    return CompareApproximately(a.x, b.x, epsilon) && CompareApproximately(a.y, b.y, epsilon) &&
           CompareApproximately(a.z, b.z, epsilon);
}

// Makes a unit length and b a unit vector orthogonal to it. A degenerate a becomes (1, 0, 0); when
// b is (nearly) parallel to a, b becomes some unit vector orthogonal to a.
void OrthoNormalize(Vector3f* a, Vector3f* b);

// Normalises a vector whose components may be very small or very large without losing
// precision: components within 1e-5 of zero count as 0 and the vector is scaled by its largest
// component before the square root. A zero vector gives (0, 1, 0) with a length of 0.
Vector3f NormalizeRobust(const Vector3f& v, float& outLength);
