#include "Runtime/Core/Behaviours/DelayedCallManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Core/Behaviours/TimeClocks.h"
#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"

namespace
{
double BaseTimeForMode(uint32_t mode, const ITimeClocks& clocks)
{
    if (!(mode & (kCallInFixedStep | kCallInFrame)))
        return clocks.GetCurTime();
    double base = std::numeric_limits<double>::max();
    if (mode & kCallInFixedStep)
        base = clocks.GetFixedStepTime();
    if (mode & kCallInFrame)
        base = std::min(base, clocks.GetFrameClockTime());
    return base;
}

int32_t NotBeforeFrame(uint32_t mode, const ITimeClocks& clocks)
{
    return (mode & kCallNotBeforeNextFrame) ? clocks.GetFrameCount() + 1 : -1;
}

// A delay that is not a number, or minus infinity, is due at once like any negative one; it must
// never become a key, since NaN orders before nothing and every later call would wait behind it.
double DueDelay(float delay)
{
    return std::isnan(delay) || delay == -std::numeric_limits<float>::infinity() ? 0.0 : double(delay);
}

// A repeat that would move the due time to NaN comes due never again.
double NextDueTime(double dueTime, float repeatInterval)
{
    const double next = dueTime + double(repeatInterval);
    return std::isnan(next) ? std::numeric_limits<double>::infinity() : next;
}

// Live objects only: a call never makes its object load.
Object* FindLiveObject(int32_t instanceID)
{
    return InstanceIDToObject(instanceID, kInstanceIDLookupLocked);
}
} // namespace

