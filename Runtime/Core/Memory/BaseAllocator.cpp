/*
 * Numbers the allocators, keeps their usage counters and writes the header in front of heap
 * blocks. A deallocation must be registered with the same amounts as its allocation, or the totals
 * drift. Place must keep to the layout that Size, PaddingOf and Raw read back.
 */
#include "Runtime/Core/Memory/BaseAllocator.h"

#include <cstring>

#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
std::atomic<uint32_t> g_NextAllocatorIdentifier{16};
}

// fetch_add returns the old value, so the first allocator gets 16 + 1 = 17.
BaseAllocator::BaseAllocator(const char* name)
    : m_Name(name), m_AllocatorIdentifier(g_NextAllocatorIdentifier.fetch_add(1, std::memory_order_relaxed) + 1)
{
}

void* BaseAllocator::operator new(size_t size)
{
    return AllocateMemory(size, kDefaultMemoryAlignment, kMemNewDelete, kAllocateOptionNone, __FILE__, __LINE__);
}

void BaseAllocator::operator delete(void* block) noexcept
{
    FreeMemoryNoThrow(block, kMemNewDelete);
}

// False means Contains rejected the block, which is left untouched.
bool BaseAllocator::TryDeallocate(void* block)
{
    if (!Contains(block))
        return false;
    Deallocate(block);
    return true;
}

void BaseAllocator::RegisterAllocation(uint64_t size, uint64_t bookKeeping, uint64_t reserved)
{
    Add(m_AllocatedBytes, int64_t(size));
    Add(m_BookKeepingBytes, int64_t(bookKeeping));
    Add(m_ReservedBytes, int64_t(reserved));
    // Must follow the add to m_AllocatedBytes, which it compares with the peak.
    UpdatePeak();
    m_NumAllocations.store(m_NumAllocations.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

void BaseAllocator::RegisterDeallocation(uint64_t size, uint64_t bookKeeping, uint64_t reserved)
{
    // The negative delta wraps as unsigned, so adding it subtracts.
    Add(m_AllocatedBytes, -int64_t(size));
    Add(m_BookKeepingBytes, -int64_t(bookKeeping));
    Add(m_ReservedBytes, -int64_t(reserved));
    m_NumAllocations.store(m_NumAllocations.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
}

namespace AllocationHeader
{
// With raw on a 16-byte boundary, size 100 and alignment 16, padding is 8, the block starts at raw
// + 16 and the word is 201.
void* Place(void* raw, uint64_t size, int32_t alignment)
{
    const uint32_t padding = Padding(raw, alignment);
    char* block = static_cast<char*>(raw) + padding + 8;
    uint64_t word = size << 1;
    if (padding)
    {
        if (padding == 8)
        {
            const uint64_t fill = 0xAAAAAAAAAAAAAAAAull;
            std::memcpy(raw, &fill, sizeof(fill));
        }
        else
        {
            std::memset(raw, 0xAA, padding);
        }
        const uint32_t length = padding;
        // Written after the fill, since it occupies the last four padding bytes.
        std::memcpy(block - 12, &length, sizeof(length));
        word |= 1;
    }
    std::memcpy(block - 8, &word, sizeof(word));
    return block;
}
}
