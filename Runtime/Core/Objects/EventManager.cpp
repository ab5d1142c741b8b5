/*
 * Keeps listener lists whose heads belong to the callers, while the nodes come from one pool
 * inside the manager. A list must therefore be changed and cleared through the manager that
 * allocated its nodes; walking it needs no manager.
 */
#include "Runtime/Core/Objects/EventManager.h"

#include <new>

#include "Runtime/Core/Utilities/RuntimeStatic.h"

EventManager::EventManager() : m_Pool(false, "EventManager", int32_t(sizeof(EventEntry)), 4096, kMemPoolAlloc, 16) {}

bool EventManager::AddEvent(EventEntry*& head, EventCallback callback, void* userData)
{
    void* block = m_Pool.Allocate();
    if (!block)
        return false;
    // The initialiser reads the old head as the new node's successor before head is overwritten.
    head = new (block) EventEntry{userData, head, callback};
    return true;
}

void EventManager::RemoveEvent(EventEntry*& head, EventCallback callback, void* userData)
{
    // Walks the links rather than the nodes, so unlinking the first node updates the caller's head
    // without a special case. No match leaves the list unchanged.
    for (EventEntry** link = &head; *link; link = &(*link)->next)
    {
        EventEntry* entry = *link;
        if (entry->callback == callback && entry->userData == userData)
        {
            *link = entry->next;
            m_Pool.Deallocate(entry);
            return;
        }
    }
}

bool EventManager::HasEvent(const EventEntry* head, EventCallback callback, void* userData)
{
    for (const EventEntry* entry = head; entry; entry = entry->next)
        if (entry->callback == callback && entry->userData == userData)
            return true;
    return false;
}

void EventManager::InvokeEvent(EventEntry* head, Object* sender, int32_t kind)
{
    for (EventEntry* entry = head; entry;)
    {
        // A listener added by a callback goes in front of the walk and is not called this round.
        EventEntry* next = entry->next;
        entry->callback(entry->userData, sender, kind);
        entry = next;
    }
}

void EventManager::ClearEvents(EventEntry*& head)
{
    while (head)
    {
        EventEntry* next = head->next;
        m_Pool.Deallocate(head);
        head = next;
    }
}

namespace
{
constinit RuntimeStatic<EventManager> g_EventManager(kMemManager, 16);
[[maybe_unused]] const bool g_EventManagerListed =
    (g_EventManager.Initialize("Objects", "EventManager", kRuntimeStaticConstructAtInitialize, 0), true);
} // namespace

EventManager& GetEventManager()
{
    return *g_EventManager.Get();
}
