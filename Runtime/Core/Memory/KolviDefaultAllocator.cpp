#include "Runtime/Core/Memory/KolviDefaultAllocator.h"

#include <cstring>

#include "Runtime/Core/Utilities/LogAssert.h"

template <class LLAlloc>
KolviDefaultAllocator<LLAlloc>::KolviDefaultAllocator(const char* name, Caching caching) : BaseAllocator(name)
{
    if (caching == kThreadCache && m_Caches.Enable(this))
        for (Shard& shard : m_Shards)
            shard.table.KeepNodesForLockFreeReads();
}

template <class LLAlloc>
KolviDefaultAllocator<LLAlloc>::~KolviDefaultAllocator()
{
    m_Caches.Disable();
}

template <class LLAlloc>
AllocationOwnershipTable::RegisterResult KolviDefaultAllocator<LLAlloc>::RegisterBlock(Shard& shard, void* block,
                                                                                       uint64_t size)
{
    const int64_t nodesBefore = shard.table.GetNodeBytes();
    const AllocationOwnershipTable::RegisterResult result = shard.table.Register(block);
    KolviDefaultAllocatorDetail::AddTo(shard.bookKeeping, shard.table.GetNodeBytes() - nodesBefore);
    if (result != AllocationOwnershipTable::kRegistered)
        return result;
    KolviDefaultAllocatorDetail::AddTo(shard.allocated, int64_t(size));
    KolviDefaultAllocatorDetail::AddTo(shard.bookKeeping, int64_t(kBookKeeping));
    KolviDefaultAllocatorDetail::AddTo(shard.reserved, int64_t(size + kBookKeeping));
    // Signed: with caching a shard's share may run below 0 (the caches hold the difference).
    const uint64_t allocated = shard.allocated.load(std::memory_order_relaxed);
    if (int64_t(allocated) > int64_t(shard.peak.load(std::memory_order_relaxed)))
        shard.peak.store(allocated, std::memory_order_relaxed);
    shard.count.store(shard.count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    return result;
}

template <class LLAlloc>
bool KolviDefaultAllocator<LLAlloc>::UnregisterBlock(Shard& shard, void* block, bool cached)
{
    if (HasThreadCache())
    {
        if (!shard.table.Contains(block) || ((HeaderWord(block) & kCachedBit) != 0) != cached)
            return false;
        SetHeaderWord(block, HeaderWord(block) & ~kCachedBit);
    }
    // Clearing the bit is the ownership test; only then is the header known to be there.
    const int64_t nodesBefore = shard.table.GetNodeBytes();
    if (!shard.table.Unregister(block))
        return false;
    const uint64_t size = AllocationHeader::Size(block);
    KolviDefaultAllocatorDetail::AddTo(shard.bookKeeping, shard.table.GetNodeBytes() - nodesBefore - int64_t(kBookKeeping));
    KolviDefaultAllocatorDetail::AddTo(shard.allocated, -int64_t(size));
    KolviDefaultAllocatorDetail::AddTo(shard.reserved, -int64_t(size + kBookKeeping));
    shard.count.store(shard.count.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
    return true;
}

template <class LLAlloc>
bool KolviDefaultAllocator<LLAlloc>::IsLive(Shard& shard, const void* block) const
{
    if (HasThreadCache())
        return IsRegisteredLockFree(block) && !(HeaderWord(block) & kCachedBit);
    AllocatorSpinLockGuard lock(shard.lock);
    return shard.table.Contains(block);
}

template <class LLAlloc>
bool KolviDefaultAllocator<LLAlloc>::IsRegisteredFindingLeaf(const void* block) const
{
    const AllocationOwnershipTable::Leaf* leaf = ShardOf(block).table.FindLeaf(block);
    if (!leaf)
        return false;
    const uintptr_t key = reinterpret_cast<uintptr_t>(block) >> AllocationOwnershipTable::kLeafShift;
    KolviDefaultAllocatorDetail::LeafHintFor(key) = {m_AllocatorIdentifier, key, leaf};
    return AllocationOwnershipTable::LeafContains(leaf, block);
}

template <class LLAlloc>
bool KolviDefaultAllocator<LLAlloc>::FreeFindingLeaf(void* block)
{
    return IsRegisteredFindingLeaf(block) && FreeRegistered(block);
}

template <class LLAlloc>
void KolviDefaultAllocator<LLAlloc>::ReportRegistrationFailure(AllocationOwnershipTable::RegisterResult result)
{
    if (result == AllocationOwnershipTable::kOutOfRegionSlots)
        LogMessage("Using memoryadresses from more that 16GB of memory", 0, __FILE__, __LINE__, kLogModeError);
}

template <class LLAlloc>
void KolviDefaultAllocator<LLAlloc>::ReleaseCachedBlocks(ThreadBlockCache& cache)
{
    while (void* block = cache.TakeAny())
    {
        // The cache's share first, so a concurrent sum sees too much rather than too little.
        KolviDefaultAllocatorDetail::AddTo(cache.statistics.allocatedBytes, int64_t((HeaderWord(block) & ~kCachedBit) >> 1));
        KolviDefaultAllocatorDetail::AddTo(cache.statistics.allocations, 1);
        Shard& shard = ShardOf(block);
        {
            AllocatorSpinLockGuard lock(shard.lock);
            UnregisterBlock(shard, block, true);
        }
        LLAlloc::Free(AllocationHeader::Raw(block));
    }
}

template <class LLAlloc>
void KolviDefaultAllocator<LLAlloc>::ThreadCleanup()
{
    if (HasThreadCache())
        m_Caches.ReleaseCurrentThread();
}

template <class LLAlloc>
void* KolviDefaultAllocator<LLAlloc>::AllocateFromSystem(uint64_t size, int32_t alignment)
{
    if (HasThreadCache())
        m_Caches.Prepare(); // for the blocks this thread frees from now on
    alignment = EffectiveAlignment(alignment);
    const uint64_t rawSize = AllocationHeader::RawSize(CapacityFor(size), alignment);
    if (rawSize < size || (size >> 62) != 0)
        return nullptr;
    void* raw = LLAlloc::Malloc(rawSize);
    if (!raw)
        return nullptr;
    void* block = AllocationHeader::Place(raw, size, alignment);
    Shard& shard = ShardOf(block);
    AllocationOwnershipTable::RegisterResult result;
    {
        AllocatorSpinLockGuard lock(shard.lock);
        result = RegisterBlock(shard, block, size);
    }
    if (result != AllocationOwnershipTable::kRegistered)
    {
        // A block that cannot be found again could never be freed: give it back now.
        LLAlloc::Free(raw);
        ReportRegistrationFailure(result);
        return nullptr;
    }
    return block;
}

template <class LLAlloc>
void KolviDefaultAllocator<LLAlloc>::Deallocate(void* block)
{
    TryDeallocate(block);
}

template <class LLAlloc>
bool KolviDefaultAllocator<LLAlloc>::ReleaseToSystem(void* block)
{
    // A thread's first cacheable free finds no cache yet: made now, it takes the block.
    if (HasThreadCache() && !m_Caches.Current() && m_Caches.Prepare() && TryCache(block, HeaderWord(block)))
        return true;
    Shard& shard = ShardOf(block);
    {
        AllocatorSpinLockGuard lock(shard.lock);
        if (!UnregisterBlock(shard, block, false))
            return false;
    }
    LLAlloc::Free(AllocationHeader::Raw(block));
    return true;
}

template <class LLAlloc>
void* KolviDefaultAllocator<LLAlloc>::Reallocate(void* block, uint64_t size, int32_t alignment)
{
    if (!block)
        return Allocate(size, alignment);
    alignment = EffectiveAlignment(alignment);
    if (!Contains(block))
        return nullptr;
    const uint64_t oldSize = AllocationHeader::Size(block);
    const uint32_t oldPadding = AllocationHeader::PaddingOf(block);
    // Room for the old padding too, so the data survives until it is moved.
    const uint64_t slack = uint64_t(alignment - 1) > oldPadding ? uint64_t(alignment - 1) : oldPadding;
    const uint64_t rawSize = CapacityFor(size) + slack + 8;
    if (rawSize < size || (size >> 62) != 0)
        return nullptr;
    void* oldRaw = AllocationHeader::Raw(block);
    {
        // Unregistered before the C library may move it; registered again if that fails.
        Shard& shard = ShardOf(block);
        AllocatorSpinLockGuard lock(shard.lock);
        UnregisterBlock(shard, block, false);
    }
    void* raw = LLAlloc::Realloc(oldRaw, rawSize);
    if (!raw)
    {
        Shard& shard = ShardOf(block);
        AllocatorSpinLockGuard lock(shard.lock);
        RegisterBlock(shard, block, oldSize);
        return nullptr;
    }
    const uint32_t newPadding = AllocationHeader::Padding(raw, alignment);
    char* data = static_cast<char*>(raw) + oldPadding + 8;
    char* newBlock = static_cast<char*>(raw) + newPadding + 8;
    if (newBlock != data)
        std::memmove(newBlock, data, size_t(oldSize < size ? oldSize : size));
    AllocationHeader::Place(raw, size, alignment);
    AllocationOwnershipTable::RegisterResult result;
    {
        Shard& shard = ShardOf(newBlock);
        AllocatorSpinLockGuard lock(shard.lock);
        result = RegisterBlock(shard, newBlock, size);
    }
    if (result != AllocationOwnershipTable::kRegistered)
    {
        LLAlloc::Free(raw);
        ReportRegistrationFailure(result);
        return nullptr;
    }
    return newBlock;
}

template <class LLAlloc>
bool KolviDefaultAllocator<LLAlloc>::Contains(const void* block) const
{
    return block && IsLive(ShardOf(block), block);
}

template <class LLAlloc>
uint64_t KolviDefaultAllocator<LLAlloc>::GetPtrSize(const void* block) const
{
    return Contains(block) ? AllocationHeader::Size(block) : 0;
}

template <class LLAlloc>
template <class Member>
uint64_t KolviDefaultAllocator<LLAlloc>::Sum(Member member) const
{
    uint64_t total = 0;
    for (const Shard& shard : m_Shards)
        total += uint64_t((shard.*member).load(std::memory_order_relaxed));
    return total;
}

namespace
{
// A shard total and the caches' share; a sum taken while blocks move may be briefly off, never
// below 0.
uint64_t WithCacheShare(uint64_t shards, int64_t caches)
{
    const int64_t total = int64_t(shards) + caches;
    return total > 0 ? uint64_t(total) : 0;
}
}

template <class LLAlloc>
uint64_t KolviDefaultAllocator<LLAlloc>::GetAllocatedMemorySize() const
{
    const uint64_t shards = Sum(&Shard::allocated);
    return WithCacheShare(shards, HasThreadCache() ? m_Caches.SumAllocatedBytes() : 0);
}

template <class LLAlloc>
uint64_t KolviDefaultAllocator<LLAlloc>::GetReservedMemorySize() const
{
    const uint64_t shards = Sum(&Shard::reserved);
    return WithCacheShare(shards, HasThreadCache() ? m_Caches.SumReservedBytes() : 0);
}

template <class LLAlloc>
uint64_t KolviDefaultAllocator<LLAlloc>::GetPeakAllocatedMemorySize() const
{
    return WithCacheShare(Sum(&Shard::peak), HasThreadCache() ? m_Caches.SumPeakAllocatedBytes() : 0);
}

template <class LLAlloc>
uint64_t KolviDefaultAllocator<LLAlloc>::GetBookKeepingMemorySize() const
{
    return Sum(&Shard::bookKeeping);
}

template <class LLAlloc>
int32_t KolviDefaultAllocator<LLAlloc>::GetNumberOfAllocations() const
{
    int64_t total = 0;
    for (const Shard& shard : m_Shards)
        total += shard.count.load(std::memory_order_relaxed);
    if (HasThreadCache())
        total += m_Caches.SumAllocations();
    return total > 0 ? int32_t(total) : 0;
}

template <class LLAlloc>
int KolviDefaultAllocator<LLAlloc>::GetUsedRegionSlots() const
{
    int used = 0;
    for (const Shard& shard : m_Shards)
    {
        AllocatorSpinLockGuard lock(shard.lock);
        used += shard.table.GetUsedRegionSlots();
    }
    return used;
}

template class KolviDefaultAllocator<LowLevelAllocator>;
