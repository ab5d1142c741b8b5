// A camera's spot and point light culling: the cull jobs on 4 workers and the list building after
// them, beside the same sphere tests and screen rectangles in one loop on the calling thread,
// for 64, 256 and 1024 point lights scattered over a 90 degree view. The cull is timed from its
// scheduling to its records' append; releasing the listed lights' references afterwards belongs
// to the end of the camera's render, so it runs untimed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include "Runtime/Camera/Shadows/SharedLightData.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Lighting/LightCullingTestSupport.h"

namespace {

constexpr uint32_t kWorkers = 4;

// Point lights of range 1 to 4 within 60 of the view axis, 1 to 90 deep.
class BenchmarkLights
{
public:
    explicit BenchmarkLights(int64_t count)
    {
        std::mt19937 random(17);
        std::uniform_real_distribution<float> across(-60.0f, 60.0f);
        std::uniform_real_distribution<float> depth(1.0f, 90.0f);
        std::uniform_real_distribution<float> range(1.0f, 4.0f);
        for (int64_t i = 0; i < count; ++i)
        {
            SharedLightData* light = KV_NEW(SharedLightData, kMemRenderer);
            light->m_Range = range(random);
            light->m_LocalToWorld.SetTranslate(Vector3f(across(random), across(random), depth(random)));
            m_Owned.push_back(light);
            m_Data.push_back(light);
        }
        GatherLights(m_Data.data(), int32_t(m_Data.size()), ~0u, gathered);
    }
    ~BenchmarkLights()
    {
        for (SharedLightData* light : m_Owned)
            light->ReleaseReference();
    }
    BenchmarkLights(const BenchmarkLights&) = delete;
    BenchmarkLights& operator=(const BenchmarkLights&) = delete;

    GatheredLights gathered;

private:
    std::vector<SharedLightData*> m_Owned;
    std::vector<const SharedLightData*> m_Data;
};

void ReleaseActiveLights(ActiveLights& active)
{
    for (ActiveLight& light : active.lights)
        light.light->ReleaseReference();
}

// The peer: each sphere against every plane, then the in-view ones' rectangles, in one loop.
void BM_LightCullingOneLoop(benchmark::State& state)
{
    const SceneCullingParameters parameters = PerspectiveLightCullingView();
    BenchmarkLights lights(state.range(0));
    const GatheredLights& gathered = lights.gathered;
    std::vector<LightRectangle> rectangles(gathered.local.size());
    for (auto _ : state)
    {
        int32_t inView = 0;
        for (size_t i = 0; i < gathered.local.size(); ++i)
        {
            const Vector4f& sphere = gathered.localSpheres[i];
            float outside = 0.0f;
            for (int32_t p = 0; p < parameters.cullingPlaneCount; ++p)
                outside = std::max(outside, -parameters.cullingPlanes[p].GetDistanceToPoint(Vector3f(sphere.x, sphere.y, sphere.z)));
            if (outside < sphere.w)
            {
                rectangles[i] = ComputeLightRectangle(*gathered.local[i], parameters);
                ++inView;
            }
        }
        benchmark::DoNotOptimize(inView);
        benchmark::DoNotOptimize(rectangles.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ScheduleLightCullingAndAddLocalActiveLights(benchmark::State& state)
{
    const SceneCullingParameters parameters = PerspectiveLightCullingView();
    BenchmarkLights lights(state.range(0));
    const GatheredLights& gathered = lights.gathered;
    JobQueue queue(kWorkers, "Light Cull Benchmark Queue", "Light Cull Worker");
    for (auto _ : state)
    {
        ActiveLights active;
        active.lights.reserve(gathered.local.size());
        const auto start = std::chrono::steady_clock::now();
        LightCullingOutput output;
        JobFence fence;
        ScheduleLightCulling(fence, JobFence(), parameters, gathered.local.data(), gathered.localSpheres.data(),
                             int32_t(gathered.local.size()), output, &queue);
        SyncFence(fence);
        AddLocalActiveLights(parameters, gathered, output, active);
        benchmark::DoNotOptimize(active.lights.data());
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        ReleaseActiveLights(active);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_LightCullingOneLoop)->Arg(64)->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ScheduleLightCullingAndAddLocalActiveLights)
    ->Arg(64)
    ->Arg(256)
    ->Arg(1024)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime();
