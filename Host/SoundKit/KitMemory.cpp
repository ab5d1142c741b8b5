/*
 * Keeps one atomic pointer to the current memory callbacks, which falls back to the C heap when
 * null is installed.
 */
#include "Host/SoundKit/KitMemory.h"

#include <atomic>
#include <cstdlib>

namespace soundkit {
namespace {

void* HeapAllocate(size_t bytes, MemoryType)
{
    // malloc(0) may return null, which KitAllocator would report as bad_alloc.
    return std::malloc(bytes ? bytes : 1);
}

void HeapRelease(void* block, MemoryType)
{
    std::free(block);
}

constexpr MemoryCallbacks kHeapCallbacks{&HeapAllocate, &HeapRelease};
std::atomic<const MemoryCallbacks*> g_Callbacks{&kHeapCallbacks};

} // namespace

void SetMemoryCallbacks(const MemoryCallbacks* callbacks)
{
    g_Callbacks.store(callbacks ? callbacks : &kHeapCallbacks, std::memory_order_release);
}

const MemoryCallbacks& CurrentMemoryCallbacks()
{
    return *g_Callbacks.load(std::memory_order_acquire);
}

} // namespace soundkit
