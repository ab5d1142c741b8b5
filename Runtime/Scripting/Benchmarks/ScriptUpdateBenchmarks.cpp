// One frame's Update over state.range(0) script behaviours (10^4 and 10^5), each on its own
// active game object, through the behaviour manager, against the same frame as a loop of C++
// virtual calls over as many objects.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Host/ScriptRuntime/Core/Reflect.h"
#include "Runtime/Core/Behaviours/Behaviour.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/Behaviours/UserBehaviour.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingTestBridges.h"
#include "ScriptAPI/ScriptTypes.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Testing/PlainAllocator.h"

namespace UpdateBenchmarkScripts {

// Both rows give each object a counter increment as its whole Update, so the times compare the
// ways of reaching it. The script row sets up the scripting environment, creates the behaviours
// and runs one untimed frame before timing BehaviourManager updates. The virtual row loops over
// base pointers with no engine objects involved. Teardown in the script row runs in reverse: game
// objects, then the assembly manager, then the script bridges.
constexpr const char* kUpdateBenchmarkAssembly = "UpdateBenchmarks.dll";

class Ticker : public KolviEngine::UserBehaviour
{
    KV_CLASS(Ticker, KolviEngine::UserBehaviour)
public:
    static inline int64_t s_Ticks = 0;
    void Update() { ++s_Ticks; }
};
KV_REFLECT(Ticker, "Benchmarks", "Ticker", kUpdateBenchmarkAssembly)
{
    KV_M(Update);
}

} // namespace UpdateBenchmarkScripts

namespace {

using UpdateBenchmarkScripts::Ticker;
// The same frame in plain C++: one virtual Update for each object, on malloc.
struct VirtualTicker
{
    virtual ~VirtualTicker() = default;
    virtual void Update() = 0;
};
struct CountingVirtualTicker : VirtualTicker
{
    static inline int64_t s_Ticks = 0;
    // Kept out of line so that the loop pays for a real call and the increments are not folded
    // together.
    [[gnu::noinline]] void Update() override { ++s_Ticks; }
};

void BM_VirtualUpdateOverObjects(benchmark::State& state)
{
    const int kBehaviourCount = int(state.range(0));
    std::vector<VirtualTicker*, PlainAllocator<VirtualTicker*>> tickers;
    // Placement new on the allocator's memory, so a plain delete would be wrong; the loop at the
    // end destroys and deallocates in two steps.
    for (int i = 0; i < kBehaviourCount; ++i)
        tickers.push_back(new (PlainAllocator<CountingVirtualTicker>().allocate(1)) CountingVirtualTicker);
    for (auto _ : state)
    {
        for (VirtualTicker* ticker : tickers)
            ticker->Update();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kBehaviourCount);
    // Uses the final count, so the compiler cannot discard the increments as unread.
    benchmark::DoNotOptimize(CountingVirtualTicker::s_Ticks);
    for (VirtualTicker* ticker : tickers)
    {
        ticker->~VirtualTicker();
        // The memory was allocated as CountingVirtualTicker, so the pointer is cast back to that
        // type for the matching deallocate.
        PlainAllocator<CountingVirtualTicker>().deallocate(static_cast<CountingVirtualTicker*>(ticker), 1);
    }
}
BENCHMARK(BM_VirtualUpdateOverObjects)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void RegisterClasses(ClassRegistry& registry)
{
    RegisterScriptingClasses(registry);
    RegisterUserBehaviourClass(registry);
}

void BM_ScriptUpdateOverBehaviours(benchmark::State& state)
{
    const int kBehaviourCount = int(state.range(0));
    ObjectModelEnvironment environment(&RegisterClasses);
    InstallScriptBridgesForTest();
    SetManagerAt(kAssemblyManagerSlot, CreateObject<AssemblyManager>(kMemBaseObject));
    GetAssemblyManager().LoadAssemblies({kEngineScriptAssembly, UpdateBenchmarkScripts::kUpdateBenchmarkAssembly});
    {
        // The block ends the pool before the assembly manager and the bridges are taken down.
        sr::PoolScope pool;
        std::vector<Kolvi::GameObject*> gameObjects;
        for (int i = 0; i < kBehaviourCount; ++i)
        {
            Kolvi::GameObject& gameObject = CreateGameObject("Ticking", {});
            auto& behaviour = *CreateObject<UserBehaviour>(kMemBaseObject);
            behaviour.Reset();
            // The class is set before the behaviour joins its game object, so it is already a
            // Ticker when it is added.
            behaviour.SetClass(&Ticker::Class());
            gameObject.AddComponentInternal(&behaviour);
            gameObjects.push_back(&gameObject);
        }
        GetBehaviourManager().Update(); // moves the new behaviours into their list and starts them

        // Read after the untimed frame, so ticks from that frame or from earlier runs are left
        // out.
        const int64_t ticksBefore = Ticker::s_Ticks;
        for (auto _ : state)
            GetBehaviourManager().Update();
        // Each behaviour must tick exactly once a frame: 10,000 behaviours over 50 iterations have
        // to add 500,000, and one tick more or less is an error.
        if (Ticker::s_Ticks - ticksBefore != int64_t(state.iterations()) * kBehaviourCount)
            state.SkipWithError("a behaviour missed its Update");
        state.SetItemsProcessed(int64_t(state.iterations()) * kBehaviourCount);
        for (Kolvi::GameObject* gameObject : gameObjects)
            DestroyGameObjectHierarchy(*gameObject);
    }
    if (Object* manager = GetManagerAt(kAssemblyManagerSlot))
        Object::DestroySingle(manager);
    UninstallScriptBridgesForTest();
}
BENCHMARK(BM_ScriptUpdateOverBehaviours)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace
