#pragma once
// The five process-wide allocation hooks every allocation of the mesh layer goes through. The
// navigation manager installs them ("AI" label, alignment 16) and clears them; with none
// installed every allocation fails and the caller reports no memory.
#include <cstddef>

struct NavAllocHooks
{
    void* (*allocate)(size_t size);
    void (*free)(void* block);
    void* (*tempAllocate)(size_t size);
    void (*tempFree)(void* block);
    void* (*reallocate)(void* block, size_t size);
};

// Null clears them.
void SetNavAllocHooks(const NavAllocHooks* hooks);

void* NavAlloc(size_t size);
void NavFree(void* block);
void* NavRealloc(void* block, size_t size);
