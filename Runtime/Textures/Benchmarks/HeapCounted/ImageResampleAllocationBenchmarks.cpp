// The heap blocks one mode 3 blit of 1024 x 1024 RGBA32 to 512 x 512 allocates ("allocations",
// at most 2: the resizer's working memory), beside a direct call of the stb library's resizer.
#include <benchmark/benchmark.h>

#include <cstdint>

#include <stb/stb_image_resize.h>

#include "Runtime/Core/GameObjects/Benchmarks/HeapCounted/AllocationCounter.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Textures/ImageOperations.h"

namespace
{
constexpr int32_t kResampleSide = 1024;

// Both benchmarks share this body, so they differ in the resample call alone. The images are
// allocated before the first count is read, which keeps their blocks out of the result.
template <typename Resample>
void CountResampleAllocations(benchmark::State& state, Resample resample)
{
    PixelImage source(kResampleSide, kResampleSide, kTexFormatRGBA32);
    // The cast keeps the low eight bits: byte 37 gets 37 * 7 = 259, stored as 3.
    for (int32_t i = 0; i < source.rowBytes * source.height; ++i)
        source.data[i] = uint8_t(i * 7);
    PixelImage destination(kResampleSide / 2, kResampleSide / 2, kTexFormatRGBA32);
    const uint64_t before = GetHeapAllocationCount();
    for (auto _ : state)
    {
        resample(source, destination);
        benchmark::DoNotOptimize(destination.data);
        benchmark::ClobberMemory();
    }
    // An average per iteration: 200 blocks over 100 iterations report 2.
    state.counters["allocations"] = double(GetHeapAllocationCount() - before) / double(state.iterations());
}

void BM_BlitImageResampleAllocations(benchmark::State& state)
{
    CountResampleAllocations(state, [](const PixelImage& source, const PixelImage& destination) {
        // BlitImage takes the destination first, the reverse of the lambda's parameters.
        BlitImage(destination, source, false, kBlitResample);
    });
}
BENCHMARK(BM_BlitImageResampleAllocations)->Unit(benchmark::kMillisecond);

void BM_BlitImageResampleAllocationsPeer_DirectResize(benchmark::State& state)
{
    CountResampleAllocations(state, [](const PixelImage& source, const PixelImage& destination) {
        // Four channels with alpha at index 3 and no flags: the colour is not declared
        // premultiplied, so the resizer weights it by alpha while filtering.
        stbir_resize(source.data, source.width, source.height, source.rowBytes, destination.data, destination.width,
                     destination.height, destination.rowBytes, STBIR_TYPE_UINT8, 4, 3, 0, STBIR_EDGE_CLAMP,
                     STBIR_EDGE_CLAMP, STBIR_FILTER_MITCHELL, STBIR_FILTER_MITCHELL, STBIR_COLORSPACE_LINEAR,
                     nullptr);
    });
}
BENCHMARK(BM_BlitImageResampleAllocationsPeer_DirectResize)->Unit(benchmark::kMillisecond);
} // namespace
