/*
 * The wrappers forward to one process-wide table of function pointers, g_Hooks, which starts out
 * as the engine's table. Installing hooks copies the caller's struct, so that struct may be a
 * local. A block has to go back through the table that gave it and through the free function of
 * the same kind.
 */
#include "Runtime/Navigation/NavMesh/NavAllocHooks.h"

#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
constexpr int32_t kNavAlignment = 16;

void* EngineAllocate(size_t size)
{
    return AllocateMemory(size, kNavAlignment, kMemAI, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
}

void EngineFree(void* block)
{
    FreeMemory(block, kMemAI);
}

void* EngineReallocate(void* block, size_t size)
{
    return ReallocateMemory(block, size, kNavAlignment, kMemAI, kAllocateOptionReturnNullIfOutOfMemory, __FILE__,
                            __LINE__);
}

// A job's scratch lives no longer than the job, on whichever worker runs it.
void* EngineTempAllocate(size_t size)
{
    return AllocateMemory(size, kNavAlignment, kMemTempJobAlloc, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
}

// The label matches the one in EngineTempAllocate, so scratch goes back through NavTempFree, not
// NavFree.
void EngineTempFree(void* block)
{
    FreeMemory(block, kMemTempJobAlloc);
}

constexpr NavAllocHooks kEngineHooks = {&EngineAllocate, &EngineFree, &EngineTempAllocate, &EngineTempFree, &EngineReallocate};

// Installed and cleared on the main thread while no query runs.
NavAllocHooks g_Hooks = kEngineHooks;
} // namespace

// Swap tables only while no block is live, or the new free receives blocks from the old allocate.
void SetNavAllocHooks(const NavAllocHooks* hooks)
{
    g_Hooks = hooks != nullptr ? *hooks : kEngineHooks;
}

void* NavAlloc(size_t size)
{
    return g_Hooks.allocate(size);
}

void NavFree(void* block)
{
    if (block != nullptr)
        g_Hooks.free(block);
}

// Unlike in NavFree, a null block reaches the hook.
void* NavRealloc(void* block, size_t size)
{
    return g_Hooks.reallocate(block, size);
}

void* NavTempAlloc(size_t size)
{
    return g_Hooks.tempAllocate(size);
}

void NavTempFree(void* block)
{
    if (block != nullptr)
        g_Hooks.tempFree(block);
}
