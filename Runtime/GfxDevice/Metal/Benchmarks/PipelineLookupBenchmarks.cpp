#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <vector>

#include "Runtime/GfxDevice/Metal/Benchmarks/MetalBenchmarkDevice.h"

namespace
{
constexpr int kPipelineKeys = 1000;

// Keys that differ where draws differ: the declaration, the blend state and the colour format.
std::vector<MetalPipelineKey> MakePipelineKeys()
{
    static const char kDistinct[kPipelineKeys] = {};
    std::vector<MetalPipelineKey> keys(kPipelineKeys);
    for (int i = 0; i < kPipelineKeys; ++i)
    {
        MetalPipelineKey& key = keys[size_t(i)];
        std::memset(static_cast<void*>(&key), 0, sizeof(key));
        key.declaration = &kDistinct[i];
        key.blendState = &kDistinct[i % 7];
        key.colorFormats[0] = mtl::kPixelFormatBGRA8Unorm;
        key.sampleCount = 1;
    }
    return keys;
}

// The device's cache over 1,000 pipelines, every key looked up in turn.
void BM_MetalPipelineLookup(benchmark::State& state)
{
    MetalBenchmarkDevice metal;
    const std::vector<MetalPipelineKey> keys = MakePipelineKeys();
    for (const MetalPipelineKey& key : keys)
        metal.device->GetPipelineState(key);
    size_t next = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(metal.device->GetPipelineState(keys[next]));
        next = next + 1 == keys.size() ? 0 : next + 1;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_MetalPipelineLookup);

// The peer: a plain ordered map of the same keys to the same objects.
void BM_PlainMapPipelineLookup(benchmark::State& state)
{
    const std::vector<MetalPipelineKey> keys = MakePipelineKeys();
    std::map<MetalPipelineKey, mtl::RenderPipelineStateRef, MetalBytewiseLess<MetalPipelineKey>> map;
    for (const MetalPipelineKey& key : keys)
        map.emplace(key, std::make_shared<mtl::RenderPipelineState>());
    size_t next = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(map.find(keys[next])->second);
        next = next + 1 == keys.size() ? 0 : next + 1;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_PlainMapPipelineLookup);
} // namespace
