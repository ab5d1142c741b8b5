#pragma once
// The physics kit's memory from the engine's: 16-aligned blocks under the memory label "Physics"
// (35). Any thread the kit uses calls it; the count of live blocks is atomic and lets start-up and
// shutdown show that nothing of the kit is left.
#include <atomic>
#include <cstdint>

#include "Host/PhysicsKit/Foundation.h"

class KitAllocator : public physicskit::AllocatorCallback
{
public:
    void* allocate(size_t size, const char* typeName, const char* file, int line) override;
    void deallocate(void* block) override;
    int64_t GetLiveBlockCount() const { return m_LiveBlocks.load(std::memory_order_relaxed); }

private:
    std::atomic<int64_t> m_LiveBlocks{0};
};

// The process's one kit allocator.
KitAllocator& GetKitAllocator();
