#pragma once
// Pools carved with TLSF, and large blocks straight from the C library: the
// fallback "ALLOC_FALLBACK" that serves every label until the memory manager is set up. Pools
// are kept most recently used first; an emptied pool goes back to the C library at once.
#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/LowLevelAllocator.h"
#include "Runtime/Core/Memory/TLSFPool.h"
#include "Runtime/Core/Threads/Mutex.h"

template <class LLAlloc>
class DynamicHeapAllocator : public BaseAllocator
{
public:
    DynamicHeapAllocator(uint32_t poolSize, uint64_t smallBlockLimit, bool useLocking, const char* name);
    ~DynamicHeapAllocator() override;

    void* Allocate(uint64_t size, int32_t alignment) override;
    void* Reallocate(void* block, uint64_t size, int32_t alignment) override;
    void Deallocate(void* block) override;
    bool TryDeallocate(void* block) override;
    bool Contains(const void* block) const override;
    uint64_t GetPtrSize(const void* block) const override;
    bool CheckIntegrity() override;

    // The seam for the large-block retry pause (seconds); tests replace it to stay fast.
    using SleepFunction = void (*)(double seconds);
    void SetSleepFunction(SleepFunction sleep) { m_Sleep = sleep; }
    int GetPoolCount() const;

private:
    struct PoolRecord
    {
        PoolRecord* next;
        PoolRecord* prev;
        TLSFPool pool;
        void* memory;
        uint32_t size;
        uint32_t liveBlocks;
    };
    struct PoolList
    {
        PoolRecord* front = nullptr;
        PoolRecord* back = nullptr;
    };
    struct LargeBlock
    {
        LargeBlock* next;
        void* raw;
        void* block;
        uint64_t rawSize;
        uint64_t size;
    };

    class OptionalLock
    {
    public:
        OptionalLock(Mutex& mutex, bool lock) : m_Mutex(lock ? &mutex : nullptr)
        {
            if (m_Mutex)
                m_Mutex->Lock();
        }
        ~OptionalLock()
        {
            if (m_Mutex)
                m_Mutex->Unlock();
        }

    private:
        Mutex* m_Mutex;
    };

    void* AllocateLocked(uint64_t size, int32_t alignment);
    void* AllocateFromPool(PoolRecord* pool, uint64_t size, int32_t alignment);
    void* AllocateLarge(uint64_t size, int32_t alignment);
    bool DeallocateLocked(void* block);
    PoolRecord* FindPool(const void* block, int* listIndex) const;
    LargeBlock* FindLarge(const void* block, LargeBlock** previous) const;
    static void Unlink(PoolList& list, PoolRecord* pool);
    static void PushFront(PoolList& list, PoolRecord* pool);
    bool NeedsLockForQuery() const;

    uint32_t m_PoolSize;
    uint64_t m_SmallBlockLimit;
    bool m_UseLocking;
    mutable Mutex m_Mutex;
    PoolList m_Pools[2];
    LargeBlock* m_LargeBlocks = nullptr;
    SleepFunction m_Sleep;
};

extern template class DynamicHeapAllocator<LowLevelAllocator>;
