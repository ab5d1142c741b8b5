/*
 * Stateless geometry on x, y, z triples, with y as height; the 2D functions read only x and z.
 * pointInConvexPoly2D and clipSegmentByPoly2D take the inner side of an edge from the sign of
 * Perp2D, so they depend on the mesh's winding. The crossing test and the separating-axis test
 * work with either winding.
 */
#include "Runtime/Navigation/NavMesh/NavMeshGeometry.h"

#include <cmath>

namespace
{
float Dot(const float* u, const float* v)
{
    return u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
}

void Difference(const float* u, const float* v, float* out)
{
    for (int k = 0; k < 3; ++k)
        out[k] = u[k] - v[k];
}

void Copy(const float* from, float* out)
{
    for (int k = 0; k < 3; ++k)
        out[k] = from[k];
}

// a + s (b - a) + t (c - a)
void Combine(const float* a, const float* ab, float s, const float* ac, float t, float* out)
{
    for (int k = 0; k < 3; ++k)
        out[k] = a[k] + s * ab[k] + t * ac[k];
}
} // namespace

// Tests the regions in turn: a vertex wins when p lies behind it along both of its edges, an edge
// when p projects outside it but between its ends, and otherwise the face. d1 to d6 are the dot
// products of ab and ac with the vectors from a, b and c to p.
void closestPointOnTriangle(const float* p, const float* a, const float* b, const float* c, float* out)
{
    float ab[3], ac[3], ap[3], bp[3], cp[3];
    Difference(b, a, ab);
    Difference(c, a, ac);
    Difference(p, a, ap);
    const float d1 = Dot(ab, ap);
    const float d2 = Dot(ac, ap);
    if (d1 <= 0.0f && d2 <= 0.0f)
        return Copy(a, out);
    Difference(p, b, bp);
    const float d3 = Dot(ab, bp);
    const float d4 = Dot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3)
        return Copy(b, out);
    // vc, vb and va are the unnormalised weights of c, b and a. A weight of zero or less puts p on
    // or beyond the edge opposite that vertex.
    const float vc = d1 * d4 - d3 * d2;
    // With a at the origin, b at x = 2, c at z = 2 and p at (1, 0, -1), d1 is 2, d3 is -2 and vc
    // is -8, so the result lies 2 / 4 = 0.5 along ab.
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f)
        return Combine(a, ab, d1 / (d1 - d3), ac, 0.0f, out);
    Difference(p, c, cp);
    const float d5 = Dot(ab, cp);
    const float d6 = Dot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6)
        return Copy(c, out);
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f)
        return Combine(a, ab, 0.0f, ac, d2 / (d2 - d6), out);
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f)
    {
        // On edge bc.
        const float w = (d4 - d3) / ((d4 - d3) + (d5 - d6));
        for (int k = 0; k < 3; ++k)
            out[k] = b[k] + w * (c[k] - b[k]);
        return;
    }
    // For the same triangle and p at (0.5, 3, 0.5), va is 8 and vb and vc are 4. Each of b and c
    // gets 4 / 16 = 0.25, which gives (0.5, 0, 0.5).
    const float denominator = va + vb + vc;
    if (denominator == 0.0f)
        // A degenerate triangle with p over it: its first vertex stands for it.
        return Copy(a, out);
    Combine(a, ab, vb / denominator, ac, vc / denominator, out);
}

float pointSegmentDistanceSquared2D(const float* p, const float* a, const float* b, float* outT)
{
    const float abx = b[0] - a[0];
    const float abz = b[2] - a[2];
    const float length = abx * abx + abz * abz;
    // length is already squared, so the division gives the fraction along ab without a square
    // root.
    float t = length > 0.0f ? ((p[0] - a[0]) * abx + (p[2] - a[2]) * abz) / length : 0.0f;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    *outT = t;
    const float dx = a[0] + t * abx - p[0];
    const float dz = a[2] + t * abz - p[2];
    return dx * dx + dz * dz;
}

float pointSegmentDistanceSquared(const float* p, const float* a, const float* b, float* outT)
{
    float ab[3], ap[3];
    Difference(b, a, ab);
    Difference(p, a, ap);
    const float length = Dot(ab, ab);
    float t = length > 0.0f ? Dot(ap, ab) / length : 0.0f;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    *outT = t;
    float d[3];
    for (int k = 0; k < 3; ++k)
        d[k] = a[k] + t * ab[k] - p[k];
    return Dot(d, d);
}

// Solves p = a + u ab + v ac in x and z, then applies u and v to the heights. Either winding
// works, because the sign of the denominator cancels. On false outHeight is left untouched.
bool heightInTriangle(const float* p, const float* a, const float* b, const float* c, float* outHeight)
{
    const float ab[2] = {b[0] - a[0], b[2] - a[2]};
    const float ac[2] = {c[0] - a[0], c[2] - a[2]};
    const float ap[2] = {p[0] - a[0], p[2] - a[2]};
    const float denominator = ab[0] * ac[1] - ab[1] * ac[0];
    // Zero when the triangle is seen edge-on from above or has collapsed, so no single height
    // exists.
    if (denominator == 0.0f)
        return false;
    const float u = (ap[0] * ac[1] - ap[1] * ac[0]) / denominator;
    const float v = (ab[0] * ap[1] - ab[1] * ap[0]) / denominator;
    // The margin applies to u and v, so it grows with the triangle: about 0.001 units along an
    // edge 10 units long.
    constexpr float Margin = 0.0001f;
    if (u < -Margin || v < -Margin || u + v > 1.0f + Margin)
        return false;
    *outHeight = a[1] + u * (b[1] - a[1]) + v * (c[1] - a[1]);
    return true;
}

