// An animation event fired at a game object with four scripts that take its float, beside the
// bridge calls of the same four methods made directly (methods found and the argument boxed
// beforehand), and beside the same calls with each method found by name and one box a round.
#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/Animation/Events/EventScriptsTestSupport.h"
#include "Runtime/Animation/Events/FireAnimationEvent.h"
#include "Runtime/Core/Behaviours/ScriptMessageBridge.h"
#include "Runtime/Core/ComponentRules/ComponentRules.h"

namespace EventBenchmarkScripts
{
constexpr const char* kEventBenchmarkAssembly = "AnimationEventBenchmarkAssembly.dll";

class FootstepListener : public KolviEngine::UserBehaviour
{
    KV_CLASS(FootstepListener, KolviEngine::UserBehaviour)
public:
    void Footstep(float volume) { m_Total += volume; }
    float m_Total = 0;
};
KV_REFLECT(FootstepListener, "Benchmarks", "FootstepListener", kEventBenchmarkAssembly)
{
    KV_M(Footstep);
}
} // namespace EventBenchmarkScripts

namespace
{
using namespace EventBenchmarkScripts;

constexpr int32_t kScripts = 4;

struct EventScene
{
    animationevents::testing::EventScriptsEnvironment environment{kEventBenchmarkAssembly};
    sr::PoolScope pool;
    std::vector<UserBehaviour*> scripts;

    EventScene()
    {
        Kolvi::GameObject& gameObject = CreateGameObjectWithTransform("walker");
        for (int32_t i = 0; i < kScripts; ++i)
            scripts.push_back(&environment.AddScript(gameObject, FootstepListener::Class()));
    }
};

void BM_AnimationEventToFourScripts(benchmark::State& state)
{
    EventScene scene;
    AnimationEvent event;
    event.functionName = "Footstep";
    event.floatParameter = 0.5f;
    for (auto _ : state)
    {
        sr::PoolScope pool;
        benchmark::DoNotOptimize(FireAnimationEvent(event, *scene.scripts[0], nullptr, nullptr, nullptr));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kScripts);
}
BENCHMARK(BM_AnimationEventToFourScripts);

// The peer: the bridge's own call of each script's method with a boxed float.
void BM_DirectBridgeCallsToFourScripts(benchmark::State& state)
{
    EventScene scene;
    ScriptMessageBridge& bridge = *GetScriptMessageBridge();
    std::vector<ScriptingMethodPtr> methods;
    for (UserBehaviour* script : scene.scripts)
        methods.push_back(bridge.FindBehaviourMethod(*script, "Footstep"));
    ScriptingObjectReference volume(bridge.BoxFloat(0.5f));
    for (auto _ : state)
    {
        sr::PoolScope pool;
        for (int32_t i = 0; i < kScripts; ++i)
            bridge.InvokeBehaviourMethod(*scene.scripts[size_t(i)], methods[size_t(i)], volume.Get());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kScripts);
}
BENCHMARK(BM_DirectBridgeCallsToFourScripts);

// The peer that also finds each method by its name, as every call by name must.
void BM_BridgeCallsByNameToFourScripts(benchmark::State& state)
{
    EventScene scene;
    ScriptMessageBridge& bridge = *GetScriptMessageBridge();
    for (auto _ : state)
    {
        sr::PoolScope pool;
        ScriptingObjectReference volume(bridge.BoxFloat(0.5f));
        for (UserBehaviour* script : scene.scripts)
            bridge.InvokeBehaviourMethod(*script, bridge.FindBehaviourMethod(*script, "Footstep"), volume.Get());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kScripts);
}
BENCHMARK(BM_BridgeCallsByNameToFourScripts);
} // namespace
