/*
 * Hashes boxes into grid cells and finds the ids near a query box. Add links one pool item per
 * covered cell into its bucket's chain, and Query walks the chains of the cells it is asked for.
 * Chains are 16-bit indices into a pool of fixed size, so nothing is allocated after Resize. Clear
 * sets the cell sizes that both Add and Query convert with, so it has to come before the round's
 * first Add.
 */
#include "Runtime/Navigation/Crowd/ProximityGrid.h"

#include <algorithm>
#include <cmath>

namespace
{
// Both lie outside the 16-bit cell range and are inverted, so the first Add replaces them and an
// empty grid's bounds intersect no query.
constexpr int32_t kEmptyMin = 0xFFFF;
constexpr int32_t kEmptyMax = -0xFFFF;

// For example 5 gives 8, and 0 or 1 gives 1. BucketOf masks with the size less one, which works
// only for powers of two.
uint32_t NextPowerOfTwo(uint32_t value)
{
    uint32_t result = 1;
    while (result < value)
        result <<= 1;
    return result;
}

// Cell coordinates are kept in 16 bits; a coordinate beyond them is clamped so that a far item
// still lands in a definite cell instead of wrapping onto another one.
int32_t CellOf(float position, float inverseCellSize)
{
    // Floor, not truncation: position -0.5 with cells of 1 belongs to cell -1, not to cell 0.
    const float cell = std::floor(position * inverseCellSize);
    // Written as a negated comparison so that NaN also ends here instead of reaching the integer
    // conversion, which is undefined for it.
    if (!(cell >= -32768.0f))
        return -32768;
    return cell > 32767.0f ? 32767 : int32_t(cell);
}
} // namespace

ProximityGrid::ProximityGrid() : m_Items(kMemAI), m_Buckets(kMemAI)
{
    Clear(1.0f, 1.0f);
}

bool ProximityGrid::Resize(int32_t capacity)
{
    // With at most 65535 items the highest index is 65534, so kEnd can never be mistaken for an
    // item.
    capacity = std::clamp(capacity, 0, kMaxItems);
    m_ItemCount = 0;
    if (!m_Items.resize_uninitialized(size_t(capacity)) ||
        !m_Buckets.resize_uninitialized(NextPowerOfTwo(uint32_t(std::max(capacity, 1)))))
    {
        // With both arrays empty, Add stops at its pool test and Query at its first test, before
        // either computes a bucket.
        m_Items.clear();
        m_Buckets.clear();
        return false;
    }
    // The resized buckets hold indeterminate values, so they must be filled before use; the
    // current cell sizes are passed back in to keep them.
    Clear(1.0f / m_InverseCellSizeX, 1.0f / m_InverseCellSizeZ);
    return true;
}

void ProximityGrid::Clear(float cellSizeX, float cellSizeZ)
{
    // Resetting the heads is enough: old items stay in the pool but no chain leads to them.
    std::fill(m_Buckets.begin(), m_Buckets.end(), kEnd);
    m_ItemCount = 0;
    m_InverseCellSizeX = 1.0f / cellSizeX;
    m_InverseCellSizeZ = 1.0f / cellSizeZ;
    m_MinX = kEmptyMin;
    m_MinZ = kEmptyMin;
    m_MaxX = kEmptyMax;
    m_MaxZ = kEmptyMax;
}

uint32_t ProximityGrid::BucketOf(int32_t x, int32_t z) const
{
    // Unsigned arithmetic makes the products wrap in a defined way, for negative cells too.
    // Different cells can share a bucket, which is why items store their cell.
    const uint32_t hash = (uint32_t(x) * 73856093u) ^ (uint32_t(z) * 19349663u);
    return hash & uint32_t(m_Buckets.size() - 1);
}

