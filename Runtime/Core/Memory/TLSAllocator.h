#pragma once
// "ALLOC_TEMP_THREAD": routes label 1 to the calling thread's own allocator, found through a
// thread-local slot, and sums the statistics of every live thread's allocator (a 128-entry
// table under one process-wide mutex). Only one instance may exist because the thread-local
// slot is process-wide; a second one logs an error and is still constructed, with a
// thread-specific key of its own so that it does not disturb the first.
#include <pthread.h>

#include <atomic>
#include <new>

#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Core/Threads/Mutex.h"

class MemoryManager;

namespace TLSAllocatorDetail
{
// The process-wide mutex of the thread tables, in static storage that is never destroyed so
// that threads ending after static destruction still find it.
Mutex& TableMutex();
void ReportSecondInstance();
void FreeThreadAllocator(MemoryManager* manager, void* allocator);
struct Slot
{
    uint64_t generation;
    void* allocator;
};
inline thread_local Slot t_Slot = {0, nullptr};
inline std::atomic<int> g_LiveInstances{0};
inline std::atomic<bool> g_ThreadLocalTaken{false};
inline std::atomic<uint64_t> g_Generation{0};
}

template <class T>
class TLSAllocator : public BaseAllocator
{
public:
    static constexpr int kMaxThreads = 128;

    explicit TLSAllocator(const char* name, MemoryManager* manager = nullptr)
        : BaseAllocator(name), m_Manager(manager),
          m_Generation(TLSAllocatorDetail::g_Generation.fetch_add(1, std::memory_order_relaxed) + 1)
    {
        if (TLSAllocatorDetail::g_LiveInstances.fetch_add(1, std::memory_order_acq_rel) > 0)
            TLSAllocatorDetail::ReportSecondInstance();
        bool expected = false;
        m_UsesThreadLocal =
            TLSAllocatorDetail::g_ThreadLocalTaken.compare_exchange_strong(expected, true, std::memory_order_acq_rel);
        if (!m_UsesThreadLocal)
            m_HasKey = pthread_key_create(&m_Key, nullptr) == 0;
    }

    ~TLSAllocator() override
    {
        {
            MutexLock lock(TLSAllocatorDetail::TableMutex());
            for (T*& entry : m_Threads)
            {
                if (!entry)
                    continue;
                entry->~T();
                TLSAllocatorDetail::FreeThreadAllocator(m_Manager, entry);
                entry = nullptr;
            }
        }
        if (m_UsesThreadLocal)
            TLSAllocatorDetail::g_ThreadLocalTaken.store(false, std::memory_order_release);
        else if (m_HasKey)
            pthread_key_delete(m_Key);
        TLSAllocatorDetail::g_LiveInstances.fetch_sub(1, std::memory_order_acq_rel);
    }

    // The generation tagging this instance's thread-local slots, or 0 for the instance with a
    // key of its own. A slot holding it holds this instance's allocator for its thread.
    uint64_t GetThreadLocalGeneration() const { return m_UsesThreadLocal ? m_Generation : 0; }

    T* GetThreadAllocator() const
    {
        if (m_UsesThreadLocal)
        {
            const TLSAllocatorDetail::Slot& slot = TLSAllocatorDetail::t_Slot;
            return slot.generation == m_Generation ? static_cast<T*>(slot.allocator) : nullptr;
        }
        return m_HasKey ? static_cast<T*>(pthread_getspecific(m_Key)) : nullptr;
    }

    void* Allocate(uint64_t size, int32_t alignment) override
    {
        T* allocator = GetThreadAllocator();
        return allocator ? allocator->Allocate(size, alignment) : nullptr;
    }
    void* Reallocate(void* block, uint64_t size, int32_t alignment) override
    {
        T* allocator = GetThreadAllocator();
        return allocator ? allocator->Reallocate(block, size, alignment) : nullptr;
    }
    void Deallocate(void* block) override
    {
        if (T* allocator = GetThreadAllocator())
            allocator->TryDeallocate(block);
    }
    bool TryDeallocate(void* block) override
    {
        T* allocator = GetThreadAllocator();
        return allocator ? allocator->TryDeallocate(block) : false;
    }
    bool Contains(const void* block) const override
    {
        T* allocator = GetThreadAllocator();
        return allocator && allocator->Contains(block);
    }
    uint64_t GetPtrSize(const void* block) const override
    {
        T* allocator = GetThreadAllocator();
        return allocator ? allocator->GetPtrSize(block) : 0;
    }
    bool IsAssigned() const override { return GetThreadAllocator() != nullptr; }

    uint64_t GetAllocatedMemorySize() const override { return Sum(&BaseAllocator::GetAllocatedMemorySize); }
    uint64_t GetReservedMemorySize() const override { return Sum(&BaseAllocator::GetReservedMemorySize); }
    uint64_t GetBookKeepingMemorySize() const override { return Sum(&BaseAllocator::GetBookKeepingMemorySize); }

    void ThreadInitialize(StackAllocator* allocator) override
    {
        T* own = static_cast<T*>(allocator);
        SetThreadAllocator(own);
        MutexLock lock(TLSAllocatorDetail::TableMutex());
        for (T*& entry : m_Threads)
        {
            if (!entry)
            {
                entry = own;
                return;
            }
        }
        // All 128 taken: the thread works, it is only not counted in the statistics.
    }

    void ThreadCleanup() override
    {
        T* allocator = GetThreadAllocator();
        if (!allocator)
            return;
        SetThreadAllocator(nullptr);
        {
            MutexLock lock(TLSAllocatorDetail::TableMutex());
            for (T*& entry : m_Threads)
                if (entry == allocator)
                    entry = nullptr;
        }
        allocator->~T();
        TLSAllocatorDetail::FreeThreadAllocator(m_Manager, allocator);
    }

    void FrameMaintenance(bool cleanup) override
    {
        if (T* allocator = GetThreadAllocator())
            allocator->FrameMaintenance(cleanup);
    }

private:
    void SetThreadAllocator(T* allocator)
    {
        if (m_UsesThreadLocal)
            TLSAllocatorDetail::t_Slot = {allocator ? m_Generation : 0, allocator};
        else if (m_HasKey)
            pthread_setspecific(m_Key, allocator);
    }

    uint64_t Sum(uint64_t (BaseAllocator::*query)() const) const
    {
        MutexLock lock(TLSAllocatorDetail::TableMutex());
        uint64_t total = 0;
        for (T* entry : m_Threads)
            if (entry)
                total += (entry->*query)();
        return total;
    }

    T* m_Threads[kMaxThreads] = {};
    MemoryManager* m_Manager;
    uint64_t m_Generation;
    bool m_UsesThreadLocal = false;
    bool m_HasKey = false;
    pthread_key_t m_Key{};
};
