#pragma once
// Which blocks an allocator handed out, by one bit per 16-byte granule of the block's address.
// A region slot holds the upper 32 address bits and a radix tree over the lower ones: bits
// 25-31 index the root (128 entries), 18-24 the second level (128), 13-17 the third (32),
// 9-12 one of 16 words in a leaf and 4-8 the bit in that word. Nodes count their live children
// and leave the tree when the count drops to 0 (one emptied node per level is kept for reuse); they are zero-filled C-library allocations whose
// sizes are reported through the bookkeeping counter. Not thread-safe: the owner locks.
//
// Linux spreads its heaps over more 4 GiB regions than the five slots of the Part (the main
// heap, the mmap area, per-thread arenas), so the table has kRegionSlotCount slots.
#include <cstdint>

class AllocationOwnershipTable
{
public:
    static constexpr int kRegionSlotCount = 64;

    enum RegisterResult
    {
        kRegistered,
        kOutOfRegionSlots,
        kOutOfNodeMemory,
    };

    AllocationOwnershipTable() = default;
    ~AllocationOwnershipTable();
    AllocationOwnershipTable(const AllocationOwnershipTable&) = delete;
    AllocationOwnershipTable& operator=(const AllocationOwnershipTable&) = delete;

    RegisterResult Register(const void* block);
    // False when the block was not registered (nothing changes then).
    bool Unregister(const void* block);
    bool Contains(const void* block) const;

    // Bytes held by the tree nodes.
    int64_t GetNodeBytes() const { return m_NodeBytes; }
    int GetUsedRegionSlots() const;

private:
    struct Leaf;
    struct Level3;
    struct Level2;
    struct Root;
    struct RegionSlot
    {
        uint32_t upperBits;
        bool used;
        Root* root;
    };

    RegionSlot* FindSlot(uint32_t upper) const;

    RegionSlot m_Slots[kRegionSlotCount] = {};
    mutable int m_LastSlot = 0;
    // One emptied node of each level is kept for reuse so that a block freed and allocated
    // again at the same place does not free and recreate its path every time.
    Root* m_SpareRoot = nullptr;
    Level2* m_SpareLevel2 = nullptr;
    Level3* m_SpareLevel3 = nullptr;
    Leaf* m_SpareLeaf = nullptr;
    int64_t m_NodeBytes = 0;
};
