#pragma once
// Per-object listener lists. A list is a singly linked chain of nodes taken from the event
// manager's fixed-size block pool; new listeners go to the front, so they are called newest
// first.
#include <cstdint>

#include "Runtime/Core/Memory/MemoryPool.h"

class Object;

enum EventKind : int32_t
{
    kBecameVisibleEvent = 0,
    kBecameInvisibleEvent = 1,
    kWillDestroyEvent = 2,
    kAnimatorClearEvent = 3,
};

using EventCallback = void (*)(void* userData, Object* sender, int32_t kind);

struct EventEntry
{
    void* userData;
    EventEntry* next;
    EventCallback callback;
};

class EventManager
{
public:
    EventManager();

    // Pushes a node at the front without looking for an equal one (callers that must not add
    // twice ask HasEvent first). False when the pool had no memory left.
    bool AddEvent(EventEntry*& head, EventCallback callback, void* userData);
    // Unlinks the first node whose callback and user data both match.
    void RemoveEvent(EventEntry*& head, EventCallback callback, void* userData);
    static bool HasEvent(const EventEntry* head, EventCallback callback, void* userData);
    // Each node's successor is read before its callback runs, so a callback may remove its own node.
    static void InvokeEvent(EventEntry* head, Object* sender, int32_t kind);
    // Returns every node of the list to the pool.
    void ClearEvents(EventEntry*& head);

private:
    MemoryPool m_Pool;
};

// The process-wide instance, built in the start-up callbacks (or on first use).
EventManager& GetEventManager();
