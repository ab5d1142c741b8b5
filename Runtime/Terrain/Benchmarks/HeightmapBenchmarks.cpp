// The height field's two hot paths beside plain loops over the same 16-bit samples: a million
// interpolated heights at random points of a 1025 x 1025 field beside a bilinear loop, and the
// patch errors and ranges of a 4097 x 4097 field beside a triple loop of the same error formula.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "Runtime/Terrain/Benchmarks/TerrainBenchmarkSupport.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
constexpr size_t kPoints = 1000000;
constexpr float kHeightScale = 600.0f;

// A field of n levels has 16 * 2^n + 1 samples a side: 6 gives 1025 and 8 gives 4097. The terrain
// classes must be registered before this is called.
TerrainData* LoadHills(int32_t levels)
{
    return LoadBenchmarkHills(levels, kHeightScale);
}

struct RandomPoints
{
    std::vector<float> u;
    std::vector<float> v;
    RandomPoints()
    {
        // The fixed seed gives both height benchmarks the same points, so their times can be
        // compared.
        std::mt19937 random(17);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (size_t i = 0; i < kPoints; ++i)
        {
            // Two statements fix the order of the draws: u first, then v.
            u.push_back(unit(random));
            v.push_back(unit(random));
        }
    }
};

void BM_HeightmapInterpolatedHeight1025(benchmark::State& state)
{
    ObjectModelEnvironment environment(&RegisterTerrainClasses);
    // The reference points into the loaded terrain data, which has to outlive the loop;
    // `environment` is declared earlier and so is destroyed later.
    const Heightmap& map = LoadHills(6)->GetHeightmap();
    const RandomPoints points;
    for (auto _ : state)
    {
        // Summing the heights and handing over the sum keeps the lookups from being optimised
        // away.
        float sum = 0.0f;
        for (size_t i = 0; i < kPoints; ++i)
            sum += map.GetInterpolatedHeight(points.u[i], points.v[i]);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kPoints));
}
BENCHMARK(BM_HeightmapInterpolatedHeight1025)->Unit(benchmark::kMillisecond);

// The peer: bilinear interpolation straight over the samples, no clamping.
void BM_PlainBilinearHeight1025(benchmark::State& state)
{
    // Must equal the side that `LoadHills(6)` gives, or the two benchmarks would walk fields of
    // different sizes.
    const int32_t side = 1025;
    std::vector<int16_t> samples(size_t(side) * side);
    // Samples lie with z running fastest, so the neighbour in z is the next element and the
    // neighbour in x is `side` elements on.
    for (int32_t x = 0; x < side; ++x)
        for (int32_t z = 0; z < side; ++z)
            samples[size_t(x) * side + size_t(z)] = BenchmarkHills(x, z);
    const RandomPoints points;
    // A sample of 32766 becomes the full 600 units, and one of 16383 becomes 300.
    const float toWorld = kHeightScale / 32766.0f;
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (size_t i = 0; i < kPoints; ++i)
        {
            const float fx = float(side - 1) * points.u[i];
            const float fz = float(side - 1) * points.v[i];
            // A point at the far edge must still have a cell beyond it: u = 1 gives fx = 1024, ix
            // = 1023 and dx = 1, so the read ends on the last row instead of past it.
            const int32_t ix = std::min(int32_t(fx), side - 2);
            const int32_t iz = std::min(int32_t(fz), side - 2);
            const float dx = fx - float(ix);
            const float dz = fz - float(iz);
            const int16_t* near = &samples[size_t(ix) * side + size_t(iz)];
            const int16_t* far = near + side;
            // The `int16_t` operands are promoted to `int` before subtracting, so a large
            // difference can't overflow. `low` and `high` are blended along x at z and z + 1, and
            // the next step blends them along z.
            const float low = float(near[0]) + dx * float(far[0] - near[0]);
            const float high = float(near[1]) + dx * float(far[1] - near[1]);
            sum += (low + dz * (high - low)) * toWorld;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kPoints));
}
BENCHMARK(BM_PlainBilinearHeight1025)->Unit(benchmark::kMillisecond);

