#include <benchmark/benchmark.h>

#include "Runtime/Core/Services/VertexWelding.h"

namespace
{
// 65,536 vertices of a 128 x 128 grid of quads, each corner repeated as unwelded meshes have it.
void BM_WeldVertices65536(benchmark::State& state)
{
    dynamic_array<Vector3f> source(kMemGeometry);
    dynamic_array<uint16_t> sourceIndices(kMemGeometry);
    for (int quad = 0; quad < 16384; ++quad)
    {
        const float x = float(quad % 128), z = float(quad / 128);
        const uint16_t base = uint16_t(source.size());
        source.push_back(Vector3f(x, 0, z));
        source.push_back(Vector3f(x + 1, 0, z));
        source.push_back(Vector3f(x, 0, z + 1));
        source.push_back(Vector3f(x + 1, 0, z + 1));
        for (uint16_t corner : {0, 1, 2, 2, 1, 3})
            sourceIndices.push_back(uint16_t(base + corner));
    }
    dynamic_array<Vector3f> positions(kMemGeometry);
    dynamic_array<uint16_t> indices(kMemGeometry);
    dynamic_array<uint16_t> remap(kMemGeometry);
    for (auto _ : state)
    {
        state.PauseTiming();
        positions = source;
        indices = sourceIndices;
        state.ResumeTiming();
        benchmark::DoNotOptimize(WeldVertices(positions, indices, remap));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 65536);
}
BENCHMARK(BM_WeldVertices65536);
} // namespace
