/*
 * Records and looks up block addresses: the upper 32 bits choose a region slot, and PathOf cuts
 * the rest into the indices that Register, Unregister and FindLeaf follow down to a leaf. Register
 * creates missing nodes on the way down, and Unregister releases emptied ones on the way back up,
 * unless nodes are to be kept. Writers change links, bits and slots through Store and the lookup
 * reads links and slots through Load, so a new node becomes visible with its contents. Child
 * counts are plain fields that the lookup does not touch.
 */
#include "Runtime/Core/Memory/AllocationOwnershipTable.h"

#include <cstdlib>

// Nodes come from calloc and go to free without constructors, so they have to stay plain data for
// which all zero means empty.
struct AllocationOwnershipTable::Level3
{
    Leaf* children[32];
    uint32_t count;
};
struct AllocationOwnershipTable::Level2
{
    Level3* children[128];
    uint32_t count;
};
struct AllocationOwnershipTable::Root
{
    Level2* children[128];
    uint32_t count;
};

namespace
{
// Links, bit words and slot fields may be read without the owner's lock (see the header).
template <class T>
T Load(const T& value)
{
    // Acquire pairs with the release in Store: a reader that sees a new link also sees the zeroed
    // node behind it.
    return __atomic_load_n(&value, __ATOMIC_ACQUIRE);
}
template <class T>
void Store(T& value, T newValue)
{
    __atomic_store_n(&value, newValue, __ATOMIC_RELEASE);
}

struct Path
{
    uint32_t root, level2, level3, word, bit;
};

Path PathOf(const void* block)
{
    // The low 4 bits fall away, so addresses within one granule share a bit. A lower half of
    // 0x5640 gives root 0, level2 0, level3 2, word 11, bit 4.
    const uint64_t address = reinterpret_cast<uintptr_t>(block);
    return {uint32_t(address >> 25) & 127, uint32_t(address >> 18) & 127, uint32_t(address >> 13) & 31,
            uint32_t(address >> 9) & 15, uint32_t(address >> 4) & 31};
}

template <class T>
T* NewNode(int64_t& bytes, T*& spare)
{
    // An emptied node is all zero again, so the one kept spare is reused as it is.
    if (spare)
    {
        // The byte count stays as it is, because a node that became the spare was not subtracted.
        T* node = spare;
        spare = nullptr;
        return node;
    }
    T* node = static_cast<T*>(std::calloc(1, sizeof(T)));
    if (node)
        bytes += int64_t(sizeof(T));
    return node;
}

template <class T>
void FreeNode(T* node, int64_t& bytes)
{
    std::free(node);
    bytes -= int64_t(sizeof(T));
}

template <class T>
void ReleaseNode(T* node, int64_t& bytes, T*& spare)
{
    if (!spare)
        spare = node;
    else
        FreeNode(node, bytes);
}
}

AllocationOwnershipTable::~AllocationOwnershipTable()
{
    for (RegionSlot& slot : m_Slots)
    {
        // Unused slots have no root, and neither does a slot whose root could not be allocated.
        if (!slot.root)
            continue;
        for (Level2* level2 : slot.root->children)
        {
            if (!level2)
                continue;
            for (Level3* level3 : level2->children)
            {
                if (!level3)
                    continue;
                for (Leaf* leaf : level3->children)
                    if (leaf)
                        FreeNode(leaf, m_NodeBytes);
                FreeNode(level3, m_NodeBytes);
            }
            FreeNode(level2, m_NodeBytes);
        }
        FreeNode(slot.root, m_NodeBytes);
    }
    // Spares are linked from no tree, so the walk above has not freed them.
    if (m_SpareRoot)
        FreeNode(m_SpareRoot, m_NodeBytes);
    if (m_SpareLevel2)
        FreeNode(m_SpareLevel2, m_NodeBytes);
    if (m_SpareLevel3)
        FreeNode(m_SpareLevel3, m_NodeBytes);
    if (m_SpareLeaf)
        FreeNode(m_SpareLeaf, m_NodeBytes);
}

AllocationOwnershipTable::RegionSlot* AllocationOwnershipTable::FindSlot(uint32_t upper) const
{
    RegionSlot* slots = const_cast<RegionSlot*>(m_Slots);
    const int last = Load(m_LastSlot);
    // used has to be tested as well, because a free slot also holds some upperBits: zero at first,
    // which would match addresses below 4 GiB.
    if (Load(slots[last].used) && Load(slots[last].upperBits) == upper)
        return &slots[last];
    for (int i = 0; i < kRegionSlotCount; ++i)
        if (Load(slots[i].used) && Load(slots[i].upperBits) == upper)
            return &slots[i];
    return nullptr;
}

AllocationOwnershipTable::RegionSlot* AllocationOwnershipTable::FindSlotForWrite(uint32_t upper)
{
    RegionSlot* slot = FindSlot(upper);
    if (slot)
        Store(m_LastSlot, int(slot - m_Slots));
    return slot;
}

int AllocationOwnershipTable::GetUsedRegionSlots() const
{
    int used = 0;
    for (const RegionSlot& slot : m_Slots)
        used += slot.used ? 1 : 0;
    return used;
}

