/*
 * Decides whether points make a buildable polygon by welding them, wrapping a convex hull around
 * the rest and testing the hull's edges and area. The order of the input does not matter, and a
 * concave set is judged by its hull.
 */
#include "Runtime/Physics2D/PolygonShapeValidity.h"

#include <cmath>

namespace
{
constexpr int32_t kMaxPolygonVertices = 8;
constexpr float kEpsilon = 1.1920929e-7f;

float Cross(const Vector2f& a, const Vector2f& b)
{
    return a.x * b.y - a.y * b.x;
}

float SquaredLength(const Vector2f& v)
{
    return v.x * v.x + v.y * v.y;
}
} // namespace

bool IsValidPolygonShape(const Vector2f* points, int32_t count)
{
    // The upper limit also keeps the writes into the fixed arrays below in bounds.
    if (count < 3 || count > kMaxPolygonVertices)
        return false;
    Vector2f kept[kMaxPolygonVertices];
    int32_t keptCount = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        bool unique = true;
        // Compared with each kept point, not just the previous one as in AppendWelded.
        for (int32_t j = 0; j < keptCount && unique; ++j)
            unique = SquaredLength(points[i] - kept[j]) >= kPolygonWeldSquaredDistance;
        if (unique)
            kept[keptCount++] = points[i];
    }
    if (keptCount < 3)
        return false;

    // Gift wrapping from the rightmost point (the lowest of equals).
    int32_t start = 0;
    for (int32_t i = 1; i < keptCount; ++i)
        if (kept[i].x > kept[start].x || (kept[i].x == kept[start].x && kept[i].y < kept[start].y))
            start = i;
    Vector2f hull[kMaxPolygonVertices];
    int32_t hullCount = 0;
    int32_t current = start;
    for (;;)
    {
        // Bounds the walk in case rounding keeps it from returning to the start.
        if (hullCount == kMaxPolygonVertices)
            break;
        hull[hullCount++] = kept[current];
        int32_t next = 0;
        for (int32_t j = 1; j < keptCount; ++j)
        {
            if (next == current)
            {
                next = j;
                continue;
            }
            const Vector2f toNext = kept[next] - kept[current];
            const Vector2f toCandidate = kept[j] - kept[current];
            const float cross = Cross(toNext, toCandidate);
            // A negative cross means the candidate lies clockwise of the current choice, so the
            // hull runs counter-clockwise. On a line the farther point wins: from (0, 0), (2, 0)
            // beats (1, 0).
            if (cross < 0.0f || (cross == 0.0f && SquaredLength(toCandidate) > SquaredLength(toNext)))
                next = j;
        }
        current = next;
        if (next == start)
            break;
    }
    if (hullCount < 3)
        return false;

    float twiceArea = 0.0f;
    for (int32_t i = 0; i < hullCount; ++i)
    {
        const Vector2f& a = hull[i];
        const Vector2f& b = hull[(i + 1) % hullCount];
        if (SquaredLength(b - a) <= kEpsilon * kEpsilon)
            return false;
        twiceArea += Cross(a, b);
    }
    const float area = 0.5f * twiceArea;
    // The counter-clockwise hull makes the area positive; overflow or NaN fails the finite test.
    return std::isfinite(area) && area > kEpsilon;
}
