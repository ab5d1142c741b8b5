/*
 * Serves requests from pools where it can and from single low-level blocks where it cannot. The
 * public calls take the mutex as configured and leave the work to helpers that expect it to be
 * held already, so the helpers can call one another without locking again. A request is rounded,
 * directed to one of two pool lists by its rounded size, and tried in existing pools, then in a
 * new pool, then as a large block. A block carries no note of its origin for the caller: freeing,
 * resizing and querying find it again by address, first among the pool ranges and then among the
 * large blocks.
 */
#pragma once
// The definitions of DynamicHeapAllocator, for the instantiations (the C library in
// DynamicHeapAllocator.cpp; failing low-level allocators in the tests).
#include "Runtime/Core/Memory/DynamicHeapAllocator.h"

#include <cstring>
#include <ctime>

#include "Runtime/Core/Threads/ThreadIdentity.h"
#include "Runtime/Core/Utilities/LogAssert.h"

namespace DynamicHeapDetail
{
inline void SleepSeconds(double seconds)
{
    timespec duration;
    duration.tv_sec = time_t(seconds);
    duration.tv_nsec = long((seconds - double(duration.tv_sec)) * 1e9);
    // An interrupted nanosleep writes the time still left into its second argument, so the loop
    // resumes with the remainder rather than the full pause.
    while (nanosleep(&duration, &duration) != 0)
    {
    }
}

// The pool record sits at the start of the pool memory, the TLSF control record after it.
constexpr uint64_t kPoolRecordSpace = 64;

// The value must not be 0, for which the builtin is undefined; the caller passes 33 or more.
inline int FloorLog2(uint64_t value) { return 63 - __builtin_clzll(value); }
}

template <class LLAlloc>
DynamicHeapAllocator<LLAlloc>::DynamicHeapAllocator(uint32_t poolSize, uint64_t smallBlockLimit, bool useLocking,
                                                    const char* name)
    : BaseAllocator(name), m_PoolSize(poolSize), m_SmallBlockLimit(smallBlockLimit), m_UseLocking(useLocking),
      m_Sleep(&DynamicHeapDetail::SleepSeconds)
{
    // The TLSF control record begins right after this space, so a larger PoolRecord would be
    // overwritten by it.
    static_assert(sizeof(PoolRecord) <= DynamicHeapDetail::kPoolRecordSpace, "the pool record fits its space");
}

template <class LLAlloc>
DynamicHeapAllocator<LLAlloc>::~DynamicHeapAllocator()
{
    // Taken whatever m_UseLocking says, unlike in the other methods.
    MutexLock lock(m_Mutex);
    for (PoolList& list : m_Pools)
    {
        PoolRecord* pool = list.front;
        while (pool)
        {
            // The record lies inside the memory about to be freed, so the link is read first.
            PoolRecord* next = pool->next;
            tlsf::Destroy(pool->pool);
            LLAlloc::Free(pool->memory);
            pool = next;
        }
        list = PoolList();
    }
    while (m_LargeBlocks)
    {
        LargeBlock* next = m_LargeBlocks->next;
        LLAlloc::Free(m_LargeBlocks->raw);
        LLAlloc::Free(m_LargeBlocks);
        m_LargeBlocks = next;
    }
}

// Expects the pool to be in this very list: at either end it is the list's front or back that gets
// changed. The record's own links are cleared so that it can be pushed again.
template <class LLAlloc>
void DynamicHeapAllocator<LLAlloc>::Unlink(PoolList& list, PoolRecord* pool)
{
    if (pool->prev)
        pool->prev->next = pool->next;
    else
        list.front = pool->next;
    if (pool->next)
        pool->next->prev = pool->prev;
    else
        list.back = pool->prev;
    pool->next = pool->prev = nullptr;
}

template <class LLAlloc>
void DynamicHeapAllocator<LLAlloc>::PushFront(PoolList& list, PoolRecord* pool)
{
    pool->prev = nullptr;
    pool->next = list.front;
    if (list.front)
        list.front->prev = pool;
    else
        list.back = pool;
    list.front = pool;
}

template <class LLAlloc>
void* DynamicHeapAllocator<LLAlloc>::Allocate(uint64_t size, int32_t alignment)
{
    OptionalLock lock(m_Mutex, m_UseLocking);
    return AllocateLocked(size, alignment);
}

