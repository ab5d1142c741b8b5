/*
 * Routes allocations to one installed allocator held in an atomic pointer. Without one, GeoAlloc
 * gives null and GeoFree does nothing, so blocks must be freed before the allocator is removed.
 */
#include "Host/GIKit/GeoAllocator.h"

#include <cstdlib>

namespace gikit
{
namespace
{
std::atomic<AnsiAllocator*> g_Allocator{nullptr};
}

void* AnsiAllocator::Allocate(size_t size, size_t alignment)
{
    if (size == 0)
        return nullptr;
    // aligned_alloc wants the size a multiple of the alignment.
    size_t rounded = (size + alignment - 1) & ~(alignment - 1);
    // Rounding a size near the top of size_t wraps to a small number, which would yield too small
    // a block.
    if (rounded < size)
        return nullptr;
    void* block = std::aligned_alloc(alignment, rounded);
    if (block)
    {
        m_BlockCount.fetch_add(1);
        size_t largest = m_LargestBlock.load();
        // A failed exchange reloads largest, so the loop ends once this size is stored or another
        // thread has stored one at least as large.
        while (size > largest && !m_LargestBlock.compare_exchange_weak(largest, size))
        {
        }
    }
    return block;
}

void AnsiAllocator::Free(void* block)
{
    if (!block)
        return;
    std::free(block);
    m_BlockCount.fetch_sub(1);
}

void SetGlobalAllocator(AnsiAllocator* allocator)
{
    g_Allocator.store(allocator);
}

AnsiAllocator* GetGlobalAllocator()
{
    return g_Allocator.load();
}

void* GeoAlloc(size_t size, size_t alignment)
{
    AnsiAllocator* allocator = g_Allocator.load();
    return allocator ? allocator->Allocate(size, alignment) : nullptr;
}

void GeoFree(void* block)
{
    if (AnsiAllocator* allocator = g_Allocator.load())
        allocator->Free(block);
}
} // namespace gikit
