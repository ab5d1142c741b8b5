/*
 * Counts the blocks the engine's memory entry points hand out, by standing between the callers and
 * the real functions. Each wrapper forwards its arguments unchanged and passes the result through
 * Counted, which adds to one counter shared by all threads. A caller takes the difference of two
 * readings, as CountEngineAllocationsOffTheStack does.
 */
#include "Runtime/Animation/Clip/Benchmarks/HeapCounted/EngineAllocationCounter.h"

#include <atomic>
#include <thread>

#include "Runtime/Core/Memory/MemoryManager.h"

// The linker's --wrap names for the memory entry points (Runtime/Animator/CMakeLists.txt).
extern "C"
{
// With --wrap, a __real_ name leads to the original function. The mangled names spell out the
// parameter types, here m, i, i for unsigned long, int, int, so a changed signature needs new
// names here and in the linker options.
void* __real__Z21TryAllocateMemoryFastmii(uint64_t size, int32_t alignment, MemoryLabel label);
void* __real__Z21AllocateMemoryGeneralmiiiPKci(uint64_t size, int32_t alignment, MemoryLabel label, int32_t options,
                                               const char* file, int32_t line);
void* __real__Z21AllocateMemoryAlignedmiiPKci(uint64_t size, MemoryLabel label, int32_t alignment, const char* file,
                                              int32_t line);
void* __real__Z16ReallocateMemoryPvmiiiPKci(void* block, uint64_t size, int32_t alignment, MemoryLabel label,
                                            int32_t options, const char* file, int32_t line);
}

namespace
{
std::atomic<uint64_t> g_EngineAllocations{0};

void* Counted(void* block)
{
    // A null result adds nothing, so a request passed from the fast half to the general one counts
    // once.
    if (block)
        g_EngineAllocations.fetch_add(1, std::memory_order_relaxed);
    return block;
}
} // namespace

uint64_t GetEngineAllocationCount()
{
    return g_EngineAllocations.load(std::memory_order_relaxed);
}

uint64_t CountEngineAllocationsOffTheStack(const std::function<void()>& work)
{
    uint64_t count = 0;
    // A thread the memory manager never initialised: it has no temporary stack of its own.
    std::thread thread([&] {
        // Read inside the thread, so that starting the thread is not counted. Allocations other
        // threads make meanwhile are included.
        const uint64_t before = GetEngineAllocationCount();
        work();
        count = GetEngineAllocationCount() - before;
    });
    // The join must come before the return: it makes the thread's write to count visible here.
    thread.join();
    return count;
}

extern "C"
{
// A null answer sends the caller on to the general half, which counts what it serves.
void* __wrap__Z21TryAllocateMemoryFastmii(uint64_t size, int32_t alignment, MemoryLabel label)
{
    return Counted(__real__Z21TryAllocateMemoryFastmii(size, alignment, label));
}

void* __wrap__Z21AllocateMemoryGeneralmiiiPKci(uint64_t size, int32_t alignment, MemoryLabel label, int32_t options,
                                               const char* file, int32_t line)
{
    return Counted(__real__Z21AllocateMemoryGeneralmiiiPKci(size, alignment, label, options, file, line));
}

void* __wrap__Z21AllocateMemoryAlignedmiiPKci(uint64_t size, MemoryLabel label, int32_t alignment, const char* file,
                                              int32_t line)
{
    // Label and alignment come in the opposite order to the other entries.
    return Counted(__real__Z21AllocateMemoryAlignedmiiPKci(size, label, alignment, file, line));
}

void* __wrap__Z16ReallocateMemoryPvmiiiPKci(void* block, uint64_t size, int32_t alignment, MemoryLabel label,
                                            int32_t options, const char* file, int32_t line)
{
    // A successful reallocation adds one, even if the block did not move.
    return Counted(__real__Z16ReallocateMemoryPvmiiiPKci(block, size, alignment, label, options, file, line));
}
}
