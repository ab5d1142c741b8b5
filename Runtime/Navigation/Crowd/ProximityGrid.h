#pragma once
// The crowd's spatial hash of this frame's agents and obstacles: each item is entered in every
// cell its box covers, cells hash into power-of-two buckets, and a query over a box returns each
// id once. Rebuilt on the main thread each frame, then only read by the crowd's jobs.
#include <cstdint>

#include "Runtime/Core/Memory/DynamicArray.h"

class ProximityGrid
{
public:
    static constexpr uint16_t kEnd = 0xFFFF;
    static constexpr int32_t kMaxItems = 0xFFFF;

    ProximityGrid();

    // Allocates room for `capacity` items (at most 0xFFFF) and the next power of two at or above
    // it of buckets; false when the memory cannot be had (the grid is then empty).
    bool Resize(int32_t capacity);
    // Empties every bucket and the occupied bounds; cell sizes must be above 0.
    void Clear(float cellSizeX, float cellSizeZ);
    // Enters the id in each cell the box covers; cells beyond a full pool are not entered.
    void Add(uint16_t id, float minX, float minZ, float maxX, float maxZ);
    // The ids in the cells of the box, each once, at most maxIds of them.
    int32_t Query(float minX, float minZ, float maxX, float maxZ, uint16_t* ids, int32_t maxIds) const;

    float GetCellSizeX() const { return 1.0f / m_InverseCellSizeX; }
    float GetCellSizeZ() const { return 1.0f / m_InverseCellSizeZ; }
    int32_t GetItemCount() const { return m_ItemCount; }
    int32_t GetCapacity() const { return int32_t(m_Items.size()); }

private:
    struct Item
    {
        uint16_t id;
        uint16_t next;
        int16_t x;
        int16_t z;
    };

    uint32_t BucketOf(int32_t x, int32_t z) const;
    int32_t AddCell(int32_t x, int32_t z, uint16_t* ids, int32_t count, int32_t maxIds) const;

    float m_InverseCellSizeX = 1.0f;
    float m_InverseCellSizeZ = 1.0f;
    dynamic_array<Item> m_Items;
    dynamic_array<uint16_t> m_Buckets;
    int32_t m_ItemCount = 0;
    int32_t m_MinX = 0;
    int32_t m_MinZ = 0;
    int32_t m_MaxX = 0;
    int32_t m_MaxZ = 0;
};
