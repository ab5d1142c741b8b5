/*
 * Thins a sprite outline to a requested share of its points. Simplify starts from a copy of the
 * source points, so repeated calls do not build on each other, and then takes one of two ways.
 * Mode 1 removes the cheapest vertex again and again, where the cost is the area the outline
 * gains, and pushes the neighbours outwards at convex corners; any other mode keeps a subset of
 * the source vertices by splitting spans. The removal rounds are linked by the list of pending
 * indices: each removal leaves there the vertices whose normal, turn and cost the next round must
 * recompute. Outer paths from mode 1 are finally cut back to the bounds, since pushed vertices can
 * leave them.
 */
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "Runtime/Meshes/Sprites/SpriteMeshGenerator.h"

namespace
{
constexpr int32_t kClipMinX = 1, kClipMaxX = 2, kClipMaxY = 4, kClipMinY = 8;

// Twice the signed area of the triangle spanned by u and w, positive when w lies counter-clockwise
// of u with y pointing up.
float Cross(Vector2f u, Vector2f w)
{
    return u.x * w.y - u.y * w.x;
}

Vector2f Minus(Vector2f a, Vector2f b)
{
    return Vector2f(a.x - b.x, a.y - b.y);
}

Vector2f PositionOf(const OutlineVertex& vertex)
{
    return Vector2f(vertex.x, vertex.y);
}

// True when the float bit patterns of a and b lie within ten units in the last place.
bool WithinTenUlps(float a, float b)
{
    // Widened to 64 bits because the difference of two 32-bit patterns with opposite signs can
    // overflow.
    return std::abs(int64_t(std::bit_cast<int32_t>(a)) - int64_t(std::bit_cast<int32_t>(b))) <= 10;
}

// Keeps the projection h unscaled and compares it with the squared length, so it divides only for
// points beside the segment. For p = (2, 3) and the segment (0, 0) to (4, 0), h = 8 of 16 gives
// (2, 0) and distance 3. When a equals b both are 0, the first branch takes b, and nothing is
// divided by zero.
float DistanceToSegment(Vector2f p, Vector2f a, Vector2f b)
{
    const Vector2f s = Minus(b, a), ap = Minus(p, a);
    const float h = ap.x * s.x + ap.y * s.y;
    const float lengthSquared = s.x * s.x + s.y * s.y;
    Vector2f closest = a;
    if (h >= lengthSquared)
        closest = b;
    else if (h > 0.0f)
        closest = Vector2f(a.x + s.x * h / lengthSquared, a.y + s.y * h / lengthSquared);
    const Vector2f d = Minus(p, closest);
    return std::sqrt(d.x * d.x + d.y * d.y);
}
} // namespace

void OutlinePath::Simplify(int32_t mode, float detail)
{
    points = source;
    const int32_t n = int32_t(points.size());
    if (n > 4)
    {
        const float d = std::clamp(detail, 0.0f, 1.0f);
        // A higher detail value keeps fewer points: 20 points at 0.75 give a target of 5. Paths of
        // four points or fewer are not thinned.
        const int32_t target = int32_t(float(n) * (1.0f - d));
        if (mode == 1)
            RemoveByCost(target);
        else
            Subdivide(target);
    }
    if (mode == 1 && kind == kOuter)
        ClipToBounds();
}

void OutlinePath::RemoveByCost(int32_t target)
{
    // The size tested below is the one before the removal, so the loop normally ends one point
    // under this limit. A floor of 5 thus leaves four points, the same minimum as Subdivide.
    const size_t limit = size_t(std::max(target, 5));
    pending.resize(points.size());
    for (size_t i = 0; i < pending.size(); ++i)
        pending[i] = int32_t(i);
    for (;;)
    {
        const size_t before = points.size();
        // Normals and turns of all pending vertices come first, because the costs in the second
        // loop read the normals of neighbours that may be pending too.
        for (int32_t index : pending)
        {
            ComputeNormal(index);
            ComputeTurn(index);
        }
        for (int32_t index : pending)
        {
            if (At(index).turn < 1)
                ConvexRemovalCost(index);
            else
                ReflexRemovalCost(index);
        }
        // Cleared before the removal, which fills the list for the next round.
        pending.clear();
        const bool removed = RemoveCheapest();
        if (before <= limit || !removed)
            break;
    }
}