template <class LLAlloc>
void* DynamicHeapAllocator<LLAlloc>::AllocateFromPool(PoolRecord* pool, uint64_t size, int32_t alignment)
{
    void* block = tlsf::AllocateAligned(pool->pool, size_t(alignment), size_t(size));
    if (!block)
        return nullptr;
    // This count decides when the pool is given back, so a block handed out must raise it exactly
    // once.
    ++pool->liveBlocks;
    // Counts the size TLSF really gave, not the size asked for; the free reads the same figure
    // from the block, so the two cancel out.
    RegisterAllocation(tlsf::BlockSize(block), 0, 0);
    return block;
}

template <class LLAlloc>
void* DynamicHeapAllocator<LLAlloc>::AllocateLocked(uint64_t size, int32_t alignment)
{
    if (alignment < 8)
        alignment = 8;
    // Rounds up to a multiple of the alignment, which must be a power of two for the mask to work:
    // 20 bytes at alignment 16 become 32. A sum that wraps past 64 bits comes out smaller than
    // size, which is how overflow is noticed.
    uint64_t rounded = (size + uint64_t(alignment - 1)) & ~uint64_t(alignment - 1);
    bool overflow = rounded < size;
    if (!overflow && rounded >= 33)
    {
        // Rounds further, to one of 32 steps within each power of two. For 1000 the logarithm is
        // 9, the step is 1 << 4 = 16 and the result is 1008. From 33 to 63 the step is 1 and
        // nothing changes; below 32 the shift count would be negative, hence the guard.
        const uint64_t step = uint64_t(1) << (DynamicHeapDetail::FloorLog2(rounded) - 5);
        const uint64_t further = (rounded + step - 1) & ~(step - 1);
        overflow = further < rounded;
        rounded = further;
    }
    if (overflow)
    {
        LogMessage("Size overflow in allocator.", 0, __FILE__, __LINE__, kLogModeError);
        return nullptr;
    }

    // The list is chosen by the rounded size, while the pool limits below compare the size as
    // requested.
    PoolList& list = m_Pools[rounded < m_SmallBlockLimit ? 0 : 1];
    // The quick path: the front pool is the one that last proved useful. Requests of a quarter of
    // the pool size or more get only this one try before they become large blocks.
    if (size < m_PoolSize && list.front)
        if (void* block = AllocateFromPool(list.front, rounded, alignment))
            return block;
    if (size < m_PoolSize / 4)
    {
        for (PoolRecord* pool = list.back; pool; pool = pool->prev)
        {
            if (void* block = AllocateFromPool(pool, rounded, alignment))
            {
                // Moving the pool to the front lets the next request of this kind find it at once.
                // Relinking inside the loop does no harm because the method returns straight away.
                Unlink(list, pool);
                PushFront(list, pool);
                return block;
            }
        }
        if (2 * size < m_PoolSize)
        {
            uint64_t amount = m_PoolSize;
            void* memory = nullptr;
            // Under memory pressure a smaller pool is accepted, as long as it is more than twice
            // the request. With a pool size of 1024 KiB and a request of 100 KiB it tries 1024,
            // 512 and 256 KiB, then stops at 128 and leaves memory null, which leads to the
            // large-block path.
            while (!(memory = LLAlloc::Malloc(amount)))
            {
                amount /= 2;
                if (amount <= 2 * size)
                    break;
            }
            if (memory)
            {
                TLSFPool handle = tlsf::Create(static_cast<char*>(memory) + DynamicHeapDetail::kPoolRecordSpace, amount - DynamicHeapDetail::kPoolRecordSpace);
                if (handle)
                {
                    PoolRecord* pool = static_cast<PoolRecord*>(memory);
                    pool->next = pool->prev = nullptr;
                    pool->pool = handle;
                    pool->memory = memory;
                    // Keeps the amount obtained, which may be less than m_PoolSize; the address
                    // range check and the reserved-byte count both depend on it.
                    pool->size = uint32_t(amount);
                    pool->liveBlocks = 0;
                    Add(m_ReservedBytes, int64_t(amount));
                    PushFront(list, pool);
                    if (void* block = AllocateFromPool(pool, rounded, alignment))
                        return block;
                }
                else
                {
                    // TLSF refused the memory, so it is returned before the request falls through
                    // to a large block.
                    LLAlloc::Free(memory);
                }
            }
        }
    }
    return AllocateLarge(size, alignment);
}

