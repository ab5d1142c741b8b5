#pragma once
// DelayedCallManager (class 98, manager slot 8): calls that run later for an engine object,
// after a delay, not before a given frame, once or repeatedly, and only at the points of the
// frame their mode names. A call belongs to an object by instance identifier; when the object
// is gone as the call comes due the call is dropped and only its clean-up runs. Main thread only.
#include <cstdint>
#include <deque>
#include <limits>
#include <map>

#include "Runtime/Core/Containers/HashTable.h"
#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Core/Memory/STLAllocator.h"

// Mode bits: where a call runs and which clock its due time counts on.
enum DelayedCallMode : uint32_t
{
    // The fixed-step runs; due time on the fixed-step clock.
    kCallInFixedStep = 1,
    // The per-frame runs (after Update and after LateUpdate); due time on the frame clock.
    kCallInFrame = 2,
    kCallAtFrameStart = 4,
    // Not before the frame after the one it was queued (or last repeated) in.
    kCallNotBeforeNextFrame = 8,
    kCallAtEndOfFrame = 32,
    // Clearing the queue still makes the call when its object exists.
    kCallOnClear = 64,
};

using DelayedCallback = void (*)(Object* object, void* userData);
using DelayedCallCleanup = void (*)(void* userData);
// Called with (the record's user data, the caller's match data).
using DelayedCallMatch = int32_t (*)(void* userData, void* matchData);

struct DelayedCall
{
    double dueTime;
    // The earliest frame count at which it may run; -1: any.
    int32_t notBeforeFrame;
    float repeatInterval;
    bool repeats;
    void* userData;
    DelayedCallback callback;
    DelayedCallCleanup cleanup;
    int32_t instanceID;
    uint32_t mode;
};

class DelayedCallManager : public GlobalGameManager
{
    KV_DECLARE_OBJECT_CLASS(DelayedCallManager, GlobalGameManager)
    KV_DECLARE_OBJECT_TRANSFER
public:
    DelayedCallManager(MemoryLabel label, ObjectCreationMode mode);

    // Due at the base time of the mode's clock plus the delay (a negative delay, NaN and minus
    // infinity: at the next run whose mask matches; plus infinity: never); a non-zero rate repeats
    // it, moving the due time by the rate each run.
    void CallDelayed(DelayedCallback callback, int32_t instanceID, void* userData, DelayedCallCleanup cleanup,
                     uint32_t mode, float delay, float repeatRate);
    // A call due within this of now is due: a clock stepped by a fixed frame step reaches a due
    // time of whole frames only up to the rounding of its sum, whose sign hangs on how long the
    // clock ran before the call was queued. Far below any frame.
    static constexpr double kDueTolerance = 1e-6;
    // One run over the calls due now whose mode shares a bit with the mask, in queue order;
    // called by the player loop only. Callbacks may queue calls (they wait for a later run) and
    // cancel any. A repeating call is made at most once a run: its next time waits for a later run.
    virtual void Update(uint32_t mask);
    // Removes the object's calls with that callback that the match function accepts (non-zero;
    // every one without a function), running their clean-ups.
    void CancelCallDelayed(int32_t instanceID, DelayedCallback callback, DelayedCallMatch match, void* matchData);
    // Removes the object's calls with either callback, running their clean-ups.
    void CancelCallsOfEither(int32_t instanceID, DelayedCallback callbackA, DelayedCallback callbackB);
    // Some call of the object has that callback and, with a match function, bit 0 of its answer.
    bool IsCallQueued(int32_t instanceID, DelayedCallback callback, DelayedCallMatch match, void* matchData) const;
    // In time order: a kCallOnClear call whose object exists is made; every call's clean-up runs;
    // then the queue is empty.
    void ClearQueue();
    // Clears the queue before the manager's own clean-up.
    void Cleanup() override;

    size_t GetQueuedCallCount() const { return m_QueuedCount; }

protected:
    // Frees the records without their clean-ups (the clean-up ran before).
    ~DelayedCallManager() override = default;

private:
    // No owner link: the end of an owner's list, or a call the index could not take.
    static constexpr uint32_t kNoLink = UINT32_MAX;

