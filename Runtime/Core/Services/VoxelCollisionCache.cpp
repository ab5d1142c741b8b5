/*
 * Maps a position and a direction to a 64-bit key and keeps one collision result per key. Store
 * and Lookup both go through ComputeKey, so they meet only when called with the same voxel size;
 * the size itself is not part of the key.
 */
#include "Runtime/Core/Services/VoxelCollisionCache.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "Runtime/Core/Hashing/HashFunctions.h"

namespace
{
// floor(value) as a 32-bit cell coordinate. Out-of-range values saturate and NaN gives 0, as
// the device's conversion does, instead of undefined behaviour.
int32_t CellCoordinate(float value)
{
    const float cell = std::floor(value);
    if (std::isnan(cell))
        return 0;
    // 2^31 is the first float above the int32_t range, as INT32_MAX has no exact float form. -2^31
    // does fit, hence the strict comparison below.
    if (cell >= 2147483648.0f)
        return INT32_MAX;
    if (cell < -2147483648.0f)
        return INT32_MIN;
    return int32_t(cell);
}
} // namespace

VoxelCollisionCache::VoxelCollisionCache() : m_Table(kMemSTL)
{
}

// (0, -3, 1) gives 3: y wins and is not positive. The zero vector ties on all axes, goes to x and
// gives 1.
uint32_t VoxelCollisionCache::DirectionCode(const float direction[3])
{
    const float x = std::fabs(direction[0]);
    const float y = std::fabs(direction[1]);
    const float z = std::fabs(direction[2]);
    // Every comparison with NaN is false: a NaN component never wins its axis nor counts as positive.
    if (y <= x && z <= x)
        return direction[0] > 0.0f ? 0 : 1;
    if (y >= z)
        return direction[1] > 0.0f ? 2 : 3;
    return direction[2] > 0.0f ? 4 : 5;
}

uint64_t VoxelCollisionCache::ComputeKey(const float position[3], const float direction[3], float voxelSize)
{
    // With voxel size 2, (5, 19, -0.5) is divided to 2.5, 2.375 and -0.25 and lands in cell (2, 2,
    // -1).
    const int32_t cell[3] = {CellCoordinate(position[0] / voxelSize), CellCoordinate(position[1] / (4.0f * voxelSize)),
                             CellCoordinate(position[2] / voxelSize)};
    unsigned char bytes[12];
    std::memcpy(bytes, cell, sizeof(bytes));
    // The code changes only the lowest three bits, so the directions of one cell share the upper
    // half that the table uses as hash.
    return MurmurHash64A(bytes, int32_t(sizeof(bytes)), kVoxelCacheSeed) ^ DirectionCode(direction);
}

bool VoxelCollisionCache::Store(const float position[3], const float direction[3], const float collision[4], int32_t a,
                                int32_t b, float voxelSize)
{
    VoxelCollisionResult result;
    std::memcpy(result.collision, collision, sizeof(result.collision));
    result.a = a;
    result.b = b;
    const uint64_t key = ComputeKey(position, direction, voxelSize);
    if (VoxelCollisionResult* existing = m_Table.Find(key))
    {
        *existing = result;
        return true;
    }
    // The key was just found to be absent, so false here means the table refused it, not that it
    // was a duplicate.
    return m_Table.Insert(key, result).second;
}

bool VoxelCollisionCache::Lookup(const float position[3], const float direction[3], float outCollision[4],
                                 int32_t& outA, int32_t& outB, float voxelSize) const
{
    const VoxelCollisionResult* result = m_Table.Find(ComputeKey(position, direction, voxelSize));
    if (!result)
        return false;
    // The outputs are written only on a hit; a miss leaves the caller's values as they were.
    std::memcpy(outCollision, result->collision, sizeof(result->collision));
    outA = result->a;
    outB = result->b;
    return true;
}