// v is positive when cur lies left of the line from prev to next, which is a reflex corner on a
// counter-clockwise path with y up. A vertex exactly on the line is decided by the direction of
// travel, upwards or straight left counting as reflex, so that a straight run gets one consistent
// answer.
void OutlinePath::ComputeTurn(int32_t index)
{
    if (points.size() < 3)
        return;
    const OutlineVertex prev = At(index - 1), next = At(index + 1);
    OutlineVertex& cur = At(index);
    const float dy = prev.y - next.y, dx = next.x - prev.x;
    const float v = (cur.x - prev.x) * dy + (cur.y - prev.y) * dx;
    if (v > 0.0f)
        cur.turn = 1;
    else if (v == 0.0f)
        cur.turn = (dy != 0.0f ? dy : dx) < 0.0f ? 1 : -1;
    else
        cur.turn = -1;
}

void OutlinePath::ReflexRemovalCost(int32_t index)
{
    if (points.size() < 3)
        return;
    const OutlineVertex prev = At(index - 1), next = At(index + 1);
    OutlineVertex& cur = At(index);
    // Twice the area of the triangle that removal fills in: (0, 0), (2, 1), (4, 0) gives 4. A
    // negative result marks the vertex as not removable.
    const float h = (next.x - prev.x) * (cur.y - prev.y) - (prev.y - next.y) * (prev.x - cur.x);
    cur.cost = h >= 0.0f ? h : -1.0f;
    cur.shift = 0.0f;
}

// Finds the distance J by which both neighbours must move along their normals for the line between
// them to pass through cur, so that the outline still covers the corner after cur is gone. Five
// points are needed for the two vertices on either side to be distinct.
void OutlinePath::ConvexRemovalCost(int32_t index)
{
    if (points.size() < 5)
        return;
    const OutlineVertex prev = At(index - 1), next = At(index + 1);
    OutlineVertex& cur = At(index);
    // Set before the early returns, so each of them leaves the vertex unremovable.
    cur.cost = -1.0f;
    cur.shift = 0.0f;
    const Vector2f a(prev.nx, prev.ny), b(next.nx, next.ny);
    const float g = a.x * b.x + a.y * b.y;
    // Opposed, perpendicular or parallel neighbour normals leave no outward move through cur.
    if (g < 0.0f || g == 0.0f || WithinTenUlps(g, 0.0f) || WithinTenUlps(g, 1.0f))
        return;
    const float F = a.y * b.x - b.y * a.x;
    const float G = (a.y * (prev.x - next.x) - (prev.y - next.y) * a.x) +
                    ((b.x - a.x) * (cur.y - prev.y) - (b.y - a.y) * (cur.x - prev.x));
    const float H = (prev.x - next.x) * (cur.y - prev.y) - (prev.y - next.y) * (cur.x - prev.x);
    float J = 0.0f;
    // Without a quadratic term the equation is linear. The negated comparison for G also turns
    // away NaN.
    if (std::fabs(F) < 1e-5f)
    {
        if (!(std::fabs(G) > 1e-5f))
            return;
        J = H / G;
    }
    else
    {
        // Solves F*J*J - G*J + H = 0. With prev (-2, 0), cur (0, -1), next (2, 0) and normals
        // (-0.6, -0.8) and (0.6, -0.8), F = -0.96, G = 2 and H = 4; the roots are about -3.33 and
        // 1.25, and 1.25 lowers both neighbours to y = -1.
        const float D = G * G - 4.0f * F * H;
        if (D < 0.0f)
            return;
        const float r1 = (0.5f / F) * (G + std::sqrt(D));
        const float r2 = (0.5f / F) * (G - std::sqrt(D));
        // The smaller of two positive roots moves the outline least. Otherwise the larger is
        // taken, and if that is negative too the check below refuses it.
        J = (r1 > 0.0f && r2 > 0.0f) ? std::min(r1, r2) : std::max(r1, r2);
    }
    if (J < 0.0f || std::isnan(J))
        return;
    const Vector2f pPrev = PositionOf(prev), pCur = PositionOf(cur), pNext = PositionOf(next);
    const Vector2f prev2 = PositionOf(At(index - 2)), next2 = PositionOf(At(index + 2));
    const Vector2f movedPrev(prev.x + J * a.x, prev.y + J * a.y), movedNext(next.x + J * b.x, next.y + J * b.y);
    // Twice the area gained, summed over the four triangles between the old outline and the moved
    // one, and so on the same scale as the reflex cost.
    cur.cost = Cross(Minus(movedNext, pCur), Minus(pNext, pCur)) + Cross(Minus(pCur, movedPrev), Minus(pPrev, movedPrev)) +
               Cross(Minus(movedPrev, prev2), Minus(pPrev, prev2)) + Cross(Minus(next2, movedNext), Minus(pNext, movedNext));
    cur.shift = J;
}

