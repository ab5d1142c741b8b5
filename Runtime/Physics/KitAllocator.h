#pragma once
// The physics kit's memory from the engine's: 16-aligned blocks under the memory label "Physics"
// (35). Any thread the kit uses calls it; the counts of live blocks and of all allocations are
// atomic: they let start-up and shutdown show that nothing of the kit is left, and a caller show
// that an operation allocates nothing.
#include <atomic>
#include <cstdint>

#include "Host/PhysicsKit/Foundation.h"

class KitAllocator : public physicskit::AllocatorCallback
{
public:
    void* allocate(size_t size, const char* typeName, const char* file, int line) override;
    void deallocate(void* block) override;
    int64_t GetLiveBlockCount() const { return m_LiveBlocks.load(std::memory_order_relaxed); }
    // Every block handed out so far, freed or not.
    int64_t GetAllocationCount() const { return m_Allocations.load(std::memory_order_relaxed); }
    // While set, every request fails as when the engine's memory runs out (off unless a test sets it).
    void SetOutOfMemory(bool outOfMemory) { m_OutOfMemory.store(outOfMemory, std::memory_order_relaxed); }

private:
    std::atomic<bool> m_OutOfMemory{false};
    std::atomic<int64_t> m_LiveBlocks{0};
    std::atomic<int64_t> m_Allocations{0};
};

// The process's one kit allocator.
KitAllocator& GetKitAllocator();
