#pragma once
// The cycle collector (trial deletion over the tracked objects) and the liveness walk that the
// unused-asset collection uses. Both run on the main thread at a safe point, outside script
// code, with the world stopped.
#include <cstddef>
#include <cstdint>

#include "Host/ScriptRuntime/Core/Object.h"

namespace sr {

struct CollectionStats
{
    bool ran = false;
    size_t examined = 0;  // tracked objects looked at
    size_t garbage = 0;   // cyclic garbage freed
    size_t finalized = 0; // finalisers run on cyclic garbage
};

// One full collection; waits as long as it takes for attached workers to park (tests and tools:
// a worker in a loop without a safe point holds it up for good).
CollectionStats CollectGarbage();
// The collection the engine's main thread makes (after a scene load, at shutdown): it waits for
// attached workers no longer than the schedule's park timeout. When one has not reached a safe
// point by then nothing is collected now; the collection is requested, so the periodic check of a
// later frame makes it.
CollectionStats CollectGarbageOrDefer();
// GC.Collect() from script: the collection runs at the next safe point.
void RequestGarbageCollection();
// When the periodic check collects: once the tracked allocation since the last collection
// passed the threshold, once the interval has gone by since the last collection, or when script
// code asked for one.
struct CollectionSchedule
{
    size_t thresholdBytes = size_t(8) << 20;
    double intervalSeconds = 60.0;
    int parkTimeoutMilliseconds = 5; // a worker that does not park in time skips the run
};
void SetCollectionSchedule(const CollectionSchedule& schedule);
CollectionSchedule GetCollectionSchedule();

// The periodic check at the end of a frame, on the main thread. Time comes from the machine
// clock (GetTimeSinceStartup). A run skipped because a worker did not park stays due, so the next
// check tries again; skipping is safe, as counting has freed all acyclic garbage already.
CollectionStats CollectGarbageIfDue();

// The liveness walk: reports every reachable object whose class is (or derives from) the
// filter, in batches through `found`. Its world stop is bounded as the collection's is: when a
// worker does not park within the schedule's park timeout, `LivenessCalculationBegin` gives up
// and answers null, nothing is walked and no hook runs (the other calls take null and do
// nothing), so the caller knows nothing of what scripts hold and tries again later.
using LivenessFoundCallback = void (*)(Object** objects, int32_t count, void* user);
using LivenessHook = void (*)();
struct LivenessState;
LivenessState* LivenessCalculationBegin(const ClassInfo* filter, int32_t maxCount, LivenessFoundCallback found,
                                        void* user, LivenessHook beginHook, LivenessHook endHook);
void LivenessCalculationFromRoot(Object* root, LivenessState* state);
void LivenessCalculationFromStatics(LivenessState* state);
void LivenessCalculationEnd(LivenessState* state);

} // namespace sr
