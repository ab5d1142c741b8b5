// Interim entry points over the C library until the memory manager and its allocators land.
#include "Runtime/Core/Memory/MemoryManager.h"

#include <cstdlib>
#include <cstring>

namespace
{
int32_t RoundAlignment(int32_t alignment)
{
    return alignment == 0 ? 0 : ((alignment - 1) | 15) + 1;
}
}

void* AllocateMemory(uint64_t size, int32_t alignment, MemoryLabel, int32_t, const char*, int32_t)
{
    if (size == 0)
        size = 1;
    const int32_t align = RoundAlignment(alignment) < 16 ? 16 : RoundAlignment(alignment);
    void* block = nullptr;
    if (posix_memalign(&block, size_t(align), size_t(size)) != 0)
        return nullptr;
    return block;
}

void* AllocateMemoryAligned(uint64_t size, MemoryLabel label, int32_t alignment, const char* file, int32_t line)
{
    return AllocateMemory(size, alignment, label, kAllocateOptionNone, file, line);
}

void* ReallocateMemory(void* block, uint64_t size, int32_t alignment, MemoryLabel label, int32_t options, const char* file,
                       int32_t line)
{
    if (!block)
        return AllocateMemory(size, alignment, label, options, file, line);
    if (size == 0)
    {
        FreeMemory(block, label);
        return nullptr;
    }
    return realloc(block, size_t(size));
}

void FreeMemory(void* block, MemoryLabel)
{
    free(block);
}

void FreeMemoryNoThrow(void* block, MemoryLabel label) noexcept
{
    FreeMemory(block, label);
}

void MemoryManager::ThreadInitialize(uint64_t) {}
void MemoryManager::ThreadCleanup() {}
void MemoryManager::FrameMaintenance(bool) {}

MemoryManager& GetMemoryManager()
{
    static MemoryManager manager;
    return manager;
}

void InitializeMemoryForMainThread()
{
    GetMemoryManager().ThreadInitialize(0);
}

void CleanupMemoryForThread()
{
    GetMemoryManager().ThreadCleanup();
}
