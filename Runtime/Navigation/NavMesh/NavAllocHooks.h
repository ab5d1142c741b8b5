#pragma once
// The five process-wide allocation hooks every allocation of the mesh layer goes through. By
// default they are the engine's allocator under the "AI" label, 16-aligned, answering null when
// memory runs out (the caller then reports no memory); tests install their own to count blocks
// and to make allocations fail.
#include <cstddef>

struct NavAllocHooks
{
    void* (*allocate)(size_t size);
    void (*free)(void* block);
    void* (*tempAllocate)(size_t size);
    void (*tempFree)(void* block);
    void* (*reallocate)(void* block, size_t size);
};

// Null puts the engine's allocator back.
void SetNavAllocHooks(const NavAllocHooks* hooks);

void* NavAlloc(size_t size);
void NavFree(void* block);
void* NavRealloc(void* block, size_t size);
// Scratch of one job (carving), released before the job returns.
void* NavTempAlloc(size_t size);
void NavTempFree(void* block);
