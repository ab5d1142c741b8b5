#pragma once
// "ALLOC_TEMP_JOB" (label 2): temporaries handed to jobs and freed on another thread. Blocks are
// cut from a few large memory blocks with atomic additions; a memory block is reused once all
// its blocks are freed. Requests of the block size or more, and requests while every block is
// busy, go to label 3. Every block carries a 16-byte header (size, tag) that lets a free of a
// foreign or already freed pointer be reported instead of corrupting the blocks.
//
// Small requests are cut from a lease: a thread's own run of a memory block, taken with one
// atomic addition, that the thread then bumps through alone. Frees on the leasing thread of a
// block of its leased memory block are counted in the lease too; the statistics and the leak
// check add the leases' counts in, so they stay exact.
#include <atomic>

#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Core/Memory/ThreadBlockCache.h"
#include "Runtime/Core/Threads/Mutex.h"

class MemoryManager;

class ThreadsafeLinearAllocator : public BaseAllocator
{
public:
    // The block table and the first block come from the C library at once. The manager serves
    // the overflow label; null means the process-wide manager.
    ThreadsafeLinearAllocator(int32_t blockSize, int32_t maxBlockCount, const char* name, MemoryManager* manager = nullptr);
    ~ThreadsafeLinearAllocator() override;

    void* Allocate(uint64_t size, int32_t alignment) override;
    void* Reallocate(void* block, uint64_t size, int32_t alignment) override;
    void Deallocate(void* block) override;
    bool TryDeallocate(void* block) override;
    // Frees the block when it is a live block of this allocator; false (and no report) otherwise.
    bool DeallocateIfOwned(void* block) { return Release(block, false); }
    bool Contains(const void* block) const override;
    uint64_t GetPtrSize(const void* block) const override;
    uint64_t GetAllocatedMemorySize() const override;
    uint64_t GetReservedMemorySize() const override;
    int32_t GetNumberOfAllocations() const override;
    void FrameMaintenance(bool cleanup) override;

    int32_t GetBlockCount() const { return m_BlockCount.load(std::memory_order_acquire); }
    int32_t GetCurrentBlockIndex() const { return m_CurrentBlock.load(std::memory_order_acquire); }
    int32_t GetLiveOverflowBlocks() const { return m_OverflowBlocks.load(std::memory_order_acquire); }
    int32_t GetFrameIndex() const { return m_FrameIndex.load(std::memory_order_relaxed); }
    // Gives back the calling thread's lease.
    void ThreadCleanup() override;

    // The memory manager's fast paths: a 16-aligned block of 1 byte or more cut from the calling
    // thread's lease, and a free of a live block of the memory block the thread leases from. Null
    // (false) when the lease cannot serve; Allocate and DeallocateIfOwned then do.
    void* TryAllocateLeased(uint64_t size)
    {
        Lease* lease = SlotLease();
        // 1 to m_LeaseSizeLimit bytes: with its header and alignment slack within a lease request.
        if (!lease || size - 1 >= m_LeaseSizeLimit)
            return nullptr;
        const uint64_t needed = size + 31;
        char* cursor = lease->cursor.load(std::memory_order_relaxed);
        if (uint64_t(lease->end.load(std::memory_order_relaxed) - cursor) < needed)
            return nullptr;
        CutFromLease(*lease, cursor, needed);
        return PlaceBlock(cursor, size, 16, lease->liveTag);
    }
    bool TryReleaseLeased(void* block)
    {
        Lease* lease = SlotLease();
        if (!lease || lease->blockIndex.load(std::memory_order_relaxed) < 0)
            return false;
        const uint64_t distance = reinterpret_cast<uintptr_t>(block) - reinterpret_cast<uintptr_t>(lease->memory);
        if (distance - kHeaderSize >= uint64_t(m_BlockSize) - kHeaderSize)
            return false;
        // Live, of the leased memory block (its index, not an overflow block), and lying where its
        // offset says.
        uint64_t& tag = TagWord(block);
        if ((tag & kLiveCheckMask) != lease->liveTag || TagOffset(tag) > distance)
            return false;
        tag ^= kLiveToFreed;
        ReleaseToLease(*lease);
        return true;
    }

    static constexpr uint64_t kLiveTag = 0xD06F00D;
    static constexpr uint64_t kFreedTag = 0xDCDCDCD;

private:
    // A memory block's bytes used (upper 32 bits) and live blocks (lower 32) share one word, so
    // an allocation takes both with one atomic addition. The bytes cannot wrap: a full block
    // takes at most one more addition from each thread that still saw it as the current one.
    struct BlockRecord
    {
        char* memory;
        std::atomic<uint64_t> usage;
    };
    static constexpr uint64_t kOneLiveBlock = 1;
    // A lease counts as this many live blocks of its memory block, which keeps the block from
    // being emptied for reuse while the lease lasts, whatever the lease's own count: a lease cuts
    // far fewer blocks than this, and 256 leases stay below the 32-bit count.
    static constexpr uint64_t kLeasePin = uint64_t(1) << 20;
    static int64_t UsedBytes(uint64_t usage) { return int64_t(usage >> 32); }
    static int32_t LiveBlocks(uint64_t usage) { return int32_t(uint32_t(usage)); }
    // Empties an idle block for reuse; false when a block was cut from it meanwhile.
    static bool TryResetIdle(BlockRecord& record);
    struct Owner
    {
        bool valid;
        bool overflow;
        int32_t blockIndex;
        void* raw;
    };