DelayedCallManager::DelayedCallManager(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_Queues(stl_allocator<ModeQueue>(kMemManager)),
      m_Held(stl_allocator<std::pair<const CallKey, QueuedCall>>(kMemManager)),
      m_QueuedInRun(stl_allocator<std::pair<const CallKey, QueuedCall>>(kMemManager)), m_CallsByOwner(kMemManager),
      m_OwnerLinks(kMemManager)
{
}

void DelayedCallManager::CallDelayed(DelayedCallback callback, int32_t instanceID, void* userData,
                                     DelayedCallCleanup cleanup, uint32_t mode, float delay, float repeatRate)
{
    const ITimeClocks& clocks = GetTimeClocks();
    DelayedCall call;
    call.dueTime = BaseTimeForMode(mode, clocks) + DueDelay(delay);
    call.notBeforeFrame = NotBeforeFrame(mode, clocks);
    call.repeatInterval = repeatRate;
    call.repeats = repeatRate != 0.0f;
    call.userData = userData;
    call.callback = callback;
    call.cleanup = cleanup;
    call.instanceID = instanceID;
    call.mode = mode;
    Insert(call, clocks.GetFrameCount());
}

uint32_t DelayedCallManager::PlaceFor(const DelayedCall& call, int32_t frame)
{
    if (call.notBeforeFrame > frame)
        return kHeldPlace;
    for (size_t i = 0; i < m_Queues.size(); ++i)
        if (m_Queues[i].mode == call.mode)
            return uint32_t(i);
    m_Queues.push_back(ModeQueue{call.mode, Container(stl_allocator<std::pair<const CallKey, QueuedCall>>(kMemManager))});
    return uint32_t(m_Queues.size() - 1);
}

DelayedCallManager::Container& DelayedCallManager::ContainerOf(uint32_t place)
{
    if (place == kHeldPlace)
        return m_Held;
    if (place == kRunPlace)
        return m_QueuedInRun;
    return m_Queues[place].calls;
}

void DelayedCallManager::Insert(const DelayedCall& call, int32_t frame)
{
    // A call queued during a run waits beside it until the run ends: no run makes calls queued
    // during it.
    const uint32_t place = m_RunDepth > 0 ? kRunPlace : PlaceFor(call, frame);
    if (place == kHeldPlace)
        m_HeldFrom = std::min(m_HeldFrom, call.notBeforeFrame);
    const auto [position, inserted] =
        ContainerOf(place).emplace(CallKey{call.dueTime, m_NextSequence++}, QueuedCall{call, place, kNoLink});
    ++m_QueuedCount;
    LinkToOwner(position);
}

void DelayedCallManager::MoveTo(Container::iterator position, uint32_t place)
{
    Container::node_type node = ContainerOf(position->second.place).extract(position);
    node.mapped().place = place;
    if (place == kHeldPlace)
        m_HeldFrom = std::min(m_HeldFrom, node.mapped().call.notBeforeFrame);
    const uint32_t link = node.mapped().ownerLink;
    const Container::iterator moved = ContainerOf(place).insert(std::move(node)).position;
    if (link != kNoLink)
        m_OwnerLinks[link].position = moved;
}

void DelayedCallManager::ReleaseHeld(int32_t frame)
{
    if (m_Held.empty() || frame < m_HeldFrom)
        return;
    m_HeldFrom = std::numeric_limits<int32_t>::max();
    for (Container::iterator at = m_Held.begin(); at != m_Held.end();)
    {
        const Container::iterator current = at++;
        const DelayedCall& call = current->second.call;
        if (call.notBeforeFrame > frame)
            m_HeldFrom = std::min(m_HeldFrom, call.notBeforeFrame);
        else
            MoveTo(current, PlaceFor(call, frame));
    }
}

void DelayedCallManager::LinkToOwner(Container::iterator position)
{
    OwnerCalls* owner = m_CallsByOwner.Insert(position->second.call.instanceID, OwnerCalls{}).first;
    if (!owner)
        return;
    uint32_t link = m_FreeOwnerLink;
    if (link != kNoLink)
        m_FreeOwnerLink = m_OwnerLinks[link].next;
    else if (m_OwnerLinks.size() < kNoLink && m_OwnerLinks.push_back(OwnerLink{}))
        link = uint32_t(m_OwnerLinks.size() - 1);
    else
    {
        if (owner->first == kNoLink)
            m_CallsByOwner.Erase(position->second.call.instanceID);
        return;
    }
    // The newest call is last among equal due times: it goes after every call of the owner due
    // no later, which is mostly the last one.
    uint32_t previous = owner->last;
    while (previous != kNoLink && position->first < m_OwnerLinks[previous].position->first)
        previous = m_OwnerLinks[previous].previous;
    const uint32_t next = previous == kNoLink ? owner->first : m_OwnerLinks[previous].next;
    m_OwnerLinks[link] = OwnerLink{position, previous, next};
    (previous == kNoLink ? owner->first : m_OwnerLinks[previous].next) = link;
    (next == kNoLink ? owner->last : m_OwnerLinks[next].previous) = link;
    position->second.ownerLink = link;
}

bool DelayedCallManager::Erase(Container::iterator position)
{
    bool wasLast = false;
    if (const uint32_t link = position->second.ownerLink; link != kNoLink)
    {
        const int32_t instanceID = position->second.call.instanceID;
        OwnerCalls& owner = *m_CallsByOwner.Find(instanceID);
        const OwnerLink& erased = m_OwnerLinks[link];
        (erased.previous == kNoLink ? owner.first : m_OwnerLinks[erased.previous].next) = erased.next;
        (erased.next == kNoLink ? owner.last : m_OwnerLinks[erased.next].previous) = erased.previous;
        wasLast = owner.first == kNoLink;
        if (wasLast)
            m_CallsByOwner.Erase(instanceID);
        m_OwnerLinks[link].next = m_FreeOwnerLink;
        m_FreeOwnerLink = link;
    }
    ContainerOf(position->second.place).erase(position);
    --m_QueuedCount;
    return wasLast;
}

void DelayedCallManager::Update(uint32_t mask)
{
    // Most runs make nothing (a long frame runs many fixed steps): they cost a look at the queues'
    // fronts, no more.
    if (m_QueuedCount == 0)
        return;
    const ITimeClocks& clocks = GetTimeClocks();
    const int32_t frame = clocks.GetFrameCount();
    if (!m_Held.empty())
        ReleaseHeld(frame);
    // A call due within the tolerance of now is due now.
    MakeDueCalls(mask, clocks.GetCurTime() + kDueTolerance, frame);
}

void DelayedCallManager::MakeDueCalls(uint32_t mask, double now, int32_t frame)
{
    ++m_RunDepth;
    for (;;)
    {
        // The earliest front due now among the queues of the mask's modes.
        Container::iterator current;
        bool found = false;
        for (ModeQueue& queue : m_Queues)
            if ((queue.mode & mask) && !queue.calls.empty() && queue.calls.begin()->first.dueTime <= now &&
                (!found || queue.calls.begin()->first < current->first))
            {
                current = queue.calls.begin();
                found = true;
            }
        if (!found)
            break;
        // The frame clock went back since the call was released: it waits again.
        if (current->second.call.notBeforeFrame > frame)
        {
            MoveTo(current, kHeldPlace);
            continue;
        }

        // The callback may cancel or queue calls, so it works on a copy of a record already moved
        // or removed.
        DelayedCall call = current->second.call;
        Object* object = FindLiveObject(call.instanceID);
        if (!object)
        {
            Erase(current);
            if (call.cleanup)
                call.cleanup(call.userData);
        }
        else if (call.repeats)
        {
            DelayedCall repeated = call;
            repeated.dueTime = NextDueTime(repeated.dueTime, repeated.repeatInterval);
            if (repeated.mode & kCallNotBeforeNextFrame)
                repeated.notBeforeFrame = frame + 1;
            Insert(repeated, frame);
            Erase(current);
            call.callback(object, call.userData);
        }
        else
        {
            Erase(current);
            call.callback(object, call.userData);
            if (call.cleanup)
                call.cleanup(call.userData);
        }
    }
    if (--m_RunDepth > 0)
        return;
    // The calls queued during the run take their places for the runs after it.
    const int32_t frameNow = m_QueuedInRun.empty() ? frame : GetTimeClocks().GetFrameCount();
    while (!m_QueuedInRun.empty())
        MoveTo(m_QueuedInRun.begin(), PlaceFor(m_QueuedInRun.begin()->second.call, frameNow));
}

template <class Predicate>
void DelayedCallManager::CancelWhere(int32_t instanceID, Predicate shouldCancel)
{
    // All matching records leave first, then their clean-ups run: a clean-up may cancel calls
    // itself without disturbing this walk.
    dynamic_array<DelayedCall> cancelled(kMemTempAlloc);
    if (const OwnerCalls* owner = m_CallsByOwner.Find(instanceID))
        for (uint32_t link = owner->first; link != kNoLink;)
        {
            const Container::iterator position = m_OwnerLinks[link].position;
            link = m_OwnerLinks[link].next;
            if (!shouldCancel(position->second.call))
                continue;
            cancelled.push_back(position->second.call);
            // The owner's entry goes with its last call.
            if (Erase(position))
                break;
        }
    for (const DelayedCall& call : cancelled)
        if (call.cleanup)
            call.cleanup(call.userData);
}

void DelayedCallManager::CancelCallDelayed(int32_t instanceID, DelayedCallback callback, DelayedCallMatch match,
                                           void* matchData)
{
    CancelWhere(instanceID, [&](const DelayedCall& call) {
        return call.callback == callback && (!match || match(call.userData, matchData) != 0);
    });
}

void DelayedCallManager::CancelCallsOfEither(int32_t instanceID, DelayedCallback callbackA, DelayedCallback callbackB)
{
    CancelWhere(instanceID,
                [&](const DelayedCall& call) { return call.callback == callbackA || call.callback == callbackB; });
}

bool DelayedCallManager::IsCallQueued(int32_t instanceID, DelayedCallback callback, DelayedCallMatch match,
                                      void* matchData) const
{
    const OwnerCalls* owner = m_CallsByOwner.Find(instanceID);
    for (uint32_t link = owner ? owner->first : kNoLink; link != kNoLink; link = m_OwnerLinks[link].next)
    {
        const DelayedCall& call = m_OwnerLinks[link].position->second.call;
        if (call.callback == callback && (!match || (match(call.userData, matchData) & 1) != 0))
            return true;
    }
    return false;
}

void DelayedCallManager::ClearQueue()
{
    // The records leave the queue first: what the callbacks queue or cancel meanwhile does not
    // touch the records being cleared, and each clean-up runs exactly once. Every place's calls
    // merge into one time order (the keys are unique).
    Container clearing(std::move(m_Held));
    clearing.merge(m_QueuedInRun);
    for (ModeQueue& queue : m_Queues)
        clearing.merge(queue.calls);
    m_Held.clear();
    m_QueuedInRun.clear();
    m_HeldFrom = std::numeric_limits<int32_t>::max();
    m_QueuedCount = 0;
    m_CallsByOwner = HashTable<int32_t, OwnerCalls, OwnerKeys>(kMemManager);
    m_OwnerLinks.clear();
    m_FreeOwnerLink = kNoLink;
    for (const auto& [key, queued] : clearing)
    {
        const DelayedCall& call = queued.call;
        if (call.mode & kCallOnClear)
            if (Object* object = FindLiveObject(call.instanceID))
                call.callback(object, call.userData);
        if (call.cleanup)
            call.cleanup(call.userData);
    }
}

void DelayedCallManager::Cleanup()
{
    ClearQueue();
    Super::Cleanup();
}

DelayedCallManager& GetDelayedCallManager()
{
    return *static_cast<DelayedCallManager*>(GetManagerAt(kDelayedCallManagerSlot));
}
