#pragma once
// Counts the engine's own allocations in this benchmark executable: the linker wraps the memory
// entry points that call sites reach out of line (the fast half when it serves a block, the
// general half, the aligned and the reallocating entries), and every block served adds one.
// A label-1 request that the calling thread's temporary stack serves in place is no call and
// is not seen: count on a thread without that stack (CountEngineAllocationsOffTheStack) to see
// every request.
#include <cstdint>
#include <functional>

uint64_t GetEngineAllocationCount();

// The engine allocations the work makes, run on a thread of its own that has no temporary
// stack, so that every request, label 1 too, goes through the counted entry points.
uint64_t CountEngineAllocationsOffTheStack(const std::function<void()>& work);