    // Queue order: the due time, then the order queued.
    struct CallKey
    {
        double dueTime;
        uint64_t sequence;
        bool operator<(const CallKey& other) const
        {
            return dueTime < other.dueTime || (dueTime == other.dueTime && sequence < other.sequence);
        }
    };
    // Where a queued call waits: the queue of its mode (an index into m_Queues), held until its
    // frame, or set aside until the run that queued it ends.
    static constexpr uint32_t kHeldPlace = UINT32_MAX;
    static constexpr uint32_t kRunPlace = UINT32_MAX - 1;
    // The queue's value: the call, its place and its place in the owner's list.
    struct QueuedCall
    {
        DelayedCall call;
        uint32_t place;
        uint32_t ownerLink;
    };
    using Container = std::map<CallKey, QueuedCall, std::less<CallKey>,
                               stl_allocator<std::pair<const CallKey, QueuedCall>>>;
    // The calls of one mode in queue order. A run takes only the fronts of the queues its mask
    // names that are due: calls of other modes, calls held for a later frame and calls queued
    // during the run are out of its way, so a run costs what it makes, not what waits.
    struct ModeQueue
    {
        uint32_t mode;
        Container calls;
    };
    // Each owner's calls in queue order (due time, then the order queued), as a doubly linked list
    // through a pool of links: cancelling and asking walk only the owner's calls, in the order a
    // walk of the whole queue would meet them (a panel disabling a thousand rows would otherwise
    // walk the whole queue a thousand times). Links freed go on a free list and are taken again,
    // so once the pool and the owner table have grown to the most calls queued at once, queueing
    // and removing allocate nothing for the index.
    struct OwnerLink
    {
        Container::iterator position;
        uint32_t previous;
        uint32_t next;
    };
    struct OwnerCalls
    {
        uint32_t first = kNoLink;
        uint32_t last = kNoLink;
    };
    // Run-time identifiers are even and serialized ones positive, so two odd negative values can
    // mark the table's free buckets. A call of such an identifier (no object has one) stays out of
    // the index: it cannot be cancelled or asked for, and is dropped when due.
    struct OwnerKeys
    {
        static constexpr int32_t kEmptyKey = std::numeric_limits<int32_t>::min() + 1;
        static constexpr int32_t kDeletedKey = std::numeric_limits<int32_t>::min() + 3;
        static uint32_t Hash(int32_t key) { return JenkinsHash32(uint32_t(key)); }
    };

    // The run's calls: `frame` is the frame count as the run began.
    void MakeDueCalls(uint32_t mask, double now, int32_t frame);
    void Insert(const DelayedCall& call, int32_t frame);
    // The place a call queued outside a run waits in on that frame.
    uint32_t PlaceFor(const DelayedCall& call, int32_t frame);
    Container& ContainerOf(uint32_t place);
    // Moves a queued call to another place, keeping its owner link.
    void MoveTo(Container::iterator position, uint32_t place);
    // Moves the held calls whose frame has come into their queues.
    void ReleaseHeld(int32_t frame);
    // Links the new call into its owner's list, after the owner's calls due no later.
    void LinkToOwner(Container::iterator position);
    // Keeps the owner's index valid; true when it was the owner's last.
    bool Erase(Container::iterator position);
    template <class Predicate>
    void CancelWhere(int32_t instanceID, Predicate shouldCancel);

    // Never shrinks, so a queue's address holds for the manager's life; modes are few.
    std::deque<ModeQueue, stl_allocator<ModeQueue>> m_Queues;
    Container m_Held;
    // The earliest frame a held call waits for.
    int32_t m_HeldFrom = std::numeric_limits<int32_t>::max();
    Container m_QueuedInRun;
    size_t m_QueuedCount = 0;
    HashTable<int32_t, OwnerCalls, OwnerKeys> m_CallsByOwner;
    dynamic_array<OwnerLink> m_OwnerLinks;
    uint32_t m_FreeOwnerLink = kNoLink;
    uint64_t m_NextSequence = 0;
    // Runs under way (a callback may run the manager again).
    int32_t m_RunDepth = 0;
};

// The manager in slot 8 of the managers table.
DelayedCallManager& GetDelayedCallManager();
