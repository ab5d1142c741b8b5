// The ETC2 decoder over random RGB blocks at 1024 x 1024 and 2048 x 2048 (four times the blocks:
// the goal is about four times the time), and PVRTC 4-bit at 1024 x 1024 for scale.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Textures/TextureDecompression.h"

namespace
{
void DecodeRandomLevel(benchmark::State& state, int32_t format)
{
    const int32_t side = int32_t(state.range(0));
    std::vector<uint8_t> blocks(CalculateImageSize(side, side, format));
    std::mt19937 random{uint32_t(side)};
    for (uint8_t& byte : blocks)
        byte = uint8_t(random());
    std::vector<uint8_t> pixels(size_t(side) * size_t(side) * 4);
    for (auto _ : state)
    {
        const bool decoded = DecompressNativeTextureFormat(format, side, side, blocks.data(), blocks.size(), side,
                                                           side, pixels.data());
        benchmark::DoNotOptimize(decoded);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * (side / 4) * (side / 4));
}

void BM_DecompressETC2(benchmark::State& state)
{
    DecodeRandomLevel(state, kTexFormatETC2_RGB);
}
BENCHMARK(BM_DecompressETC2)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond);

void BM_DecompressPVRTC4(benchmark::State& state)
{
    DecodeRandomLevel(state, kTexFormatPVRTC_RGB4);
}
BENCHMARK(BM_DecompressPVRTC4)->Arg(1024)->Unit(benchmark::kMillisecond);
} // namespace
