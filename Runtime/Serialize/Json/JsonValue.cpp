/*
 * Serves the JSON tree's memory requests from the temporary label, which allocation, resizing and
 * freeing must all name alike, and logs nodes of an unexpected kind.
 */
#include "Runtime/Serialize/Json/JsonValue.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/LogAssert.h"

namespace
{
constexpr int32_t kJsonAlignment = 16;
}

void* JsonValueAllocator::Malloc(size_t size)
{
    return size == 0 ? nullptr : KV_MALLOC_ALIGNED(kMemTempAlloc, size, kJsonAlignment);
}

void* JsonValueAllocator::Realloc(void* original, size_t, size_t newSize)
{
    // Resizing to zero frees the block and gives null, matching what Malloc returns for zero
    // bytes.
    if (newSize == 0)
    {
        Free(original);
        return nullptr;
    }
    return ::ReallocateMemory(original, newSize, kJsonAlignment, kMemTempAlloc, kAllocateOptionNone, __FILE__, __LINE__);
}

void JsonValueAllocator::Free(void* block)
{
    if (block)
        ::FreeMemory(block, kMemTempAlloc);
}

void LogUnexpectedJsonNodeType()
{
    LogMessage("Unexpected node type.", 0, "", 273, kLogModeError, 0, 0, 0);
}
