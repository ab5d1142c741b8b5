#pragma once
// Remembers the particle collision result last found per voxel of space and main direction of
// travel, so the approximate collision quality can reuse it for other particles passing the same
// voxel the same way. An open-addressing table from a 64-bit voxel key to a fixed-size result,
// kept at most half full; nothing is ever erased, the owner empties it by destroying it.
#include <cstdint>

#include "Runtime/Core/Containers/HashTable.h"

constexpr uint64_t kVoxelCacheSeed = 0xdeadbeef186726feull;

struct VoxelCollisionResult
{
    float collision[4];
    int32_t a;
    int32_t b;
};

struct VoxelCacheKeys
{
    // The key of the cell (2147483647, 2147483647, 2147483647) with direction code 0.
    static constexpr uint64_t kEmptyKey = 0x3555cd51212c1f9cull;
    // Never erased, so never stored; direction code 7 does not exist.
    static constexpr uint64_t kDeletedKey = kEmptyKey ^ 7;
    // The upper half of the key serves as its hash.
    static uint32_t Hash(uint64_t key) { return uint32_t(key >> 32); }
};

class VoxelCollisionCache
{
public:
    VoxelCollisionCache();

    // Stores or overwrites the result of the voxel; false only when the table cannot take it
    // (out of memory, or a position that maps to the reserved empty cell).
    bool Store(const float position[3], const float direction[3], const float collision[4], int32_t a, int32_t b,
               float voxelSize);
    bool Lookup(const float position[3], const float direction[3], float outCollision[4], int32_t& outA,
                int32_t& outB, float voxelSize) const;

    // Voxels are four times taller than wide; the direction code (0 to 5) is the dominant axis
    // and its sign, ties going to x, then y.
    static uint64_t ComputeKey(const float position[3], const float direction[3], float voxelSize);
    static uint32_t DirectionCode(const float direction[3]);

    uint32_t GetBucketCount() const { return m_Table.BucketCount(); }
    uint32_t GetEntryCount() const { return m_Table.Size(); }

private:
    HashTable<uint64_t, VoxelCollisionResult, VoxelCacheKeys> m_Table;
};
