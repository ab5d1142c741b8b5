// Trial deletion: every tracked object starts with its reference count; each reference between
// tracked objects is subtracted; what is left over is held from outside. Everything reachable
// from those is alive, the rest is cyclic garbage: finalised, then its references are cleared so
// that counting frees it.
#include "Host/ScriptRuntime/Core/Collector.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "Host/ScriptRuntime/Core/Exception.h"
#include "Host/ScriptRuntime/Core/Heap.h"
#include "Host/ScriptRuntime/Core/Metadata.h"
#include "Host/ScriptRuntime/Core/Threads.h"
#include "Runtime/Core/Threads/MachineClock.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"

namespace sr {

namespace {

// Frees reference cycles that counting alone cannot, and walks reachable objects for callers that
// ask what is still alive. A collection stops the world only while it looks for garbage;
// finalising, clearing references and releasing follow in that order with the world running. The
// request flag and the locked schedule decide whether the periodic check collects. A liveness walk
// instead keeps the world stopped from its begin call to its end call, and marks objects with an
// epoch number instead of flags that need resetting.
std::atomic<bool> g_CollectionRequested{false};

// The schedule and the time of the last collection: main-thread state (the periodic check and
// collections run there), kept under one lock so that settings may come from anywhere.
struct ScheduleState
{
    std::mutex mutex;
    CollectionSchedule schedule;
    double lastCollection = -1.0; // negative: not known yet; the first check starts the interval
};
ScheduleState& GetScheduleState()
{
    // The state is never deleted, so it stays usable while other statics are destroyed at exit.
    static ScheduleState* const state = new ScheduleState();
    return *state;
}

// Restarts the interval. Collect calls this only after its world stop succeeded, so a skipped run
// leaves the old time in place and stays due.
void NoteCollection()
{
    ScheduleState& state = GetScheduleState();
    std::lock_guard lock(state.mutex);
    state.lastCollection = GetTimeSinceStartup();
}

bool InCollection(Object* object)
{
    return PrefixOf(object)->flags.load(std::memory_order_relaxed) & kObjectInCollection;
}

struct SubtractInternal final : Visitor
{
    void Visit(Object* child) override
    {
        // Children outside the collection have no scratch count set for this run, so they must be
        // left alone. For two records that point only at each other, both counts of 1 drop to 0;
        // if a local also holds the first, its count of 2 drops to 1 and marks it as held from
        // outside.
        if (InCollection(child))
            --PrefixOf(child)->scratch;
    }
};

struct MarkReachable final : Visitor
{
    std::vector<Object*>& stack;
    explicit MarkReachable(std::vector<Object*>& s) : stack(s) {}
    void Visit(Object* child) override
    {
        ObjectPrefix* prefix = PrefixOf(child);
        uint16_t flags = prefix->flags.load(std::memory_order_relaxed);
        if ((flags & kObjectInCollection) && !(flags & kObjectReachable))
        {
            // The flag is set before the push, so an object enters the stack at most once and
            // marking ends even on cycles.
            prefix->flags.fetch_or(kObjectReachable, std::memory_order_relaxed);
            stack.push_back(child);
        }
    }
};

// Finds cyclic garbage; the world must be stopped. Each garbage object comes back retained.
std::vector<Object*> FindCyclicGarbage(CollectionStats& stats)
{
    std::vector<Object*> tracked;
    ForEachLiveObject([&](Object* object) {
        ObjectPrefix* prefix = PrefixOf(object);
        if (!(prefix->flags.load(std::memory_order_relaxed) & kObjectTracked))
            return;
        // The subtraction works on this copy, so the real reference count stays untouched.
        prefix->scratch = prefix->count.load(std::memory_order_relaxed);
        prefix->flags.fetch_or(kObjectInCollection, std::memory_order_relaxed);
        tracked.push_back(object);
    });
    stats.examined = tracked.size();

    // Subtraction needs its own pass: every tracked object must have its scratch count and
    // collection flag before the first reference is subtracted.
    SubtractInternal subtract;
    for (Object* object : tracked)
        TraceObject(object, subtract);

    std::vector<Object*> stack;
    MarkReachable mark(stack);
    for (Object* object : tracked)
        if (PrefixOf(object)->scratch > 0)
            mark.Visit(object);
    // An explicit stack replaces recursion, so a long chain of objects cannot exhaust the native
    // stack.
    while (!stack.empty())
    {
        Object* object = stack.back();
        stack.pop_back();
        TraceObject(object, mark);
    }

    std::vector<Object*> garbage;
    for (Object* object : tracked)
    {
        ObjectPrefix* prefix = PrefixOf(object);
        // fetch_and returns the flags from before the change, so one step both reads the reachable
        // mark and removes both marks for the next collection.
        uint16_t flags = prefix->flags.fetch_and(uint16_t(~(kObjectInCollection | kObjectReachable)),
                                                 std::memory_order_relaxed);
        if (!(flags & kObjectReachable))
        {
            Retain(object); // held until its references are cleared
            garbage.push_back(object);
        }
    }
    return garbage;
}

void FinalizeGarbage(const std::vector<Object*>& garbage, CollectionStats& stats)
{
    for (Object* object : garbage)
    {
        ObjectPrefix* prefix = PrefixOf(object);
        // The mark is set before the finaliser runs and the old flags tell whether it was there
        // already, so an object finalised earlier is not finalised again.
        uint16_t flags = prefix->flags.fetch_or(kObjectFinalized, std::memory_order_acq_rel);
        if (!(flags & kObjectFinalizable) || (flags & kObjectFinalized))
            continue;
        // An exception from one finaliser is logged here and goes no further, so the remaining
        // garbage is still finalised and then cleared.
        try
        {
            FrameScope frame("Finalize");
            object->Finalize();
        }
        catch (...)
        {
            Ref<Exception> error = TranslateCurrentException();
            KV_LOG_ERROR(FormatString("Exception in the finaliser of %s: %s", GetFullName(*object->GetClass()).c_str(),
                                      error->MessageUtf8().c_str()));
        }
        // A finaliser that threw is counted too, since control reaches this line after the
        // handler.
        ++stats.finalized;
    }
}

CollectionStats Collect(int parkTimeoutMilliseconds)
{
    CollectionStats stats;
    // A failed stop returns with ran false and leaves the request flag and the interval as they
    // were.
    if (!StopTheWorld(parkTimeoutMilliseconds))
        return stats;
    std::vector<Object*> garbage = FindCyclicGarbage(stats);
    ResumeTheWorld();
    ResetTrackedBytes();
    NoteCollection();
    // The request is dropped before the finalisers run, so a collection that a finaliser asks for
    // stays pending for the next check.
    g_CollectionRequested.store(false);
    stats.ran = true;
    stats.garbage = garbage.size();

    // finalisers run with the world going again: they may take locks workers hold
    FinalizeGarbage(garbage, stats);
    // Clearing one object drops the counts of others in the list, and the extra reference from
    // FindCyclicGarbage keeps those valid until their turn. Two records that point at each other
    // start here with a count of 2 each, fall to 1 after this loop, and are freed by the releases
    // below.
    for (Object* object : garbage)
        ClearObjectRefs(object);
    for (Object* object : garbage)
        Release(object);
    return stats;
}

} // namespace

CollectionStats CollectGarbage()
{
    return Collect(-1);
}

CollectionStats CollectGarbageOrDefer()
{
    CollectionStats stats = Collect(GetCollectionSchedule().parkTimeoutMilliseconds);
    // With the flag raised, the next periodic check tries again whatever the threshold and the
    // interval say.
    if (!stats.ran)
        RequestGarbageCollection();
    return stats;
}

// Only sets an atomic flag, so it does not collect on the calling thread, and several requests
// before a run are served by that one run.
void RequestGarbageCollection()
{
    g_CollectionRequested.store(true);
}

void SetCollectionSchedule(const CollectionSchedule& schedule)
{
    ScheduleState& state = GetScheduleState();
    std::lock_guard lock(state.mutex);
    state.schedule = schedule;
}

// Returns a copy made under the lock, so the caller sees fields that belong to one schedule.
CollectionSchedule GetCollectionSchedule()
{
    ScheduleState& state = GetScheduleState();
    std::lock_guard lock(state.mutex);
    return state.schedule;
}

CollectionStats CollectGarbageIfDue()
{
    double now = GetTimeSinceStartup();
    CollectionSchedule schedule;
    bool intervalPassed;
    {
        // This block ends before Collect is called because NoteCollection locks the same
        // non-recursive mutex; holding it across the call would deadlock.
        ScheduleState& state = GetScheduleState();
        std::lock_guard lock(state.mutex);
        if (state.lastCollection < 0.0)
            state.lastCollection = now;
        schedule = state.schedule;
        // The first check only sets the starting time: with an interval of 60 seconds and a first
        // check at 12, the interval passes at 72.
        intervalPassed = now - state.lastCollection >= schedule.intervalSeconds;
    }
    // One of the three triggers is enough. The flag is only read here, and Collect clears it once
    // the world has stopped.
    if (!g_CollectionRequested.load() && !intervalPassed && TrackedBytesSinceCollection() < schedule.thresholdBytes)
        return {};
    return Collect(schedule.parkTimeoutMilliseconds);
}

// --- Liveness walk ------------------------------------------------------------------------

struct LivenessState
{
    const ClassInfo* filter = nullptr;
    LivenessFoundCallback found = nullptr;
    void* user = nullptr;
    LivenessHook endHook = nullptr;
    uint32_t epoch = 0;
    std::vector<Object*> buffer;
    size_t capacity = 1024;
    std::vector<Object*> stack;
    std::unordered_set<Object*> liveObjects; // filled on the first conservative scan
    bool liveObjectsReady = false;
};

namespace {

// Each walk takes a new number from this counter, so marks left by earlier walks are stale without
// a pass to reset them.
std::atomic<uint32_t> g_LivenessEpoch{0};

void Flush(LivenessState& state)
{
    if (!state.buffer.empty() && state.found)
        state.found(state.buffer.data(), int32_t(state.buffer.size()), state.user);
    // The buffer is emptied even without a callback, so it does not grow over the walk.
    state.buffer.clear();
}

void Reach(LivenessState& state, Object* object)
{
    ObjectPrefix* prefix = PrefixOf(object);
    if (prefix->epoch == state.epoch)
        return;
    // Marked when pushed and not when popped, so an object reachable by several paths is traced
    // and reported once per walk.
    prefix->epoch = state.epoch;
    state.stack.push_back(object);
}

struct LivenessVisitor final : Visitor
{
    LivenessState& state;
    explicit LivenessVisitor(LivenessState& s) : state(s) {}
    void Visit(Object* child) override { Reach(state, child); }
};

// A suspended coroutine frame holds counted locals the tracer does not know; every word of it
// that is the address of a live object keeps that object (over-marking only keeps more alive).
void ScanConservatively(LivenessState& state, std::span<const std::byte> range)
{
    if (!state.liveObjectsReady)
    {
        ForEachLiveObject([&](Object* object) { state.liveObjects.insert(object); });
        state.liveObjectsReady = true;
    }
    // Words are read at pointer-sized steps from the start of the range, and a shorter tail is
    // ignored: with 8-byte pointers, 20 bytes give the offsets 0 and 8.
    for (size_t offset = 0; offset + sizeof(void*) <= range.size(); offset += sizeof(void*))
    {
        Object* candidate;
        std::memcpy(&candidate, range.data() + offset, sizeof(candidate));
        // The word may be any bit pattern, so it is looked up as a plain address and used as an
        // object only when it is found in the set.
        if (state.liveObjects.contains(candidate))
            Reach(state, candidate);
    }
}

void Walk(LivenessState& state)
{
    LivenessVisitor visitor(state);
    while (!state.stack.empty())
    {
        Object* object = state.stack.back();
        state.stack.pop_back();
        const ClassInfo* cls = object->GetClass();
        // The filter limits what is reported, not what is traced, since a matching object may be
        // reachable only through one that does not match.
        if (IsSubclassOf(cls, state.filter))
        {
            state.buffer.push_back(object);
            // With a capacity of 2, five matches arrive as two batches of 2 from here and a last
            // one of 1 from LivenessCalculationEnd.
            if (state.buffer.size() >= state.capacity)
                Flush(state);
        }
        TraceObject(object, visitor);
        if (cls->conservativeRange)
            ScanConservatively(state, cls->conservativeRange(object));
    }
}

} // namespace

// On success the world stays stopped and the caller owns the returned state until it passes it to
// LivenessCalculationEnd.
LivenessState* LivenessCalculationBegin(const ClassInfo* filter, int32_t maxCount, LivenessFoundCallback found,
                                        void* user, LivenessHook beginHook, LivenessHook endHook)
{
    if (!StopTheWorld(GetCollectionSchedule().parkTimeoutMilliseconds))
        return nullptr;
    auto* state = new LivenessState();
    // Without a filter the root class is used, so the subclass test in Walk needs no null case.
    state->filter = filter ? filter : &Object::Class();
    state->found = found;
    state->user = user;
    state->endHook = endHook;
    state->capacity = maxCount > 0 ? size_t(maxCount) : 1024;
    state->buffer.reserve(state->capacity);
    state->epoch = g_LivenessEpoch.fetch_add(1) + 1;
    // After 4294967295 the sum wraps to 0, and the second fetch_add then gives 1.
    if (state->epoch == 0) // wrapped: 0 is the epoch of objects never reached
        state->epoch = g_LivenessEpoch.fetch_add(1) + 1;
    if (beginHook)
        beginHook();
    return state;
}

// May be called for several roots in one walk; the shared epoch keeps objects reached from an
// earlier root from being reported again.
void LivenessCalculationFromRoot(Object* root, LivenessState* state)
{
    if (!root || !state)
        return;
    Reach(*state, root);
    Walk(*state);
}

void LivenessCalculationFromStatics(LivenessState* state)
{
    if (!state)
        return;
    ForEachStaticRoot([&](Object* object) { Reach(*state, object); });
    Walk(*state);
}

// The last partial batch goes out before the end hook runs, and the world resumes only after the
// state is gone. Leaving out this call after a successful begin would keep the world stopped.
void LivenessCalculationEnd(LivenessState* state)
{
    if (!state)
        return;
    Flush(*state);
    if (state->endHook)
        state->endHook();
    delete state;
    ResumeTheWorld();
}

} // namespace sr
