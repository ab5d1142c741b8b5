#include "Runtime/Core/Behaviours/BehaviourManager.h"

#include "Runtime/Core/Behaviours/Behaviour.h"

namespace
{
// A walk fetches the behaviour and its companion (a script behaviour's script object) this many
// calls ahead, both read from the list's own array: the two lie apart in memory, and a list larger
// than the caches would otherwise wait on each in turn. Thirty-two calls ahead was the best of 8
// to 64 at 10^5 behaviours. The game object is not fetched: a behaviour is listed only while its
// game object is active, so a frame call need not ask it.
constexpr size_t kPrefetchDistance = 32;

// Both ends of the bytes a call reads: engine objects are aligned to 16, so up to 80 bytes lie on
// at most two lines.
inline void PrefetchBytes(const void* object, size_t size)
{
    const char* bytes = static_cast<const char*>(object);
    __builtin_prefetch(bytes);
    __builtin_prefetch(bytes + size - 1);
}

BehaviourManager* g_BehaviourManager = nullptr;
FixedBehaviourManager* g_FixedBehaviourManager = nullptr;
LateBehaviourManager* g_LateBehaviourManager = nullptr;
UpdateManager* g_UpdateManager = nullptr;
} // namespace

BaseBehaviourManager::BaseBehaviourManager() : m_Lists(stl_allocator<std::pair<const int32_t, Lists*>>(kMemManager))
{
}

BaseBehaviourManager::~BaseBehaviourManager()
{
    for (auto& [order, lists] : m_Lists)
        KV_DELETE(lists, kMemManager);
}

void BaseBehaviourManager::AddBehaviour(UpdateListNode& node, int32_t executionOrder, const void* companion)
{
    auto found = m_Lists.find(executionOrder);
    if (found == m_Lists.end())
        found = m_Lists.emplace(executionOrder, KV_NEW(Lists, kMemManager)).first;
    found->second->pending.PushBack(node, companion);
}

BaseBehaviourManager::OrderRun::OrderRun(BaseBehaviourManager& manager, Lists& lists)
    : manager(manager), lists(lists), outer(manager.m_Running), walked(&lists.active)
{
    walked->BeginWalk();
    manager.m_Running = this;
}

BaseBehaviourManager::OrderRun::~OrderRun()
{
    walked->EndWalk();
    if (walked == &running)
        lists.active.TakeFrom(running);
    manager.m_Running = outer;
}

inline bool BaseBehaviourManager::OrderRun::Next(UpdateListEntry& call)
{
    const UpdateList& list = *walked;
    const size_t count = list.SlotCount();
    while (next < count)
    {
        const UpdateListEntry& entry = list.SlotAt(next++);
        if (entry.node)
        {
            // A hole ahead has nothing to fetch; a shortcut's call does not read its behaviour.
            if (next + kPrefetchDistance < count)
            {
                const UpdateListEntry& ahead = list.SlotAt(next + kPrefetchDistance);
                if (ahead.behaviour && !ahead.shortcut)
                    PrefetchBytes(ahead.behaviour, kFrameCallBehaviourBytes);
                if (ahead.companion)
                    PrefetchBytes(ahead.companion, kFrameCallCompanionBytes);
            }
            // A copy: the call may leave holes in the list or move what follows to another.
            call = entry;
            return true;
        }
    }
    return false;
}

void BaseBehaviourManager::OrderRun::ReturnCalled()
{
    if (walked == &lists.active)
    {
        // The first return: what is left to call moves out, the called ones stay in place.
        running.TakeFrom(lists.active, next);
        lists.active.EndWalk();
        walked = &running;
        running.BeginWalk();
    }
    else
        lists.active.TakeFirstOf(running, next);
    next = 0;
}

// The same calls, in the same order (an entry's shortcut standing for its behaviour's call), as
// taking each behaviour off the running list and putting it back on the active list before its call: whatever a call removes (itself included) is a hole
// this walk skips, whatever it adds waits as pending, and only a nested run of this manager could
// tell where the called ones are, so it asks for them first.
template <class Call>
void BaseBehaviourManager::RunUpdateLists(Call call)
{
    if (m_Running)
        m_Running->ReturnCalled();
    for (auto& [order, lists] : m_Lists)
        lists->active.TakeFrom(lists->pending);

    for (auto& [order, lists] : m_Lists)
    {
        OrderRun run(*this, *lists);
        UpdateListEntry entry;
        while (run.Next(entry))
        {
            if (entry.shortcut)
                entry.shortcut(*entry.behaviour, entry.companion, entry.shortcutArgument);
            else
                call(*entry.behaviour);
        }
    }
}

void BehaviourManager::Update()
{
    RunUpdateLists([](Behaviour& behaviour) { behaviour.Update(); });
}

void FixedBehaviourManager::Update()
{
    RunUpdateLists([](Behaviour& behaviour) { behaviour.FixedUpdate(); });
}

void LateBehaviourManager::Update()
{
    RunUpdateLists([](Behaviour& behaviour) { behaviour.LateUpdate(); });
}

void UpdateManager::Update()
{
    RunUpdateLists([](Behaviour& behaviour) { behaviour.Update(); });
}

void CreateBehaviourManagers()
{
    g_BehaviourManager = KV_NEW(BehaviourManager, kMemManager);
    g_FixedBehaviourManager = KV_NEW(FixedBehaviourManager, kMemManager);
    g_LateBehaviourManager = KV_NEW(LateBehaviourManager, kMemManager);
    g_UpdateManager = KV_NEW(UpdateManager, kMemManager);
}

void DestroyBehaviourManagers()
{
    KV_DELETE(g_BehaviourManager, kMemManager);
    KV_DELETE(g_FixedBehaviourManager, kMemManager);
    KV_DELETE(g_LateBehaviourManager, kMemManager);
    KV_DELETE(g_UpdateManager, kMemManager);
    g_BehaviourManager = nullptr;
    g_FixedBehaviourManager = nullptr;
    g_LateBehaviourManager = nullptr;
    g_UpdateManager = nullptr;
}

BehaviourManager& GetBehaviourManager()
{
    return *g_BehaviourManager;
}

FixedBehaviourManager& GetFixedBehaviourManager()
{
    return *g_FixedBehaviourManager;
}

LateBehaviourManager& GetLateBehaviourManager()
{
    return *g_LateBehaviourManager;
}

UpdateManager& GetUpdateManager()
{
    return *g_UpdateManager;
}
