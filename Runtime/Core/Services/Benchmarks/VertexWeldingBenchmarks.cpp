/*
 * Compares WeldVertices with a hash map version of the same job on the same mesh. Both go through
 * TimeWelds, which restores the unwelded input outside the timed region, so the figures differ
 * just by the weld itself. Items processed counts input vertices, not those kept.
 */
#include <benchmark/benchmark.h>

#include <cstring>
#include <unordered_map>

#include "Runtime/Core/Services/VertexWelding.h"

namespace
{
// 65,536 vertices of a 128 x 128 grid of quads, each corner repeated as unwelded meshes have it.
struct UnweldedGrid
{
    dynamic_array<Vector3f> positions = dynamic_array<Vector3f>(kMemGeometry);
    dynamic_array<uint16_t> indices = dynamic_array<uint16_t>(kMemGeometry);

    UnweldedGrid()
    {
        for (int quad = 0; quad < 16384; ++quad)
        {
            const float x = float(quad % 128), z = float(quad / 128);
            // The last quad starts at 16383 * 4 = 65532 and its last corner is 65535, so the mesh
            // exactly fills the range of a 16-bit index.
            const uint16_t base = uint16_t(positions.size());
            positions.push_back(Vector3f(x, 0, z));
            positions.push_back(Vector3f(x + 1, 0, z));
            positions.push_back(Vector3f(x, 0, z + 1));
            positions.push_back(Vector3f(x + 1, 0, z + 1));
            // Two triangles share the edge between corners 1 and 2; quad 1 has base 4 and gives 4,
            // 5, 6, 6, 5, 7.
            for (uint16_t corner : {0, 1, 2, 2, 1, 3})
                indices.push_back(uint16_t(base + corner));
        }
    }
};

// Times one weld of a fresh copy of the grid per iteration.
template <class Weld>
void TimeWelds(benchmark::State& state, Weld&& weld)
{
    const UnweldedGrid grid;
    dynamic_array<Vector3f> positions(kMemGeometry);
    dynamic_array<uint16_t> indices(kMemGeometry);
    dynamic_array<uint16_t> remap(kMemGeometry);
    for (auto _ : state)
    {
        // Welding shrinks the positions and rewrites the indices in place, so each iteration needs
        // a new copy, made while the clock is stopped.
        state.PauseTiming();
        positions = grid.positions;
        indices = grid.indices;
        state.ResumeTiming();
        weld(positions, indices, remap);
        benchmark::DoNotOptimize(positions.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 65536);
}

void BM_WeldVertices65536(benchmark::State& state)
{
    TimeWelds(state, [](dynamic_array<Vector3f>& positions, dynamic_array<uint16_t>& indices,
                        dynamic_array<uint16_t>& remap) { benchmark::DoNotOptimize(WeldVertices(positions, indices, remap)); });
}
BENCHMARK(BM_WeldVertices65536);

// The peer: the same weld through the standard library's hash map keyed by the position's bits.
struct PositionBits
{
    uint32_t x, y, z;
    bool operator==(const PositionBits&) const = default;
};
struct PositionBitsHash
{
    size_t operator()(const PositionBits& p) const
    {
        return (size_t(p.x) * 73856093u) ^ (size_t(p.y) * 19349663u) ^ (size_t(p.z) * 83492791u);
    }
};

void BM_WeldVerticesPeer_StdUnorderedMap65536(benchmark::State& state)
{
    TimeWelds(state, [](dynamic_array<Vector3f>& positions, dynamic_array<uint16_t>& indices,
                        dynamic_array<uint16_t>& remap) {
        std::unordered_map<PositionBits, uint16_t, PositionBitsHash> firstSeen;
        remap.resize_uninitialized(positions.size());
        size_t kept = 0;
        for (size_t i = 0; i < positions.size(); ++i)
        {
            PositionBits key;
            // Comparing bits means that 0.0 and -0.0 would count as different positions.
            std::memcpy(&key, &positions[i], sizeof(key));
            // An existing key is left as it is, so entry gives the index of the first vertex with
            // that position.
            const auto [entry, added] = firstSeen.emplace(key, uint16_t(kept));
            if (added)
                positions[kept++] = positions[i];
            remap[i] = entry->second;
        }
        positions.resize_uninitialized(kept);
        for (uint16_t& index : indices)
            index = remap[index];
    });
}
BENCHMARK(BM_WeldVerticesPeer_StdUnorderedMap65536);
} // namespace
