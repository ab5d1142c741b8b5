#pragma once
// Finds an existing vertex within a tolerance of a new point through a hash of grid cells of
// 10 x tolerance, so a lookup visits at most the 8 cells around the point. Fills a vertex array
// it does not own. Any thread (one welder per job).
#include <cstdint>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Navigation/Carving/CarveScratch.h"

class VertexWelder
{
public:
    // bucketCount is a power of two.
    VertexWelder(CarveScratchArray<Vector3f>& vertices, float tolerance, int bucketCount);

    // Empties the vertex array and the buckets.
    void Clear();
    // Appends without searching; the new index.
    int Add(const Vector3f& point);
    // The first vertex closer than the tolerance, else the point appended.
    int FindOrAdd(const Vector3f& point);

private:
    int32_t CellOf(float value) const;
    int BucketOf(int32_t cx, int32_t cy, int32_t cz) const;

    CarveScratchArray<Vector3f>& m_Vertices;
    float m_Tolerance;
    float m_CellSize;
    int m_BucketMask;
    CarveScratchArray<int32_t> m_Next;
    CarveScratchArray<int32_t> m_Buckets;
};