template <class LLAlloc>
void* DynamicHeapAllocator<LLAlloc>::AllocateLarge(uint64_t size, int32_t alignment)
{
    const uint64_t rawSize = AllocationHeader::RawSize(size, alignment);
    // Refuses a raw size that wrapped around, and any request of 2^62 bytes or more.
    if (rawSize < size || (size >> 62) != 0)
    {
        LogMessage("Size overflow in allocator.", 0, __FILE__, __LINE__, kLogModeError);
        return nullptr;
    }
    void* raw = nullptr;
    // Up to five tries with growing pauses of 0.05, 0.10, 0.15 and 0.20 seconds, half a second in
    // all; the fifth failure returns null without a pause.
    for (int attempt = 1; attempt <= 5; ++attempt)
    {
        raw = LLAlloc::Malloc(rawSize);
        if (raw)
            break;
        if (attempt == 5)
        {
            ConsolePrint("DynamicHeapAllocator out of memory - Could not get memory for large allocation %llu!\n",
                         static_cast<unsigned long long>(size));
            return nullptr;
        }
        ConsolePrint("DynamicHeapAllocator allocation probe %d failed - Could not get memory for large allocation %llu.\n",
                     attempt, static_cast<unsigned long long>(size));
        m_Sleep(attempt * 0.05);
    }
    // The list record is an allocation of its own, so a large block costs two, and both must be
    // freed together. If the record cannot be had, the raw block is given back and the request
    // fails.
    LargeBlock* record = static_cast<LargeBlock*>(LLAlloc::Malloc(sizeof(LargeBlock)));
    if (!record)
    {
        LLAlloc::Free(raw);
        return nullptr;
    }
    void* block = AllocationHeader::Place(raw, size, alignment);
    record->next = m_LargeBlocks;
    record->raw = raw;
    record->block = block;
    record->rawSize = rawSize;
    record->size = size;
    m_LargeBlocks = record;
    RegisterAllocation(size, rawSize - size, size);
    return block;
}

// The range starts after the pool record and the TLSF control data, so addresses in those do not
// count as blocks. The list index is reported because a record does not store which list it is in,
// and Unlink needs the right one.
template <class LLAlloc>
typename DynamicHeapAllocator<LLAlloc>::PoolRecord* DynamicHeapAllocator<LLAlloc>::FindPool(const void* block,
                                                                                             int* listIndex) const
{
    const char* address = static_cast<const char*>(block);
    for (int i = 0; i < 2; ++i)
        for (PoolRecord* pool = m_Pools[i].front; pool; pool = pool->next)
        {
            const char* start = static_cast<const char*>(pool->memory);
            if (address >= start + DynamicHeapDetail::kPoolRecordSpace + tlsf::ControlSize() && address < start + pool->size)
            {
                if (listIndex)
                    *listIndex = i;
                return pool;
            }
        }
    return nullptr;
}

// Matches only the exact pointer handed out, not an address inside the block. The predecessor is
// reported because the list is singly linked; it is null when the match is the head.
template <class LLAlloc>
typename DynamicHeapAllocator<LLAlloc>::LargeBlock* DynamicHeapAllocator<LLAlloc>::FindLarge(const void* block,
                                                                                             LargeBlock** previous) const
{
    LargeBlock* before = nullptr;
    for (LargeBlock* large = m_LargeBlocks; large; before = large, large = large->next)
        if (large->block == block)
        {
            if (previous)
                *previous = before;
            return large;
        }
    return nullptr;
}

// Returns false only for an address that neither the pools nor the large list know; null counts as
// handled.
template <class LLAlloc>
bool DynamicHeapAllocator<LLAlloc>::DeallocateLocked(void* block)
{
    if (!block)
        return true;
    int listIndex = 0;
    if (PoolRecord* pool = FindPool(block, &listIndex))
    {
        // A block whose header already says free was freed before: leave the pool intact.
        if (tlsf::BlockIsFree(block))
            return true;
        // The size is read while the block is still allocated, before TLSF may merge it with its
        // neighbours.
        RegisterDeallocation(tlsf::BlockSize(block), 0, 0);
        tlsf::Free(pool->pool, block);
        if (--pool->liveBlocks == 0)
        {
            // Unlinking and the counter update come before the free because the record itself
            // lives in the pool's memory.
            Unlink(m_Pools[listIndex], pool);
            Add(m_ReservedBytes, -int64_t(pool->size));
            tlsf::Destroy(pool->pool);
            LLAlloc::Free(pool->memory);
        }
        return true;
    }
    LargeBlock* previous = nullptr;
    if (LargeBlock* large = FindLarge(block, &previous))
    {
        if (previous)
            previous->next = large->next;
        else
            m_LargeBlocks = large->next;
        RegisterDeallocation(large->size, large->rawSize - large->size, large->size);
        LLAlloc::Free(large->raw);
        LLAlloc::Free(large);
        return true;
    }
    return false;
}

template <class LLAlloc>
bool DynamicHeapAllocator<LLAlloc>::TryDeallocate(void* block)
{
    OptionalLock lock(m_Mutex, m_UseLocking);
    return DeallocateLocked(block);
}

