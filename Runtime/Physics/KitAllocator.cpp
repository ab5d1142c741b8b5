/*
 * Forwards the kit's memory requests to the engine's memory manager and counts only blocks really
 * handed out, so failed requests and null frees leave the counts unchanged.
 */
#include "Runtime/Physics/KitAllocator.h"

#include "Runtime/Core/Memory/MemoryManager.h"

void* KitAllocator::allocate(size_t size, const char*, const char*, int)
{
    if (m_OutOfMemory.load(std::memory_order_relaxed))
        return nullptr;
    void* block = AllocateMemory(size, 16, kMemPhysics, 0, __FILE__, __LINE__);
    if (block)
    {
        // Relaxed order is enough: the counters are plain tallies and publish no other data.
        m_LiveBlocks.fetch_add(1, std::memory_order_relaxed);
        m_Allocations.fetch_add(1, std::memory_order_relaxed);
    }
    return block;
}

void KitAllocator::deallocate(void* block)
{
    if (!block)
        return;
    m_LiveBlocks.fetch_sub(1, std::memory_order_relaxed);
    FreeMemory(block, kMemPhysics);
}

KitAllocator& GetKitAllocator()
{
    static KitAllocator allocator;
    return allocator;
}
