/*
 * Times runs of the per-frame Update list over 10,000 behaviours that only count, spread over 1 or
 * 16 execution orders, and reports the heap allocations made in the timed loop. Setup joins the
 * behaviours and makes one untimed run, so the loop works on settled lists; the objects are
 * destroyed after it, outside the timing.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/Core/Behaviours/Behaviour.h"
#include "Runtime/Core/GameObjects/Benchmarks/HeapCounted/AllocationCounter.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
// Joins the per-frame list with the order it is given; its update only counts.
class TickingBehaviour : public Behaviour
{
    KV_DECLARE_OBJECT_CLASS_WITH_ID(TickingBehaviour, Behaviour, 40, false)
public:
    TickingBehaviour(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    void Update() override { ++s_Ticks; }
    // Shared by all instances and handed to DoNotOptimize at the end, so the updates keep an
    // effect the compiler must preserve.
    static inline int64_t s_Ticks = 0;
    int32_t executionOrder = 0;

protected:
    ~TickingBehaviour() override = default;
    void AddToManager() override { GetBehaviourManager().AddBehaviour(m_Node, executionOrder); }
    void RemoveFromManager() override { BaseBehaviourManager::RemoveBehaviour(m_Node); }

private:
    UpdateListNode m_Node{this};
};

void RegisterTickingBehaviour(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<TickingBehaviour>(registry);
}

// One run of the Update list over 10,000 behaviours, each on its own active game object,
// spread over state.range(0) execution orders.
void BM_UpdateListRunOverTenThousandBehaviours(benchmark::State& state)
{
    constexpr int kBehaviourCount = 10000;
    const int orderCount = int(state.range(0));
    ObjectModelEnvironment environment(&RegisterTickingBehaviour);
    std::vector<Kolvi::GameObject*> gameObjects;
    for (int i = 0; i < kBehaviourCount; ++i)
    {
        Kolvi::GameObject& gameObject = CreateGameObject("Ticking", {});
        TickingBehaviour& behaviour = *CreateObject<TickingBehaviour>(kMemBaseObject);
        behaviour.Reset();
        // Must be set before the component is attached, since AddToManager reads it on joining.
        // With 16 orders, behaviour 17 gets order 1, and each order holds 625.
        behaviour.executionOrder = i % orderCount;
        gameObject.AddComponentInternal(&behaviour);
        gameObjects.push_back(&gameObject);
    }
    GetBehaviourManager().Update(); // the first run moves the new behaviours into their lists

    const uint64_t allocationsBefore = GetHeapAllocationCount();
    for (auto _ : state)
        GetBehaviourManager().Update();
    // The total over all iterations, not per run; the setup's allocations came before the first
    // reading.
    state.counters["allocations"] = double(GetHeapAllocationCount() - allocationsBefore);
    state.SetItemsProcessed(int64_t(state.iterations()) * kBehaviourCount);
    benchmark::DoNotOptimize(TickingBehaviour::s_Ticks);
    for (Kolvi::GameObject* gameObject : gameObjects)
        DestroyGameObjectHierarchy(*gameObject);
}
BENCHMARK(BM_UpdateListRunOverTenThousandBehaviours)->Arg(1)->Arg(16)->Unit(benchmark::kMicrosecond);
} // namespace
