#pragma once
// Per-thread caches of freed blocks in front of a heap allocator. A block of 1 byte to 64 KiB
// freed on a thread goes into that thread's cache for its allocator (one list per size class)
// instead of back to the C library, and the next request of its class on that thread takes it
// again without the allocator's lock, its ownership table or the C library. The thread that
// frees a block keeps it, whichever thread allocated it: a block never has to travel back, and
// a thread that ended leaves nothing behind that another thread would have to hand to it.
//
// Classes are 16 bytes wide up to 1 KiB, then four to each doubling up to 64 KiB, so that a
// block is at most a quarter larger than the request it serves.
//
// A cache is bounded (per class and in total); what does not fit is really freed. It is
// emptied into its allocator when its thread ends (or calls ThreadCleanup) and when the
// allocator is destroyed, so that leak reports at shutdown see only live blocks.
//
// Threads get a slot number on their first cached request; an allocator with caching keeps one
// cache per slot, made on the slot's first use and reused by the next thread of the same slot.
// Threads beyond kMaxThreads and threads that are ending go uncached.
#include <atomic>
#include <bit>
#include <cstdint>

// Each cache on cache lines of its own: caches of different threads sit side by side.
class alignas(64) ThreadBlockCache
{
public:
    static constexpr uint64_t kMaxSmallBlockSize = 1024;
    static constexpr int kSmallClassCount = int(kMaxSmallBlockSize / 16);
    static constexpr uint64_t kMaxBlockSize = 64 * 1024;
    // Four classes to each doubling from 1 KiB to 64 KiB.
    static constexpr int kClassCount = kSmallClassCount + 4 * 6;
    // A small class holds at most 64 blocks and 16 KiB, a large one 8 blocks and 256 KiB.
    static constexpr uint64_t kMaxClassBytes = 16 * 1024;
    static constexpr uint32_t kMaxClassBlocks = 64;
    static constexpr uint64_t kMaxLargeClassBytes = 256 * 1024;
    static constexpr uint32_t kMaxLargeClassBlocks = 8;
    static constexpr uint64_t kMaxBytes = 1024 * 1024;

    static bool IsCacheableSize(uint64_t size) { return size - 1 < kMaxBlockSize; }
    [[gnu::always_inline]] static int ClassOf(uint64_t size)
    {
        if (size <= kMaxSmallBlockSize)
            return int((size - 1) >> 4);
        // The doubling the last byte's offset lies in, and which quarter of it.
        const uint64_t last = size - 1;
        const int doubling = int(std::bit_width(last)) - 11;
        return kSmallClassCount + doubling * 4 + int((last >> (doubling + 8)) & 3);
    }
    // The capacity every block of the class has, so that any request of the class fits.
    static constexpr uint64_t ClassSize(int sizeClass)
    {
        if (sizeClass < kSmallClassCount)
            return uint64_t(sizeClass + 1) << 4;
        const int large = sizeClass - kSmallClassCount;
        return uint64_t(5 + large % 4) << (8 + large / 4);
    }

    ThreadBlockCache()
    {
        for (int sizeClass = 0; sizeClass < kClassCount; ++sizeClass)
            m_Room[sizeClass] = ClassRoom(sizeClass);
    }

    // The most recently kept block of the class, or null. Both are forced inline: they are the
    // allocator's fast paths.
    [[gnu::always_inline]] void* Take(int sizeClass)
    {
        void* block = m_Heads[sizeClass];
        if (block)
        {
            m_Heads[sizeClass] = *static_cast<void**>(block);
            ++m_Room[sizeClass];
            m_BytesLeft += ClassSize(sizeClass);
        }
        return block;
    }
    // False when the class or the cache is full; the block's first 8 bytes hold the list link.
    [[gnu::always_inline]] bool Keep(void* block, int sizeClass)
    {
        const uint64_t classSize = ClassSize(sizeClass);
        if (m_Room[sizeClass] == 0 || m_BytesLeft < classSize)
            return false;
        *static_cast<void**>(block) = m_Heads[sizeClass];
        m_Heads[sizeClass] = block;
        --m_Room[sizeClass];
        m_BytesLeft -= classSize;
        return true;
    }
    // Any kept block, or null when the cache is empty (for emptying it).
    void* TakeAny();

