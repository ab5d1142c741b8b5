// Shadow caster culling of 50,000 random boxes for a directional light: the job-batched cull
// inline and with 0 and 4 workers, with 1 cascade or 4 (the survivors then get their cascade
// masks, in batches on the same workers), beside a single-threaded loop testing every box against
// the same planes.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "Runtime/Camera/Culling/IndexList.h"
#include "Runtime/Camera/Shadows/ShadowMapJob.h"
#include "Runtime/Camera/Shadows/ShadowTestSupport.h"
#include "Runtime/Camera/Shadows/SharedLightData.h"
#include "Runtime/Meshes/Geometry/Intersection.h"

namespace
{
// One immutable scene, built on first use, serves every row. The single-threaded loop tests its
// boxes directly against the culling planes, while the job version schedules a cull, waits for it
// and, with more than one cascade, turns the survivors into caster records and runs the mask
// batches. The jobs work through pointers to locals of the iteration, so each fence is synced
// before those locals end.
constexpr int32_t kCasterCount = 50000;
const Vector3f kLightForward = Normalize(Vector3f(0.3f, -1.0f, 0.4f));

struct CasterScene
{
    CameraShadowCullInfo info = MakeShadowTestInfo(Vector3f(0, 5, 0), 60.0f);
    SceneCullingParameters parameters;
    std::vector<AABB> boxes;
    CascadeSlice slices[4];

    CasterScene()
    {
        // Fills the culling planes in the parameters from the camera info, so it needs the info
        // member built first; both benchmarks then test against these planes.
        SetupLightCasterCull(kLightDirectional, Vector3f::zero, kLightForward, info, parameters);
        // A fixed seed, so repeated runs cull the same boxes.
        std::mt19937 random(50);
        std::uniform_real_distribution<float> spread(-120.0f, 120.0f), size(0.2f, 3.0f);
        boxes.resize(kCasterCount);
        // Centres span -120 to 120 in x, -26 to 46 in y and -80 to 160 in z.
        for (AABB& box : boxes)
            box = AABB{Vector3f(spread(random), spread(random) * 0.3f + 10.0f, spread(random) + 40.0f),
                       Vector3f(size(random), size(random), size(random))};
        // Five borders make four slices that meet without gaps. Slice 2 runs from 15 to 30, so its
        // sphere is centred at z = 22.5 with radius 9, a little over half the slice's length, and
        // overlaps its neighbours.
        const float splits[5] = {kShadowTestNear, 6.0f, 15.0f, 30.0f, 60.0f};
        for (int c = 0; c < 4; ++c)
        {
            slices[c].enabled = true;
            slices[c].splitNear = splits[c];
            slices[c].splitFar = splits[c + 1];
            slices[c].sphereCentre = Vector3f(0, 5, (splits[c] + splits[c + 1]) * 0.5f);
            slices[c].sphereRadius = (splits[c + 1] - splits[c]) * 0.6f;
        }
    }
};

const CasterScene& GetScene()
{
    // Construction waits for the first call, when the light direction constant it reads has been
    // initialised, and happens outside the timed loops.
    static const CasterScene scene;
    return scene;
}

void BM_CasterPlaneTestSingleThreaded(benchmark::State& state)
{
    const CasterScene& scene = GetScene();
    std::vector<int32_t> kept(scene.boxes.size());
    for (auto _ : state)
    {
        int32_t count = 0;
        for (int32_t i = 0; i < kCasterCount; ++i)
            if (IntersectAABBPlaneBounds(scene.boxes[size_t(i)], scene.parameters.cullingPlanes,
                                         scene.parameters.cullingPlaneCount))
                kept[size_t(count++)] = i;
        benchmark::DoNotOptimize(count);
    }
    state.SetItemsProcessed(state.iterations() * kCasterCount);
}

// Range 0: cascades; range 1: workers, -1 for no queue.
void BM_CasterCull(benchmark::State& state)
{
    const CasterScene& scene = GetScene();
    const int32_t cascades = int32_t(state.range(0));
    std::unique_ptr<JobQueue> queue;
    if (state.range(1) >= 0)
        queue = std::make_unique<JobQueue>(uint32_t(state.range(1)), "Caster Benchmark Queue", "Caster Worker");
    std::vector<int32_t> indices(scene.boxes.size());
    std::vector<ShadowCasterRecord> casters;
    // Space for every box; with the clear in the loop keeping it, the records never reallocate
    // while timed.
    casters.reserve(scene.boxes.size());
    for (auto _ : state)
    {
        // Starts each iteration at a count of zero, over an index array large enough for all boxes
        // to survive.
        IndexList out{indices.data(), 0, int32_t(indices.size())};
        ShadowCasterListCull cull;
        cull.parameters = &scene.parameters;
        cull.bounds = scene.boxes.data();
        cull.count = kCasterCount;
        cull.out = &out;
        JobFence fence;
        ScheduleShadowCasterListCull(cull, queue.get(), fence);
        // The survivor count and indices may be read only after this point.
        SyncFence(fence);
        if (cascades > 1)
        {
            casters.clear();
            for (int32_t i = 0; i < out.count; ++i)
            {
                ShadowCasterRecord caster;
                // Points into the shared scene, which outlives the records.
                caster.worldBounds = &scene.boxes[size_t(out.indices[i])];
                casters.push_back(caster);
            }
            // As the set-up job does once its cascades are fitted: prepared once, applied in batches.
            CascadeCasterMaskJob masks;
            // Taken once the list is complete, since the batches work on this array in place.
            masks.casters = casters.data();
            masks.casterCount = int32_t(casters.size());
            // Has to finish before the batches are scheduled, as they all read the prepared masks.
            PrepareCascadeCasterMasks(scene.slices, cascades, 1, Vector3f::xAxis, Vector3f::zAxis, kLightForward,
                                      scene.info, masks.masks);
            JobFence masksDone;
            // The empty fence means nothing to wait for: the cull was synced above.
            ScheduleCascadeCasterMasks(masks, queue.get(), masksDone, JobFence());
            SyncFence(masksDone);
        }
        benchmark::DoNotOptimize(out.count);
        // Should be the same in every row, whatever the cascades and workers, since the boxes and
        // planes don't change.
        state.counters["casters"] = double(out.count);
    }
    state.SetItemsProcessed(state.iterations() * kCasterCount);
}
} // namespace

BENCHMARK(BM_CasterPlaneTestSingleThreaded)->Unit(benchmark::kMicrosecond);
// Six rows, each cascade count with each worker setting, in wall time so that the workers' share
// is included.
BENCHMARK(BM_CasterCull)
    ->ArgsProduct({{1, 4}, {-1, 0, 4}})
    ->ArgNames({"cascades", "workers"})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
