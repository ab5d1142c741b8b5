/*
 * Tests whether boxes, spheres, planes, rays, segments and triangles meet, keeping no state
 * between calls. The box-against-planes tests share one measure, how far the box reaches along a
 * plane's normal, and reject the box once that is negative for a tested plane; a box outside near
 * a corner of the volume can therefore still pass. The SIMD tests take planes regrouped by
 * TransposePlanes, together with the padded count it returns. Many comparisons are negated so that
 * NaN counts as a miss.
 */
#include "Runtime/Meshes/Geometry/Intersection.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Math/MathUtility.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Meshes/Geometry/BoundingVolumes.h"

namespace
{
// Four lanes; the compiler maps them onto the target's vector unit.
typedef float Float4 __attribute__((vector_size(16)));
// Comparing two Float4 values gives one of these, with -1 in the lanes where the comparison holds
// and 0 in the others.
typedef int Int4 __attribute__((vector_size(16)));

Float4 LoadLanes(const Vector4f& v)
{
    Float4 out;
    // Copying the bytes asks nothing of v's alignment and breaks no aliasing rule, as a pointer
    // cast could.
    std::memcpy(&out, &v, sizeof(out));
    return out;
}

Float4 Splat(float value)
{
    return Float4{value, value, value, value};
}

// Clears the sign bits; vector casts between equal sizes reinterpret the bits.
Float4 Abs4(Float4 v)
{
    return (Float4)((Int4)v & 0x7fffffff);
}

bool AnyLane(Int4 mask)
{
    return (mask[0] | mask[1] | mask[2] | mask[3]) != 0;
}

// The largest the box reaches in front of the plane.
float BoxReachInFront(const AABB& box, const Plane& plane)
{
    const Vector3f& n = plane.normal;
    // Weighting the extents by the normal's absolute values picks the farthest corner without
    // visiting all eight. For normal (-1, 0, 0), distance 5, centre x 6 and extent 2 the reach is
    // 5 - 6 + 2 = 1, so part of the box is in front.
    return plane.distance + Dot(n, box.m_Center) +
           (Abs(n.x) * box.m_Extent.x + Abs(n.y) * box.m_Extent.y + Abs(n.z) * box.m_Extent.z);
}

Vector3f MatrixColumn(const Matrix4x4f& m, int column)
{
    return Vector3f(m.Get(0, column), m.Get(1, column), m.Get(2, column));
}
} // namespace

// Boxes that only touch do not meet here: centres 2 apart with extents of 1 and 1 fail 2 < 2, but
// pass in the inclusive version.
bool IntersectAABBAABB(const AABB& a, const AABB& b)
{
    for (int axis = 0; axis < 3; ++axis)
        if (!(Abs(a.m_Center[axis] - b.m_Center[axis]) < a.m_Extent[axis] + b.m_Extent[axis]))
            return false;
    return true;
}

bool IntersectAABBAABBInclusive(const AABB& a, const AABB& b)
{
    for (int axis = 0; axis < 3; ++axis)
        if (!(Abs(a.m_Center[axis] - b.m_Center[axis]) <= a.m_Extent[axis] + b.m_Extent[axis]))
            return false;
    return true;
}

bool IntersectMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b)
{
    for (int axis = 0; axis < 3; ++axis)
        if (!(a.m_Min[axis] <= b.m_Max[axis] && a.m_Max[axis] >= b.m_Min[axis]))
            return false;
    return true;
}

bool IntersectionMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b, MinMaxAABB& out)
{
    if (!IntersectMinMaxAABB(a, b))
        return false;
    for (int axis = 0; axis < 3; ++axis)
    {
        // Boxes that only touch give a result of zero thickness. out may be a or b itself, since
        // each component is read before it is overwritten; on a miss it is left alone.
        out.m_Min[axis] = std::max(a.m_Min[axis], b.m_Min[axis]);
        out.m_Max[axis] = std::min(a.m_Max[axis], b.m_Max[axis]);
    }
    return true;
}

bool IntersectAABBSphere(const AABB& box, const Sphere& sphere)
{
    // Comparing squares avoids a root. A sphere that just touches the box misses, and so does one
    // of radius 0.
    return CalculateSqrDistance(sphere.m_Center, box) < sphere.m_Radius * sphere.m_Radius;
}

bool IntersectAABBPlaneBounds(const AABB& box, const Plane* planes, int count)
{
    for (int i = 0; i < count; ++i)
        if (BoxReachInFront(box, planes[i]) < 0.0f)
            return false;
    return true;
}

bool IntersectAABBFrustum(const AABB& box, const Plane (&planes)[6])
{
    return IntersectAABBPlaneBounds(box, planes, 6);
}

bool IntersectAABBPlanesMasked(const AABB& box, const Plane* planes, unsigned mask)
{
    // Bit i selects planes[i], and the loop stops after the highest set bit, so the array need not
    // reach further. Mask 5 tests planes 0 and 2; mask 0 accepts the box.
    for (int i = 0; mask != 0; ++i, mask >>= 1)
        if ((mask & 1u) && BoxReachInFront(box, planes[i]) < 0.0f)
            return false;
    return true;
}

