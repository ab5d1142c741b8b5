#pragma once
// The system heap with an ownership bitmap: "ALLOC_DEFAULT", "ALLOC_GFX", "ALLOC_GAMEOBJECT"
// and "ALLOC_PROFILER". Every block carries the common header; the ownership table answers
// whether a block is this allocator's without touching the block. Statistics and the table
// change under a lock, the C library is called outside it.
//
// The table and the counters are split into shards by the block's 64 MiB address range (the
// C library gives each thread's arena its own ranges), each with its own lock, so that threads
// do not meet on one lock. The statistics are the sums over the shards; the peak is the sum of
// the shards' peaks, an upper bound of the true peak.
//
// With thread caching (the memory manager's allocators) blocks of up to 64 KiB freed on a
// thread stay in that thread's cache (ThreadBlockCache.h) and serve its next requests of their
// size class. A cached block stays registered in the table, and its header word carries
// kCachedBit: ownership is "registered and not cached", so a cached block freed again, or
// asked about, is not this allocator's, just as a block given back to the C library. The table
// then keeps its nodes and is read without the lock, so the free path takes no lock either.
// Cached blocks count as reserved but not as allocated; the caches keep their share of the
// statistics themselves and the totals add them in (the peak adds each cache's own peak, so it
// stays an upper bound).
#include <atomic>

#include "Runtime/Core/Memory/AllocationOwnershipTable.h"
#include "Runtime/Core/Memory/AllocatorSpinLock.h"
#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/LowLevelAllocator.h"
#include "Runtime/Core/Memory/ThreadBlockCache.h"

namespace KolviDefaultAllocatorDetail
{
// Ownership-table leaves a thread's lock-free questions found, and whose they are: one per
// leaf key modulo the count, so frees that alternate between a few 8 KiB ranges (blocks of
// several size classes) keep finding theirs.
struct LeafHint
{
    uint32_t allocator;
    uintptr_t key;
    const AllocationOwnershipTable::Leaf* leaf;
};
constexpr uintptr_t kLeafHintCount = 8;
inline thread_local LeafHint t_LeafHints[kLeafHintCount] = {};
[[gnu::always_inline]] inline LeafHint& LeafHintFor(uintptr_t key)
{
    return t_LeafHints[key & (kLeafHintCount - 1)];
}

// Counters of one writer at a time: a plain load and store, read by others for reports.
[[gnu::always_inline]] inline void AddTo(std::atomic<uint64_t>& counter, int64_t delta)
{
    counter.store(counter.load(std::memory_order_relaxed) + uint64_t(delta), std::memory_order_relaxed);
}
[[gnu::always_inline]] inline int64_t AddTo(std::atomic<int64_t>& counter, int64_t delta)
{
    const int64_t value = counter.load(std::memory_order_relaxed) + delta;
    counter.store(value, std::memory_order_relaxed);
    return value;
}
}

template <class LLAlloc>
class KolviDefaultAllocator : public BaseAllocator, private ThreadBlockCacheOwner
{
public:
    static constexpr int kShardCount = AllocationOwnershipTable::kShardCount;

    enum Caching
    {
        kNoThreadCache,
        kThreadCache,
    };

    explicit KolviDefaultAllocator(const char* name, Caching caching = kNoThreadCache);
    ~KolviDefaultAllocator() override;

    void* Allocate(uint64_t size, int32_t alignment) override;
    void* Reallocate(void* block, uint64_t size, int32_t alignment) override;
    // A block this allocator does not own is left alone.
    void Deallocate(void* block) override;
    // Ownership test and unregistration under one lock.
    bool TryDeallocate(void* block) override;
    bool Contains(const void* block) const override;
    uint64_t GetPtrSize(const void* block) const override;
    uint64_t GetAllocatedMemorySize() const override;
    uint64_t GetReservedMemorySize() const override;
    uint64_t GetPeakAllocatedMemorySize() const override;
    uint64_t GetBookKeepingMemorySize() const override;
    int32_t GetNumberOfAllocations() const override;
    // Empties the calling thread's cache.
    void ThreadCleanup() override;

