// The sky sphere's whole generation (three subdivisions of the octahedron, the two horizon passes
// and the vertex records) beside generating the 512 subdivided triangles alone: what the horizon
// refinement and the vertex layout add. Both write into an array kept across iterations, as the
// one-off build's output is not what is measured.
#include <benchmark/benchmark.h>

#include "Runtime/Camera/SkyboxMeshes.h"

namespace
{
void BM_GenerateSkySphere(benchmark::State& state)
{
    dynamic_array<SkySphereVertex> vertices;
    for (auto _ : state)
    {
        GenerateSkySphereVertices(vertices);
        benchmark::DoNotOptimize(vertices.data());
    }
}
BENCHMARK(BM_GenerateSkySphere)->Repetitions(5)->ReportAggregatesOnly(true);

// The peer: the subdivided octahedron only.
void BM_GenerateSubdividedOctahedron(benchmark::State& state)
{
    dynamic_array<Vector3f> points;
    for (auto _ : state)
    {
        GenerateSubdividedOctahedron(points);
        benchmark::DoNotOptimize(points.data());
    }
}
BENCHMARK(BM_GenerateSubdividedOctahedron)->Repetitions(5)->ReportAggregatesOnly(true);
} // namespace
