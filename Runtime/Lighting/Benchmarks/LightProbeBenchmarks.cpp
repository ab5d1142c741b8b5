// Light-probe lookups of a renderer moving along a path through 1,000 probes: each lookup starts
// from the cell the previous one found, beside the same lookups each starting from tetrahedron 0.
// The "steps" counter is the average number of cells crossed per lookup.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Content/LightProbeLatticeWriter.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Serialize/ObjectModel/ObjectModelTestSupport.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
constexpr int32_t kLookups = 10000;
// 10 x 10 x 10 probes.
constexpr int32_t kCellsPerSide = 9;

// A closed curve well inside the unit cube, a small step per lookup.
std::vector<Vector3f> MakePath()
{
    std::vector<Vector3f> path;
    for (int32_t i = 0; i < kLookups; ++i)
    {
        const float s = 6.2831853f * float(i) / float(kLookups);
        path.emplace_back(0.5f + 0.45f * std::sin(s), 0.5f + 0.45f * std::sin(2.0f * s + 0.3f),
                          0.5f + 0.45f * std::cos(3.0f * s));
    }
    return path;
}

// Range 0: 1 starts each lookup where the previous ended, 0 starts each at tetrahedron 0.
void BM_LightProbeLookupsAlongAPath(benchmark::State& state)
{
    ObjectModelEnvironment environment(&RegisterLightProbesClass);
    LightProbes& probes = *CreateObject<LightProbes>(kMemBaseObject);
    ReadObjectBytes<ReadTransfer>(probes, EncodeLightProbeLattice("Lattice", kCellsPerSide));
    const std::vector<Vector3f> path = MakePath();
    const bool hinted = state.range(0) != 0;
    for (auto _ : state)
    {
        int32_t hint = 0;
        for (const Vector3f& position : path)
        {
            float weights[4];
            float hull;
            SphericalHarmonicsL2 sh;
            if (!hinted)
                hint = 0;
            probes.GetInterpolatedProbe(position, hint, weights, hull, sh, 1.0f);
            benchmark::DoNotOptimize(sh);
        }
    }
    // Counted apart, so the timing holds the lookups alone.
    int64_t steps = 0;
    int32_t hint = 0;
    for (const Vector3f& position : path)
    {
        const TetrahedronSearchResult found = probes.SearchTetrahedron(position, hinted ? hint : 0);
        steps += found.steps;
        hint = found.tetrahedron;
    }
    state.counters["steps"] = double(steps) / double(kLookups);
    state.SetItemsProcessed(state.iterations() * kLookups);
    DestroyAllLiveObjects();
}
} // namespace

BENCHMARK(BM_LightProbeLookupsAlongAPath)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
