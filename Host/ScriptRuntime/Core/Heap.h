#pragma once
// Inside the heap: what the collector, the liveness walk and the handle table need of it.
#include <functional>
#include <vector>

#include "Host/ScriptRuntime/Core/Object.h"

namespace sr {

constexpr int kHeapShardCount = 16;

// Calls `visit` with every live object while holding every shard's lock (no object is added or
// removed meanwhile). Meant for a stopped world. Small boxes of values without references are
// kept out of the lists (they come from per-thread block caches): neither this nor the count
// sees them.
void ForEachLiveObject(const std::function<void(Object*)>& visit);
size_t LiveObjectCount();

// The calling thread's cache of those small boxes' blocks: its size, and giving the blocks back.
// The runtime's clean-up empties the main thread's cache, as the engine's memory may be shut down
// before the thread ends (a block freed then would be lost).
size_t CachedBlockCount();
void ReleaseCachedBlocks();

// The pages objects of up to kLargestPagedObject bytes with their prefix are carved from (see
// Heap.cpp), over all shards, and giving back those that hold no object (each of a shard's sizes
// keeps its last page with room while objects come and go, and each shard up to two emptied spare
// pages, which the count leaves out). The runtime's clean-up gives them back for the same reason
// as the cached blocks.
constexpr size_t kObjectPageSize = 64 * 1024;
constexpr size_t kLargestPagedObject = 256;
constexpr size_t kPagedObjectSizeCount = 7; // 64 to 256 bytes in steps of 32
size_t ObjectPageCount();
void ReleaseEmptyObjectPages();

// Every registered StaticRef slot.
void ForEachStaticRoot(const std::function<void(Object*)>& visit);

// Objects whose last reference went while they still need their finaliser; the main thread
// runs them (the player loop does, after the script message step). Returns how many ran.
int RunPendingFinalizers();
size_t PendingFinalizerCount();

// Bytes of tracked (reference-holding) objects allocated since the last collection.
size_t TrackedBytesSinceCollection();
void ResetTrackedBytes();

void TraceObject(Object* object, Visitor& visitor);
void ClearObjectRefs(Object* object);
// The references at a class's reference offsets from `base`: an object, or where the box of a
// value would start (a value element's data minus the 16-byte header).
void TraceRefOffsets(const ClassInfo& cls, char* base, Visitor& visitor);
void ClearRefOffsets(const ClassInfo& cls, char* base);

// Weak handle support: called with the object about to be destroyed.
void ClearWeakHandlesTo(Object* object);

} // namespace sr
