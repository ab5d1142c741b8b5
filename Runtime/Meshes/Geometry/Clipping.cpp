/*
 * Builds frustum and pyramid corners and cuts convex polygons by planes. ClipPolygonByPlane does
 * the cutting: CalculateClippedProjectedBounds runs it on separate polygons against one plane and
 * grows a box by the projected remains, while ClipFrustumByBoxAndExtrude runs it on a set of faces
 * against six planes in turn, each plane taking what the one before left. Crossings come back
 * apart from the kept polygon so that a caller can close the hole a plane makes. Nothing is kept
 * between calls.
 */
#include "Runtime/Meshes/Geometry/Clipping.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Core/Math/MathUtility.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Meshes/Geometry/Intersection.h"

namespace
{
Vector3f ProjectPoint(const Matrix4x4f& m, const Vector3f& p)
{
    float out[4];
    for (int row = 0; row < 4; ++row)
        out[row] = m.Get(row, 0) * p.x + m.Get(row, 1) * p.y + m.Get(row, 2) * p.z + m.Get(row, 3);
    // Written as a negated test so that a NaN w also ends here instead of reaching the division.
    if (!(Abs(out[3]) > 1e-7f))
        return Vector3f::zero;
    return Vector3f(out[0] / out[3], out[1] / out[3], out[2] / out[3]);
}

// Polygons as their points one after another and their counts.
struct PolygonList
{
    std::vector<Vector3f> points;
    // Adds up to points.size() whenever a list is handed on to the next plane; readers find a
    // polygon by summing the counts before it.
    std::vector<size_t> counts;

    void Clear()
    {
        points.clear();
        counts.clear();
    }
};

// Where the ray from origin along direction (t in [0, 1e30]) leaves the box, by slabs.
bool RayExitFromBox(const Vector3f& origin, const Vector3f& direction, const MinMaxAABB& box, Vector3f& outExit)
{
    float tNear = 0.0f;
    float tFar = 1e30f;
    for (int axis = 2; axis >= 0; --axis)
    {
        // Parallel to this pair of faces: dividing would give huge or undefined t, and all that
        // matters is whether the origin lies between them.
        if (Abs(direction[axis]) <= 1e-10f)
        {
            if (origin[axis] < box.m_Min[axis] || origin[axis] > box.m_Max[axis])
                return false;
            continue;
        }
        float t1 = (box.m_Min[axis] - origin[axis]) / direction[axis];
        float t2 = (box.m_Max[axis] - origin[axis]) / direction[axis];
        // A negative direction meets the max face first: from 0 along -1 in [-10, 10], t1 is 10
        // and t2 is -10 before the swap.
        if (t1 > t2)
            std::swap(t1, t2);
        // The ray is inside the box between the latest entry and the earliest exit. As tNear
        // starts at 0, a box wholly behind the origin ends with tFar below it and is refused.
        tNear = std::max(tNear, t1);
        tFar = std::min(tFar, t2);
        if (tNear > tFar)
            return false;
    }
    outExit = origin + direction * tFar;
    return true;
}
} // namespace

void GetFrustumPoints(const Matrix4x4f& clipToWorld, Vector3f (&out)[8])
{
    Vector3f cube[8];
    MinMaxAABB{Vector3f(-1, -1, -1), Vector3f(1, 1, 1)}.GetVertices(cube);
    for (int i = 0; i < 8; ++i)
        out[i] = ProjectPoint(clipToWorld, cube[i]);
}

void LerpFrustumPoints(const Vector3f (&corners)[8], Vector3f (&out)[8], float a, float b)
{
    for (int i = 0; i < 4; ++i)
    {
        // With near z 0, far z 10, a = 0.25 and b = 0.5 this gives 2.5 and 5. out must not be the
        // same array as corners, because the next line reads corners[i] after out[i] is written.
        out[i] = corners[i + 4] * a + corners[i] * (1.0f - a);
        out[i + 4] = corners[i + 4] * b + corners[i] * (1.0f - b);
    }
}

void GetPyramidPoints(const Matrix4x4f& m, float a, float b, Vector3f (&out)[5])
{
    const Vector3f x = m.GetAxisX(), y = m.GetAxisY(), z = m.GetAxisZ();
    const Vector3f apex = m.GetPosition();
    // b is the ratio of distance to half size and must not be zero: a = 4 and b = 2 give a base
    // reaching 2 each way.
    const float s = a / b;
    const Vector3f base = apex + z * a;
    out[0] = apex;
    out[1] = base - x * s - y * s;
    out[2] = base + x * s - y * s;
    out[3] = base + x * s + y * s;
    out[4] = base - x * s + y * s;
}

bool ClipPolygonByPlane(size_t count, const Vector3f* points, const Plane& plane, size_t& outCount,
                        Vector3f* outPoints, size_t& extraCount, Vector3f* extraPoints)
{
    if (count > kMaxClipPolygonPoints)
    {
        KV_LOG_ERROR(FormatString("A polygon of %u points is too large to clip (at most %u).", unsigned(count),
                                  unsigned(kMaxClipPolygonPoints)));
        return false;
    }
    // Set only after the size check, so a refused call leaves the caller's count alone. extraCount
    // is not reset, which lets several calls gather their crossings in one array.
    outCount = 0;
    if (count <= 2)
        return false;
    // Each edge adds its crossing and then its end if kept; its start was the previous edge's
    // business. Cutting the square (0,0), (2,0), (2,2), (0,2) to x >= 1, the first edge gives
    // (1,0) and (2,0), the second (2,2), the third (1,2) and the last nothing.
    for (size_t k = 0; k < count; ++k)
    {
        const Vector3f& start = points[k];
        const Vector3f& end = points[(k + 1) % count];
        const bool startKept = plane.GetDistanceToPoint(start) >= 0.0f;
        const bool endKept = plane.GetDistanceToPoint(end) >= 0.0f;
        Vector3f crossing;
        // A corner exactly on the plane counts as kept, so an edge going from it to a point behind
        // crosses at that same corner, which then appears twice.
        if (startKept != endKept && IntersectSegmentPlane(start, end, plane, crossing))
        {
            outPoints[outCount++] = crossing;
            extraPoints[extraCount++] = crossing;
        }
        if (endKept)
            outPoints[outCount++] = end;
    }
    return outCount != 0;
}

