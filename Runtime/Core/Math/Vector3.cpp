/*
 * Turns vectors into unit vectors without dividing by a near-zero length; a fixed or constructed
 * direction stands in when the input has none.
 */
#include "Runtime/Core/Math/Vector3.h"

namespace
{
constexpr float kOrthoNormalizeEpsilon = 1e-5f;
constexpr float kOneOverSqrt2 = 0.70710677f;

// A unit vector orthogonal to the unit vector n, crossing n with the axis it is least aligned to.
Vector3f AnyOrthogonal(const Vector3f& n)
{
    // With |n.z| at most 0.707, x and y of a unit n hold at least half the squared length, so the
    // other branch never normalises a near-zero vector.
    if (Abs(n.z) > kOneOverSqrt2)
        return Normalize(Vector3f(0.0f, -n.z, n.y));
    return Normalize(Vector3f(-n.y, n.x, 0.0f));
}
} // namespace

void OrthoNormalize(Vector3f* a, Vector3f* b)
{
    float lengthA = Magnitude(*a);
    *a = lengthA > kOrthoNormalizeEpsilon ? *a / lengthA : Vector3f::xAxis;

    Vector3f orthogonal = *b - *a * Dot(*a, *b);
    float lengthB = Magnitude(orthogonal);
    *b = lengthB < kOrthoNormalizeEpsilon ? AnyOrthogonal(*a) : orthogonal / lengthB;
}

Vector3f NormalizeRobust(const Vector3f& v, float& outLength)
{
    constexpr float kZeroEpsilon = 1e-5f;
    Vector3f c = v;
    float largest = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        if (Abs(c[i]) <= kZeroEpsilon)
            c[i] = 0.0f;
        if (Abs(c[i]) > largest)
            largest = Abs(c[i]);
    }
    if (largest == 0.0f)
    {
        outLength = 0.0f;
        return Vector3f::yAxis;
    }
    // The largest component becomes 1 or -1, so the squared length lies between 1 and 3 and cannot
    // overflow.
    c /= largest;
    float scaledLength = Magnitude(c);
    outLength = scaledLength * largest;
    return c / scaledLength;
}
