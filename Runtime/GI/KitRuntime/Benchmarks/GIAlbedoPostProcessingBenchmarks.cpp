// One dilation and one halving of a 512 x 512 albedo image (a quarter of it covered, in
// stripes) with a chart map beside the same without one: the chart lookups should cost at most
// half as much again. Then the plain post-processing over growing images, which should grow
// linearly with the texel count.
#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/GI/KitRuntime/GIAlbedoRendering.h"
#include "Runtime/GI/Realtime/DataFiles/GIDataFiles.h"

namespace
{
struct StripedImage
{
    explicit StripedImage(int32_t size) : size(size), texels(size_t(size) * size_t(size) * 4, 0), result(texels.size())
    {
        for (int32_t y = 0; y < size; ++y)
            for (int32_t x = 0; x < size; ++x)
                if ((x / 4) % 2 == 0 && (y / 4) % 2 == 0)
                {
                    uint8_t* texel = &texels[(size_t(y) * size_t(size) + size_t(x)) * 4];
                    texel[0] = uint8_t(x);
                    texel[1] = uint8_t(y);
                    texel[2] = 128;
                    texel[3] = 255;
                }
        chartMap = GIChartMap::Create(size, size);
        for (int32_t i = 0; i < size * size; ++i)
            chartMap->identifiers[i] = uint32_t((i % size) / 64);
    }
    ~StripedImage() { GIChartMap::Free(chartMap); }
    int32_t size;
    std::vector<uint8_t> texels;
    std::vector<uint8_t> result;
    GIChartMap* chartMap = nullptr;
};

void BM_PostProcessWithChartMap(benchmark::State& state)
{
    StripedImage image(512);
    for (auto _ : state)
    {
        PostProcessGIImage(image.texels.data(), image.size, image.size, image.result.data(), 1, 1, image.chartMap);
        benchmark::DoNotOptimize(image.result.data());
    }
}
BENCHMARK(BM_PostProcessWithChartMap)->Unit(benchmark::kMicrosecond);

void BM_PostProcessWithoutChartMap(benchmark::State& state)
{
    StripedImage image(512);
    for (auto _ : state)
    {
        PostProcessGIImage(image.texels.data(), image.size, image.size, image.result.data(), 1, 1, nullptr);
        benchmark::DoNotOptimize(image.result.data());
    }
}
BENCHMARK(BM_PostProcessWithoutChartMap)->Unit(benchmark::kMicrosecond);

void BM_PostProcessBySize(benchmark::State& state)
{
    StripedImage image(int32_t(state.range(0)));
    for (auto _ : state)
    {
        PostProcessGIImage(image.texels.data(), image.size, image.size, image.result.data(), 1, 1, nullptr);
        benchmark::DoNotOptimize(image.result.data());
    }
    state.SetComplexityN(state.range(0) * state.range(0));
}
BENCHMARK(BM_PostProcessBySize)->Arg(128)->Arg(256)->Arg(512)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);
} // namespace
