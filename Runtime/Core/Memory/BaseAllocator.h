#pragma once
// The common interface of every allocator the memory manager routes to, and the statistics each
// keeps. Counters are atomics updated with plain relaxed loads and stores by whoever holds the
// allocator's own lock (or owns it, for per-thread allocators), so reading them from another
// thread for a report is race-free without costing anything on the allocation path.
#include <atomic>
#include <cstddef>
#include <cstdint>

class StackAllocator;

class BaseAllocator
{
public:
    explicit BaseAllocator(const char* name);
    virtual ~BaseAllocator() = default;
    BaseAllocator(const BaseAllocator&) = delete;
    BaseAllocator& operator=(const BaseAllocator&) = delete;

    // Allocators made with new are freed under label 8, as the deleting destructor does.
    static void* operator new(size_t size);
    static void operator delete(void* block) noexcept;
    static void* operator new(size_t, void* place) noexcept { return place; }
    static void operator delete(void*, void*) noexcept {}

    virtual void* Allocate(uint64_t size, int32_t alignment) = 0;
    virtual void* Reallocate(void* block, uint64_t size, int32_t alignment) = 0;
    virtual void Deallocate(void* block) = 0;
    virtual bool TryDeallocate(void* block);
    virtual bool Contains(const void* block) const = 0;
    virtual uint64_t GetPtrSize(const void* block) const = 0;
    virtual bool IsAssigned() const { return true; }
    virtual bool CheckIntegrity() { return true; }
    virtual uint64_t GetAllocatedMemorySize() const { return m_AllocatedBytes.load(std::memory_order_relaxed); }
    virtual uint64_t GetReservedMemorySize() const { return m_ReservedBytes.load(std::memory_order_relaxed); }
    virtual uint64_t GetPeakAllocatedMemorySize() const { return m_PeakAllocatedBytes.load(std::memory_order_relaxed); }
    virtual uint64_t GetBookKeepingMemorySize() const { return m_BookKeepingBytes.load(std::memory_order_relaxed); }
    virtual int32_t GetNumberOfAllocations() const { return m_NumAllocations.load(std::memory_order_relaxed); }
    virtual void ThreadInitialize(StackAllocator*) {}
    virtual void ThreadCleanup() {}
    virtual void FrameMaintenance(bool /*cleanup*/) {}

    const char* GetName() const { return m_Name; }
    uint32_t GetAllocatorIdentifier() const { return m_AllocatorIdentifier; }

protected:
    // Callers hold the allocator's lock (or are the only thread using it).
    void RegisterAllocation(uint64_t size, uint64_t bookKeeping, uint64_t reserved);
    void RegisterDeallocation(uint64_t size, uint64_t bookKeeping, uint64_t reserved);
    // The new value.
    static uint64_t Add(std::atomic<uint64_t>& counter, int64_t delta)
    {
        const uint64_t value = counter.load(std::memory_order_relaxed) + uint64_t(delta);
        counter.store(value, std::memory_order_relaxed);
        return value;
    }
    void UpdatePeak() { UpdatePeak(m_AllocatedBytes.load(std::memory_order_relaxed)); }
    // With the allocated bytes just stored, sparing their reload.
    void UpdatePeak(uint64_t allocated)
    {
        if (allocated > m_PeakAllocatedBytes.load(std::memory_order_relaxed))
            m_PeakAllocatedBytes.store(allocated, std::memory_order_relaxed);
    }

    const char* m_Name;
    uint32_t m_AllocatorIdentifier;
    std::atomic<int32_t> m_NumAllocations{0};
    std::atomic<uint64_t> m_AllocatedBytes{0};
    std::atomic<uint64_t> m_ReservedBytes{0};
    std::atomic<uint64_t> m_PeakAllocatedBytes{0};
    std::atomic<uint64_t> m_BookKeepingBytes{0};
};

// Alignment rounded up to a multiple of 16 on the sign-extended value: 1-16 give 16, 17-32 give
// 32, 0 stays 0.
inline int32_t RoundAlignmentTo16(int32_t alignment)
{
    return int32_t(((int64_t(alignment) - 1) | 15) + 1);
}

// The common block header of the heap allocators: the word before the block holds the
// requested size shifted left by one, bit 0 set when padding precedes the header; the padding
// length is then the 32-bit value just before that word, and the padding is filled with 0xAA.
namespace AllocationHeader
{
inline uint64_t RawSize(uint64_t size, int32_t alignment) { return size + uint64_t(alignment - 1) + 8; }
inline uint32_t Padding(const void* raw, int32_t alignment)
{
    return uint32_t(uint64_t(alignment - 1) & (uint64_t(0) - reinterpret_cast<uintptr_t>(raw) - 8));
}
void* Place(void* raw, uint64_t size, int32_t alignment);
inline uint64_t Size(const void* block) { return static_cast<const uint64_t*>(block)[-1] >> 1; }
inline uint32_t PaddingOf(const void* block)
{
    const uint64_t word = static_cast<const uint64_t*>(block)[-1];
    return (word & 1) ? reinterpret_cast<const uint32_t*>(static_cast<const char*>(block) - 8)[-1] : 0;
}
inline void* Raw(void* block) { return static_cast<char*>(block) - PaddingOf(block) - 8; }
}
