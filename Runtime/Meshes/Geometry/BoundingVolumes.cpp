/*
 * Computes nearest points, transformed boxes, containment and bounding spheres from plain values,
 * with results handed back by value or through output references. The box transforms move the
 * centre as a point and the extent through a shared helper that works on absolute values, while
 * the two corner-based forms transform eight points and gather them into an initially empty box.
 * The frustum sphere tries two diameter spheres before falling back to the circumsphere. No state
 * is kept between calls.
 */
#include "Runtime/Meshes/Geometry/BoundingVolumes.h"

#include <cmath>
#include <limits>

#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/MathUtility.h"

namespace
{
// The extent of a box whose axes are the columns of rotationAndScale, scaled by extent.
template <class Matrix>
Vector3f RotateExtent(const Matrix& rotationAndScale, const Vector3f& extent)
{
    // Taking absolute values picks, for each output axis, the corner that reaches furthest. Extent
    // (1, 2, 0) turned by 90 degrees about z gives (2, 1, 0); without Abs a sign in the matrix
    // could make an extent negative or cancel part of it.
    Vector3f out;
    for (int i = 0; i < 3; ++i)
        out[i] = Abs(rotationAndScale.Get(i, 0) * extent.x) + Abs(rotationAndScale.Get(i, 1) * extent.y) +
                 Abs(rotationAndScale.Get(i, 2) * extent.z);
    return out;
}

// The sphere on the diameter a-b, when it holds p and q.
bool DiameterSphereHolds(const Vector3f& a, const Vector3f& b, const Vector3f& p, const Vector3f& q,
                         Vector3f& outCenter, float& outRadius)
{
    const Vector3f center = (a + b) * 0.5f;
    const float sqrRadius = SqrMagnitude(b - a) * 0.25f;
    // Compares squared lengths, so the root is taken only for an accepted sphere. A point exactly
    // on the surface counts as held, and the outputs stay untouched on failure.
    if (SqrMagnitude(p - center) > sqrRadius || SqrMagnitude(q - center) > sqrRadius)
        return false;
    outCenter = center;
    outRadius = Sqrt(sqrRadius);
    return true;
}
} // namespace

void CalculateClosestPoint(const Vector3f& point, const AABB& box, Vector3f& outPoint, float& outSqrDistance)
{
    Vector3f offset = point - box.m_Center;
    float sqrDistance = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        // Clamping the offset from the centre gives the nearest point on this axis; what is cut
        // off is the distance outside. With extent 1, an offset of 4 becomes 1 and adds 9.
        const float clamped = Clamp(offset[axis], -box.m_Extent[axis], box.m_Extent[axis]);
        const float removed = offset[axis] - clamped;
        sqrDistance += removed * removed;
        offset[axis] = clamped;
    }
    outSqrDistance = sqrDistance;
    // A point inside is returned as it came, because subtracting and adding back the centre could
    // change its last bits.
    outPoint = sqrDistance != 0.0f ? box.m_Center + offset : point;
}

void TransformAABB(const AABB& box, const Matrix4x4f& m, AABB& out)
{
    // The new box is complete before it is assigned, so out may be the same object as box.
    out = AABB{m.MultiplyPoint3(box.m_Center), RotateExtent(m, box.m_Extent)};
}

void TransformAABBPositionRotation(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& out)
{
    Matrix3x3f r;
    QuaternionToMatrix(rotation, r);
    out = AABB{r.MultiplyVector3(box.m_Center) + position, RotateExtent(r, box.m_Extent)};
}

void InverseTransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& out)
{
    Matrix3x3f r;
    QuaternionToMatrix(Conjugate(rotation), r);
    // The conjugate is the inverse only for a unit quaternion. The position is subtracted before
    // rotating, undoing the forward transform in reverse order.
    out = AABB{r.MultiplyVector3(box.m_Center - position), RotateExtent(r, box.m_Extent)};
}

void TransformAABBSlow(const AABB& box, const Matrix4x4f& m, AABB& out)
{
    Vector3f corners[8];
    box.GetVertices(corners);
    MinMaxAABB bounds;
    for (const Vector3f& corner : corners)
        bounds.Encapsulate(m.MultiplyPoint3(corner));
    out = bounds.ToAABB();
}

