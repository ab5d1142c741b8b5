#pragma once
// Which blocks an allocator handed out, by one bit per 16-byte granule of the block's address.
// A region slot holds the upper 32 address bits and a radix tree over the lower ones: bits
// 25-31 index the root (128 entries), 18-24 the second level (128), 13-17 the third (32),
// 9-12 one of 16 words in a leaf and 4-8 the bit in that word. Nodes count their live children
// and leave the tree when the count drops to 0 (one emptied node per level is kept for reuse); they are zero-filled C-library allocations whose
// sizes are reported through the bookkeeping counter. Register and Unregister are not
// thread-safe: the owner locks.
//
// An owner that asks Contains without its lock calls KeepNodesForLockFreeReads first: nodes and
// region slots then stay for the table's lifetime (emptied ones are left in place), so a reader
// never follows a pointer into freed memory. Node links, bit words and slots are read and
// written atomically, and the answer for a block whose registration happened before the
// question (the freeing thread got the block from its allocation) is exact.
//
// Linux spreads its heaps over more 4 GiB regions than the five slots a device needs (the main
// heap, the mmap area, per-thread arenas), so the table has kRegionSlotCount slots.
#include <cstdint>

class AllocationOwnershipTable
{
public:
    static constexpr int kRegionSlotCount = 64;

    // Owners that split their table (and its lock) over shards pick a block's shard by its
    // 64 MiB address range: the C library gives each thread's arena its own ranges, so threads
    // do not meet on one lock.
    static constexpr int kShardCount = 8;
    static int ShardIndex(const void* block)
    {
        return int((uint64_t(reinterpret_cast<uintptr_t>(block) >> 26) * 0x9E3779B97F4A7C15ull) >> 61);
    }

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

    // Before the first Register.
    void KeepNodesForLockFreeReads() { m_KeepNodes = true; }

    RegisterResult Register(const void* block);
    // False when the block was not registered (nothing changes then).
    bool Unregister(const void* block);
    bool Contains(const void* block) const
    {
        const Leaf* leaf = FindLeaf(block);
        return leaf && LeafContains(leaf, block);
    }

    // The leaf over the 8 KiB of addresses around a block (those sharing address >> kLeafShift),
    // or null. With kept nodes a leaf once found stays the one for its addresses, so an owner
    // may remember it.
    struct Leaf
    {
        uint32_t bits[16];
        uint32_t count;
    };
    static constexpr int kLeafShift = 13;
    const Leaf* FindLeaf(const void* block) const;
    static bool LeafContains(const Leaf* leaf, const void* block)
    {
        const uintptr_t address = reinterpret_cast<uintptr_t>(block);
        return (__atomic_load_n(&leaf->bits[(address >> 9) & 15], __ATOMIC_ACQUIRE) >> ((address >> 4) & 31)) & 1;
    }

    // Bytes held by the tree nodes.
    int64_t GetNodeBytes() const { return m_NodeBytes; }
    int GetUsedRegionSlots() const;

private:
    struct Level3;
    struct Level2;
    struct Root;
    struct RegionSlot
    {
        uint32_t upperBits;
        bool used;
        Root* root;
    };

    // Both try the slot a writer used last first; only writers change that hint.
    RegionSlot* FindSlot(uint32_t upper) const;
    RegionSlot* FindSlotForWrite(uint32_t upper);

    RegionSlot m_Slots[kRegionSlotCount] = {};
    int m_LastSlot = 0;
    bool m_KeepNodes = false;
    // One emptied node of each level is kept for reuse so that a block freed and allocated
    // again at the same place does not free and recreate its path every time.
    Root* m_SpareRoot = nullptr;
    Level2* m_SpareLevel2 = nullptr;
    Level3* m_SpareLevel3 = nullptr;
    Leaf* m_SpareLeaf = nullptr;
    int64_t m_NodeBytes = 0;
};