    // A thread slot's run of one memory block, written by the slot's thread only and read by
    // the statistics. liveBlocks: blocks cut from the run, less the blocks of the same memory
    // block the thread freed while holding it. While blockIndex holds a memory block, memory is
    // its start and liveTag the tag bits its live blocks carry (both read by the slot's thread
    // only), so the fast paths need not look the block record up.
    struct alignas(64) Lease
    {
        std::atomic<int32_t> blockIndex{-1};
        std::atomic<int32_t> liveBlocks{0};
        std::atomic<char*> cursor{nullptr};
        std::atomic<char*> end{nullptr};
        char* memory = nullptr;
        uint64_t liveTag = 0;
    };
    static constexpr uint64_t kHeaderSize = 16;
    static constexpr uint64_t kOverflowBit = uint64_t(1) << 8;
    static constexpr uint64_t kTagMask = uint64_t(0x0FFFFFFF) << 32;
    static uint64_t& SizeWord(const void* block) { return reinterpret_cast<uint64_t*>(const_cast<void*>(block))[-2]; }
    static uint64_t& TagWord(const void* block) { return reinterpret_cast<uint64_t*>(const_cast<void*>(block))[-1]; }
    static uint64_t TagValue(uint64_t tag) { return (tag >> 32) & 0x0FFFFFFF; }
    static uint64_t TagOffset(uint64_t tag) { return (tag >> 9) & 0x7FFFFF; }
    static void MarkFreed(uint64_t& tag) { tag = (tag & ~kTagMask) | (kFreedTag << 32); }
    // The tag bits of a live block: its memory block's index or the overflow bit, and the live value.
    static uint64_t LiveTagOf(int32_t index, bool overflow)
    {
        return (overflow ? kOverflowBit : uint64_t(index & 0xFF)) | (kLiveTag << 32);
    }
    // The bits LiveTagOf sets and the bits a block of a memory block must have clear.
    static constexpr uint64_t kLiveCheckMask = kTagMask | kOverflowBit | 0xFF;
    // Turns a live tag into a freed one.
    static constexpr uint64_t kLiveToFreed = (kLiveTag ^ kFreedTag) << 32;

    // The calling thread's lease when it has a slot (null before its first lease and without one).
    Lease* SlotLease() const
    {
        const int slot = ThreadBlockCacheDetail::t_Slot;
        return slot >= 0 ? &m_Leases[slot] : nullptr;
    }
    static void CutFromLease(Lease& lease, char* cursor, uint64_t needed)
    {
        lease.cursor.store(cursor + needed, std::memory_order_relaxed);
        lease.liveBlocks.store(lease.liveBlocks.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    }
    static void ReleaseToLease(Lease& lease)
    {
        lease.liveBlocks.store(lease.liveBlocks.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
    }
    // The block's offset behind its raw memory is at most the alignment (up to 2^22) plus 15, so
    // it fits the tag's 23 bits; the frame index is always 0-3.
    char* PlaceBlock(char* raw, uint64_t size, int32_t alignment, uint64_t liveTag)
    {
        char* block = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(raw) + uint64_t(alignment) + 15) &
                                              ~uintptr_t(alignment - 1));
        const uint64_t offset = uint64_t(block - raw);
        const uint64_t frame = uint64_t(m_FrameIndex.load(std::memory_order_relaxed));
        SizeWord(block) = size;
        TagWord(block) = liveTag | (offset << 9) | (frame << 60);
        return block;
    }

    // A memory block's live blocks and used bytes with its leases' shares added in.
    struct BlockUse
    {
        int64_t liveBlocks;
        int64_t usedBytes;
    };

    // Where the block came from, without reading memory that is not known to hold its header;
    // the memory block the caller leases from is tried first.
    Owner FindOwner(const void* block, int32_t leasedBlock = -1) const;
    bool Release(void* block, bool reportInvalid);
    bool CreateBlockLocked();
    MemoryManager& Manager() const;
    // Takes bytes from the current memory block, wanting `wanted` but content with `minimum`
    // at its end, and counts `liveUnits` more live blocks there; false when no memory block
    // can serve.
    bool CutFromCurrentBlock(uint64_t wanted, uint64_t minimum, uint64_t liveUnits, char*& start, uint64_t& length,
                             int32_t& index);
    // The calling thread's lease, given a slot on its first call; null for a thread without one.
    Lease* CurrentLease() const;
    char* AllocateFromLease(Lease& lease, uint64_t needed);
    void RetireLease(Lease& lease);
    // Makes an emptied memory block current again when no block is.
    void ReuseIfNoneCurrent(BlockRecord& record, int32_t index);
    // Fills one entry a memory block for the first `count` blocks.
    void CollectBlockUse(int32_t count, BlockUse* uses) const;

    BlockRecord* m_Blocks;
    // One lease per thread slot. Without a table of its own the allocator points at a shared one
    // whose leases never hold a block (its lease limits stay 0), so no path tests for none.
    static Lease s_NoLeases[ThreadBlockCacheSet::kMaxThreads];
    Lease* m_Leases;
    uint64_t m_LeaseBytes;
    uint64_t m_LeaseRequestLimit;
    uint64_t m_LeaseSizeLimit; // the largest 16-aligned request the fast path cuts from a lease
    std::atomic<int32_t> m_CurrentBlock{-1};
    std::atomic<int32_t> m_BlockCount{0};
    std::atomic<int32_t> m_OverflowBlocks{0};
    int32_t m_BlockSize;
    int32_t m_MaxBlockCount;
    mutable Mutex m_Mutex;
    std::atomic<int32_t> m_FrameIndex{0};
    MemoryManager* m_Manager;
};