template <class LLAlloc>
void DynamicHeapAllocator<LLAlloc>::Deallocate(void* block)
{
    TryDeallocate(block);
}

// Null behaves as an allocation and size 0 as a free. An unknown block gives null, and when no new
// block can be had the old one stays valid.
template <class LLAlloc>
void* DynamicHeapAllocator<LLAlloc>::Reallocate(void* block, uint64_t size, int32_t alignment)
{
    OptionalLock lock(m_Mutex, m_UseLocking);
    if (!block)
        return AllocateLocked(size, alignment);
    if (size == 0)
    {
        DeallocateLocked(block);
        return nullptr;
    }
    if (alignment < 8)
        alignment = 8;
    uint64_t oldSize = 0;
    if (PoolRecord* pool = FindPool(block, nullptr))
    {
        const uint64_t rounded = (size + uint64_t(alignment - 1)) & ~uint64_t(alignment - 1);
        oldSize = tlsf::BlockSize(block);
        // TLSF is asked only for sizes below 4 GiB; a larger one, or a request its pool cannot
        // meet, goes on to the allocate, copy and free path below.
        if (rounded >= size && rounded < (uint64_t(1) << 32))
        {
            if (void* moved = tlsf::Reallocate(pool->pool, block, size_t(alignment), size_t(rounded)))
            {
                const uint64_t newSize = tlsf::BlockSize(moved);
                // The new size is added before the old one is taken off, so the peak sees both, as
                // it does when a block is moved by copying. Growing 64 bytes to 128 raises the
                // total by 128 for the peak, then leaves it 64 higher. The pool's live count stays
                // as it is, since one block replaces one.
                Add(m_AllocatedBytes, int64_t(newSize));
                UpdatePeak();
                Add(m_AllocatedBytes, -int64_t(oldSize));
                return moved;
            }
        }
    }
    else if (LargeBlock* large = FindLarge(block, nullptr))
    {
        // Large blocks are not resized in place: even a smaller size goes through a new
        // allocation.
        oldSize = large->size;
    }
    else
    {
        return nullptr;
    }
    void* moved = AllocateLocked(size, alignment);
    if (!moved)
        return nullptr;
    // Copies the smaller of the two sizes, so that neither block is overrun when growing or
    // shrinking.
    std::memcpy(moved, block, size_t(oldSize < size ? oldSize : size));
    DeallocateLocked(block);
    return moved;
}

// Used by the queries; the calls that change the pools go by m_UseLocking alone.
template <class LLAlloc>
bool DynamicHeapAllocator<LLAlloc>::NeedsLockForQuery() const
{
    return m_UseLocking || !CurrentThreadIsMainThread();
}

template <class LLAlloc>
bool DynamicHeapAllocator<LLAlloc>::Contains(const void* block) const
{
    OptionalLock lock(m_Mutex, NeedsLockForQuery());
    return block && (FindPool(block, nullptr) || FindLarge(block, nullptr));
}

// For a pool block this is the size TLSF gave, which can exceed the request because of rounding;
// for a large block it is the size requested. Unknown addresses and null give 0.
template <class LLAlloc>
uint64_t DynamicHeapAllocator<LLAlloc>::GetPtrSize(const void* block) const
{
    OptionalLock lock(m_Mutex, NeedsLockForQuery());
    if (!block)
        return 0;
    if (FindPool(block, nullptr))
        return tlsf::BlockSize(block);
    if (LargeBlock* large = FindLarge(block, nullptr))
        return large->size;
    return 0;
}

template <class LLAlloc>
bool DynamicHeapAllocator<LLAlloc>::CheckIntegrity()
{
    OptionalLock lock(m_Mutex, m_UseLocking);
    bool good = true;
    for (PoolList& list : m_Pools)
        for (PoolRecord* pool = list.front; pool; pool = pool->next)
        {
            // The check stands before && good so that it still runs for the remaining pools after
            // one has failed. Large blocks are not examined.
            good = tlsf::Check(pool->pool) == 0 && good;
            tlsf::Walk(pool->pool, [](void*, size_t, int, void*) {}, nullptr);
        }
    return good;
}

template <class LLAlloc>
int DynamicHeapAllocator<LLAlloc>::GetPoolCount() const
{
    // Counts the pools of both lists; large blocks are not included.
    OptionalLock lock(m_Mutex, NeedsLockForQuery());
    int count = 0;
    for (const PoolList& list : m_Pools)
        for (PoolRecord* pool = list.front; pool; pool = pool->next)
            ++count;
    return count;
}

