#include <benchmark/benchmark.h>

#include <optional>
#include <set>
#include <vector>

#include "Host/GIKit/GeoAllocator.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GI/KitRuntime/GIKitRuntimeManager.h"
#include "Runtime/GI/KitRuntime/GIChangeHashes.h"
#include "Runtime/GI/KitRuntime/Testing/GILightingTestSupport.h"
#include "Runtime/GI/KitRuntime/Testing/GISceneContent.h"
#include "Runtime/GI/Realtime/DataFiles/Testing/CountingMemoryFileSystem.h"

// The runtime manager's frame with 64 systems in one atlas and 32 lights that do not change,
// beside the bare loop that hashes the same lights (its peer: the frame should cost at most twice
// that); the worker's solve is waited for outside the timing. Then the light hash over 10,000
// lights, which should grow linearly.
namespace
{
constexpr int32_t kSystemCount = 64;

struct LitScene
{
    LitScene(int32_t lightCount)
    {
        CreateFileSystem();
        GetFileSystem().MountHandler(&files);
        gikit::SetGlobalAllocator(&allocator);
        GetGraphicsCaps().maxTextureSize = 4096;
        settings = &GILightingEnvironment::InstallLightmapSettings();
        RenderSettings& render = GILightingEnvironment::InstallRenderSettings();
        render.m_AmbientMode = RenderSettings::kAmbientFlat;
        std::vector<GISystemPlacement> systems;
        for (int32_t i = 0; i < kSystemCount; ++i)
            systems.push_back({GITestHash(uint64_t(i) + 1, 1), GITestHash(uint64_t(i) + 1000, 1), 0, (i % 8) * 4,
                               (i / 8) * 2});
        std::set<uint64_t> written;
        MapFacingSystems(settings->m_RealtimeGISceneMapping, "count:/GI", systems, 1, 32, 0, written);
        for (int32_t i = 0; i < lightCount; ++i)
            lights.push_back(&GILightingEnvironment::NewLight(i % 2 ? kLightPoint : kLightSpot,
                                                              Vector3f(float(i), 2.0f, float(i % 7))));
        manager.emplace(4);
    }
    ~LitScene()
    {
        manager.reset();
        gikit::SetGlobalAllocator(nullptr);
        GetFileSystem().UnmountHandler(&files);
        DestroyFileSystem();
    }
    void Settle()
    {
        manager->GetUpdateManager()->FlushAndWait();
    }

    GILightingEnvironment lighting;
    CountingMemoryFileSystem files{"count:/"};
    gikit::AnsiAllocator allocator;
    LightmapSettings* settings = nullptr;
    std::vector<Light*> lights;
    std::optional<GIKitRuntimeManager> manager;
};

void BM_GIKitRuntimeManagerUpdate(benchmark::State& state)
{
    LitScene scene(32);
    scene.manager->LoadGIData("count:/GI");
    for (int frame = 0; frame < 3; ++frame)
    {
        scene.Settle();
        scene.manager->Update();
    }
    const size_t heldLights = scene.manager->GetLights().GetCount();
    for (auto _ : state)
    {
        state.PauseTiming();
        scene.Settle();
        state.ResumeTiming();
        scene.manager->Update();
    }
    state.counters["lights"] = double(heldLights);
    state.counters["systems"] = double(scene.manager->GetSystemCount());
}
BENCHMARK(BM_GIKitRuntimeManagerUpdate);

// The peer: the light collection and hashes alone.
void BM_GILightHashLoop(benchmark::State& state)
{
    LitScene scene(int32_t(state.range(0)));
    std::vector<Light*> collected;
    for (auto _ : state)
    {
        collected.clear();
        CollectGILights(collected, 4);
        Hash128 sum;
        for (const Light* light : collected)
        {
            const Hash128 hash = ComputeGILightHash(*light);
            sum.u64[0] ^= hash.u64[0];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_GILightHashLoop)->Arg(32)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN);
} // namespace
