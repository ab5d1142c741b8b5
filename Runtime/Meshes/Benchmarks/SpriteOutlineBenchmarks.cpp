// Tracing plus tessellating an opaque disc, 512 against 1024 pixels square (linear in pixels: the
// larger about four times the smaller), and the radix sorter on a million random keys beside
// std::stable_sort of the same keys, and on already sorted keys.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Meshes/Sprites/SpriteMeshGenerator.h"
#include "Runtime/Meshes/Strips/Striper.h"

namespace
{
std::vector<ColorRGBA32> DiscImage(int32_t size)
{
    std::vector<ColorRGBA32> pixels(size_t(size) * size_t(size), ColorRGBA32(255, 255, 255, 0));
    const float centre = size * 0.5f, radius = size * 0.45f;
    for (int32_t y = 0; y < size; ++y)
        for (int32_t x = 0; x < size; ++x)
        {
            const float dx = x + 0.5f - centre, dy = y + 0.5f - centre;
            if (dx * dx + dy * dy < radius * radius)
                pixels[size_t(x) + size_t(y) * size].a = 255;
        }
    return pixels;
}

void BM_TraceAndTessellateDisc(benchmark::State& state)
{
    const int32_t size = int32_t(state.range(0));
    const std::vector<ColorRGBA32> pixels = DiscImage(size);
    for (auto _ : state)
    {
        SpriteMeshGenerator generator;
        generator.MakeShapes(pixels.data(), size, size, 0, true, 1, 1, -1.0f, 1.0f);
        dynamic_array<Vector2f> vertices;
        dynamic_array<uint16_t> indices;
        generator.Decompose(vertices, indices, true);
        benchmark::DoNotOptimize(indices.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(size) * size);
}
BENCHMARK(BM_TraceAndTessellateDisc)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);

constexpr uint32_t kKeyCount = 1 << 20;

std::vector<uint32_t> MakeRandomKeys(uint32_t seed)
{
    std::vector<uint32_t> keys(kKeyCount);
    std::mt19937 random(seed);
    for (uint32_t& key : keys)
        key = random();
    return keys;
}

const std::vector<uint32_t>& RandomKeys()
{
    static const std::vector<uint32_t> keys = MakeRandomKeys(9);
    return keys;
}

// One kept sorter, as the engine uses it, alternating between two random key sets so that every
// sort finds its previous order unsorted and runs all passes.
void BM_RadixSorterRandom(benchmark::State& state)
{
    const std::vector<uint32_t> other = MakeRandomKeys(10);
    const uint32_t* sets[2] = {RandomKeys().data(), other.data()};
    RadixSorter sorter;
    sorter.Sort(sets[1], kKeyCount, false);
    int next = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(sorter.Sort(sets[next], kKeyCount, false).GetRanks());
        next ^= 1;
    }
}
BENCHMARK(BM_RadixSorterRandom)->Unit(benchmark::kMillisecond);

// The peer: ranks by std::stable_sort of the indices on the same keys.
void BM_StableSortRandom(benchmark::State& state)
{
    const std::vector<uint32_t>& keys = RandomKeys();
    std::vector<uint32_t> ranks(kKeyCount);
    for (auto _ : state)
    {
        std::iota(ranks.begin(), ranks.end(), 0u);
        std::stable_sort(ranks.begin(), ranks.end(), [&](uint32_t a, uint32_t b) { return keys[a] < keys[b]; });
        benchmark::DoNotOptimize(ranks.data());
    }
}
BENCHMARK(BM_StableSortRandom)->Unit(benchmark::kMillisecond);

// Sorted keys in the kept order: the sorter returns after one comparison pass.
void BM_RadixSorterSorted(benchmark::State& state)
{
    std::vector<uint32_t> keys = RandomKeys();
    std::sort(keys.begin(), keys.end());
    RadixSorter sorter;
    for (auto _ : state)
        benchmark::DoNotOptimize(sorter.Sort(keys.data(), kKeyCount, false).GetRanks());
}
BENCHMARK(BM_RadixSorterSorted)->Unit(benchmark::kMillisecond);
} // namespace
