// Binding 10,000 float curves over 20 component classes (one field table, so one type tree, built
// a class: counted), and the table's attribute lookup beside a std::unordered_map of the same keys.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "Runtime/Animation/Binding/NumberedFieldsTestSupport.h"
#include "Runtime/Animation/Binding/PropertyBindingCache.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Hashing/CRC32.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
constexpr int32_t kFieldCount = 16;
constexpr int32_t kClassCount = 20;
// There are 20 * 16 = 320 distinct bindings, so 10,000 binds make 31 full passes and a last one of
// 80, which covers the first five classes.
constexpr int32_t kBindCount = 10000;

// Sixteen animatable floats; the classes below share them under their own identifiers.
class BenchFields : public Kolvi::Component
{
    KV_DECLARE_OBJECT_CLASS_WITH_ID(BenchFields, Kolvi::Component, 7, true)
    KV_DECLARE_OBJECT_TRANSFER
public:
    BenchFields(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    float m_Values[kFieldCount] = {};

protected:
    ~BenchFields() override = default;
};

using bindingtest::NumberedFieldName;

// Passes each float under its numbered name. The bindings hash the same names from
// NumberedFieldName, so the two must agree or no attribute would match.
template <class TransferFunction>
void BenchFields::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    bindingtest::TransferNumberedFloats(transfer, m_Values, kFieldCount);
}
// The classes made by the macro below declare no transfer of their own and inherit this one, which
// gives them all the same fields.
KV_IMPLEMENT_OBJECT_TRANSFER(BenchFields)

#define KV_BENCH_FIELDS_CLASS(Name, Identifier)                                                                       \
    class Name final : public BenchFields                                                                             \
    {                                                                                                                 \
        KV_DECLARE_OBJECT_CLASS_WITH_ID(Name, BenchFields, Identifier, false)                                         \
    public:                                                                                                           \
        Name(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}                                      \
                                                                                                                      \
    protected:                                                                                                        \
        ~Name() override = default;                                                                                   \
    };
KV_BENCH_FIELDS_CLASS(BenchFields10, 10)
KV_BENCH_FIELDS_CLASS(BenchFields14, 14)
KV_BENCH_FIELDS_CLASS(BenchFields16, 16)
KV_BENCH_FIELDS_CLASS(BenchFields17, 17)
KV_BENCH_FIELDS_CLASS(BenchFields22, 22)
KV_BENCH_FIELDS_CLASS(BenchFields24, 24)
KV_BENCH_FIELDS_CLASS(BenchFields31, 31)
KV_BENCH_FIELDS_CLASS(BenchFields32, 32)
KV_BENCH_FIELDS_CLASS(BenchFields34, 34)
KV_BENCH_FIELDS_CLASS(BenchFields35, 35)
KV_BENCH_FIELDS_CLASS(BenchFields36, 36)
KV_BENCH_FIELDS_CLASS(BenchFields37, 37)
KV_BENCH_FIELDS_CLASS(BenchFields38, 38)
KV_BENCH_FIELDS_CLASS(BenchFields39, 39)
KV_BENCH_FIELDS_CLASS(BenchFields40, 40)
KV_BENCH_FIELDS_CLASS(BenchFields42, 42)
KV_BENCH_FIELDS_CLASS(BenchFields44, 44)
KV_BENCH_FIELDS_CLASS(BenchFields46, 46)
KV_BENCH_FIELDS_CLASS(BenchFields51, 51)
KV_BENCH_FIELDS_CLASS(BenchFields52, 52)
#undef KV_BENCH_FIELDS_CLASS

template <class... Classes>
void RegisterEach(ClassRegistry& registry)
{
    (RegisterClassCallbacksOf<Classes>(registry), ...);
}

// Must name the same classes as kClassNames, which the scene uses to create components and look up
// class identifiers.
void RegisterBenchClasses(ClassRegistry& registry)
{
    RegisterEach<BenchFields10, BenchFields14, BenchFields16, BenchFields17, BenchFields22, BenchFields24,
                 BenchFields31, BenchFields32, BenchFields34, BenchFields35, BenchFields36, BenchFields37,
                 BenchFields38, BenchFields39, BenchFields40, BenchFields42, BenchFields44, BenchFields46,
                 BenchFields51, BenchFields52>(registry);
}

const char* const kClassNames[kClassCount] = {
    "BenchFields10", "BenchFields14", "BenchFields16", "BenchFields17", "BenchFields22", "BenchFields24", "BenchFields31",
    "BenchFields32", "BenchFields34", "BenchFields35", "BenchFields36", "BenchFields37", "BenchFields38", "BenchFields39",
    "BenchFields40", "BenchFields42", "BenchFields44", "BenchFields46", "BenchFields51", "BenchFields52"};

// Hashes the characters without the terminating null, as size() leaves it out.
uint32_t HashOf(const std::string& text)
{
    return ComputeCRC32(text.data(), text.size());
}

