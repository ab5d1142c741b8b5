// The deferred light pass's per-light decisions (stencil bits of the light's mask, mode, shape,
// mark, the stencil, depth and raster states and fades of each pass) with their states set on the
// recording device, beside setting the same states from decisions made beforehand: what deciding
// per light adds. 8, 64 and 512 lights of mixed kinds, masks and clip-plane crossings.
#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/Camera/RenderLoops/DeferredLightSetup.h"
#include "Runtime/Camera/Shadows/SharedLightData.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"

namespace
{
// Stands in for the mark of an unmarked light. SetStates reads the mark only when the plan is
// marked, so its contents are never applied.
const StencilMarkPassState kNoMark{};

struct LightScene
{
    // Each property follows the light's index with its own modulus, so every run gets the same
    // mix. Light 15, for example, is a spot (15 % 5 is 0), crosses the near plane but not the far
    // one, takes masks[3] and passes 0.35 as the last two rectangle values.
    explicit LightScene(int32_t count)
    {
        const uint32_t masks[] = {0xFFFFFFFFu, ~(1u << 3), ~((1u << 9) | (1u << 3)), ~(1u << 12)};
        table = LightLayerStencilTable{};
        // The table is built from the same four masks that the lights cycle through, so it covers
        // each mask that is planned later.
        BuildLightLayerStencilTable(masks, 4, table);
        for (int32_t i = 0; i < count; ++i)
        {
            SharedLightData* light = KV_NEW(SharedLightData, kMemRenderer);
            light->m_Type = i % 5 == 0 ? kLightSpot : kLightPoint;
            light->m_ActuallyLightmapped = i % 7 == 0;
            light->m_Lightmapping = 2;
            // ActiveLight gets the same pointer below; this list is what the destructor walks to
            // release each light once.
            datas.push_back(light);
            ActiveLight active;
            active.light = light;
            active.cullingMask = masks[i % 4];
            active.crossesNearPlane = i % 3 == 0;
            active.crossesFarPlane = i % 11 == 0;
            active.screenRect = Rectf(0.1f, 0.1f, 0.05f * float(i % 8), 0.05f * float(i % 8));
            lights.push_back(active);
        }
    }
    ~LightScene()
    {
        for (SharedLightData* light : datas)
            light->ReleaseReference();
    }

    LightLayerStencilTable table;
    std::vector<SharedLightData*> datas;
    std::vector<ActiveLight> lights;
};

// Both benchmarks go through this function, so their difference is the cost of deciding and not of
// setting states.
void SetStates(RecordingGfxDevice& device, const DeferredLightPlan& plan, const StencilMarkPassState& mark,
               const Vector4f& fade)
{
    // A marked light applies its mark state and then the blend state before its first pass; an
    // unmarked light goes straight to its passes.
    if (plan.marked)
    {
        ApplyStencilMarkPassState(device, mark);
        ApplyOpaqueWriteBlendState(device);
    }
    // Only the first passCount entries of the plan are read.
    for (int32_t i = 0; i < plan.passCount; ++i)
    {
        Vector4f lightmapFade, shadowData;
        // The fades are worked out here and not in the plan, so both benchmarks pay for them.
        GetDeferredLightFades(plan.passes[i].lightmapFade, fade, 0.5f, lightmapFade, shadowData);
        benchmark::DoNotOptimize(lightmapFade);
        benchmark::DoNotOptimize(shadowData);
        ApplyDeferredLightPassState(device, plan.passes[i]);
    }
}

void BM_DecideAndSetDeferredLightStates(benchmark::State& state)
{
    LightScene scene(int32_t(state.range(0)));
    RecordingGfxDevice device(kGfxRendererOpenGLES3x);
    const Vector4f fade(1, 2, 3, 4);
    for (auto _ : state)
    {
        for (const ActiveLight& light : scene.lights)
        {
            // The plan, the matrix and any mark state are made again for each light in each
            // iteration; this is the work the peer does up front.
            const DeferredLightPlan plan = PlanDeferredLight(light, scene.table);
            Matrix4x4f lightMatrix;
            benchmark::DoNotOptimize(GetDeferredLightMatrix(*light.light, lightMatrix));
            // Only a marked light builds its mark pass.
            SetStates(device, plan, plan.marked ? MakeStencilMarkPassState(plan.excludedBits, 0xC0) : kNoMark, fade);
        }
        // Clearing once an iteration keeps the recorded calls from piling up over the run. The
        // peer clears at the same point, so the cost falls on both.
        device.ClearCalls();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DecideAndSetDeferredLightStates)->Arg(8)->Arg(64)->Arg(512);

// The peer: the same states from plans made before the loop.
void BM_SetPreparedDeferredLightStates(benchmark::State& state)
{
    LightScene scene(int32_t(state.range(0)));
    RecordingGfxDevice device(kGfxRendererOpenGLES3x);
    std::vector<DeferredLightPlan> plans;
    std::vector<StencilMarkPassState> marks;
    std::vector<Matrix4x4f> matrices(scene.lights.size());
    for (size_t i = 0; i < scene.lights.size(); ++i)
    {
        plans.push_back(PlanDeferredLight(scene.lights[i], scene.table));
        // Built for unmarked plans too, so that one index fits plans, marks and matrices alike.
        marks.push_back(MakeStencilMarkPassState(plans.back().excludedBits, 0xC0));
        GetDeferredLightMatrix(*scene.lights[i].light, matrices[i]);
    }
    const Vector4f fade(1, 2, 3, 4);
    for (auto _ : state)
    {
        for (size_t i = 0; i < plans.size(); ++i)
        {
            // The prepared matrix is only handed over here, to match the other benchmark's use of
            // it without computing it again.
            benchmark::DoNotOptimize(matrices[i]);
            SetStates(device, plans[i], marks[i], fade);
        }
        device.ClearCalls();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SetPreparedDeferredLightStates)->Arg(8)->Arg(64)->Arg(512);
} // namespace