    // The owning allocator's statistics changes made through this cache: blocks kept leave the
    // live counts, blocks taken join them again. Written by the cache's thread only (and by
    // whoever empties it), read by anyone adding up the statistics.
    struct Statistics
    {
        std::atomic<int64_t> allocatedBytes{0};
        std::atomic<int64_t> allocations{0};
        std::atomic<int64_t> reservedBytes{0};
        std::atomic<int64_t> peakAllocatedBytes{0};
    } statistics;

private:
    void* m_Heads[kClassCount] = {};
    // The blocks an empty class may hold: the per-class count and byte bounds in one number.
    static constexpr uint32_t ClassRoom(int sizeClass)
    {
        const bool small = sizeClass < kSmallClassCount;
        const uint64_t byBytes = (small ? kMaxClassBytes : kMaxLargeClassBytes) / ClassSize(sizeClass);
        const uint32_t mostBlocks = small ? kMaxClassBlocks : kMaxLargeClassBlocks;
        return byBytes < mostBlocks ? uint32_t(byBytes) : mostBlocks;
    }

    // What each class and the whole cache can still take, counted down, so that a keep
    // compares twice.
    uint32_t m_Room[kClassCount];
    uint64_t m_BytesLeft = kMaxBytes;
};

// What an allocator with caching does to empty one of its caches (really freeing each block).
class ThreadBlockCacheOwner
{
public:
    virtual void ReleaseCachedBlocks(ThreadBlockCache& cache) = 0;

protected:
    ~ThreadBlockCacheOwner() = default;
};

namespace ThreadBlockCacheDetail
{
constexpr int kNoSlotYet = -1;
constexpr int kUncached = -2;
inline thread_local int t_Slot = kNoSlotYet;
int AcquireSlot();
}

// One allocator's caches, one per thread slot.
class ThreadBlockCacheSet
{
public:
    static constexpr int kMaxThreads = 256;
    static constexpr int kMaxSets = 32;

    ThreadBlockCacheSet() = default;
    ThreadBlockCacheSet(const ThreadBlockCacheSet&) = delete;
    ThreadBlockCacheSet& operator=(const ThreadBlockCacheSet&) = delete;

    // Turns caching on for this owner; false when kMaxSets sets already have it.
    bool Enable(ThreadBlockCacheOwner* owner);
    // Empties and frees every cache and turns caching off; the owner calls it before it goes.
    void Disable();
    bool IsEnabled() const { return m_Owner != nullptr; }

    // The calling thread's cache, or null when it has none (yet).
    ThreadBlockCache* Current() const
    {
        const int slot = ThreadBlockCacheDetail::t_Slot;
        return slot >= 0 ? m_Caches[slot].load(std::memory_order_relaxed) : nullptr;
    }
    // The calling thread's cache, given a slot and made when missing; null for an uncached
    // thread. The allocator's paths past the cache call it, so the cached ones never do.
    ThreadBlockCache* Prepare();
    // Empties the calling thread's cache into the owner.
    void ReleaseCurrentThread();
    // Empties one slot's cache; the registry's lock is held.
    void ReleaseSlot(int slot);

    // Sums of the caches' statistics changes.
    int64_t SumAllocatedBytes() const { return Sum(&ThreadBlockCache::Statistics::allocatedBytes); }
    int64_t SumAllocations() const { return Sum(&ThreadBlockCache::Statistics::allocations); }
    int64_t SumReservedBytes() const { return Sum(&ThreadBlockCache::Statistics::reservedBytes); }
    int64_t SumPeakAllocatedBytes() const { return Sum(&ThreadBlockCache::Statistics::peakAllocatedBytes); }

private:
    int64_t Sum(std::atomic<int64_t> ThreadBlockCache::Statistics::*member) const;

    ThreadBlockCacheOwner* m_Owner = nullptr;
    std::atomic<ThreadBlockCache*> m_Caches[kMaxThreads] = {};
};