bool CalculateClippedProjectedBounds(const Vector3f* points, const uint8_t* polygonCounts, size_t polygonCount,
                                     const Plane& plane, const Matrix4x4f& m, MinMaxAABB& bounds)
{
    if (polygonCount > kMaxClipPolygons)
    {
        KV_LOG_ERROR(FormatString("%u polygons are too many to clip (at most %u).", unsigned(polygonCount),
                                  unsigned(kMaxClipPolygons)));
        return false;
    }
    Vector3f clipped[2 * kMaxClipPolygonPoints];
    Vector3f onPlane[kMaxClipPolygonPoints];
    for (size_t polygon = 0; polygon < polygonCount; ++polygon)
    {
        const size_t count = polygonCounts[polygon];
        size_t clippedCount = 0;
        size_t onPlaneCount = 0;
        // The result can be ignored: a byte count cannot pass the limit, and a polygon with
        // nothing left has clippedCount 0 and skips the loop.
        ClipPolygonByPlane(count, points, plane, clippedCount, clipped, onPlaneCount, onPlane);
        for (size_t i = 0; i < clippedCount; ++i)
            bounds.Encapsulate(ProjectPoint(m, clipped[i]));
        points += count;
    }
    // This also narrows whatever bounds held on entry; z is left as it is.
    bounds.m_Min.x = std::max(bounds.m_Min.x, -1.0f);
    bounds.m_Min.y = std::max(bounds.m_Min.y, -1.0f);
    bounds.m_Max.x = std::min(bounds.m_Max.x, 1.0f);
    bounds.m_Max.y = std::min(bounds.m_Max.y, 1.0f);
    return true;
}

void ClipFrustumByBoxAndExtrude(const Vector3f (&corners)[8], const Vector3f& lightDirection, const MinMaxAABB& box,
                                std::vector<Vector3f>& out)
{
    // Indices follow the corner order of GetVertices. Each corner belongs to three faces, so the
    // list starts with 24 points.
    static constexpr int kFaces[6][4] = {{0, 1, 2, 3}, {7, 6, 5, 4}, {0, 3, 7, 4},
                                         {1, 5, 6, 2}, {4, 5, 1, 0}, {6, 7, 3, 2}};
    // The normals point into the box, so the kept side is the inside: a min y of -5 becomes y + 5
    // >= 0.
    const Plane boxPlanes[6] = {
        {Vector3f(0, 1, 0), -box.m_Min.y}, {Vector3f(0, -1, 0), box.m_Max.y},
        {Vector3f(1, 0, 0), -box.m_Min.x}, {Vector3f(-1, 0, 0), box.m_Max.x},
        {Vector3f(0, 0, 1), -box.m_Min.z}, {Vector3f(0, 0, -1), box.m_Max.z},
    };

    PolygonList current, next;
    for (const auto& face : kFaces)
    {
        for (int corner : face)
            current.points.push_back(corners[corner]);
        current.counts.push_back(4);
    }

    std::vector<Vector3f> cap;
    for (int planeIndex = 0; planeIndex < 6; ++planeIndex)
    {
        next.Clear();
        cap.clear();
        size_t first = 0;
        for (size_t count : current.counts)
        {
            const size_t start = next.points.size();
            // Room for the worst case, cut back below once the real count is known. Both vectors
            // must be resized before data() is taken, since growing may move their storage.
            next.points.resize(start + 2 * count);
            cap.resize(cap.size() + count);
            size_t capCount = cap.size() - count;
            size_t clippedCount = 0;
            ClipPolygonByPlane(count, current.points.data() + first, boxPlanes[planeIndex], clippedCount,
                               next.points.data() + start, capCount, cap.data());
            cap.resize(capCount);
            next.points.resize(start + clippedCount);
            // A face that was cut away leaves no entry, so later planes do not see empty polygons.
            if (clippedCount != 0)
                next.counts.push_back(clippedCount);
            first += count;
        }
        // The last plane's cut needs no cap: nothing is clipped after it.
        if (planeIndex < 5 && !cap.empty())
        {
            // The cap is now a face of the solid and later planes must cut it too, or the points
            // where they cross it would be missing.
            next.points.insert(next.points.end(), cap.begin(), cap.end());
            next.counts.push_back(cap.size());
        }
        std::swap(current, next);
    }
    if (current.counts.empty())
        return;

    out.reserve(out.size() + 2 * current.points.size());
    const Vector3f towardsLight = -lightDirection;
    for (const Vector3f& point : current.points)
    {
        out.push_back(point);
        Vector3f exit;
        // Rounding can leave a point just outside the box with no exit, so out need not alternate
        // strictly between points and exits.
        if (RayExitFromBox(point, towardsLight, box, exit))
            out.push_back(exit);
    }
}