// outDist and outT need room for count entries each.
bool pointInPolyWithEdgeDistances(const float* p, const float* verts, int count, float* outDist, float* outT)
{
    bool inside = false;
    for (int i = 0, j = count - 1; i < count; j = i++)
    {
        const float* vi = &verts[3 * i];
        const float* vj = &verts[3 * j];
        // The strict comparison on both ends counts a vertex level with p on one side only, so a
        // ray through it is not counted twice. It also skips edges of constant z, which would
        // divide by zero.
        if ((vi[2] > p[2]) != (vj[2] > p[2]) && p[0] < (vj[0] - vi[0]) * (p[2] - vi[2]) / (vj[2] - vi[2]) + vi[0])
            inside = !inside;
        outDist[i] = pointSegmentDistanceSquared2D(p, vj, vi, &outT[i]);
    }
    return inside;
}

float distance3D(const float* a, const float* b)
{
    float d[3];
    Difference(a, b, d);
    return std::sqrt(Dot(d, d));
}

namespace
{
// Positive when b turns to the inner side of a mesh polygon's edge u.
float Perp2D(const float* u, const float* v)
{
    return u[2] * v[0] - u[0] * v[2];
}

// The axis is not normalised, so the projections are scaled by its length.
void ProjectPoly2D(const float* axis, const float* verts, int count, float* outMin, float* outMax)
{
    float low = axis[0] * verts[0] + axis[2] * verts[2];
    float high = low;
    for (int i = 1; i < count; ++i)
    {
        const float d = axis[0] * verts[3 * i] + axis[2] * verts[3 * i + 2];
        low = d < low ? d : low;
        high = d > high ? d : high;
    }
    *outMin = low;
    *outMax = high;
}

// Tries only the edge normals of polyA, so a caller needs both orders to rule out a separating
// axis.
bool SeparatedByEdgesOf(const float* polyA, int countA, const float* polyB, int countB)
{
    constexpr float Margin = 0.0001f;
    for (int i = 0, j = countA - 1; i < countA; j = i++)
    {
        const float* va = &polyA[3 * j];
        const float* vb = &polyA[3 * i];
        const float normal[3] = {vb[2] - va[2], 0.0f, -(vb[0] - va[0])};
        float aMin, aMax, bMin, bMax;
        ProjectPoly2D(normal, polyA, countA, &aMin, &aMax);
        ProjectPoly2D(normal, polyB, countB, &bMin, &bMax);
        // The margin makes touching polygons separate: ranges 0..1 and 1..2 pass because 0.9999 is
        // below 1. As the normal is as long as its edge, the margin in world units shrinks on
        // longer edges.
        if (aMin + Margin > bMax || aMax - Margin < bMin)
            return true;
    }
    return false;
}
} // namespace

bool pointInConvexPoly2D(const float* p, const float* verts, int count)
{
    for (int i = 0, j = count - 1; i < count; j = i++)
    {
        const float* a = &verts[3 * j];
        const float* b = &verts[3 * i];
        const float edge[3] = {b[0] - a[0], 0.0f, b[2] - a[2]};
        const float toPoint[3] = {p[0] - a[0], 0.0f, p[2] - a[2]};
        // Zero means on the edge's line and passes. A repeated vertex gives a zero edge and so
        // rejects nothing.
        if (Perp2D(edge, toPoint) < 0.0f)
            return false;
    }
    return true;
}

// Narrows the range 0..1 edge by edge. Use the outputs only when the result is true, since a
// rejected segment leaves them partly narrowed.
bool clipSegmentByPoly2D(const float* p0, const float* p1, const float* verts, int count, float* outTMin, float* outTMax,
    int* outEdgeMin, int* outEdgeMax)
{
    *outTMin = 0.0f;
    *outTMax = 1.0f;
    *outEdgeMin = -1;
    *outEdgeMax = -1;
    const float direction[3] = {p1[0] - p0[0], 0.0f, p1[2] - p0[2]};
    for (int i = 0, j = count - 1; i < count; j = i++)
    {
        const float edge[3] = {verts[3 * i] - verts[3 * j], 0.0f, verts[3 * i + 2] - verts[3 * j + 2]};
        const float toStart[3] = {p0[0] - verts[3 * j], 0.0f, p0[2] - verts[3 * j + 2]};
        const float n = Perp2D(edge, toStart);
        // n tells how far inside the edge p0 lies, and d how fast the segment moves outward, both
        // scaled by the edge length. From 0.5 inside, moving 1.5 outward, the crossing is at t =
        // 1/3.
        const float d = -Perp2D(edge, direction);
        // A zero-length segment is parallel to every edge, which leaves a plain inside test of p0.
        if (d > -1e-8f && d < 1e-8f)
        {
            // Parallel: outside this edge means outside the polygon.
            if (n < 0.0f)
                return false;
            continue;
        }
        const float t = n / d;
        if (d < 0.0f)
        {
            // Strict, so a start exactly on an edge keeps edge -1, and at a corner the edge
            // visited first is kept. The loop begins with the edge from the last vertex to the
            // first.
            if (t > *outTMin)
            {
                *outTMin = t;
                *outEdgeMin = j;
                if (*outTMin > *outTMax)
                    return false;
            }
        }
        else if (t < *outTMax)
        {
            *outTMax = t;
            *outEdgeMax = j;
            if (*outTMax < *outTMin)
                return false;
        }
    }
    return true;
}

// Both orders are needed: the separating axis may be a normal of either polygon.
bool convexPolysOverlap2D(const float* polyA, int countA, const float* polyB, int countB)
{
    return !SeparatedByEdgesOf(polyA, countA, polyB, countB) && !SeparatedByEdgesOf(polyB, countB, polyA, countA);
}
