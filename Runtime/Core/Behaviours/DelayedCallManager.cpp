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
    : Super(label, mode), m_Calls(stl_allocator<std::pair<const double, DelayedCall>>(kMemManager)),
      m_Next(m_Calls.end()), m_CallsByOwner(kMemManager), m_OwnerLinks(kMemManager)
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
    call.queuedInRun = m_RunCounter;
    Insert(call);
}

void DelayedCallManager::Insert(const DelayedCall& call)
{
    LinkToOwner(m_Calls.emplace(call.dueTime, QueuedCall{call, m_NextSequence++, kNoLink}));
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
    while (previous != kNoLink && m_OwnerLinks[previous].position->first > position->first)
        previous = m_OwnerLinks[previous].previous;
    const uint32_t next = previous == kNoLink ? owner->first : m_OwnerLinks[previous].next;
    m_OwnerLinks[link] = OwnerLink{position, previous, next};
    (previous == kNoLink ? owner->first : m_OwnerLinks[previous].next) = link;
    (next == kNoLink ? owner->last : m_OwnerLinks[next].previous) = link;
    position->second.ownerLink = link;
}

bool DelayedCallManager::Erase(Container::iterator position)
{
    if (position == m_Next)
        ++m_Next;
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
    m_Calls.erase(position);
    return wasLast;
}

void DelayedCallManager::Update(uint32_t mask)
{
    const ITimeClocks& clocks = GetTimeClocks();
    const double now = clocks.GetCurTime();
    const int32_t frame = clocks.GetFrameCount();
    ++m_RunCounter;

    m_Next = m_Calls.begin();
    while (m_Next != m_Calls.end() && m_Next->first <= now + kDueTolerance)
    {
        const Container::iterator current = m_Next++;
        const DelayedCall& queued = current->second.call;
        if (!(queued.mode & mask) || queued.queuedInRun == m_RunCounter || queued.notBeforeFrame > frame)
            continue;

        // The callback may cancel or queue calls, so it works on a copy of a record already moved
        // or removed.
        DelayedCall call = queued;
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
            Insert(repeated);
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
    m_Next = m_Calls.end();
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
    // touch the records being cleared, and each clean-up runs exactly once.
    Container clearing(std::move(m_Calls));
    m_Calls.clear();
    m_CallsByOwner = HashTable<int32_t, OwnerCalls, OwnerKeys>(kMemManager);
    m_OwnerLinks.clear();
    m_FreeOwnerLink = kNoLink;
    m_Next = m_Calls.end();
    for (const auto& [dueTime, queued] : clearing)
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
