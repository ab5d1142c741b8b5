#include "Runtime/Navigation/Obstacles/ObstacleHulls.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kBoxEdges[12][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}, {4, 5}, {5, 7}, {7, 6}, {6, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

// The turn (a, b, c) as (b - a) x (c - a).
float Turn(FootprintPoint a, FootprintPoint b, FootprintPoint c)
{
    return Cross2D((b - a), (c - a));
}

float SegmentDistance(FootprintPoint p, FootprintPoint a, FootprintPoint b)
{
    const FootprintPoint ab = (b - a);
    const FootprintPoint ap = (p - a);
    const float lengthSquared = ab.x * ab.x + ab.z * ab.z;
    float t = lengthSquared > 0.0f ? (ap.x * ab.x + ap.z * ab.z) / lengthSquared : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    const float dx = a.x + ab.x * t - p.x;
    const float dz = a.z + ab.z * t - p.z;
    return std::sqrt(dx * dx + dz * dz);
}

FootprintPoint Flat(const Vector3f& v)
{
    return {v.x, v.z};
}

FootprintPoint Along(const Vector3f& from, const Vector3f& to, float t)
{
    return {from.x + (to.x - from.x) * t, from.z + (to.z - from.z) * t};
}

int SliceHull(const Vector3f (&corners)[kBoxCornerCount], float yMin, float yMax, FootprintPoint (&hull)[kMaxSlicePoints])
{
    FootprintPoint slice[kMaxSlicePoints];
    const int count = SliceBox(corners, yMin, yMax, slice);
    return ConvexHull2D(slice, count, hull);
}
} // namespace

void BoxCorners(const Vector3f& center, const Vector3f& extents, const Vector3f& axisX, const Vector3f& axisY, const Vector3f& axisZ,
                Vector3f (&outCorners)[kBoxCornerCount])
{
    for (int i = 0; i < kBoxCornerCount; ++i)
    {
        const float sx = (i & 1) ? 1.0f : -1.0f;
        const float sy = (i & 2) ? 1.0f : -1.0f;
        const float sz = (i & 4) ? 1.0f : -1.0f;
        outCorners[i] = center + axisX * (sx * extents.x) + axisY * (sy * extents.y) + axisZ * (sz * extents.z);
    }
}

Vector3f BoxWorldExtents(const Vector3f& extents, const Vector3f& axisX, const Vector3f& axisY, const Vector3f& axisZ)
{
    Vector3f out;
    for (int k = 0; k < 3; ++k)
        out[k] = std::fabs(axisX[k]) * extents.x + std::fabs(axisY[k]) * extents.y + std::fabs(axisZ[k]) * extents.z;
    return out;
}

void CapsuleRadiusAndHalfLength(const Vector3f& extents, float* outRadius, float* outHalfLength)
{
    *outRadius = std::max(extents.x, extents.z);
    *outHalfLength = std::max(extents.y - *outRadius, 0.0f);
}

Vector3f CapsuleWorldExtents(const Vector3f& extents, const Vector3f& upAxis)
{
    float radius = 0.0f, halfLength = 0.0f;
    CapsuleRadiusAndHalfLength(extents, &radius, &halfLength);
    Vector3f out;
    for (int k = 0; k < 3; ++k)
        out[k] = radius + halfLength * std::fabs(upAxis[k]);
    return out;
}

int SliceBox(const Vector3f (&corners)[kBoxCornerCount], float yMin, float yMax, FootprintPoint (&outPoints)[kMaxSlicePoints])
{
    int count = 0;
    // Corners on the band's limits count: a box exactly as tall as the band would otherwise
    // leave no point at all (its edges end there instead of crossing).
    for (const Vector3f& corner : corners)
        if (corner.y >= yMin && corner.y <= yMax)
            outPoints[count++] = Flat(corner);
    for (const auto& edge : kBoxEdges)
    {
        const Vector3f* low = &corners[edge[0]];
        const Vector3f* high = &corners[edge[1]];
        if (low->y > high->y)
            std::swap(low, high);
        for (const float cut : {yMax, yMin})
            if (low->y < cut && cut < high->y)
                outPoints[count++] = Along(*low, *high, (cut - low->y) / (high->y - low->y));
    }
    return count;
}

int ConvexHull2D(FootprintPoint* points, int count, FootprintPoint* outHull)
{
    // Non-finite points have no place on a hull and would break the sort's ordering.
    int finite = 0;
    for (int i = 0; i < count; ++i)
        if (std::isfinite(points[i].x) && std::isfinite(points[i].z))
            points[finite++] = points[i];
    count = finite;
    if (count <= 0)
        return 0;
    std::sort(points, points + count, [](FootprintPoint a, FootprintPoint b) { return a.x < b.x || (a.x == b.x && a.z < b.z); });
    // A hull has no more points than it is given; the guard keeps rounding on a degenerate input
    // from writing past them.
    int size = 0;
    for (int i = 0; i < count; ++i)
    {
        while (size >= 2 && Turn(outHull[size - 2], outHull[size - 1], points[i]) >= 0.0f)
            --size;
        outHull[size++] = points[i];
    }
    const int lower = size;
    // The upper chain back to the first point, which is already the hull's first entry.
    for (int i = count - 2; i >= 0; --i)
    {
        while (size > lower && Turn(outHull[size - 2], outHull[size - 1], points[i]) >= 0.0f)
            --size;
        if (i > 0 && size < count)
            outHull[size++] = points[i];
    }
    return size;
}

int BoxFootprintEdges(const Vector3f (&corners)[kBoxCornerCount], float yMin, float yMax, float inflate, float (&outEdges)[4 * kMaxSlicePoints],
                      FootprintPoint (&outPoints)[kMaxSlicePoints])
{
    const int count = SliceHull(corners, yMin, yMax, outPoints);
    if (count < 3)
        return 0;
    for (int j = 0; j < count; ++j)
    {
        const FootprintPoint a = outPoints[j];
        const FootprintPoint b = outPoints[(j + 1) % count];
        const float dx = b.x - a.x;
        const float dz = b.z - a.z;
        const float length = std::sqrt(dx * dx + dz * dz);
        FootprintPoint offset;
        if (length > 0.00001f)
            offset = {-dz / length * inflate, dx / length * inflate};
        float* edge = &outEdges[4 * j];
        edge[0] = a.x + offset.x;
        edge[1] = a.z + offset.z;
        edge[2] = b.x + offset.x;
        edge[3] = b.z + offset.z;
    }
    return count;
}

bool BoxPenetration(const Vector3f (&corners)[kBoxCornerCount], const Vector3f& point, float radius, float yMin, float yMax, float* outDepth)
{
    *outDepth = 0.0f;
    FootprintPoint hull[kMaxSlicePoints];
    const int count = SliceHull(corners, yMin, yMax, hull);
    if (count < 3)
        return false;
    FootprintPoint centroid;
    for (int i = 0; i < count; ++i)
    {
        centroid.x += hull[i].x / float(count);
        centroid.z += hull[i].z / float(count);
    }
    const FootprintPoint p = Flat(point);
    const FootprintPoint fromCentre = (p - centroid);
    for (int step = 0; step < count; ++step)
    {
        // The edge that ends at point 0 first.
        const int j = (count - 1 + step) % count;
        const FootprintPoint a = hull[j];
        const FootprintPoint b = hull[(j + 1) % count];
        if (Cross2D((a - centroid), fromCentre) > 0.0f || Cross2D(fromCentre, (b - centroid)) > 0.0f)
            continue;
        const float distance = SegmentDistance(p, a, b);
        if (Cross2D((b - a), (p - a)) < 0.0f)
        {
            *outDepth = distance + radius;
            return true;
        }
        if (distance * distance >= radius * radius)
            return false;
        *outDepth = radius - distance;
        return true;
    }
    return false;
}

int CapsuleSlice(const Vector3f& center, const Vector3f& extents, const Vector3f& upAxis, float yMin, float yMax, FootprintPoint (&outSegment)[2],
                 float* outRadius)
{
    float r = 0.0f, h = 0.0f;
    CapsuleRadiusAndHalfLength(extents, &r, &h);
    const Vector3f up = upAxis.y < 0.0f ? -upAxis : upAxis;
    const float e = up.y;
    const Vector3f bottom = center - up * h;
    const Vector3f top = center + up * h;
    const float k = r * (1.0f - e);
    const float rise = top.y - bottom.y;
    auto at = [&](float t) { return Along(bottom, top, rise > 0.0f ? std::clamp(t / rise, 0.0f, 1.0f) : 0.0f); };

    if (yMax < bottom.y)
    {
        const float gap = bottom.y - yMax;
        if (r < gap)
            return 0;
        outSegment[0] = Flat(bottom);
        *outRadius = std::sqrt(r * r - gap * gap);
        if (e > 0.99f)
            return 1;
        outSegment[1] = r > top.y - yMax ? Flat(top) : at(k + gap);
        return 2;
    }
    if (yMin > top.y)
    {
        const float gap = yMin - top.y;
        if (r < gap)
            return 0;
        outSegment[0] = Flat(top);
        *outRadius = std::sqrt(r * r - gap * gap);
        if (e > 0.99f)
            return 1;
        outSegment[1] = r > yMin - bottom.y ? Flat(bottom) : at(yMin - bottom.y - k);
        return 2;
    }
    outSegment[0] = yMin > bottom.y ? at(yMin - bottom.y - k) : Flat(bottom);
    outSegment[1] = yMax < top.y ? at(yMax - bottom.y + k) : Flat(top);
    *outRadius = r;
    return 2;
}

bool CapsulePenetration(const Vector3f& center, const Vector3f& extents, const Vector3f& upAxis, const Vector3f& point, float radius, float yMin,
                        float yMax, float* outDepth)
{
    *outDepth = 0.0f;
    FootprintPoint slice[2];
    float sliceRadius = 0.0f;
    const int kind = CapsuleSlice(center, extents, upAxis, yMin, yMax, slice, &sliceRadius);
    if (kind == 0)
        return false;
    const FootprintPoint p = Flat(point);
    const float distance = kind == 1 ? SegmentDistance(p, slice[0], slice[0]) : SegmentDistance(p, slice[0], slice[1]);
    const float s = distance - sliceRadius - radius;
    if (s > 0.0f)
        return false;
    *outDepth = -s;
    return true;
}