// Registering a block twice changes nothing the second time. When a node can't be allocated, the
// nodes linked so far stay in place and a later call continues from them.
AllocationOwnershipTable::RegisterResult AllocationOwnershipTable::Register(const void* block)
{
    const uint32_t upper = uint32_t(reinterpret_cast<uintptr_t>(block) >> 32);
    RegionSlot* slot = FindSlotForWrite(upper);
    if (!slot)
    {
        // Addresses below 4 GiB always use the first slot; the others take the first free one.
        const int first = upper == 0 ? 0 : 1;
        const int last = upper == 0 ? 1 : kRegionSlotCount;
        for (int i = first; i < last && !slot; ++i)
            if (!m_Slots[i].used)
                slot = &m_Slots[i];
        if (!slot)
            return kOutOfRegionSlots;
        // used is stored last, so a lock-free reader that finds the slot in use also finds its
        // upperBits and not leftovers.
        Store(slot->upperBits, upper);
        Store(slot->root, static_cast<Root*>(nullptr));
        Store(slot->used, true);
        Store(m_LastSlot, int(slot - m_Slots));
    }
    if (!slot->root)
    {
        Root* root = NewNode<Root>(m_NodeBytes, m_SpareRoot);
        if (!root)
            return kOutOfNodeMemory;
        Store(slot->root, root);
    }

    const Path path = PathOf(block);
    Root* root = slot->root;
    Level2* level2 = root->children[path.root];
    if (!level2)
    {
        if (!(level2 = NewNode<Level2>(m_NodeBytes, m_SpareLevel2)))
            return kOutOfNodeMemory;
        Store(root->children[path.root], level2);
        ++root->count;
    }
    Level3* level3 = level2->children[path.level2];
    if (!level3)
    {
        if (!(level3 = NewNode<Level3>(m_NodeBytes, m_SpareLevel3)))
            return kOutOfNodeMemory;
        Store(level2->children[path.level2], level3);
        ++level2->count;
    }
    Leaf* leaf = level3->children[path.level3];
    if (!leaf)
    {
        if (!(leaf = NewNode<Leaf>(m_NodeBytes, m_SpareLeaf)))
            return kOutOfNodeMemory;
        Store(level3->children[path.level3], leaf);
        ++level3->count;
    }
    const uint32_t mask = 1u << path.bit;
    const uint32_t word = leaf->bits[path.word];
    // The count rises only for a newly set bit. Counting a repeat would keep the leaf from
    // reaching 0 after the one Unregister that clears the bit.
    if (!(word & mask))
    {
        Store(leaf->bits[path.word], word | mask);
        ++leaf->count;
    }
    return kRegistered;
}

bool AllocationOwnershipTable::Unregister(const void* block)
{
    RegionSlot* slot = FindSlotForWrite(uint32_t(reinterpret_cast<uintptr_t>(block) >> 32));
    if (!slot || !slot->root)
        return false;
    const Path path = PathOf(block);
    Root* root = slot->root;
    Level2* level2 = root->children[path.root];
    if (!level2)
        return false;
    Level3* level3 = level2->children[path.level2];
    if (!level3)
        return false;
    Leaf* leaf = level3->children[path.level3];
    const uint32_t mask = 1u << path.bit;
    if (!leaf || !(leaf->bits[path.word] & mask))
        return false;
    Store(leaf->bits[path.word], leaf->bits[path.word] & ~mask);
    // Each level is released only when its last child has gone, so removing the single block of a
    // region empties all four levels and frees the slot. With kept nodes the leaf stays linked
    // with a count of 0.
    if (--leaf->count == 0 && !m_KeepNodes)
    {
        ReleaseNode(leaf, m_NodeBytes, m_SpareLeaf);
        Store(level3->children[path.level3], static_cast<Leaf*>(nullptr));
        if (--level3->count == 0)
        {
            // The node is all zero at this point, its last link cleared and its count 0, which
            // NewNode relies on when it hands out the spare.
            ReleaseNode(level3, m_NodeBytes, m_SpareLevel3);
            Store(level2->children[path.level2], static_cast<Level3*>(nullptr));
            if (--level2->count == 0)
            {
                ReleaseNode(level2, m_NodeBytes, m_SpareLevel2);
                Store(root->children[path.root], static_cast<Level2*>(nullptr));
                if (--root->count == 0)
                {
                    ReleaseNode(root, m_NodeBytes, m_SpareRoot);
                    Store(slot->root, static_cast<Root*>(nullptr));
                    Store(slot->used, false);
                }
            }
        }
    }
    return true;
}

const AllocationOwnershipTable::Leaf* AllocationOwnershipTable::FindLeaf(const void* block) const
{
    // Null would otherwise map to a valid path, that of address 0.
    if (!block)
        return nullptr;
    const RegionSlot* slot = FindSlot(uint32_t(reinterpret_cast<uintptr_t>(block) >> 32));
    const Root* root = slot ? Load(slot->root) : nullptr;
    if (!root)
        return nullptr;
    const Path path = PathOf(block);
    const Level2* level2 = Load(root->children[path.root]);
    if (!level2)
        return nullptr;
    const Level3* level3 = Load(level2->children[path.level2]);
    // A leaf covers 512 granules, so finding one doesn't mean that the block is registered: the
    // caller still has to test its bit.
    return level3 ? Load(level3->children[path.level3]) : nullptr;
}