void BM_HeightmapRecomputePatches4097(benchmark::State& state)
{
    ObjectModelEnvironment environment(&RegisterTerrainClasses);
    Heightmap& map = LoadHills(8)->GetHeightmap();
    for (auto _ : state)
    {
        // The rectangle spans the whole field, so one iteration recomputes the same area as one
        // pass of the peer.
        map.RecomputePatches(0, 0, map.GetWidth(), map.GetHeight(), false);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_HeightmapRecomputePatches4097)->Unit(benchmark::kMillisecond);

// The peer: every level, every patch, every covered sample, the coarse grid's four corners read
// from the samples themselves; the error and the vertices' range of each patch.
void BM_PlainPatchErrorTripleLoop4097(benchmark::State& state)
{
    const int32_t levels = 8;
    // 16 * 256 + 1 = 4097, the side that `LoadHills(8)` gives.
    const int32_t side = 16 * (1 << levels) + 1;
    std::vector<int16_t> samples(size_t(side) * side);
    for (int32_t x = 0; x < side; ++x)
        for (int32_t z = 0; z < side; ++z)
            samples[size_t(x) * side + size_t(z)] = BenchmarkHills(x, z);
    std::vector<float> errors;
    std::vector<float> ranges;
    const float toWorld = kHeightScale / 32766.0f;
    const auto at = [&](int32_t x, int32_t z) { return float(samples[size_t(x) * side + size_t(z)]) * toWorld; };
    for (auto _ : state)
    {
        // `clear` keeps the capacity, so the vectors stop growing after the first iteration.
        errors.clear();
        ranges.clear();
        // Level 0 has 256 x 256 patches with a step of 1 sample; level 8 is a single patch with a
        // step of 256. Over the nine levels that makes 87381 patches.
        for (int32_t level = 0; level <= levels; ++level)
        {
            const int32_t step = 1 << level;
            const int32_t perSide = 1 << (levels - level);
            for (int32_t pz = 0; pz < perSide; ++pz)
                for (int32_t px = 0; px < perSide; ++px)
                {
                    // A patch spans 16 steps and shares its border samples with its neighbours.
                    // The last one ends at sample 4096 on every level, so the inclusive loops stay
                    // inside the field.
                    const int32_t bx = px * 16 * step;
                    const int32_t bz = pz * 16 * step;
                    float error = 0.0f;
                    // At level 0 the patch's vertices are the samples themselves, so the error
                    // stays 0 and the scan is skipped.
                    if (level > 0)
                        for (int32_t i = 0; i <= 16 * step; ++i)
                        {
                            // Splits a sample's offset into a coarse cell and a fraction: at level
                            // 2, i = 7 gives ci = 1 and fi = (7 - 4) / 4 = 0.75.
                            const int32_t ci = i >> level;
                            // On the far border ci is 16 and has no next vertex. The fraction is 0
                            // there, so the clamp changes which sample is read but not the result.
                            const int32_t ci1 = std::min(ci + 1, 16);
                            const float fi = float(i - (ci << level)) / float(step);
                            for (int32_t j = 0; j <= 16 * step; ++j)
                            {
                                const int32_t cj = j >> level;
                                const int32_t cj1 = std::min(cj + 1, 16);
                                const float fj = float(j - (cj << level)) / float(step);
                                // The first digit of each name is the step in x, the second the
                                // step in z.
                                const float v00 = at(bx + ci * step, bz + cj * step);
                                const float v10 = at(bx + ci1 * step, bz + cj * step);
                                const float v01 = at(bx + ci * step, bz + cj1 * step);
                                const float v11 = at(bx + ci1 * step, bz + cj1 * step);
                                const float near = v00 + fi * (v10 - v00);
                                const float far = v01 + fi * (v11 - v01);
                                // The error is the largest vertical gap between the coarse surface
                                // and the real sample, in world units.
                                error = std::max(error, std::fabs(near + fj * (far - near) - at(bx + i, bz + j)));
                            }
                        }
                    // The start values lie far outside the field's heights, so the first vertex
                    // replaces both.
                    float low = 1e30f;
                    float high = -1e30f;
                    // The range covers the 17 x 17 vertices of the patch, not the samples between
                    // them, so a peak between two vertices shows in the error instead.
                    for (int32_t i = 0; i <= 16; ++i)
                        for (int32_t j = 0; j <= 16; ++j)
                        {
                            const float h = at(bx + i * step, bz + j * step);
                            low = std::min(low, h);
                            high = std::max(high, h);
                        }
                    // Patch n has its error at n and its range at 2n and 2n + 1, so the three
                    // pushes belong together.
                    errors.push_back(error);
                    ranges.push_back(low);
                    ranges.push_back(high);
                }
        }
        benchmark::DoNotOptimize(errors.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainPatchErrorTripleLoop4097)->Unit(benchmark::kMillisecond);
} // namespace