bool IntersectAABBPlanesSIMD(const AABB& box, const Vector4f* regroupedPlanes, int paddedCount)
{
    const Float4 cx = Splat(box.m_Center.x), cy = Splat(box.m_Center.y), cz = Splat(box.m_Center.z);
    const Float4 ex = Splat(box.m_Extent.x), ey = Splat(box.m_Extent.y), ez = Splat(box.m_Extent.z);
    // One branch at the end: whether a box is culled is as good as random to the branch predictor.
    Int4 behind{};
    for (int group = 0; group < paddedCount; group += 4)
    {
        // A group is four vectors holding the x, y and z of four normals and then their four
        // distances, so one pass tests four planes.
        const Vector4f* planes = regroupedPlanes + group;
        const Float4 nx = LoadLanes(planes[0]), ny = LoadLanes(planes[1]), nz = LoadLanes(planes[2]);
        const Float4 d = LoadLanes(planes[3]);
        const Float4 reach = d + (nx * cx + ny * cy + nz * cz) + (Abs4(nx) * ex + Abs4(ny) * ey + Abs4(nz) * ez);
        behind |= reach < Float4{};
    }
    return !AnyLane(behind);
}

bool IntersectSpherePlanesSIMD(const Vector4f& sphere, const Vector4f* regroupedPlanes, int paddedCount)
{
    const Float4 cx = Splat(sphere.x), cy = Splat(sphere.y), cz = Splat(sphere.z);
    const Float4 negativeRadius = Splat(-sphere.w);
    for (int group = 0; group < paddedCount; group += 4)
    {
        const Vector4f* planes = regroupedPlanes + group;
        const Float4 distance = LoadLanes(planes[3]) + (LoadLanes(planes[0]) * cx + LoadLanes(planes[1]) * cy + LoadLanes(planes[2]) * cz);
        // The sphere is out once its centre is more than a radius behind some plane; at exactly
        // one radius it still counts as meeting. Unlike the box test, this one leaves at the first
        // group that rejects.
        if (AnyLane(distance < negativeRadius))
            return false;
    }
    return true;
}

int TransposePlanes(const Plane* planes, int count, Vector4f* out)
{
    // Rounds up to a multiple of four, so 6 planes give 8. out must hold this many vectors.
    const int paddedCount = (count + 3) & ~3;
    for (int group = 0; group < paddedCount; group += 4)
    {
        float lanes[4][4];
        for (int lane = 0; lane < 4; ++lane)
        {
            // Spare lanes repeat the last plane, which cannot change a test's answer: with 6
            // planes, lanes 6 and 7 are plane 5 again. A count of 0 does not get here, so index -1
            // is not read.
            const Plane& plane = planes[std::min(group + lane, count - 1)];
            lanes[0][lane] = plane.normal.x;
            lanes[1][lane] = plane.normal.y;
            lanes[2][lane] = plane.normal.z;
            lanes[3][lane] = plane.distance;
        }
        for (int row = 0; row < 4; ++row)
            out[group + row] = Vector4f(lanes[row][0], lanes[row][1], lanes[row][2], lanes[row][3]);
    }
    return paddedCount;
}

float DistanceOutsidePlanes(const Vector3f& point, const Plane* planes, int count)
{
    // The negative distance nearest zero, as a positive amount.
    float outside = 0.0f;
    bool found = false;
    for (int i = 0; i < count; ++i)
    {
        const float distance = planes[i].GetDistanceToPoint(point);
        // Distances of -3, -1 and 2 give 1. The flag is needed because outside starts at 0, which
        // no positive amount could beat.
        if (distance < 0.0f && (!found || -distance < outside))
        {
            outside = -distance;
            found = true;
        }
    }
    return outside;
}

bool IntersectRayPlane(const Ray& ray, const Plane& plane, float& outT)
{
    const float along = Dot(ray.m_Direction, plane.normal);
    if (!(Abs(along) > 1e-6f))
        return false;
    // outT is written even when the plane lies behind the origin and the answer is false. An
    // origin exactly on the plane gives 0 and also counts as a miss.
    outT = (-Dot(ray.m_Origin, plane.normal) - plane.distance) / along;
    return outT > 0.0f;
}

bool IntersectSegmentPlane(const Vector3f& p1, const Vector3f& p2, const Plane& plane, Vector3f& outPoint)
{
    const Vector3f segment = p2 - p1;
    const float along = Dot(segment, plane.normal);
    if (!(Abs(along) > 1e-6f))
        return false;
    // The segment is not normalized, so t is the fraction of the way from p1 to p2: from x = 0 to
    // 2 against the plane x = 1, t is 1 / 2.
    const float t = (-Dot(p1, plane.normal) - plane.distance) / along;
    if (!(t >= 0.0f && t <= 1.0f))
        return false;
    outPoint = p1 + segment * t;
    return true;
}

bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c, float& outT)
{
    const Vector3f e1 = b - a;
    const Vector3f e2 = c - a;
    const Vector3f p = Cross(ray.m_Direction, e2);
    // The Möller-Trumbore test. det is near zero when the ray runs parallel to the triangle or the
    // triangle has no area; either sign is accepted, so both sides can be hit.
    const float det = Dot(e1, p);
    if (Abs(det) < 1e-6f)
        return false;
    const Vector3f s = ray.m_Origin - a;
    const float u = Dot(s, p) / det;
    if (!(u >= 0.0f && u <= 1.0f))
        return false;
    const Vector3f q = Cross(s, e1);
    const float v = Dot(ray.m_Direction, q) / det;
    // u and v are the weights of b and c, and a has the rest, 1 - u - v. The point is inside when
    // none is negative; edges count as hits.
    if (v < 0.0f || u + v > 1.0f)
        return false;
    const float t = Dot(e2, q) / det;
    // A hit right at the origin, t = 0, is accepted here, unlike in IntersectRayPlane.
    if (t < 0.0f)
        return false;
    outT = t;
    return true;
}

bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    float t;
    return IntersectRayTriangle(ray, a, b, c, t);
}

bool IntersectTransformedAABBSphere(const AABB& localBox, const Matrix4x4f& m, int scaleKind, const Sphere& sphere)
{
    Vector3f axes[3] = {MatrixColumn(m, 0), MatrixColumn(m, 1), MatrixColumn(m, 2)};
    const Vector3f translation = m.GetPosition();
    const float radius = sphere.m_Radius;
    if ((scaleKind & 2) == 0)
    {
        // No non-uniform scale: the sphere goes into the box's space.
        const float s = scaleKind != 0 ? 1.0f / Magnitude(axes[0]) : 1.0f;
        const Vector3f offset = sphere.m_Center - translation;
        // The axes still carry the scale, so each dot product is the local coordinate times the
        // scale squared, which s * s removes. At scale 2, an offset of 4 along x gives 8 x 0.25 =
        // 2, and a radius of 1 becomes 0.5.
        const Vector3f local = Vector3f(Dot(offset, axes[0]), Dot(offset, axes[1]), Dot(offset, axes[2])) * (s * s);
        const float localRadius = s * radius;
        return CalculateSqrDistance(local, localBox) < localRadius * localRadius;
    }

    const Vector3f d = sphere.m_Center - (translation + m.MultiplyVector3(localBox.m_Center));
    // The box's centre is inside the sphere, so they meet whatever the axes look like.
    if (SqrMagnitude(d) < radius * radius)
        return true;

    float lengths[3];
    for (int j = 0; j < 3; ++j)
    {
        lengths[j] = Magnitude(axes[j]);
        if (lengths[j] > 0.0f)
            axes[j] = axes[j] / lengths[j];
    }
    // The axes have unit length by now, so these products are cosines and the limit does not
    // depend on the scale.
    const float skew =
        std::max({Abs(Dot(axes[0], axes[1])), Abs(Dot(axes[1], axes[2])), Abs(Dot(axes[2], axes[0]))});
    if (!(skew > 1e-4f))
    {
        float sqrOutside = 0.0f;
        for (int j = 0; j < 3; ++j)
        {
            const float half = localBox.m_Extent[j] * lengths[j];
            // How far the sphere's centre lies beyond the face on this axis, or 0 between the
            // faces: 5 along the axis with a half size of 2 gives 3. The squares may be summed
            // because the axes are at right angles.
            const float q = std::max(Abs(Dot(d, axes[j])) - Abs(half), 0.0f);
            sqrOutside += q * q;
        }
        return sqrOutside < radius * radius;
    }

    // Skewed axes: the face normals are the rows of the inverse of the unit axes' matrix.
    Matrix3x3f unitAxes;
    unitAxes.SetColumns(axes[0], axes[1], axes[2]);
    unitAxes.Invert();
    float largestOutside = 0.0f;
    for (int j = 0; j < 3; ++j)
    {
        const Vector3f normal =
            NormalizeSafe(Vector3f(unitAxes.Get(j, 0), unitAxes.Get(j, 1), unitAxes.Get(j, 2)), Vector3f::zero, 1e-5f);
        // Normal j is perpendicular to the other two axes, so axis j alone sets the box's half
        // width along it.
        const float half = localBox.m_Extent[j] * Dot(MatrixColumn(m, j), normal);
        // Gaps along skewed normals cannot be summed as squares, so the largest one is used. It is
        // never more than the true distance, so near an edge or corner a sphere that narrowly
        // misses may be accepted.
        largestOutside = std::max(largestOutside, std::max(Abs(Dot(d, normal)) - Abs(half), 0.0f));
    }
    return largestOutside < radius;
}
