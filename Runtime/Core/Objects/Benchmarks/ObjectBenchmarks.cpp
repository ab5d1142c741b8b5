// The instance-identifier map against the standard unordered map under identifier churn, and
// the derives-from matrix against walking the base links.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Testing/PlainAllocator.h"

namespace
{
Object* FakeObject(int32_t instanceID)
{
    return reinterpret_cast<Object*>(uintptr_t(uint32_t(-instanceID)) * 64);
}

// Each step looks up a live identifier, retires the oldest object and registers a new one, so
// the map keeps its live count (the argument, 10^3 to 10^6) while identifiers run on as they do
// at run time.
struct InstanceIDMapAdapter
{
    InstanceIDMap map;
    Object* Find(int32_t id) { return map.Find(id); }
    void Insert(int32_t id, Object* object) { map.Insert(id, object); }
    void Erase(int32_t id) { map.Erase(id); }
};

struct UnorderedMapAdapter
{
    // On malloc, as the map of a plain program.
    std::unordered_map<int32_t, Object*, std::hash<int32_t>, std::equal_to<int32_t>,
                       PlainAllocator<std::pair<const int32_t, Object*>>>
        map;
    Object* Find(int32_t id)
    {
        auto found = map.find(id);
        return found != map.end() ? found->second : nullptr;
    }
    void Insert(int32_t id, Object* object) { map.emplace(id, object); }
    void Erase(int32_t id) { map.erase(id); }
};

// A map holding a number of live objects, kept from run to run (runs and repetitions go on where
// the last stopped), so that the costs of its rehashes are spread over the steps as they are in a
// long run rather than one rehash falling into a short run or none at all.
template <class Map>
struct LiveObjects
{
    explicit LiveObjects(size_t count) : live(count)
    {
        for (int32_t& id : live)
        {
            id = counter.Allocate();
            map.Insert(id, FakeObject(id));
        }
        // One full turn of churn first, so the table is in the state a long run keeps it in.
        for (size_t step = 0; step < count; ++step)
            Renew();
    }
    // Retires the oldest object and registers a new one.
    void Renew()
    {
        map.Erase(live[oldest]);
        live[oldest] = counter.Allocate();
        map.Insert(live[oldest], FakeObject(live[oldest]));
        oldest = oldest + 1 == live.size() ? 0 : oldest + 1;
    }
    static LiveObjects& ForCount(size_t count)
    {
        static std::map<size_t, std::unique_ptr<LiveObjects>> kept;
        std::unique_ptr<LiveObjects>& objects = kept[count];
        if (!objects)
            objects = std::make_unique<LiveObjects>(count);
        return *objects;
    }

    Map map;
    RuntimeInstanceIDCounter counter;
    std::vector<int32_t> live;
    size_t oldest = 0;
    uint32_t random = 1;
};

// With churn, each step also retires the oldest object and registers a new one.
template <class Map, bool kChurn>
void Identifiers(benchmark::State& state)
{
    LiveObjects<Map>& objects = LiveObjects<Map>::ForCount(size_t(state.range(0)));
    const size_t count = objects.live.size();
    for (auto _ : state)
    {
        objects.random = objects.random * 1664525u + 1013904223u;
        // The random index by multiply and shift: a 64-bit division would cost the step more
        // than a map's lookup, for either map, and hide the difference being measured.
        const size_t index = size_t((uint64_t(objects.random) * count) >> 32);
        benchmark::DoNotOptimize(objects.map.Find(objects.live[index]));
        if constexpr (kChurn)
            objects.Renew();
    }
    state.SetItemsProcessed(state.iterations());
}
void LiveCounts(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgName("live")->RangeMultiplier(10)->Range(1000, 1000000);
}
BENCHMARK_TEMPLATE(Identifiers, InstanceIDMapAdapter, true)->Name("IdentifierChurn/InstanceIDMap")->Apply(LiveCounts);
BENCHMARK_TEMPLATE(Identifiers, UnorderedMapAdapter, true)->Name("IdentifierChurn/unordered_map")->Apply(LiveCounts);
BENCHMARK_TEMPLATE(Identifiers, InstanceIDMapAdapter, false)->Name("IdentifierLookup/InstanceIDMap")->Arg(100000);
BENCHMARK_TEMPLATE(Identifiers, UnorderedMapAdapter, false)->Name("IdentifierLookup/unordered_map")->Arg(100000);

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

