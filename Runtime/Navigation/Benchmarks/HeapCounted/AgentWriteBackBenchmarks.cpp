// The agents' per-frame write-back (crowd positions and headings into 2,000 Transforms, then the
// notifications) on 3 job workers beside the same write-back run serially on the calling thread,
// with the heap allocations of a frame once the frame arrays have grown ("allocations_per_frame").
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "Runtime/Core/GameObjects/Benchmarks/HeapCounted/AllocationCounter.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Navigation/Carving/CarvingTestObjects.h"
#include "Runtime/Navigation/Components/NavMeshAgent.h"
#include "Runtime/Navigation/Components/NavigationTestScene.h"
#include "Runtime/Navigation/Crowd/CrowdTestSupport.h"
#include "Runtime/Navigation/NavigationManager.h"
#include "Runtime/Player/Modules/PlayerLoopHooks.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
constexpr int WriteBackAgentCount = 2000;
constexpr int WriteBackWarmUpFrames = 30;

// The whole scene is rebuilt on every call, and the library may call this several times per
// argument while it settles the iteration count, so the teardown must leave no object or manager
// slot behind for the next call.
void BM_AgentWriteBackTwoThousandAgents(benchmark::State& state)
{
    const int workers = int(state.range(0));
    // Declared before the environment, so it is destroyed after it.
    ScopedCrowdJobQueue jobs(workers);
    ObjectModelEnvironment environment(&RegisterNavigationSceneTestClasses);
    TimeManager* time = CreateObject<TimeManager>(kMemManager);
    SetManagerAt(kTimeManagerSlot, time);
    time->ResetTime(true);
    NavigationManager& manager = *GetNavigationManager();
    manager.LoadData(CreateNavMeshDataOf(WriteTiledGrid(8, 10, [](int, int) { return false; }), kSceneNavParams));
    // The fixed seed gives the runs with 0 and 3 workers the same starts and destinations, which
    // keeps their times comparable.
    std::mt19937 random(31);
    std::uniform_real_distribution<float> across(0.5f, 79.5f);
    for (int k = 0; k < WriteBackAgentCount; ++k)
    {
        Kolvi::GameObject& gameObject = CreateGameObject("Agent", {"Transform"});
        gameObject.QueryTransform()->SetPosition(Vector3f(across(random), 0, across(random)));
        std::string error;
        auto* agent = static_cast<NavMeshAgent*>(ProduceAndAttachComponent(gameObject, NavMeshAgent::kClassID, error));
        agent->SetDestination(Vector3f(across(random), 0, across(random)));
    }
    for (int frame = 0; frame < WriteBackWarmUpFrames; ++frame)
    {
        GetPlayerLoopHooks().NavigationPreUpdate();
        GetPlayerLoopHooks().NavigationPostUpdate();
    }

    // Read after the warm-up, so setup and array growth stay out of the difference; 50 allocations
    // over 1,000 iterations would report 0.05.
    const uint64_t before = GetHeapAllocationCount();
    // Only the write-back repeats here; the pre- and post-update hooks do not run between
    // iterations, so their cost is not timed.
    for (auto _ : state)
        manager.WriteBackAgents(0.02f);
    const uint64_t allocations = GetHeapAllocationCount() - before;
    state.counters["allocations_per_frame"] = double(allocations) / double(state.iterations());
    // Both values describe the last iteration alone, not a sum or an average.
    state.counters["runs"] = manager.LastWriteBackRunCount();
    state.counters["serial"] = manager.LastWriteBackWasSerial() ? 1 : 0;

    DestroyRootHierarchies();
    DestroyAllLiveObjects();
    SetManagerAt(kTimeManagerSlot, nullptr);
}
// Wall-clock time is needed because the default CPU time covers the calling thread and would miss
// work done on the job workers.
BENCHMARK(BM_AgentWriteBackTwoThousandAgents)->ArgName("workers")->Arg(0)->Arg(3)->Unit(benchmark::kMicrosecond)->UseRealTime();
} // namespace