int32_t OutlinePath::CheapestVertex() const
{
    int32_t cheapest = -1;
    float best = std::numeric_limits<float>::max();
    for (size_t i = 0; i < points.size(); ++i)
    {
        const OutlineVertex& vertex = points[i];
        // The absorbed part carries the cost of earlier removals next to this vertex, which
        // spreads the thinning along the path. Negative costs are skipped, and ties go to the
        // lowest index.
        if (vertex.cost >= 0.0f && vertex.cost + vertex.absorbed < best)
            best = vertex.cost + vertex.absorbed, cheapest = int32_t(i);
    }
    return cheapest;
}

// Only computes the moved positions, so that the caller can test them for crossings before it
// changes the path.
void OutlinePath::MovedNeighbours(int32_t index, float shift, Vector2f& prev, Vector2f& next)
{
    const OutlineVertex& p = At(index - 1);
    const OutlineVertex& q = At(index + 1);
    prev = Vector2f(p.x + shift * p.nx, p.y + shift * p.ny);
    next = Vector2f(q.x + shift * q.nx, q.y + shift * q.ny);
}

bool OutlinePath::RemoveCheapest()
{
    const int32_t n = int32_t(points.size());
    if (n < 5)
        return false;
    const auto wrap = [n](int32_t index) { return ((index % n) + n) % n; };
    // Each refusal sets that vertex's cost to -1, so the search turns to another one, and n
    // refusals exhaust the path. A refused vertex gets a new chance once it is pending again.
    for (int32_t attempt = 0; attempt <= n; ++attempt)
    {
        const int32_t i = CheapestVertex();
        if (i < 0)
            return false;
        OutlineVertex& cur = points[size_t(i)];
        const float cost = cur.cost;
        OutlineVertex& prev = At(i - 1);
        OutlineVertex& next = At(i + 1);
        if (cur.turn <= 0)
        {
            Vector2f movedPrev, movedNext;
            MovedNeighbours(i, cur.shift, movedPrev, movedNext);
            const Vector2f prev2 = PositionOf(At(i - 2)), next2 = PositionOf(At(i + 2));
            if (SegmentCrossesPath(prev2, movedPrev, i) || SegmentCrossesPath(movedPrev, movedNext, i) ||
                SegmentCrossesPath(movedNext, next2, i))
            {
                cur.cost = -1.0f;
                continue;
            }
            prev.x = movedPrev.x, prev.y = movedPrev.y;
            next.x = movedNext.x, next.y = movedNext.y;
            prev.absorbed += cost;
            next.absorbed += cost;
            // Both neighbours have moved, so the vertices beyond them need new values as well; a
            // reflex removal moves nothing and queues just the two neighbours.
            for (int32_t offset : {-2, -1, 1, 2})
                pending.push_back(wrap(i + offset));
        }
        else
        {
            if (SegmentCrossesPath(PositionOf(prev), PositionOf(next), i))
            {
                cur.cost = -1.0f;
                continue;
            }
            prev.absorbed += cost;
            next.absorbed += cost;
            pending.push_back(wrap(i - 1));
            pending.push_back(wrap(i + 1));
        }
        // Ends the validity of cur, prev and next, so all writes through them come before. Pending
        // indices past the gap then shift down: removing 3 turns 1, 2, 4, 5 into 1, 2, 3, 4.
        points.erase(points.begin() + i);
        for (int32_t& index : pending)
            if (index > i)
                --index;
        return true;
    }
    return false;
}

