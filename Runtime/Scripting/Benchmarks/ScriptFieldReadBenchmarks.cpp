// Reading 10,000 script objects of eight fields each, through the plain read and through the
// checked read against their stored tree, beside the engine's own transfer of a native structure
// of the same shape. Each object is read by a transfer of its own over its byte range, as a
// serialized file reads its objects.
#include <benchmark/benchmark.h>

#include <memory>
#include <type_traits>
#include <vector>

#include "Host/ScriptRuntime/Core/RefContainers.h"
#include "Host/ScriptRuntime/Core/Reflect.h"
#include "Runtime/Scripting/Serialize/ScriptFieldTransfer.h"
#include "Runtime/Scripting/UserScriptCache.h"
#include "Runtime/Serialize/Transfer/BinaryTransfers.h"
#include "Runtime/Serialize/Transfer/CheckedReadTransfer.h"
#include "Runtime/Serialize/Transfer/MemoryCacheProviders.h"
#include "Runtime/Serialize/Transfer/TypeTreeTransfer.h"

namespace FieldReadBenchmarkTypes
{
// Store writes a whole set of objects through one writer into one buffer, notes where each begins
// and describes their layout in a type tree. ReadAll then times reading each object back from its
// own range into the object it was written from, so repeated passes leave the values as they were.
// Script objects and native structures share both templates: a root function turns a target into
// something with a Transfer method. Each set is built on first use and kept, so the plain and
// checked rows read the same bytes.
class EightFields : public sr::Object
{
    KV_CLASS(EightFields, sr::Object)
public:
    int32_t seat = 0;
    int32_t score = 0;
    int32_t round = 0;
    int32_t level = 0;
    float speed = 0;
    float scale = 0;
    float volume = 0;
    bool ready = false;
};

KV_REFLECT(EightFields, "Benchmarks", "EightFields", "FieldReadBenchmarks.dll")
{
    KV_F(seat);
    KV_F(score);
    KV_F(round);
    KV_F(level);
    KV_F(speed);
    KV_F(scale);
    KV_F(volume);
    KV_F(ready);
}
} // namespace FieldReadBenchmarkTypes

namespace
{
using FieldReadBenchmarkTypes::EightFields;

constexpr size_t kObjectCount = 10000;

// The same eight fields as an engine class stores them.
struct NativeEightFields
{
    static constexpr const char* kClassName = "NativeEightFields";
    int32_t seat = 0;
    int32_t score = 0;
    int32_t round = 0;
    int32_t level = 0;
    float speed = 0;
    float scale = 0;
    float volume = 0;
    bool ready = false;

    // One function serves writing, describing and reading, so the order of these calls is the
    // stored layout and cannot differ between them.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(seat, "seat");
        transfer.Transfer(score, "score");
        transfer.Transfer(round, "round");
        transfer.Transfer(level, "level");
        transfer.Transfer(speed, "speed");
        transfer.Transfer(scale, "scale");
        transfer.Transfer(volume, "volume");
        transfer.Transfer(ready, "ready");
        // The bool follows seven four-byte fields, so the data ends at byte 29, off a four-byte
        // boundary. Reading passes through the same Align and so skips whatever padding writing
        // added.
        transfer.Align();
    }
};

// The script cache a behaviour of the class holds, with the class's command lists.
UserScriptCache& EightFieldsCache()
{
    // Made once and never deleted, so the pointer handed to TransferScriptFields stays valid and
    // one cache serves all the script objects.
    static UserScriptCache& cache = [] () -> UserScriptCache& {
        auto* made = new UserScriptCache;
        made->scriptClass = &EightFields::Class();
        return *made;
    }();
    return cache;
}

// Gives a script object the Transfer method that TransferRoot calls. It holds only a reference, so
// the object must outlive it.
struct ScriptObjectRoot
{
    static constexpr const char* kClassName = "EightFields";
    sr::Object& object;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferScriptFields(transfer, object, &EightFieldsCache());
    }
};

// The objects of one side, their bytes back to back, where each starts and their stored tree.
template <class Target>
struct StoredObjects
{
    sr::Vector<Target> targets;
    dynamic_array<uint8_t> bytes = dynamic_array<uint8_t>(kMemTempAlloc);
    // Holds one entry more than targets: the last is the end of the data, so object i takes
    // starts[i + 1] - starts[i] bytes, the final object included.
    std::vector<uint64_t> starts;
    TypeTree tree;
};

