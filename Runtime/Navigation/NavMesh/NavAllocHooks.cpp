#include "Runtime/Navigation/NavMesh/NavAllocHooks.h"

namespace
{
// Installed and cleared on the main thread while no query runs.
NavAllocHooks g_Hooks = {};
} // namespace

void SetNavAllocHooks(const NavAllocHooks* hooks)
{
    g_Hooks = hooks != nullptr ? *hooks : NavAllocHooks {};
}

void* NavAlloc(size_t size)
{
    return g_Hooks.allocate != nullptr ? g_Hooks.allocate(size) : nullptr;
}

void NavFree(void* block)
{
    if (block != nullptr && g_Hooks.free != nullptr)
        g_Hooks.free(block);
}

void* NavRealloc(void* block, size_t size)
{
    return g_Hooks.reallocate != nullptr ? g_Hooks.reallocate(block, size) : nullptr;
}