    int GetUsedRegionSlots() const;
    bool HasThreadCache() const { return m_Caches.IsEnabled(); }

private:
    static constexpr uint64_t kBookKeeping = 23;
    // Sizes are below 2^62, so the top bit of a header word is free to mark a cached block.
    static constexpr uint64_t kCachedBit = uint64_t(1) << 63;

    int32_t EffectiveAlignment(int32_t alignment) const
    {
        // Cached blocks are all 16-aligned so that any request of their class may take them.
        const int32_t least = HasThreadCache() ? 16 : 8;
        return alignment < least ? least : alignment;
    }
    // The bytes a block of this size is made with: the whole size class when it may be cached.
    uint64_t CapacityFor(uint64_t size) const
    {
        return HasThreadCache() && ThreadBlockCache::IsCacheableSize(size)
                   ? ThreadBlockCache::ClassSize(ThreadBlockCache::ClassOf(size))
                   : size;
    }
    static uint64_t HeaderWord(const void* block)
    {
        return __atomic_load_n(static_cast<const uint64_t*>(block) - 1, __ATOMIC_RELAXED);
    }
    static void SetHeaderWord(void* block, uint64_t word)
    {
        __atomic_store_n(static_cast<uint64_t*>(block) - 1, word, __ATOMIC_RELAXED);
    }
    bool TryCache(void* block, uint64_t headerWord);
    // The paths past the caches, kept out of line so the cached ones stay short.
    [[gnu::noinline]] void* AllocateFromSystem(uint64_t size, int32_t alignment);
    [[gnu::noinline]] bool ReleaseToSystem(void* block);
    void* TakeCached(ThreadBlockCache& cache, int sizeClass, uint64_t size);
    void ReleaseCachedBlocks(ThreadBlockCache& cache) override;

    struct alignas(64) Shard
    {
        mutable AllocatorSpinLock lock;
        AllocationOwnershipTable table;
        std::atomic<int32_t> count{0};
        std::atomic<uint64_t> allocated{0};
        std::atomic<uint64_t> reserved{0};
        std::atomic<uint64_t> peak{0};
        std::atomic<uint64_t> bookKeeping{0};
    };

    Shard& ShardOf(const void* block) const
    {
        return const_cast<Shard&>(m_Shards[AllocationOwnershipTable::ShardIndex(block)]);
    }
    // Under the shard's lock. Unregistering takes a live block, or a cached one when emptying a
    // cache; false (nothing changes) when the block is neither.
    static AllocationOwnershipTable::RegisterResult RegisterBlock(Shard& shard, void* block, uint64_t size);
    bool UnregisterBlock(Shard& shard, void* block, bool cached);
    // Registered and not in a cache; with caching the table is read without the lock.
    bool IsLive(Shard& shard, const void* block) const;
    // With caching: the table's answer without the lock. The leaf found last is remembered per
    // thread (kept nodes never move), so a run of questions about nearby blocks reads one word.
    [[gnu::always_inline]] bool IsRegisteredLockFree(const void* block) const
    {
        if (const KolviDefaultAllocatorDetail::LeafHint* hint = MatchingLeafHint(block))
            return AllocationOwnershipTable::LeafContains(hint->leaf, block);
        return IsRegisteredFindingLeaf(block);
    }
    // The calling thread's remembered leaf of the block's range when it is this allocator's, else null.
    [[gnu::always_inline]] const KolviDefaultAllocatorDetail::LeafHint* MatchingLeafHint(const void* block) const
    {
        const uintptr_t key = reinterpret_cast<uintptr_t>(block) >> AllocationOwnershipTable::kLeafShift;
        const KolviDefaultAllocatorDetail::LeafHint& hint = KolviDefaultAllocatorDetail::LeafHintFor(key);
        return hint.key == key && hint.allocator == m_AllocatorIdentifier ? &hint : nullptr;
    }
    [[gnu::noinline]] bool IsRegisteredFindingLeaf(const void* block) const;
    // With caching, the free of a block the table holds: refused when it is cached already, else
    // kept in the thread's cache or given back. The walk of the table on a hint miss is a tail
    // call of its own, so the hinted free calls nothing that returns to it.
    [[gnu::always_inline]] bool FreeRegistered(void* block)
    {
        const uint64_t word = HeaderWord(block);
        if (word & kCachedBit)
            return false;
        return TryCache(block, word) || ReleaseToSystem(block);
    }
    [[gnu::noinline]] bool FreeFindingLeaf(void* block);

