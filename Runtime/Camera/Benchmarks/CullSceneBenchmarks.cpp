// A camera's scene cull of 1,000 to 100,000 random nodes over the five renderer lists, inline and
// with 0, 2 and 4 workers, beside the single-threaded oracle that tests every node of the same
// scene by the same rules. The cull also fills a render node per visible renderer.
#include <benchmark/benchmark.h>

#include <memory>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullSceneTestSupport.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Textures/Texture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace {

void BM_CullSceneOracle(benchmark::State& state)
{
    const CullTestScene scene = CullTestScene::MakeRandomSplit(state.range(0), 7);
    const SceneCullingParameters parameters = MakeCullTestParameters(kLayerCullSpherical, false);
    for (auto _ : state)
    {
        auto visible = OracleVisibleLists(scene, parameters);
        benchmark::DoNotOptimize(visible.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void RegisterBenchmarkClasses(ClassRegistry& registry)
{
    RegisterTextureClasses(registry);
    RegisterCameraClasses(registry);
}

// Range 1: workers, -1 for no queue.
void BM_CullScene(benchmark::State& state)
{
    ObjectModelEnvironment environment(&RegisterBenchmarkClasses);
    Camera& camera = *CreateObject<Camera>(kMemBaseObject);
    camera.Reset();
    const CullTestScene scene = CullTestScene::MakeRandomSplit(state.range(0), 7);
    const SceneCullingParameters parameters = MakeCullTestParameters(kLayerCullSpherical, false);
    std::unique_ptr<JobQueue> queue;
    if (state.range(1) >= 0)
        queue = std::make_unique<JobQueue>(uint32_t(state.range(1)), "Cull Benchmark Queue", "Cull Worker");
    for (auto _ : state)
    {
        CullResults results;
        scene.Attach(results);
        CullScene(parameters, camera, results, queue.get());
        benchmark::DoNotOptimize(results.renderNodes.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    queue.reset();
    DestroyAllLiveObjects();
}

} // namespace

BENCHMARK(BM_CullSceneOracle)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_CullScene)
    ->ArgsProduct({{1000, 10000, 100000}, {-1, 0, 2, 4}})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
