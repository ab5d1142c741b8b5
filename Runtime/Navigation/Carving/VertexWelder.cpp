/*
 * Merges nearly coincident points into shared vertices. Each vertex hangs in the hash bucket of
 * its own grid cell, in a chain through m_Next, which runs parallel to m_Vertices. FindOrAdd walks
 * the chains of the cells its tolerance box touches and hands a miss to Add; a vertex appended to
 * the array by other means would break the match of indices with m_Next.
 */
#include "Runtime/Navigation/Carving/VertexWelder.h"

VertexWelder::VertexWelder(CarveScratchArray<Vector3f>& vertices, float tolerance, int bucketCount)
    : m_Vertices(vertices), m_Tolerance(tolerance), m_CellSize(10.0f * tolerance), m_BucketMask(bucketCount - 1)
{
    m_Buckets.assign(bucketCount, -1);
}

void VertexWelder::Clear()
{
    m_Vertices.clear();
    m_Next.clear();
    m_Buckets.assign(m_BucketMask + 1, -1);
}

int32_t VertexWelder::CellOf(float value) const
{
    // Far or non-finite coordinates share the outermost cells instead of overflowing.
    constexpr float kLimit = 1073741824.0f;
    float cell = value / m_CellSize;
    // Written as a negation so that NaN, which fails every comparison, also lands on -kLimit
    // before the integer cast.
    if (!(cell > -kLimit))
        cell = -kLimit;
    if (cell > kLimit)
        cell = kLimit;
    return int32_t(cell);
}

int VertexWelder::BucketOf(int32_t cx, int32_t cy, int32_t cz) const
{
    const uint32_t hash = uint32_t(cx) * 0x8da6b343u + uint32_t(cy) * 0xd8163841u + uint32_t(cz) * 0xcb1ab31fu;
    return int(hash & uint32_t(m_BucketMask));
}

int VertexWelder::Add(const Vector3f& point)
{
    const int index = m_Vertices.size();
    m_Vertices.push_back(point);
    int32_t& head = m_Buckets[BucketOf(CellOf(point.x), CellOf(point.y), CellOf(point.z))];
    m_Next.push_back(head);
    head = index;
    return index;
}

int VertexWelder::FindOrAdd(const Vector3f& point)
{
    const float limit = m_Tolerance * m_Tolerance;
    // With tolerance 0.1 cells are 1 wide: x = 2.95 spans 2.85 to 3.05, cells 2 and 3.
    const int32_t x0 = CellOf(point.x - m_Tolerance), x1 = CellOf(point.x + m_Tolerance);
    const int32_t y0 = CellOf(point.y - m_Tolerance), y1 = CellOf(point.y + m_Tolerance);
    const int32_t z0 = CellOf(point.z - m_Tolerance), z1 = CellOf(point.z + m_Tolerance);
    for (int32_t cz = z0; cz <= z1; ++cz)
        for (int32_t cy = y0; cy <= y1; ++cy)
            for (int32_t cx = x0; cx <= x1; ++cx)
                for (int32_t v = m_Buckets[BucketOf(cx, cy, cz)]; v != -1; v = m_Next[v])
                    if (SqrMagnitude(m_Vertices[v] - point) < limit)
                        return v;
    return Add(point);
}
