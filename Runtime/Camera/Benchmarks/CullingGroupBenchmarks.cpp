// Culling groups of 10,000 spheres in all (ten groups, with distance bands) culled and their
// events sent, inline and with 0 and 4 workers (batches of at least 256 spheres), at 1,000, 10,000
// and 100,000 spheres to show the cost grows linearly.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/CullingGroup.h"
#include "Runtime/Meshes/Geometry/Plane.h"

namespace
{
constexpr int kGroups = 10;

// Range 0: spheres in all; range 1: workers, -1 for no queue.
void BM_CullingGroups(benchmark::State& state)
{
    const int64_t total = state.range(0);
    std::vector<std::vector<Vector4f>> spheres(kGroups);
    std::vector<CullingGroup*> groups;
    const float thresholds[] = {100.0f, 2500.0f, 10000.0f};
    for (int g = 0; g < kGroups; ++g)
    {
        for (int64_t i = 0; i < total / kGroups; ++i)
            spheres[size_t(g)].push_back(Vector4f(float(i % 200) - 100.0f, float(g), float(i / 200), 0.5f));
        CullingGroup* group = CreateCullingGroup(nullptr);
        group->SetTargetCamera(1);
        group->SetBoundingSpheres(spheres[size_t(g)].data(), uint32_t(spheres[size_t(g)].size()));
        group->SetBandThresholds(thresholds, 3);
        groups.push_back(group);
    }
    SceneCullingParameters parameters;
    const Plane planes[] = {{Vector3f(1.0f, 0.0f, 0.0f), 50.0f}, {Vector3f(-1.0f, 0.0f, 0.0f), 50.0f},
                            {Vector3f(0.0f, 0.0f, -1.0f), 300.0f}};
    parameters.SetCullingPlanes(planes, 3);
    std::unique_ptr<JobQueue> queue;
    if (state.range(1) >= 0)
        queue = std::make_unique<JobQueue>(uint32_t(state.range(1)), "Culling Group Queue", "Culling Group Worker");
    CullResults results;
    for (auto _ : state)
        GetCullingGroupManager().CullAndSendEvents(parameters, 1, results, JobFence(), queue.get());
    state.SetItemsProcessed(state.iterations() * total);
    queue.reset();
    for (CullingGroup* group : groups)
        DisposeCullingGroup(group);
}
BENCHMARK(BM_CullingGroups)
    ->ArgsProduct({{1000, 10000, 100000}, {-1, 0, 4}})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
} // namespace