// One game object a class, and the bindings of every field of every class.
struct BindingScene
{
    // The environment has to register the classes before the body can create components by name.
    BindingScene() : environment(&RegisterBenchClasses)
    {
        for (const char* name : kClassNames)
        {
            // The order of the names matters: the transform comes first, so the bench component is
            // at index 1, where the lookup benchmarks fetch it.
            Kolvi::GameObject& holder = CreateGameObject(name, {"Transform", name});
            transforms.push_back(holder.QueryTransform());
            const int32_t classID = NameToClassID(name);
            // Appends the 16 bindings of a class together, so binding b belongs to transforms[b /
            // 16]: binding 37 is field 5 of the class at index 2.
            for (int32_t field = 0; field < kFieldCount; ++field)
            {
                GenericBinding binding;
                // The same for every binding, as the benchmark passes the target transform to the
                // bind call itself.
                binding.path = 1;
                // The identifiers registered here run from 10 to 52, so the narrowing loses
                // nothing.
                binding.classID = uint16_t(classID);
                binding.attribute = HashOf(NumberedFieldName(field));
                bindings.push_back(binding);
            }
        }
    }
    // The body runs before any member is destroyed, so the objects die while the environment is
    // still up. The transform pointers dangle from then on and are not read again.
    ~BindingScene() { DestroyAllLiveObjects(); }

    // Declared first so that it is built before the other members and destroyed after them.
    ObjectModelEnvironment environment;
    std::vector<Transform*> transforms;
    std::vector<GenericBinding> bindings;
};

void BM_BindFloatCurveOverTwentyClasses(benchmark::State& state)
{
    BindingScene scene;
    int32_t tables = 0;
    for (auto _ : state)
    {
        // A fresh cache each iteration puts the building of the field tables inside the measured
        // time along with the binds; a cache kept across iterations would measure only warm binds
        // after the first.
        PropertyBindingCache cache;
        for (int32_t i = 0; i < kBindCount; ++i)
        {
            // Wraps after 320 bindings, so binds 0 and 320 use the same one and the later passes
            // meet classes the cache has already seen.
            const size_t b = size_t(i) % scene.bindings.size();
            CurveTarget target;
            benchmark::DoNotOptimize(cache.BindFloatCurve(scene.bindings[b], *scene.transforms[b / kFieldCount], target));
        }
        // Read before the cache goes out of scope. Each iteration overwrites it, so the counter
        // reports the tables of one iteration and not a sum.
        tables = cache.GetFieldTableCount();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kBindCount);
    state.counters["tables"] = tables;
}
BENCHMARK(BM_BindFloatCurveOverTwentyClasses);

// The keys looked up: every field of one class, in a shuffled order, 10,000 times.
std::vector<uint32_t> LookupKeys()
{
    std::vector<uint32_t> keys;
    // 7 and 16 share no factor, so each run of 16 steps visits every field once: 0, 7, 14, 5, 12
    // and so on. 10,000 / 16 is exactly 625, so all fields are looked up equally often. The
    // largest product, 69,993, fits easily.
    for (int32_t i = 0; i < kBindCount; ++i)
        keys.push_back(HashOf(NumberedFieldName((i * 7) % kFieldCount)));
    return keys;
}

void BM_FieldTableLookup(benchmark::State& state)
{
    BindingScene scene;
    // Built once ahead of the timed loop, from the first class's live component, so only Find is
    // measured.
    AnimatableFieldTable* table = BuildAnimatableFieldTable(NameToClassID(kClassNames[0]),
                                                            scene.transforms[0]->GetGameObject().GetComponentAtIndex(1));
    const std::vector<uint32_t> keys = LookupKeys();
    // Every key is the hash of a field name of the class, so this times lookups that hit and says
    // nothing of misses.
    for (auto _ : state)
        for (uint32_t key : keys)
            benchmark::DoNotOptimize(table->Find(key));
    state.SetItemsProcessed(int64_t(state.iterations()) * kBindCount);
    // The table is owned here and is released by hand, before the scene's destructor takes the
    // component it was built from.
    DestroyAnimatableFieldTable(table);
}
BENCHMARK(BM_FieldTableLookup);

// The peer: the same fields in a hash map.
void BM_UnorderedMapLookup(benchmark::State& state)
{
    BindingScene scene;
    // Taking the keys from the table gives the map the same hashes, so the two benchmarks differ
    // only in the container searched.
    AnimatableFieldTable* table = BuildAnimatableFieldTable(NameToClassID(kClassNames[0]),
                                                            scene.transforms[0]->GetGameObject().GetComponentAtIndex(1));
    // Holds copies of the fields, which lets the table be destroyed before the timing starts.
    std::unordered_map<uint32_t, AnimatableField> fields;
    for (int32_t i = 0; i < table->count; ++i)
        fields.emplace(table->fields[i].hash, table->fields[i]);
    DestroyAnimatableFieldTable(table);
    const std::vector<uint32_t> keys = LookupKeys();
    for (auto _ : state)
        for (uint32_t key : keys)
        {
            // The result is turned into a pointer, null when the key is absent, so the end check
            // is part of the measured cost.
            const auto found = fields.find(key);
            benchmark::DoNotOptimize(found == fields.end() ? nullptr : &found->second);
        }
    // The same item count as the table's benchmark, so their items per second compare directly.
    state.SetItemsProcessed(int64_t(state.iterations()) * kBindCount);
}
BENCHMARK(BM_UnorderedMapLookup);
} // namespace
