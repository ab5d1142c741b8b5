/*
 * Serves the allocator interface from the engine's memory manager, using the same label to
 * allocate and to free.
 */
#include "Runtime/Animator/Evaluation/Allocator.h"

#include "Runtime/Core/Memory/MemoryManager.h"

namespace pelvaro::memory
{
void* PelvaroAllocator::Allocate(size_t size, size_t alignment)
{
    // The option makes exhaustion come back as null, which Construct and ConstructArray test for.
    return AllocateMemory(size, int32_t(alignment), m_Label, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
}

void PelvaroAllocator::Deallocate(void* block)
{
    if (block)
        FreeMemory(block, m_Label);
}
} // namespace pelvaro::memory
