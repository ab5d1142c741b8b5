#pragma once
// A thread's private stack of temporary memory (label 1 "TempAlloc"): an allocation is a
// pointer bump, a free of the top block moves the top back down past every block already
// freed. Requests that do not fit go to the overflow label's allocator (2 on the main thread,
// 3 elsewhere); when the stack is idle between frames it grows to the size that overflowed.
// Used by its own thread only, without locks.
#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/MemoryLabels.h"

class MemoryManager;

class StackAllocator final : public BaseAllocator
{
public:
    // The stack memory comes from the C library at once. The manager resolves the overflow
    // label; null means the process-wide manager.
    StackAllocator(uint64_t capacity, MemoryLabel overflowLabel, const char* name, MemoryManager* manager = nullptr);
    ~StackAllocator() override;

    void* Allocate(uint64_t size, int32_t alignment) override;
    void* Reallocate(void* block, uint64_t size, int32_t alignment) override;
    void Deallocate(void* block) override { TryDeallocate(block); }
    bool TryDeallocate(void* block) override;
    bool Contains(const void* block) const override;
    uint64_t GetPtrSize(const void* block) const override;
    void FrameMaintenance(bool cleanup) override;
    uint64_t GetBookKeepingMemorySize() const override
    {
        return uint64_t(GetNumberOfAllocations()) * kHeaderSize;
    }
    uint64_t GetAllocatedMemorySize() const override { return m_Usage.load(std::memory_order_relaxed) >> kCountBits; }
    uint64_t GetPeakAllocatedMemorySize() const override
    {
        return m_PeakUsage.load(std::memory_order_relaxed) >> kCountBits;
    }
    int32_t GetNumberOfAllocations() const override
    {
        return int32_t(m_Usage.load(std::memory_order_relaxed) & ((uint64_t(1) << kCountBits) - 1));
    }

    // The label-1 fast paths of the memory manager: a 16-aligned block bumped off the stack,
    // the top block popped; everything else takes the general path.
    void* AllocateFast(uint64_t size, int32_t alignment)
    {
        if (alignment <= 16 && size < kMaxStackBlockSize)
            if (void* block = TryBump(size))
                return block;
        return Allocate(size, alignment);
    }
    // The bump alone: a 16-aligned block of 1 to 2^31 - 1 bytes, or null when it does not fit.
    void* TryBump(uint64_t size)
    {
        const uintptr_t block = m_FreePosition + kHeaderSize;
        const uintptr_t end = block + RoundUp16(size);
        if (end > m_StackEnd)
            return nullptr;
        return PushBlock(block, size, end);
    }
    // Pops the block when it is the top block (the top is always live); false otherwise.
    bool TryPop(void* block)
    {
        if (block != m_Top || !block)
            return false;
        const Header* header = HeaderOf(block);
        CountDeallocation(header->sizeWord >> 1);
        m_Top = header->previous;
        if (m_Top && IsFreed(m_Top))
            PopFreedBlocks(); // blocks below freed out of order go too
        else
            m_FreePosition = FreePositionAbove(m_Top);
        return true;
    }
    void DeallocateFast(void* block)
    {
        if (!TryPop(block))
            TryDeallocate(block);
    }

    // Replaces the stack memory by one of the new size, keeping its contents; only while the
    // stack holds no blocks (false otherwise).
    bool Resize(uint64_t capacity);

    uint64_t GetCapacity() const { return m_Capacity; }
    bool IsEmpty() const { return m_Top == nullptr; }
    uint64_t GetOverflowBytes() const { return m_OverflowBytes; }
    uint64_t GetOverflowPeak() const { return m_OverflowPeak; }
    MemoryLabel GetOverflowLabel() const { return m_OverflowLabel; }
    // The capacity frame maintenance grows a stack of this capacity to after this overflow.
    static uint64_t GrownCapacity(uint64_t capacity, uint64_t overflowPeak);

private:
    // Makes the block at this address, ending at `end` (its size rounded up to 16), the new top block.
    char* PushBlock(uintptr_t block, uint64_t size, uintptr_t end)
    {
        char* result = reinterpret_cast<char*>(block);
        Header* header = HeaderOf(result);
        header->previous = m_Top;
        header->sizeWord = uint32_t(size << 1);
        m_Top = result;
        m_FreePosition = end;
        CountAllocation(size);
        return result;
    }
    static uint64_t RoundUp16(uint64_t value) { return (value + 15) & ~uint64_t(15); }
    // The 16-aligned end of the top block, or the stack start.
    uintptr_t FreePositionAbove(const char* top) const
    {
        return top ? RoundUp16(reinterpret_cast<uintptr_t>(top) + SizeOf(top)) : reinterpret_cast<uintptr_t>(m_Stack);
    }
    static constexpr uint64_t kHeaderSize = 16;
    static constexpr uint64_t kMaxStackBlockSize = uint64_t(1) << 31;

    struct Header
    {
        char* previous;
        uint32_t sizeWord; // requested size << 1 | freed
        uint32_t unused;
    };
    static Header* HeaderOf(const void* block)
    {
        return reinterpret_cast<Header*>(const_cast<char*>(static_cast<const char*>(block)) - kHeaderSize);
    }
    static uint64_t SizeOf(const void* block) { return HeaderOf(block)->sizeWord >> 1; }
    static bool IsFreed(const void* block) { return (HeaderOf(block)->sizeWord & 1) != 0; }

    bool InStack(const void* block) const;
    // The live bytes (upper bits) and blocks (lower kCountBits) share one word, so a bump or a
    // pop counts both with one addition; the peak word's upper bits are the peak of the bytes.
    static constexpr int kCountBits = 28;
    static uint64_t UsageOf(uint64_t size) { return (size << kCountBits) + 1; }
    void CountAllocation(uint64_t size)
    {
        const uint64_t usage = m_Usage.load(std::memory_order_relaxed) + UsageOf(size);
        m_Usage.store(usage, std::memory_order_relaxed);
        if (usage > m_PeakUsage.load(std::memory_order_relaxed))
            m_PeakUsage.store(usage, std::memory_order_relaxed);
    }
    void CountDeallocation(uint64_t size)
    {
        m_Usage.store(m_Usage.load(std::memory_order_relaxed) - UsageOf(size), std::memory_order_relaxed);
    }
    void CountResize(uint64_t oldSize, uint64_t size)
    {
        CountDeallocation(oldSize);
        CountAllocation(size);
    }
    void PopFreedBlocks()
    {
        while (m_Top && IsFreed(m_Top))
            m_Top = HeaderOf(m_Top)->previous;
        UpdateFreePosition();
    }
    void UpdateFreePosition()
    {
        m_FreePosition = FreePositionAbove(m_Top);
        m_StackEnd = reinterpret_cast<uintptr_t>(m_Stack) + m_Capacity;
    }
    BaseAllocator* OverflowAllocator() const;
    MemoryManager& Manager() const;

    char* m_Stack;
    uint64_t m_Capacity;
    MemoryLabel m_OverflowLabel;
    char* m_Top = nullptr;
    uintptr_t m_FreePosition = 0; // the 16-aligned end of the top block, or the stack start
    uintptr_t m_StackEnd = 0;
    std::atomic<uint64_t> m_Usage{0};
    std::atomic<uint64_t> m_PeakUsage{0};
    uint64_t m_OverflowBytes = 0;
    uint64_t m_OverflowPeak = 0;
    int32_t m_OverflowBlocks = 0;
    MemoryManager* m_Manager;
};
