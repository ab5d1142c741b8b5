/*
 * Welds exactly equal positions in one pass over a chained hash table whose links are indices of
 * kept vertices. Positions are compacted during that pass, and the index list is rewritten through
 * remap afterwards.
 */
#include "Runtime/Core/Services/VertexWelding.h"

#include <bit>
#include <cstring>
#include <new>

namespace
{
constexpr size_t kMaxWeldedVertices = 65536;

// Positions that compare equal must share a bucket. The two zeros differ only in the top bit, and
// since both multipliers are odd that difference stays in the top bit, which the mask removes.
uint32_t PositionBucket(const Vector3f& p, uint32_t mask)
{
    const uint32_t key = (std::bit_cast<uint32_t>(p.x) + 11u * std::bit_cast<uint32_t>(p.y) -
                          17u * std::bit_cast<uint32_t>(p.z)) &
                         0x7FFFFFFFu;
    return (key ^ (key >> 12) ^ (key >> 22)) & mask;
}

// A power of two, so that count - 1 works as a bit mask: 5 vertices give 8 buckets, 0 give 1.
uint32_t BucketCountFor(size_t vertexCount)
{
    uint32_t count = 1;
    while (count < vertexCount)
        count *= 2;
    return count;
}
} // namespace

bool WeldVertices(dynamic_array<Vector3f>& positions, dynamic_array<uint16_t>& indices, dynamic_array<uint16_t>& remap)
{
    const size_t n = positions.size();
    if (n > kMaxWeldedVertices)
    {
        remap.clear();
        return false;
    }
    const uint32_t bucketCount = BucketCountFor(n);
    const uint32_t mask = bucketCount - 1;
    // One block: the bucket heads, then one next link per kept vertex.
    int32_t* table = new (std::nothrow) int32_t[bucketCount + n];
    if (!table || !remap.resize_uninitialized(n))
    {
        delete[] table;
        remap.clear();
        return false;
    }
    int32_t* buckets = table;
    int32_t* next = table + bucketCount;
    // Bytes of 0xFF make every head -1, the end-of-chain mark.
    std::memset(buckets, 0xFF, sizeof(int32_t) * bucketCount);

    size_t kept = 0;
    for (size_t i = 0; i < n; ++i)
    {
        const Vector3f p = positions[i];
        const uint32_t bucket = PositionBucket(p, mask);
        int32_t match = buckets[bucket];
        while (match != -1 && !(positions[size_t(match)] == p))
            match = next[match];
        if (match != -1)
        {
            remap[i] = uint16_t(match);
            continue;
        }
        remap[i] = uint16_t(kept);
        // kept never exceeds i, so this cannot overwrite a position still to be read.
        positions[kept] = p;
        next[kept] = buckets[bucket];
        buckets[bucket] = int32_t(kept);
        ++kept;
    }
    delete[] table;

    // Nothing merged means each position was written back to its own place and remap is the
    // identity.
    if (kept == n)
        return false;
    positions.resize_uninitialized(kept);
    for (uint16_t& index : indices)
    {
        if (index < n)
            index = remap[index];
    }
    return true;
}