    static void ReportRegistrationFailure(AllocationOwnershipTable::RegisterResult result);
    template <class Member>
    uint64_t Sum(Member member) const;

    Shard m_Shards[kShardCount];
    ThreadBlockCacheSet m_Caches;
};

// The cached paths are defined here so that the memory manager's fast paths inline them; the
// paths past the caches stay out of line.
template <class LLAlloc>
[[gnu::always_inline]] inline void* KolviDefaultAllocator<LLAlloc>::TakeCached(ThreadBlockCache& cache, int sizeClass, uint64_t size)
{
    void* block = cache.Take(sizeClass);
    if (!block)
        return nullptr;
    const uint64_t word = HeaderWord(block);
    SetHeaderWord(block, size << 1 | (word & 1));
    ThreadBlockCache::Statistics& statistics = cache.statistics;
    KolviDefaultAllocatorDetail::AddTo(statistics.allocations, 1);
    const uint64_t lastSize = (word & ~kCachedBit) >> 1;
    if (size != lastSize)
        KolviDefaultAllocatorDetail::AddTo(statistics.reservedBytes, int64_t(size) - int64_t(lastSize));
    const int64_t allocated = KolviDefaultAllocatorDetail::AddTo(statistics.allocatedBytes, int64_t(size));
    if (allocated > statistics.peakAllocatedBytes.load(std::memory_order_relaxed))
        statistics.peakAllocatedBytes.store(allocated, std::memory_order_relaxed);
    return block;
}

template <class LLAlloc>
[[gnu::always_inline]] inline bool KolviDefaultAllocator<LLAlloc>::TryCache(void* block, uint64_t headerWord)
{
    const uint64_t size = headerWord >> 1;
    if (!ThreadBlockCache::IsCacheableSize(size) || (reinterpret_cast<uintptr_t>(block) & 15) != 0)
        return false;
    ThreadBlockCache* cache = m_Caches.Current();
    if (!cache || !cache->Keep(block, ThreadBlockCache::ClassOf(size)))
        return false;
    SetHeaderWord(block, headerWord | kCachedBit);
    KolviDefaultAllocatorDetail::AddTo(cache->statistics.allocatedBytes, -int64_t(size));
    KolviDefaultAllocatorDetail::AddTo(cache->statistics.allocations, -1);
    return true;
}

template <class LLAlloc>
[[gnu::always_inline]] inline void* KolviDefaultAllocator<LLAlloc>::Allocate(uint64_t size, int32_t alignment)
{
    if (HasThreadCache() && alignment <= 16 && ThreadBlockCache::IsCacheableSize(size))
        if (ThreadBlockCache* cache = m_Caches.Current())
            if (void* block = TakeCached(*cache, ThreadBlockCache::ClassOf(size), size))
                return block;
    return AllocateFromSystem(size, alignment);
}

template <class LLAlloc>
[[gnu::always_inline]] inline bool KolviDefaultAllocator<LLAlloc>::TryDeallocate(void* block)
{
    if (!block)
        return true;
    if (!HasThreadCache())
        return ReleaseToSystem(block);
    // The lock-free ownership test; a block already cached was freed before.
    if (const KolviDefaultAllocatorDetail::LeafHint* hint = MatchingLeafHint(block))
        return AllocationOwnershipTable::LeafContains(hint->leaf, block) && FreeRegistered(block);
    return FreeFindingLeaf(block);
}

extern template class KolviDefaultAllocator<LowLevelAllocator>;
