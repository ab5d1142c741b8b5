/*
 * Defines the C allocation functions so that they forward to glibc's own entry points and count
 * the calls on the way. Counted does the counting for all of them in two process-wide totals,
 * which the getters read.
 */
#include "Runtime/Core/GameObjects/Benchmarks/HeapCounted/AllocationCounter.h"

#include <atomic>
#include <cerrno>
#include <cstddef>

// Calling malloc itself from the wrappers below would lead straight back into them.
extern "C"
{
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
}

namespace
{
std::atomic<uint64_t> g_Allocations{0};
std::atomic<uint64_t> g_LargeAllocations{0};
constexpr size_t kLargeAllocationSize = 1024;

void* Counted(void* block, size_t size)
{
    // Relaxed order is enough, since the totals guard no other data. A failed allocation is
    // counted too.
    g_Allocations.fetch_add(1, std::memory_order_relaxed);
    // The limit is inclusive: 1024 bytes count as large, 1023 do not.
    if (size >= kLargeAllocationSize)
        g_LargeAllocations.fetch_add(1, std::memory_order_relaxed);
    return block;
}
} // namespace

uint64_t GetHeapAllocationCount()
{
    return g_Allocations.load(std::memory_order_relaxed);
}

uint64_t GetLargeHeapAllocationCount()
{
    return g_LargeAllocations.load(std::memory_order_relaxed);
}

extern "C"
{
void* malloc(size_t size)
{
    return Counted(__libc_malloc(size), size);
}

void* calloc(size_t count, size_t size)
{
    return Counted(__libc_calloc(count, size), count * size);
}

void* realloc(void* block, size_t size)
{
    return Counted(__libc_realloc(block, size), size);
}

void* memalign(size_t alignment, size_t size)
{
    return Counted(__libc_memalign(alignment, size), size);
}

void* aligned_alloc(size_t alignment, size_t size)
{
    return Counted(__libc_memalign(alignment, size), size);
}

int posix_memalign(void** out, size_t alignment, size_t size)
{
    // A power of two shares no bit with its predecessor: 16 & 15 is 0, but 24 & 23 is 16 and is
    // refused, uncounted.
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void* block = Counted(__libc_memalign(alignment, size), size);
    if (!block)
        return ENOMEM;
    *out = block;
    return 0;
}
}
