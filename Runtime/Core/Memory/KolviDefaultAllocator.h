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
#include "Runtime/Core/Memory/AllocationOwnershipTable.h"
#include "Runtime/Core/Memory/AllocatorSpinLock.h"
#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/LowLevelAllocator.h"

template <class LLAlloc>
class KolviDefaultAllocator : public BaseAllocator
{
public:
    static constexpr int kShardCount = 8;

    explicit KolviDefaultAllocator(const char* name);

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

    int GetUsedRegionSlots() const;

private:
    static constexpr uint64_t kBookKeeping = 23;
    static int32_t EffectiveAlignment(int32_t alignment) { return alignment < 8 ? 8 : alignment; }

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

    static int ShardIndex(const void* block)
    {
        return int((uint64_t(reinterpret_cast<uintptr_t>(block) >> 26) * 0x9E3779B97F4A7C15ull) >> 61);
    }
    Shard& ShardOf(const void* block) const { return const_cast<Shard&>(m_Shards[ShardIndex(block)]); }
    // Under the shard's lock.
    static AllocationOwnershipTable::RegisterResult RegisterBlock(Shard& shard, void* block, uint64_t size);
    static bool UnregisterBlock(Shard& shard, void* block);
    static void ReportRegistrationFailure(AllocationOwnershipTable::RegisterResult result);
    template <class Member>
    uint64_t Sum(Member member) const;

    Shard m_Shards[kShardCount];
};

extern template class KolviDefaultAllocator<LowLevelAllocator>;
