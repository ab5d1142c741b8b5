#include "Game/Core/Events/EventDispatcher.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <mutex>
#include <new>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Hall/Services/HallRules.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Game/Platform/Threads/MainThreadDispatcher.h"

namespace GameCore
{
namespace
{
// Up to N references copied onto the stack, each held until the copy goes; only the copied
// slots are ever made or destroyed.
template<class T, size_t N>
class StackCopy
{
public:
    template<class Iterator>
    StackCopy(Iterator first, Iterator last) : m_Count(static_cast<size_t>(last - first))
    {
        std::uninitialized_copy(first, last, Slots());
    }
    ~StackCopy() { std::destroy_n(Slots(), m_Count); }
    StackCopy(const StackCopy&) = delete;
    StackCopy& operator=(const StackCopy&) = delete;

    const sr::Ref<T>& operator[](size_t index) { return Slots()[index]; }

private:
    sr::Ref<T>* Slots() { return std::launder(reinterpret_cast<sr::Ref<T>*>(m_Storage)); }

    alignas(sr::Ref<T>) std::byte m_Storage[N * sizeof(sr::Ref<T>)];
    size_t m_Count;
};

// Calls the first `count` callbacks of a walk's copy. It is handed only the copy: a callback may
// clear the table of the list the copy was made from, which frees the list.
template<class Walk>
void CallEach(Walk& walk, size_t count, GameEvent* event)
{
    for (size_t i = 0; i < count; ++i)
        walk[i]->Invoke(sr::Ref<GameEvent>(event));
}
} // namespace

KV_REFLECT(ListenerList, kCoreNamespace, "ListenerList", kGameAssembly)
{
    b.Trace(&ListenerList::m_Callbacks);
}

sr::Vector<sr::Ref<EventCallback>>::iterator ListenerList::Find(EventCallback* callback)
{
    return std::find_if(m_Callbacks.begin(), m_Callbacks.end(),
                        [callback](const sr::Ref<EventCallback>& entry) { return entry->Equals(callback); });
}

bool ListenerList::Add(EventCallback* callback)
{
    if (!callback || Find(callback) != m_Callbacks.end())
        return false;
    m_Callbacks.emplace_back(callback);
    return true;
}

bool ListenerList::Remove(EventCallback* callback)
{
    if (!callback)
        return false;
    const auto found = Find(callback);
    if (found == m_Callbacks.end())
        return false;
    m_Callbacks.erase(found);
    return true;
}

void ListenerList::Invoke(GameEvent* event)
{
    // Listeners may add or remove listeners while they run, so the walk is over a copy; the
    // usual few are copied onto the stack. Each callback gets its own reference to the event.
    constexpr size_t kStackWalk = 4;
    const size_t count = m_Callbacks.size();
    if (count <= kStackWalk)
    {
        StackCopy<EventCallback, kStackWalk> walk(m_Callbacks.begin(), m_Callbacks.end());
        CallEach(walk, count, event);
        return;
    }
    sr::Vector<sr::Ref<EventCallback>> walk(m_Callbacks.begin(), m_Callbacks.end());
    CallEach(walk, count, event);
}

KV_REFLECT(EventDispatcher, kCoreNamespace, "EventDispatcher", kGameAssembly)
{
    KV_F(m_SceneListeners).Private();
    KV_F(m_PersistentListeners).Private();
    b.Trace(&EventDispatcher::m_Queue);
    b.Trace(&EventDispatcher::m_LastKey);
    b.Trace(&EventDispatcher::m_LastPersistentList);
    b.Trace(&EventDispatcher::m_LastSceneList);
    KV_M(Update);
    KV_M(Awake);
    KV_M(OnDestroy);
    KV_M(OnSceneUnloaded);
}

EventDispatcher::EventDispatcher() : m_SceneListeners(sr::New<Table>()), m_PersistentListeners(sr::New<Table>()) {}

sr::Ref<KolviEngine::SceneManagement::SceneUnloadedDelegate> EventDispatcher::SceneUnloadedHandler()
{
    return KolviEngine::SceneManagement::SceneUnloadedDelegate::Bind<&EventDispatcher::OnSceneUnloaded>(this);
}

void EventDispatcher::Awake()
{
    KolviEngine::SceneManagement::SceneManager::add_sceneUnloaded(SceneUnloadedHandler());
}

void EventDispatcher::OnDestroy()
{
    KolviEngine::SceneManagement::SceneManager::remove_sceneUnloaded(SceneUnloadedHandler());
    ClearAll();
}

void EventDispatcher::OnSceneUnloaded(KolviEngine::SceneManagement::Scene /*scene*/)
{
    m_SceneListeners->Clear();
    ForgetLastKey();
}

void EventDispatcher::PostEvent(sr::Ref<GameEvent> event)
{
    // A connection's or a download's thread posting after the bus went (a scene change, the end of
    // the application): nobody listens, and a bus is made on the main thread only. An error here
    // would end the process from that thread.
    // While the application quits the main thread gets no bus either.
    const sr::Ref<EventDispatcher> bus = GamePlatform::MainThreadDispatcher::Shared().IsMainThread()
                                             ? GamePlatform::BehaviourSingleton<EventDispatcher>::get_Instance()
                                             : GamePlatform::BehaviourSingleton<EventDispatcher>::Existing();
    // Compared by pointer: a test's installed bus lives on no scene object, so it is engine null.
    if (bus.Get() == nullptr)
    {
        Log("Dropped without an event bus: " + (event ? event->Describe() : std::string("null")), kLogTag);
        return;
    }
    bus->Post(std::move(event));
}

void EventDispatcher::Post(sr::Ref<GameEvent> event)
{
    if (!event)
        sr::Throw<sr::NullReferenceException>("Object reference not set to an instance of an object");
    if (IsLogWanted())
        LogJoined("Posted: ", event->Describe());
    std::lock_guard lock(m_QueueLock);
    m_Queue.push_back(std::move(event));
}

void EventDispatcher::CheckKey(sr::Object* key)
{
    if (!key)
        sr::Throw<sr::ArgumentNullException>("Value cannot be null.\nParameter name: key");
}

bool EventDispatcher::AddListener(sr::Object* key, EventCallback* callback, bool persistent)
{
    CheckKey(key);
    Table& table = persistent ? *m_PersistentListeners : *m_SceneListeners;
    const sr::Ref<sr::Object> keyRef(key);
    sr::Ref<ListenerList> list;
    if (!table.TryGetValue(keyRef, list))
    {
        list = sr::New<ListenerList>();
        table.Add(keyRef, list);
        ForgetLastKey();
    }
    return list->Add(callback);
}

bool EventDispatcher::RemoveFrom(Table& table, sr::Object* key, EventCallback* callback)
{
    CheckKey(key);
    sr::Ref<ListenerList> list;
    return table.TryGetValue(sr::Ref<sr::Object>(key), list) && list->Remove(callback);
}

bool EventDispatcher::RemoveListener(sr::Object* key, EventCallback* callback)
{
    return RemoveFrom(*m_SceneListeners, key, callback);
}

bool EventDispatcher::RemovePersistentListener(sr::Object* key, EventCallback* callback)
{
    return RemoveFrom(*m_PersistentListeners, key, callback);
}

sr::Ref<GameEvent> EventDispatcher::TakeOldest()
{
    std::lock_guard lock(m_QueueLock);
    if (m_Queue.empty())
        return nullptr;
    sr::Ref<GameEvent> event = std::move(m_Queue.front());
    m_Queue.pop_front();
    return event;
}

void EventDispatcher::Update()
{
    const auto start = std::chrono::steady_clock::now();
    const bool budgeted = s_FrameDeliveryBudgeted.load();
    const uint64_t clears = m_QueueClears;
    for (int32_t left = QueuedCount(); left > 0 && clears == m_QueueClears; --left)
    {
        DispatchOne();
        if (budgeted && std::chrono::steady_clock::now() - start >= kFrameDeliveryBudget)
            return;
    }
}

void EventDispatcher::DispatchOne()
{
    if (const sr::Ref<GameEvent> event = TakeOldest())
        Deliver(*event);
}

void EventDispatcher::DispatchAll()
{
    while (const sr::Ref<GameEvent> event = TakeOldest())
    {
        if (m_PersistentListeners->ContainsKey(event->GetKey()))
            Deliver(*event);
        event->Dispose();
    }
}

void EventDispatcher::Dispatch(GameEvent* event)
{
    if (!event)
    {
        Log("Dispatch of a null event", kLogTag);
        return;
    }
    const sr::Ref<GameEvent> held(event);
    Deliver(*event);
}

void EventDispatcher::LookUpLists(const sr::Ref<sr::Object>& key)
{
    // A table without the key leaves its kept list null.
    m_PersistentListeners->TryGetValue(key, m_LastPersistentList);
    m_SceneListeners->TryGetValue(key, m_LastSceneList);
    m_LastKey = key;
}

void EventDispatcher::ForgetLastKey()
{
    m_LastKey = nullptr;
    m_LastPersistentList = nullptr;
    m_LastSceneList = nullptr;
}

void EventDispatcher::Deliver(GameEvent& event)
{
    const sr::Ref<sr::Object> key = event.GetKey();
    // Only the kept reference holds a list while it is walked: a listener may clear the list's
    // table, which lets the kept reference go, and a walk reads nothing of its list once the first
    // callback runs.
    if (ListenerList* persistent = PersistentListOf(key))
        persistent->Invoke(&event);
    // Asked again: a persistent listener may have added or dropped lists.
    if (ListenerList* scene = SceneListOf(key))
    {
        if (GameHall::LogSwitch::Verbose.load(std::memory_order_relaxed) && IsLogWanted())
            LogJoined("Dispatched: ", event.Describe(), kLogTag);
        scene->Invoke(&event);
    }
    else if (IsLogWanted())
    {
        LogJoined("No listener for: ", event.Describe(), kLogTag);
    }
    event.Dispose();
}

void EventDispatcher::ClearListeners()
{
    m_SceneListeners->Clear();
    ForgetLastKey();
    ClearQueue();
}

void EventDispatcher::ClearQueue()
{
    ++m_QueueClears;
    sr::Deque<sr::Ref<GameEvent>> dropped;
    {
        std::lock_guard lock(m_QueueLock);
        dropped.swap(m_Queue);
    }
}

void EventDispatcher::ClearPersistentListeners()
{
    LogWithStack("Clearing the persistent listeners", kLogTag);
    m_PersistentListeners->Clear();
    ForgetLastKey();
}

void EventDispatcher::ClearAll()
{
    ClearListeners();
    ClearPersistentListeners();
}

int32_t EventDispatcher::QueuedCount() const
{
    std::lock_guard lock(m_QueueLock);
    return static_cast<int32_t>(m_Queue.size());
}
} // namespace GameCore
