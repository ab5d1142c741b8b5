// The instance-identifier map against the standard unordered map under identifier churn, and
// the derives-from matrix against walking the base links.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"

namespace
{
constexpr int32_t kLiveObjects = 100000;

Object* FakeObject(int32_t instanceID)
{
    return reinterpret_cast<Object*>(uintptr_t(uint32_t(-instanceID)) * 64);
}

// Each step looks up a live identifier, retires the oldest object and registers a new one, so
// the map keeps 100,000 live entries while identifiers run on as they do at run time.
struct InstanceIDMapAdapter
{
    InstanceIDMap map;
    Object* Find(int32_t id) { return map.Find(id); }
    void Insert(int32_t id, Object* object) { map.Insert(id, object); }
    void Erase(int32_t id) { map.Erase(id); }
};

struct UnorderedMapAdapter
{
    std::unordered_map<int32_t, Object*> map;
    Object* Find(int32_t id)
    {
        auto found = map.find(id);
        return found != map.end() ? found->second : nullptr;
    }
    void Insert(int32_t id, Object* object) { map.emplace(id, object); }
    void Erase(int32_t id) { map.erase(id); }
};

template <class Map>
std::vector<int32_t> FillWithLiveObjects(Map& map, RuntimeInstanceIDCounter& counter)
{
    std::vector<int32_t> live(kLiveObjects);
    for (int32_t& id : live)
    {
        id = counter.Allocate();
        map.Insert(id, FakeObject(id));
    }
    return live;
}

// With churn, each step also retires the oldest object and registers a new one.
template <class Map, bool kChurn>
void Identifiers(benchmark::State& state)
{
    Map map;
    RuntimeInstanceIDCounter counter;
    std::vector<int32_t> live = FillWithLiveObjects(map, counter);
    size_t oldest = 0;
    uint32_t random = 1;
    for (auto _ : state)
    {
        random = random * 1664525u + 1013904223u;
        benchmark::DoNotOptimize(map.Find(live[random % kLiveObjects]));
        if constexpr (kChurn)
        {
            map.Erase(live[oldest]);
            live[oldest] = counter.Allocate();
            map.Insert(live[oldest], FakeObject(live[oldest]));
            oldest = (oldest + 1) % kLiveObjects;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK_TEMPLATE(Identifiers, InstanceIDMapAdapter, true)->Name("IdentifierChurn/InstanceIDMap");
BENCHMARK_TEMPLATE(Identifiers, UnorderedMapAdapter, true)->Name("IdentifierChurn/unordered_map");
BENCHMARK_TEMPLATE(Identifiers, InstanceIDMapAdapter, false)->Name("IdentifierLookup/InstanceIDMap");
BENCHMARK_TEMPLATE(Identifiers, UnorderedMapAdapter, false)->Name("IdentifierLookup/unordered_map");

struct ListedRegistry
{
    ListedRegistry()
    {
        registry.RegisterClassCallbacks(kClassID_Object, &RegisterListedClassRecords, nullptr, nullptr, nullptr);
        registry.InitializeClasses();
        for (const ClassTableEntry& derived : kClassTable)
            for (const ClassTableEntry& base : kClassTable)
                pairs.push_back({derived.classID, base.classID});
    }
    ClassRegistry registry;
    std::vector<std::pair<int32_t, int32_t>> pairs;
};

ListedRegistry& GetListedRegistry()
{
    static ListedRegistry listed;
    return listed;
}

bool IsDerivedFromByWalk(const ClassRegistry& registry, int32_t derived, int32_t base)
{
    for (const ClassRecord* record = registry.FindClassRecord(derived); record; record = record->base)
        if (record->classID == base)
            return true;
    return false;
}

bool IsDerivedFromByMatrix(const ClassRegistry& registry, int32_t derived, int32_t base)
{
    return registry.IsDerivedFrom(derived, base);
}

// Every (derived, base) pair of the class table in turn.
template <bool (*Query)(const ClassRegistry&, int32_t, int32_t)>
void DerivedFrom(benchmark::State& state)
{
    ListedRegistry& listed = GetListedRegistry();
    size_t next = 0;
    for (auto _ : state)
    {
        const auto [derived, base] = listed.pairs[next];
        benchmark::DoNotOptimize(Query(listed.registry, derived, base));
        next = next + 1 == listed.pairs.size() ? 0 : next + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK_TEMPLATE(DerivedFrom, IsDerivedFromByMatrix)->Name("IsDerivedFrom/matrix");
BENCHMARK_TEMPLATE(DerivedFrom, IsDerivedFromByWalk)->Name("IsDerivedFrom/base-chain walk");
} // namespace