// Whether segment a b meets an edge of the path. The two edges at the removed vertex go with it, so
// they are not tested: the new edge of a convex removal passes through the removed vertex by
// construction and would otherwise be refused or not by rounding alone.
bool OutlinePath::SegmentCrossesPath(Vector2f a, Vector2f b, int32_t removed) const
{
    const int32_t n = int32_t(points.size());
    const auto replaced = [&](int32_t k) {
        const int32_t distance = std::abs(k - removed);
        // Distance around the ring, so that the last vertex and vertex 0 count as neighbours.
        return std::min(distance, n - distance) <= 1;
    };
    for (int32_t k = 1; k <= n; ++k)
    {
        const int32_t from = k - 1, to = k % n;
        if (replaced(from) && replaced(to))
            continue;
        const Vector2f e0 = PositionOf(points[size_t(from)]), e1 = PositionOf(points[size_t(to)]);
        const auto same = [](Vector2f u, Vector2f w) { return u.x == w.x && u.y == w.y; };
        // Edges that share an end point with the segment touch it there by design.
        if (same(e0, a) || same(e1, b) || same(e0, b) || same(e1, a))
            continue;
        const float den = (e1.y - e0.y) * (b.x - a.x) - (e1.x - e0.x) * (b.y - a.y);
        if (std::fabs(den) < 1e-5f)
            continue;
        // s is the position along a b and t the one along the edge; touching at an end counts as
        // meeting.
        const float s = ((e1.x - e0.x) * (a.y - e0.y) - (e1.y - e0.y) * (a.x - e0.x)) / den;
        const float t = ((a.y - e0.y) * (b.x - a.x) - (a.x - e0.x) * (b.y - a.y)) / den;
        if (s >= 0.0f && s <= 1.0f && t >= 0.0f && t <= 1.0f)
            return true;
    }
    return false;
}

int32_t OutlinePath::FarthestFrom(int32_t index) const
{
    int32_t farthest = -1;
    float best = -1.0f;
    const Vector2f from = PositionOf(points[size_t(index)]);
    for (size_t k = 0; k < points.size(); ++k)
    {
        const Vector2f d = Minus(PositionOf(points[k]), from);
        const float distance = std::sqrt(d.x * d.x + d.y * d.y);
        // Ties go to the later vertex. In FarthestInSpan the same rule prefers an inner vertex
        // lying on the line over the span's first, whose distance is 0 as well.
        if (distance >= best)
            best = distance, farthest = int32_t(k);
    }
    return farthest;
}

OutlinePath::Span OutlinePath::FarthestInSpan(int32_t first, int32_t last) const
{
    // A span from a vertex to itself keeps -1 as its farthest, which makes push drop it.
    Span span{first, last, -1, 0};
    if (first == last)
        return span;
    const int32_t n = int32_t(points.size());
    const Vector2f a = PositionOf(points[size_t(first)]), b = PositionOf(points[size_t(last)]);
    float best = -1.0f;
    for (int32_t k = first; k != last; k = (k + 1) % n)
    {
        const float distance = DistanceToSegment(PositionOf(points[size_t(k)]), a, b);
        if (distance >= best)
            best = distance, span.farthest = k;
        ++span.count;
    }
    return span;
}

