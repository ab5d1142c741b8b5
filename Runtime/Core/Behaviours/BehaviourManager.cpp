#include "Runtime/Core/Behaviours/BehaviourManager.h"

#include "Runtime/Core/Behaviours/Behaviour.h"

namespace
{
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

void BaseBehaviourManager::AddBehaviour(UpdateListNode& node, int32_t executionOrder)
{
    auto found = m_Lists.find(executionOrder);
    if (found == m_Lists.end())
        found = m_Lists.emplace(executionOrder, KV_NEW(Lists, kMemManager)).first;
    found->second->pending.PushBack(node);
}

BaseBehaviourManager::OrderRun::OrderRun(BaseBehaviourManager& manager, Lists& lists)
    : manager(manager), lists(lists), outer(manager.m_Running), walk(nullptr)
{
    running.SpliceBack(lists.active);
    walk.next = running.FirstOrEnd();
    manager.m_Running = this;
}

BaseBehaviourManager::OrderRun::~OrderRun()
{
    lists.active.SpliceBack(running);
    manager.m_Running = outer;
}

void BaseBehaviourManager::OrderRun::ReturnCalled()
{
    while (running.FirstOrEnd() != walk.next)
        lists.active.PushBack(*running.First());
}

// The same calls, in the same order, as taking each node off the running list and putting it
// back on the active list before its call: whatever a call unlinks (itself included) is gone
// from this run, whatever it adds waits as pending, and only a nested run of this manager could
// tell where the called ones are, so it asks for them first.
template <class Call>
void BaseBehaviourManager::RunUpdateLists(Call call)
{
    if (m_Running)
        m_Running->ReturnCalled();
    for (auto& [order, lists] : m_Lists)
        lists->active.SpliceBack(lists->pending);

    for (auto& [order, lists] : m_Lists)
    {
        OrderRun run(*this, *lists);
        while (run.walk.next != run.running.End())
        {
            UpdateListNode* node = run.walk.next;
            UpdateListNode* following = node->GetNext();
            run.walk.next = following;
            // A walk chases links, so each cold node would cost a full memory wait in turn: while
            // this call runs, fetch the node after next and the next behaviour, both read from the
            // node fetched here one call earlier.
            __builtin_prefetch(following->GetNext());
            __builtin_prefetch(following->GetOwner());
            call(*node->GetOwner());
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