void ProximityGrid::Add(uint16_t id, float minX, float minZ, float maxX, float maxZ)
{
    const int32_t x0 = CellOf(minX, m_InverseCellSizeX);
    const int32_t z0 = CellOf(minZ, m_InverseCellSizeZ);
    const int32_t x1 = CellOf(maxX, m_InverseCellSizeX);
    const int32_t z1 = CellOf(maxZ, m_InverseCellSizeZ);
    m_MinX = std::min(m_MinX, x0);
    m_MinZ = std::min(m_MinZ, z0);
    m_MaxX = std::max(m_MaxX, x1);
    m_MaxZ = std::max(m_MaxZ, z1);
    for (int32_t z = z0; z <= z1; ++z)
        for (int32_t x = x0; x <= x1; ++x)
        {
            // Entries made before the pool filled stay. The return also cuts short the walk over a
            // very large box.
            if (m_ItemCount >= int32_t(m_Items.size()))
                return;
            const uint32_t bucket = BucketOf(x, z);
            Item& item = m_Items[size_t(m_ItemCount)];
            item.id = id;
            item.x = int16_t(x);
            item.z = int16_t(z);
            // The new item goes to the front of the chain, so the old head must be read before it
            // is overwritten.
            item.next = m_Buckets[bucket];
            m_Buckets[bucket] = uint16_t(m_ItemCount);
            ++m_ItemCount;
        }
}

int32_t ProximityGrid::AddCell(int32_t x, int32_t z, uint16_t* ids, int32_t count, int32_t maxIds) const
{
    for (uint16_t at = m_Buckets[BucketOf(x, z)]; at != kEnd && count < maxIds; at = m_Items[at].next)
    {
        const Item& item = m_Items[at];
        if (item.x != x || item.z != z)
            continue;
        // An item covering several cells is met once in each, so the ids gathered so far are
        // searched before adding.
        if (std::find(ids, ids + count, item.id) == ids + count)
            ids[count++] = item.id;
    }
    return count;
}

int32_t ProximityGrid::Query(float minX, float minZ, float maxX, float maxZ, uint16_t* ids, int32_t maxIds) const
{
    if (m_Buckets.empty() || m_ItemCount == 0 || maxIds <= 0)
        return 0;
    // Clamping to the occupied bounds keeps a huge query box from walking empty cells.
    const int32_t x0 = std::max(CellOf(minX, m_InverseCellSizeX), m_MinX);
    const int32_t z0 = std::max(CellOf(minZ, m_InverseCellSizeZ), m_MinZ);
    const int32_t x1 = std::min(CellOf(maxX, m_InverseCellSizeX), m_MaxX);
    const int32_t z1 = std::min(CellOf(maxZ, m_InverseCellSizeZ), m_MaxZ);
    if (x0 > x1 || z0 > z1)
        return 0;
    if (x0 == x1 && z0 == z1)
        return AddCell(x0, z0, ids, 0, maxIds);

    // A square spiral from the centre cell, so that with more hits than room the nearest cells
    // are the ones kept.
    const int32_t side = std::max(x1 - x0 + 1, z1 - z0 + 1);
    // Halved by shifting (rounding down): truncating division would centre a range of negative
    // cells one cell too far right, and the spiral would miss its left column.
    int32_t x = (x0 + x1) >> 1;
    int32_t z = (z0 + z1) >> 1;
    int32_t dx = 1;
    int32_t dz = 0;
    int32_t legLength = 1;
    int32_t legWalked = 0;
    int32_t legsAtThisLength = 0;
    int32_t count = 0;
    // A square of side by side steps covers the longer extent both ways; cells outside the range
    // are passed over. The count is 64-bit because a side of 65536 squared does not fit in 32
    // bits.
    for (int64_t step = 0; step < int64_t(side) * side && count < maxIds; ++step)
    {
        if (x >= x0 && x <= x1 && z >= z0 && z <= z1)
            count = AddCell(x, z, ids, count, maxIds);
        x += dx;
        z += dz;
        if (++legWalked == legLength)
        {
            legWalked = 0;
            // A quarter turn after each leg, with legs growing 1, 1, 2, 2, 3, 3. For cells 0 to 4
            // of one row the visits start at 2, then reach 3, 1 and 4.
            const int32_t turned = dx;
            dx = -dz;
            dz = turned;
            if (++legsAtThisLength == 2)
            {
                legsAtThisLength = 0;
                ++legLength;
            }
        }
    }
    return count;
}