void TransformAABBByCorners(const MinMaxAABB& box, const Matrix4x4f& m, MinMaxAABB& out)
{
    Vector3f corners[8];
    // The corners are copied out before out is reset, so box and out may be the same object.
    box.GetVertices(corners);
    out = MinMaxAABB{};
    for (const Vector3f& corner : corners)
        out.Encapsulate(m.MultiplyPoint3(corner));
}

bool IsContainedInAABB(const AABB& inner, const AABB& outer)
{
    const Vector3f innerMin = inner.GetMin(), innerMax = inner.GetMax();
    const Vector3f outerMin = outer.GetMin(), outerMax = outer.GetMax();
    for (int axis = 0; axis < 3; ++axis)
        if (innerMin[axis] < outerMin[axis] || innerMax[axis] > outerMax[axis])
            return false;
    return true;
}

void CalculateBoundingSphere(const Vector3f (&points)[8], Vector3f& outCenter, float& outRadius)
{
    const Vector3f& p0 = points[0];
    const Vector3f& p1 = points[3];
    const Vector3f& p2 = points[5];
    const Vector3f& p3 = points[7];
    // The order matters when both spheres would do: the one on points 5 and 7 wins.
    if (DiameterSphereHolds(p2, p3, p0, p1, outCenter, outRadius) ||
        DiameterSphereHolds(p0, p1, p2, p3, outCenter, outRadius))
        return;
    const Vector3f corners[4] = {p0, p1, p2, p3};
    CalculateCircumsphere(corners, outCenter, outRadius);
}

void CalculateCircumsphere(const Vector3f (&points)[4], Vector3f& outCenter, float& outRadius)
{
    // One row per point; each determinant takes four of the columns x, y, z, w = |p|^2 and 1.
    auto determinant = [&points](auto column0, auto column1, auto column2, auto column3) {
        Matrix4x4f m;
        for (int row = 0; row < 4; ++row)
        {
            const Vector3f& p = points[row];
            const float values[5] = {p.x, p.y, p.z, SqrMagnitude(p), 1.0f};
            m.Get(row, 0) = values[column0];
            m.Get(row, 1) = values[column1];
            m.Get(row, 2) = values[column2];
            m.Get(row, 3) = values[column3];
        }
        return double(m.Determinant());
    };
    enum { X, Y, Z, W, One };
    const double a = determinant(X, Y, Z, One);
    // The determinant is six times the signed volume of the tetrahedron, so coplanar points give
    // 0, and dividing by it has to be avoided.
    if (a == 0.0)
    {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        outCenter = Vector3f(nan, nan, nan);
        outRadius = nan;
        return;
    }
    // Cramer's rule on |p|^2 = 2 * dot(centre, p) - k, where k = |centre|^2 - radius^2. Each
    // centre coordinate is its determinant over 2a, and c / a is k. The sign of a depends on the
    // order of the points and cancels out.
    const double dx = determinant(W, Y, Z, One);
    const double dy = determinant(X, W, Z, One);
    const double dz = determinant(X, Y, W, One);
    const double c = determinant(W, X, Y, Z);
    const double scale = 0.5 / a;
    const double cx = dx * scale, cy = dy * scale, cz = dz * scale;
    outCenter = Vector3f(float(cx), float(cy), float(cz));
    outRadius = float(std::sqrt(cx * cx + cy * cy + cz * cz - c / a));
}

float TriangleArea(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    return 0.5f * Magnitude(Cross(b - a, c - a));
}

Vector2f ClosestPointOnSegment2D(const Vector2f& p, const Vector2f& a, const Vector2f& b)
{
    Vector2f direction = b - a;
    const float length = Sqrt(direction.x * direction.x + direction.y * direction.y);
    // A segment too short to normalise keeps its tiny direction. As t is at most length, the
    // result stays practically at a, and exactly there when a equals b.
    if (length > 1e-5f)
        direction = direction * (1.0f / length);
    const Vector2f offset = p - a;
    const float t = Clamp(offset.x * direction.x + offset.y * direction.y, 0.0f, length);
    return a + direction * t;
}
