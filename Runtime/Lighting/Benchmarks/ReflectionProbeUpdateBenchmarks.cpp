// A full update of one real-time cube probe on the OpenGL ES device (Mesa's software rasteriser):
// six faces rendered with the hidden probes camera, the mip chain convolved and the result
// published, at 64 and 128 pixels a side (the cost should follow the face area). Each iteration
// waits for the device.
#include <benchmark/benchmark.h>

#include "Runtime/Camera/Benchmarks/BuiltinShadersBenchmarkSetup.h"
#include "Runtime/Camera/PooledRenderTextures.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/ReflectionProbe.h"
#include "Runtime/Lighting/ReflectionProbes.h"
#include "Runtime/Player/Settings/PlayerManagerClasses.h"
#include "Runtime/Textures/TemporaryRenderTexturePool.h"

namespace
{
void RegisterProbeBenchmarkClasses(ClassRegistry& registry)
{
    RegisterBuiltinShaderBenchmarkClasses(registry);
    RegisterPlayerManagerClasses(registry);
    RegisterLightingClasses(registry);
}

struct ProbeScene
{
    BuiltinShadersBenchmarkSetup setup{&RegisterProbeBenchmarkClasses};
    ReflectionProbe* probe = nullptr;

    explicit ProbeScene(int32_t resolution)
    {
        if (!setup.IsReady())
            return;
        InitializeReflectionProbes();
        CreateTemporaryRenderTexturePool(GetPooledRenderTextures());
        Kolvi::GameObject& holder = CreateGameObject("Probe", {"Transform"});
        std::string error;
        probe = static_cast<ReflectionProbe*>(ProduceAndAttachComponent(holder, ReflectionProbe::kClassID, error));
        probe->m_Mode = ReflectionProbe::kModeRealtime;
        probe->m_RefreshMode = ReflectionProbe::kRefreshViaScripting;
        probe->m_Resolution = resolution;
        probe->m_HDR = false;
        probe->m_ClearFlags = 2;
        // Listed again as a real-time probe.
        probe->SetEnabled(false);
        probe->SetEnabled(true);
    }
    ~ProbeScene()
    {
        if (TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool())
        {
            pool->DestroyAll();
            DestroyTemporaryRenderTexturePool();
        }
    }
};

void BM_ReflectionProbeFullUpdate(benchmark::State& state)
{
    ProbeScene scene(int32_t(state.range(0)));
    if (!scene.probe)
    {
        state.SkipWithError("no OpenGL ES device or built-in shaders");
        return;
    }
    ReflectionProbes& probes = *GetReflectionProbes();
    const PendingProbeUpdate update{scene.probe, kAllProbeFaces, kProbeUpdateFull};
    // The first update makes the capture record and the published texture.
    probes.ExecuteUpdateStep(update);
    for (auto _ : state)
    {
        probes.ExecuteUpdateStep(update);
        scene.setup.Device().FinishRendering();
    }
    if (!scene.probe->IsRealtimeTextureValid())
        state.SkipWithError("the update published nothing");
    state.SetItemsProcessed(state.iterations() * 6 * state.range(0) * state.range(0));
}
BENCHMARK(BM_ReflectionProbeFullUpdate)->Arg(64)->Arg(128)->Repetitions(5)->ReportAggregatesOnly(true);
} // namespace
