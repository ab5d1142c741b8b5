// The sky sphere's whole generation (three subdivisions of the octahedron, the two horizon passes
// and the vertex records) beside generating the 512 subdivided triangles alone, plainly: what the
// shared vertices, the horizon refinement and the vertex layout add or save. Both write into an
// array kept across iterations, as the one-off build's output is not what is measured.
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

// The peer's own subdivision: every triangle split into four through its three edge midpoints,
// depth first, each triangle making its own midpoints.
void SubdivideTriangle(const Vector3f& a, const Vector3f& b, const Vector3f& c, int levels,
                       dynamic_array<Vector3f>& points)
{
    if (levels == 0)
    {
        points.push_back(a);
        points.push_back(b);
        points.push_back(c);
        return;
    }
    const Vector3f ab = Normalize((a + b) * 0.5f), bc = Normalize((b + c) * 0.5f), ac = Normalize((a + c) * 0.5f);
    SubdivideTriangle(a, ab, ac, levels - 1, points);
    SubdivideTriangle(ab, b, bc, levels - 1, points);
    SubdivideTriangle(bc, ac, ab, levels - 1, points);
    SubdivideTriangle(c, ac, bc, levels - 1, points);
}

// The peer: the 512 subdivided triangles alone.
void BM_GenerateSubdividedOctahedron(benchmark::State& state)
{
    const Vector3f x(1.0f, 0.0f, 0.0f), y(0.0f, 1.0f, 0.0f), z(0.0f, 0.0f, 1.0f);
    const Vector3f octahedron[8][3] = {{y, -z, x}, {y, x, z}, {y, z, -x}, {y, -x, -z},
                                       {-y, x, -z}, {-y, z, x}, {-y, -x, z}, {-y, -z, -x}};
    dynamic_array<Vector3f> points;
    for (auto _ : state)
    {
        points.clear();
        for (const auto& triangle : octahedron)
            SubdivideTriangle(triangle[0], triangle[1], triangle[2], 3, points);
        benchmark::DoNotOptimize(points.data());
    }
}
BENCHMARK(BM_GenerateSubdividedOctahedron)->Repetitions(5)->ReportAggregatesOnly(true);
} // namespace
