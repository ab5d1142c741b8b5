#include "Runtime/Core/Memory/ThreadBlockCache.h"

#include <cstdlib>
#include <new>

#include "Runtime/Core/Memory/AllocatorSpinLock.h"

namespace
{
// The registry of thread slots and caching allocators. Plain static data with constant
// initialisation and nothing to destroy, so threads ending after static destruction still
// find it. Its lock is taken to hand out slots, to make caches and to empty them; never on the
// allocation path.
AllocatorSpinLock g_RegistryLock;
bool g_SlotTaken[ThreadBlockCacheSet::kMaxThreads];
ThreadBlockCacheSet* g_Sets[ThreadBlockCacheSet::kMaxSets];

// Gives the thread's slot back when the thread ends, after emptying its caches.
struct SlotRelease
{
    int slot = -1;
    ~SlotRelease()
    {
        AllocatorSpinLockGuard lock(g_RegistryLock);
        for (ThreadBlockCacheSet* set : g_Sets)
            if (set)
                set->ReleaseSlot(slot);
        g_SlotTaken[slot] = false;
        // Whatever this thread frees from here on goes straight back.
        ThreadBlockCacheDetail::t_Slot = ThreadBlockCacheDetail::kUncached;
    }
};
}

namespace ThreadBlockCacheDetail
{
int AcquireSlot()
{
    if (t_Slot != kNoSlotYet)
        return -1;
    int slot = -1;
    {
        AllocatorSpinLockGuard lock(g_RegistryLock);
        for (int i = 0; i < ThreadBlockCacheSet::kMaxThreads && slot < 0; ++i)
        {
            if (!g_SlotTaken[i])
            {
                g_SlotTaken[i] = true;
                slot = i;
            }
        }
    }
    if (slot < 0)
    {
        t_Slot = kUncached;
        return -1;
    }
    static thread_local SlotRelease release;
    release.slot = slot;
    t_Slot = slot;
    return slot;
}
}

void* ThreadBlockCache::TakeAny()
{
    for (int sizeClass = 0; sizeClass < kClassCount; ++sizeClass)
        if (void* block = Take(sizeClass))
            return block;
    return nullptr;
}

bool ThreadBlockCacheSet::Enable(ThreadBlockCacheOwner* owner)
{
    AllocatorSpinLockGuard lock(g_RegistryLock);
    for (ThreadBlockCacheSet*& entry : g_Sets)
    {
        if (!entry)
        {
            entry = this;
            m_Owner = owner;
            return true;
        }
    }
    return false;
}

void ThreadBlockCacheSet::Disable()
{
    if (!m_Owner)
        return;
    AllocatorSpinLockGuard lock(g_RegistryLock);
    for (ThreadBlockCacheSet*& entry : g_Sets)
        if (entry == this)
            entry = nullptr;
    for (std::atomic<ThreadBlockCache*>& entry : m_Caches)
    {
        ThreadBlockCache* cache = entry.load(std::memory_order_acquire);
        if (!cache)
            continue;
        m_Owner->ReleaseCachedBlocks(*cache);
        cache->~ThreadBlockCache();
        std::free(cache);
        entry.store(nullptr, std::memory_order_relaxed);
    }
    m_Owner = nullptr;
}

ThreadBlockCache* ThreadBlockCacheSet::Prepare()
{
    if (ThreadBlockCache* cache = Current())
        return cache;
    int slot = ThreadBlockCacheDetail::t_Slot;
    if (slot < 0 && (slot = ThreadBlockCacheDetail::AcquireSlot()) < 0)
        return nullptr;
    AllocatorSpinLockGuard lock(g_RegistryLock);
    if (!m_Owner)
        return nullptr;
    // A slot given back by an ended thread keeps its cache for the next thread to take it.
    if (ThreadBlockCache* kept = m_Caches[slot].load(std::memory_order_relaxed))
        return kept;
    // The C library, not an allocator of ours: this runs inside one of them.
    void* memory = std::aligned_alloc(alignof(ThreadBlockCache), sizeof(ThreadBlockCache));
    if (!memory)
        return nullptr;
    ThreadBlockCache* cache = new (memory) ThreadBlockCache();
    m_Caches[slot].store(cache, std::memory_order_release);
    return cache;
}

void ThreadBlockCacheSet::ReleaseSlot(int slot)
{
    if (ThreadBlockCache* cache = m_Caches[slot].load(std::memory_order_acquire))
        m_Owner->ReleaseCachedBlocks(*cache);
}

void ThreadBlockCacheSet::ReleaseCurrentThread()
{
    const int slot = ThreadBlockCacheDetail::t_Slot;
    if (slot < 0)
        return;
    AllocatorSpinLockGuard lock(g_RegistryLock);
    if (m_Owner)
        ReleaseSlot(slot);
}

int64_t ThreadBlockCacheSet::Sum(std::atomic<int64_t> ThreadBlockCache::Statistics::*member) const
{
    int64_t total = 0;
    for (const std::atomic<ThreadBlockCache*>& entry : m_Caches)
        if (const ThreadBlockCache* cache = entry.load(std::memory_order_acquire))
            total += (cache->statistics.*member).load(std::memory_order_relaxed);
    return total;
}
