/*
 * Forwards to malloc, realloc and free, and returns null for a 64-bit size that size_t cannot hold
 * instead of truncating it.
 */
#pragma once
// The C library underneath the heap allocators.
#include <cstdint>
#include <cstdlib>

struct LowLevelAllocator
{
    static void* Malloc(uint64_t size) { return size > SIZE_MAX ? nullptr : std::malloc(size_t(size)); }
    static void* Realloc(void* block, uint64_t size) { return size > SIZE_MAX ? nullptr : std::realloc(block, size_t(size)); }
    static void Free(void* block) { std::free(block); }
};
