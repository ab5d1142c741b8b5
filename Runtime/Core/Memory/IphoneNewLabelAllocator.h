#pragma once
// The C library's malloc family behind the replaced new and delete operators ("IOS new_delete").
// It keeps no statistics. Linux has no safe size query for blocks the C library did not hand
// out, so ownership is not asked of the C library: this allocator records its own blocks in an
// ownership table (one bit per 16-byte granule), split into shards by address range, each under
// its own spin lock, so the threads' new and delete do not meet on one lock.
#include "Runtime/Core/Memory/AllocationOwnershipTable.h"
#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/AllocatorSpinLock.h"

class IphoneNewLabelAllocator : public BaseAllocator
{
public:
    explicit IphoneNewLabelAllocator(const char* name);

    void* Allocate(uint64_t size, int32_t alignment) override;
    void* Reallocate(void* block, uint64_t size, int32_t alignment) override;
    // A block this allocator does not own is left alone.
    void Deallocate(void* block) override;
    bool TryDeallocate(void* block) override;
    bool Contains(const void* block) const override;
    uint64_t GetPtrSize(const void* block) const override;
    uint64_t GetAllocatedMemorySize() const override { return 0; }
    uint64_t GetReservedMemorySize() const override { return 0; }
    uint64_t GetPeakAllocatedMemorySize() const override { return 0; }
    uint64_t GetBookKeepingMemorySize() const override { return 0; }
    int32_t GetNumberOfAllocations() const override { return 0; }

private:
    struct alignas(64) Shard
    {
        mutable AllocatorSpinLock lock;
        AllocationOwnershipTable table;
    };

    Shard& ShardOf(const void* block) const
    {
        return const_cast<Shard&>(m_Shards[AllocationOwnershipTable::ShardIndex(block)]);
    }
    // Records a block; on failure the block is freed when asked to.
    bool Register(void* block, bool freeOnFailure = true);
    bool Unregister(void* block);

    Shard m_Shards[AllocationOwnershipTable::kShardCount];
};