// Root is named by the caller while the other types are deduced. It may be a reference type, as
// for the native set, and then the root is the target itself and not a copy.
template <class Root, class Target, class MakeRoot>
void Store(StoredObjects<Target>& stored, MakeRoot makeRoot)
{
    MemoryCacheWriter provider(stored.bytes);
    WriteTransfer writer(0);
    writer.GetCachedWriter().InitWrite(provider);
    for (Target& target : stored.targets)
    {
        stored.starts.push_back(writer.GetCachedWriter().GetPosition());
        Root root = makeRoot(target);
        writer.TransferRoot(root);
    }
    stored.starts.push_back(writer.GetCachedWriter().GetPosition());
    writer.GetCachedWriter().CompleteWriting();
    // One tree serves the whole set because its targets share a type. The set must not be empty,
    // since front() needs an element.
    Root first = makeRoot(stored.targets.front());
    TypeTreeTransfer describe(stored.tree, 0, nullptr, 0);
    describe.TransferRoot(first);
}

// Index 250 gives seat 2, score 750, round 2, speed 62.5 and ready true; level, scale and volume
// are the same for each object.
template <class Target>
void Fill(Target& target, size_t index)
{
    target.seat = int32_t(index % 8);
    target.score = int32_t(index * 3);
    target.round = int32_t(index / 100);
    target.level = 7;
    target.speed = float(index) * 0.25f;
    target.scale = 1.5f;
    target.volume = 0.75f;
    target.ready = index % 2 == 0;
}

ScriptObjectRoot ScriptRootOf(sr::Ref<EightFields>& object)
{
    return ScriptObjectRoot{*object};
}
NativeEightFields& NativeRootOf(NativeEightFields& object)
{
    return object;
}

StoredObjects<sr::Ref<EightFields>>& ScriptObjects()
{
    static StoredObjects<sr::Ref<EightFields>>* stored = [] {
        // Classes are registered before the first EightFields is created.
        sr::RegisterAllClasses();
        auto* made = new StoredObjects<sr::Ref<EightFields>>;
        for (size_t i = 0; i < kObjectCount; ++i)
        {
            made->targets.push_back(sr::New<EightFields>());
            Fill(*made->targets.back(), i);
        }
        Store<ScriptObjectRoot>(*made, ScriptRootOf);
        return made;
    }();
    return *stored;
}

StoredObjects<NativeEightFields>& NativeObjects()
{
    static StoredObjects<NativeEightFields>* stored = [] {
        auto* made = new StoredObjects<NativeEightFields>;
        // Sized before filling, so the elements exist when Fill writes to them by index.
        made->targets.resize(kObjectCount);
        for (size_t i = 0; i < kObjectCount; ++i)
            Fill(made->targets[i], i);
        Store<NativeEightFields&>(*made, NativeRootOf);
        return made;
    }();
    return *stored;
}

template <class Kind, class Target, class MakeRoot>
void ReadAll(benchmark::State& state, StoredObjects<Target>& stored, MakeRoot makeRoot)
{
    MemoryCacheReader provider(stored.bytes);
    for (auto _ : state)
    {
        for (size_t i = 0; i < stored.targets.size(); ++i)
        {
            // Constructing the transfer is part of the measured time, for native and script
            // objects alike.
            Kind transfer(0, kMemTempAlloc);
            // Only the checked read is given the stored tree, with the object's start as its base,
            // and it needs both before the root is transferred.
            if constexpr (std::is_same_v<Kind, CheckedReadTransfer>)
                transfer.SetStoredType(stored.tree.Root(), stored.starts[i]);
            transfer.GetCachedReader().InitRead(provider, stored.starts[i], stored.starts[i + 1] - stored.starts[i]);
            // Binds to either kind of result: it extends the life of the temporary
            // ScriptObjectRoot, and for a native object it refers to the object itself.
            auto&& root = makeRoot(stored.targets[i]);
            transfer.TransferRoot(root);
            transfer.GetCachedReader().End();
        }
        // Makes the compiler treat the fields as observed, so the stores of a pass cannot be
        // dropped as unused.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations() * stored.targets.size()));
}

void BM_ReadNativeObjects(benchmark::State& state)
{
    // The set is built while the arguments are evaluated, before ReadAll starts its timing loop.
    ReadAll<ReadTransfer>(state, NativeObjects(), NativeRootOf);
}
BENCHMARK(BM_ReadNativeObjects)->Unit(benchmark::kMicrosecond);

void BM_ReadScriptObjects(benchmark::State& state)
{
    ReadAll<ReadTransfer>(state, ScriptObjects(), ScriptRootOf);
}
BENCHMARK(BM_ReadScriptObjects)->Unit(benchmark::kMicrosecond);

void BM_CheckedReadNativeObjects(benchmark::State& state)
{
    ReadAll<CheckedReadTransfer>(state, NativeObjects(), NativeRootOf);
}
BENCHMARK(BM_CheckedReadNativeObjects)->Unit(benchmark::kMicrosecond);

void BM_CheckedReadScriptObjects(benchmark::State& state)
{
    ReadAll<CheckedReadTransfer>(state, ScriptObjects(), ScriptRootOf);
}
BENCHMARK(BM_CheckedReadScriptObjects)->Unit(benchmark::kMicrosecond);
} // namespace