void OutlinePath::Subdivide(int32_t target)
{
    const int32_t a = FarthestFrom(0);
    const int32_t b = FarthestFrom(a);
    // The span with the most vertices is split first, however far its farthest vertex lies.
    const auto byCount = [](const Span& x, const Span& y) { return x.count < y.count; };
    std::vector<Span> heap;
    const auto push = [&](const Span& span) {
        if (span.farthest < 0)
            return;
        heap.push_back(span);
        std::push_heap(heap.begin(), heap.end(), byCount);
    };
    push(FarthestInSpan(a, b));
    push(FarthestInSpan(b, a));
    std::vector<bool> keep(points.size(), false);
    keep[size_t(a)] = keep[size_t(b)] = true;
    // Two vertices are already kept, so a target of 12 leaves 10 to add, and a target below 5
    // still ends with four.
    int32_t budget = target < 5 ? 2 : target - 2;
    while (!heap.empty())
    {
        std::pop_heap(heap.begin(), heap.end(), byCount);
        const Span span = heap.back();
        heap.pop_back();
        keep[size_t(span.farthest)] = true;
        if (--budget == 0)
            break;
        push(FarthestInSpan(span.first, span.farthest));
        push(FarthestInSpan(span.farthest, span.last));
    }
    std::vector<OutlineVertex> kept;
    // Walks the source in order, so the kept vertices retain the winding. The indices fit because
    // points is still an unchanged copy of it here.
    for (size_t k = 0; k < source.size(); ++k)
        if (keep[k])
            kept.push_back(source[k]);
    points = std::move(kept);
}

void OutlinePath::ClipToBounds()
{
    for (int32_t side : {kClipMinX, kClipMaxX, kClipMinY, kClipMaxY})
        ClipAgainstSide(side);
}

// Clips against one side and hands the result to the next pass. Each edge adds its end point if
// that is inside, preceded by the crossing on entry; an edge that leaves adds the crossing alone,
// and one wholly outside adds nothing.
void OutlinePath::ClipAgainstSide(int32_t side)
{
    const auto inside = [&](const OutlineVertex& v) {
        switch (side)
        {
        case kClipMinX: return v.x >= minX;
        case kClipMaxX: return v.x <= maxX;
        case kClipMinY: return v.y >= minY;
        default: return v.y <= maxY;
        }
    };
    const auto crossing = [&](const OutlineVertex& p, const OutlineVertex& q) {
        OutlineVertex vertex;
        const Vector2f at = SideIntersection(p, q, side);
        vertex.x = at.x, vertex.y = at.y;
        return vertex;
    };
    std::vector<OutlineVertex> clipped;
    const size_t n = points.size();
    for (size_t k = 0; k < n; ++k)
    {
        const OutlineVertex& cur = points[k];
        const OutlineVertex& next = points[(k + 1) % n];
        const bool curInside = inside(cur), nextInside = inside(next);
        if (curInside && nextInside)
            clipped.push_back(next);
        else if (curInside)
            clipped.push_back(crossing(cur, next));
        else if (nextInside)
        {
            clipped.push_back(crossing(next, cur));
            clipped.push_back(next);
        }
    }
    points = std::move(clipped);
}

Vector2f OutlinePath::SideIntersection(const OutlineVertex& p, const OutlineVertex& q, int32_t side) const
{
    // A vertical edge gives an infinite slope, for which xAt returns the shared x. It cannot cross
    // the left or right side, nor can a horizontal edge, with slope 0, cross the top or bottom
    // one. For (0, 0) to (4, 2) and minX = 1 the result is (1, 0.5).
    const float slope = (q.y - p.y) / (q.x - p.x);
    const double m = slope;
    const double e = double(p.y) - double(p.x) * m;
    const auto xAt = [&](float y) { return std::isfinite(slope) ? float((double(y) - e) / m) : p.x; };
    switch (side)
    {
    case kClipMinX: return Vector2f(minX, float(e + m * minX));
    case kClipMaxX: return Vector2f(maxX, float(e + m * maxX));
    case kClipMinY: return Vector2f(xAt(minY), minY);
    case kClipMaxY: return Vector2f(xAt(maxY), maxY);
    default: return Vector2f(0.0f, 0.0f);
    }
}
