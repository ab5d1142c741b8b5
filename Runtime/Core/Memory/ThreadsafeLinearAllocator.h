#pragma once
// "ALLOC_TEMP_JOB" (label 2): temporaries handed to jobs and freed on another thread. Blocks are
// cut from a few large memory blocks with atomic additions; a memory block is reused once all
// its blocks are freed. Requests of the block size or more, and requests while every block is
// busy, go to label 3. Every block carries a 16-byte header (size, tag) that lets a free of a
// foreign or already freed pointer be reported instead of corrupting the blocks.
#include <atomic>

#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/MemoryLabels.h"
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

    // Where the block came from, without reading memory that is not known to hold its header.
    Owner FindOwner(const void* block) const;
    bool Release(void* block, bool reportInvalid);
    bool CreateBlockLocked();
    MemoryManager& Manager() const;

    BlockRecord* m_Blocks;
    std::atomic<int32_t> m_CurrentBlock{-1};
    std::atomic<int32_t> m_BlockCount{0};
    std::atomic<int32_t> m_OverflowBlocks{0};
    int32_t m_BlockSize;
    int32_t m_MaxBlockCount;
    mutable Mutex m_Mutex;
    std::atomic<int32_t> m_FrameIndex{0};
    std::atomic<int32_t> m_FrameLiveBlocks[4] = {};
    MemoryManager* m_Manager;
};
