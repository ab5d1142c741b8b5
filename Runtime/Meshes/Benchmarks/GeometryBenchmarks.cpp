// Culling 10,000 boxes against six frustum planes four planes at a time, beside the plain
// one-plane-at-a-time test it must not be slower than.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <vector>

#include "Runtime/Meshes/Geometry/Intersection.h"

namespace
{
constexpr int kBoxCount = 10000;

// Holds the same six planes in two layouts, so both benchmarks answer the same question about the
// same boxes.
struct CullingScene
{
    std::vector<AABB> boxes;
    Plane planes[6];
    // Six planes padded to eight make two groups of four, at four vectors a group.
    Vector4f regrouped[8];
    int paddedCount = 0;
};

const CullingScene& Scene()
{
    // Built once, on the first call. Both benchmarks call Scene before their timed loop, so the
    // setup is not measured.
    static const CullingScene scene = [] {
        CullingScene s;
        // The fixed seed gives both benchmarks and repeated runs the same boxes.
        std::mt19937 random(3);
        std::uniform_real_distribution<float> position(-60.0f, 60.0f), size(0.1f, 3.0f);
        s.boxes.reserve(kBoxCount);
        for (int i = 0; i < kBoxCount; ++i)
            s.boxes.push_back(AABB{Vector3f(position(random), position(random), position(random) - 60.0f),
                                   Vector3f(size(random), size(random), size(random))});
        // A frustum looking down -z with a 60 degree opening, near 0.3 and far 100, normals inwards.
        const Plane planes[6] = {{Vector3f(0.866f, 0, -0.5f), 0},  {Vector3f(-0.866f, 0, -0.5f), 0},
                                 {Vector3f(0, 0.866f, -0.5f), 0},  {Vector3f(0, -0.866f, -0.5f), 0},
                                 {Vector3f(0, 0, -1), -0.3f},      {Vector3f(0, 0, 1), 100}};
        // A point is inside where dot(normal, point) + distance is not negative: at z = -50 the
        // near plane gives 50 - 0.3 = 49.7 and the far plane -50 + 100 = 50.
        std::copy(std::begin(planes), std::end(planes), s.planes);
        s.paddedCount = TransposePlanes(s.planes, 6, s.regrouped);
        return s;
    }();
    return scene;
}

void BM_IntersectAABBPlanesSIMD(benchmark::State& state)
{
    const CullingScene& scene = Scene();
    for (auto _ : state)
    {
        int visible = 0;
        for (const AABB& box : scene.boxes)
            visible += IntersectAABBPlanesSIMD(box, scene.regrouped, scene.paddedCount);
        // Keeps the count alive; otherwise the optimiser could drop the whole loop.
        benchmark::DoNotOptimize(visible);
    }
    state.SetItemsProcessed(state.iterations() * kBoxCount);
}
BENCHMARK(BM_IntersectAABBPlanesSIMD)->Unit(benchmark::kMicrosecond);

void BM_IntersectAABBPlaneBounds(benchmark::State& state)
{
    const CullingScene& scene = Scene();
    for (auto _ : state)
    {
        int visible = 0;
        // Takes the six plain planes, without the padding.
        for (const AABB& box : scene.boxes)
            visible += IntersectAABBPlaneBounds(box, scene.planes, 6);
        benchmark::DoNotOptimize(visible);
    }
    state.SetItemsProcessed(state.iterations() * kBoxCount);
}
BENCHMARK(BM_IntersectAABBPlaneBounds)->Unit(benchmark::kMicrosecond);
} // namespace
