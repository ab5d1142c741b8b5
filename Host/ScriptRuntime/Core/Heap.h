#pragma once
// Inside the heap: what the collector, the liveness walk and the handle table need of it.
#include <functional>
#include <vector>

#include "Host/ScriptRuntime/Core/Object.h"

namespace sr {

constexpr int kHeapShardCount = 16;

// Calls `visit` with every live object while holding every shard's lock (no object is added or
// removed meanwhile). Meant for a stopped world.
void ForEachLiveObject(const std::function<void(Object*)>& visit);
size_t LiveObjectCount();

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

// Weak handle support: called with the object about to be destroyed.
void ClearWeakHandlesTo(Object* object);

} // namespace sr
