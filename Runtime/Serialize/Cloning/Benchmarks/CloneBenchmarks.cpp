// Instantiating a hierarchy of 1,000 objects: 500 game objects with their transforms, four
// children to a parent, cloned (produced, streamed, remapped, renamed and woken) each round.
#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Serialize/Cloning/CloneObject.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
constexpr int32_t kGameObjects = 500;
constexpr int32_t kChildrenPerParent = 4;

void BM_InstantiateHierarchyOf1000Objects(benchmark::State& state)
{
    ObjectModelEnvironment environment;
    std::vector<Kolvi::GameObject*> objects;
    for (int32_t i = 0; i < kGameObjects; ++i)
    {
        Kolvi::GameObject& object = CreateGameObject("Node", {"Transform"});
        if (i > 0)
            object.QueryTransform()->SetParent(objects[size_t((i - 1) / kChildrenPerParent)]->QueryTransform());
        objects.push_back(&object);
    }
    const uint32_t liveBefore = GetInstanceIDMap()->Size();
    for (auto _ : state)
    {
        auto* copy = static_cast<Kolvi::GameObject*>(InstantiateObject(*objects.front()));
        state.PauseTiming();
        if (GetInstanceIDMap()->Size() != liveBefore + 2 * kGameObjects)
            state.SkipWithError("the copy does not hold 1,000 objects");
        DestroyGameObjectHierarchy(*copy);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 2 * kGameObjects);
    DestroyAllLiveObjects();
}
BENCHMARK(BM_InstantiateHierarchyOf1000Objects)->Unit(benchmark::kMicrosecond);
} // namespace
