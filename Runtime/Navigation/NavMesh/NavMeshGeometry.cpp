#include "Runtime/Navigation/NavMesh/NavMeshGeometry.h"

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
    const float vc = d1 * d4 - d3 * d2;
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
    const float denominator = va + vb + vc;
    if (denominator == 0.0f)
        // A degenerate triangle with p over it: its first vertex stands for it.
        return Copy(a, out);
    Combine(a, ab, vb / denominator, ac, vc / denominator, out);
}
