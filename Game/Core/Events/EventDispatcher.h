#pragma once
// The game-wide event bus: a behaviour kept across scene loads with a scene listener table, a
// persistent listener table and a locked queue. Events posted from any thread are delivered on
// the main thread, each frame (each Update) those queued when its delivery began, oldest first,
// within a time budget, first to the persistent and then to the scene listeners of their key.
// Only Post may be called off the main thread.
#include <atomic>
#include <chrono>
#include <cstdint>

#include "Game/Core/Events/GameEvent.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Game/Platform/Threads/ShortLock.h"
#include "Host/ScriptRuntime/ClassLib/Dictionary.h"
#include "Host/ScriptRuntime/Core/Delegate.h"
#include "Host/ScriptRuntime/Core/RefContainers.h"
#include "ScriptAPI/Core/Services.h"
#include "ScriptAPI/ScriptTypes.h"

namespace GameCore
{
// The event goes to each listener by reference: a listener that keeps it copies it.
using EventCallback = sr::Func<void(const sr::Ref<GameEvent>&)>;

// The callbacks of one key in order of registration, each at most once (equal: same target and
// method).
class ListenerList final : public sr::Object
{
    KV_CLASS(ListenerList, sr::Object)
public:
    bool Add(EventCallback* callback);
    bool Remove(EventCallback* callback);
    // Calls a copy of the callbacks in order, so listeners may change the list meanwhile, or
    // drop it: nothing of the list is read once the first callback runs. An error raised by a
    // callback ends the walk and leaves to the caller. The caller holds the event; each
    // callback gets a reference of its own.
    void Invoke(GameEvent* event);
    void Clear() { m_Callbacks.clear(); }
    int32_t Count() const { return static_cast<int32_t>(m_Callbacks.size()); }

private:
    sr::Vector<sr::Ref<EventCallback>>::iterator Find(EventCallback* callback);
    sr::Vector<sr::Ref<EventCallback>> m_Callbacks;
};

class EventDispatcher final : public KolviEngine::UserBehaviour
{
    KV_CLASS(EventDispatcher, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kLogTag = "EventDispatcher";
    using Table = sr::Dictionary<sr::Ref<sr::Object>, sr::Ref<ListenerList>>;

    EventDispatcher();

    // Posts to the singleton (none while the application quits: a null-reference error).
    static void PostEvent(sr::Ref<GameEvent> event);
    // Any thread: logs the event's text and queues it.
    void Post(sr::Ref<GameEvent> event);

    bool AddListener(sr::Object* key, EventCallback* callback, bool persistent = false);
    void AddPersistentListener(sr::Object* key, EventCallback* callback) { AddListener(key, callback, true); }
    bool RemoveListener(sr::Object* key, EventCallback* callback);
    bool RemovePersistentListener(sr::Object* key, EventCallback* callback);

    // A frame's delivery stops once it has taken this long; what it leaves waits for the next
    // frame, oldest first. A busy table posts more events a second than a device draws frames.
    static constexpr std::chrono::microseconds kFrameDeliveryBudget{4000};
    // Off while frames are not real time (a recorded round's fixed frame step): a budget of real
    // time would let the machine's load pick the frame an event is heard on. On by default.
    static void SetFrameDeliveryBudgeted(bool budgeted) { s_FrameDeliveryBudgeted.store(budgeted); }

    // The per-frame delivery: in posting order, every event queued when it began (not those
    // posted meanwhile), until the queue is cleared or the budget is spent.
    void Update();
    void DispatchOne();
    // Drains the queue: events whose key has persistent listeners are dispatched, every event is
    // disposed (a dispatched one twice).
    void DispatchAll();
    void Dispatch(GameEvent* event);

    void ClearListeners();
    // Drops the queued events without delivering or disposing them.
    void ClearQueue();
    void ClearPersistentListeners();
    void ClearAll();

    // The engine's notifications: the dispatcher's end clears everything, which is also the
    // application's end (a quit destroys every object). The platform's quit request is not heard:
    // a receiver may still cancel it (the hall's root holds quits in the lobby), and the
    // application then runs on with its listeners. Every scene the engine unloads clears the scene
    // listeners (the dispatcher hears the unloads from its wake-up to its end). A replacing load
    // unloads the old scenes after their objects were destroyed and before the new scene's
    // objects wake, so the listeners the new objects add stay. Queued events stay too: persistent
    // listeners may wait for them.
    void Awake();
    void OnDestroy();
    void OnSceneUnloaded(KolviEngine::SceneManagement::Scene scene);

    int32_t QueuedCount() const;

private:
    static inline std::atomic<bool> s_FrameDeliveryBudgeted{true};
    static void CheckKey(sr::Object* key);
    static bool RemoveFrom(Table& table, sr::Object* key, EventCallback* callback);
    sr::Ref<GameEvent> TakeOldest();
    // Dispatch of an event the caller holds.
    void Deliver(GameEvent& event);

    // The lists of the key looked up last (null where a table has none) are kept until a table
    // gains or drops a list, so a run of events of one key (a room's seat updates) looks neither
    // table up again. They are held, so a kept list stays alive until the next look-up or a
    // table's change lets it go.
    ListenerList* PersistentListOf(const sr::Ref<sr::Object>& key)
    {
        LookUpListsOnNewKey(key);
        return m_LastPersistentList.Get();
    }
    ListenerList* SceneListOf(const sr::Ref<sr::Object>& key)
    {
        LookUpListsOnNewKey(key);
        return m_LastSceneList.Get();
    }
    void LookUpListsOnNewKey(const sr::Ref<sr::Object>& key)
    {
        if (!key.Get() || key.Get() != m_LastKey.Get())
            LookUpLists(key);
    }
    void LookUpLists(const sr::Ref<sr::Object>& key);
    void ForgetLastKey();
    sr::Ref<KolviEngine::SceneManagement::SceneUnloadedDelegate> SceneUnloadedHandler();

    sr::Ref<Table> m_SceneListeners;
    sr::Ref<Table> m_PersistentListeners;
    sr::Ref<sr::Object> m_LastKey; // held, so that its address names no other key meanwhile
    sr::Ref<ListenerList> m_LastPersistentList;
    sr::Ref<ListenerList> m_LastSceneList;
    // Taken only to push, pop, swap out or count the queue (the log line is built outside it).
    mutable GamePlatform::ShortLock m_QueueLock;
    sr::Deque<sr::Ref<GameEvent>> m_Queue;
    // Moves on with every `ClearQueue`, so a frame's delivery stops when a listener clears the
    // queue and never takes the events posted after the clear. Main thread only.
    uint64_t m_QueueClears = 0;
};

// A behaviour's scene listeners, which `each(visit)` lists as visit(key, callback) calls: added
// on the bus's instance, and removed again while the bus still exists.
template<class Each>
void AddSceneListeners(Each each)
{
    const sr::Ref<EventDispatcher> bus = GamePlatform::BehaviourSingleton<EventDispatcher>::get_Instance();
    each([&bus](auto key, const sr::Ref<EventCallback>& callback) { bus->AddListener(EventKey(key).Get(), callback.Get()); });
}
template<class Each>
void RemoveSceneListeners(Each each)
{
    if (!GamePlatform::BehaviourSingleton<EventDispatcher>::Exists())
        return;
    const sr::Ref<EventDispatcher> bus = GamePlatform::BehaviourSingleton<EventDispatcher>::get_Instance();
    each([&bus](auto key, const sr::Ref<EventCallback>& callback) { bus->RemoveListener(EventKey(key).Get(), callback.Get()); });
}
} // namespace GameCore
