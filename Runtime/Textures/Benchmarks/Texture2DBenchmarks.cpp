// The stored form's read of a 2048 x 2048 RGBA32 texture beside allocating and copying its bytes
// with memcpy, and making shared pixels private beside the same copy.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Serialize/Transfer/BinaryTransfers.h"
#include "Runtime/Serialize/Transfer/MemoryCacheProviders.h"
#include "Runtime/Serialize/Transfer/TransferTestSupport.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Texture2D.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
constexpr int32_t kBenchmarkSide = 2048;
constexpr size_t kBenchmarkPixelBytes = size_t(kBenchmarkSide) * kBenchmarkSide * 4;

Texture2D* MakeBenchmarkTexture()
{
    Texture2D* texture = CreateObject<Texture2D>(kMemBaseObject);
    texture->Reset();
    texture->InitTexture(kBenchmarkSide, kBenchmarkSide, kTexFormatRGBA32, 0);
    ImageReference image;
    texture->GetWriteImageReference(image, 0, 0);
    for (size_t i = 0; i < kBenchmarkPixelBytes; ++i)
        image.data[i] = uint8_t(i * 13 + (i >> 12));
    return texture;
}

// What a read of the pixels must do at least: a new block and a copy of the stored bytes.
void CopyIntoNewBlock(const uint8_t* source)
{
    void* block = std::malloc(kBenchmarkPixelBytes + 4);
    std::memcpy(block, source, kBenchmarkPixelBytes);
    benchmark::DoNotOptimize(block);
    benchmark::ClobberMemory();
    std::free(block);
}

void BM_ReadTexture2D2048(benchmark::State& state)
{
    ObjectModelEnvironment environment(&RegisterTextureClasses);
    Texture2D* written = MakeBenchmarkTexture();
    const std::vector<uint8_t> stored = WriteRootToBytes(*written);
    Object::DestroySingle(written);
    // The stored bytes stay in one memory file, as a loaded file's blocks do.
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(stored.begin(), stored.end());
    MemoryCacheReader provider(bytes);
    for (auto _ : state)
    {
        Texture2D* texture = CreateObject<Texture2D>(kMemBaseObject);
        ReadTransfer transfer(0, kMemTempAlloc);
        transfer.GetCachedReader().InitRead(provider, 0, bytes.size());
        transfer.TransferRoot(*texture);
        transfer.GetCachedReader().End();
        benchmark::DoNotOptimize(texture->GetTextureData());
        Object::DestroySingle(texture);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBenchmarkPixelBytes));
}
BENCHMARK(BM_ReadTexture2D2048)->Unit(benchmark::kMillisecond);

void BM_ReadTexture2D2048Peer_Memcpy(benchmark::State& state)
{
    std::vector<uint8_t> source(kBenchmarkPixelBytes, 7);
    for (auto _ : state)
        CopyIntoNewBlock(source.data());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBenchmarkPixelBytes));
}
BENCHMARK(BM_ReadTexture2D2048Peer_Memcpy)->Unit(benchmark::kMillisecond);

void BM_UnshareTextureData2048(benchmark::State& state)
{
    ObjectModelEnvironment environment(&RegisterTextureClasses);
    Texture2D* texture = MakeBenchmarkTexture();
    for (auto _ : state)
    {
        // A second holder, as the device is while it uploads; the texture then copies.
        SharedTextureData* holder = const_cast<SharedTextureData*>(texture->GetTextureData());
        holder->Retain();
        texture->UnshareTextureData();
        benchmark::DoNotOptimize(texture->GetTextureData());
        holder->Release(kMemTexture);
    }
    Object::DestroySingle(texture);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBenchmarkPixelBytes));
}
BENCHMARK(BM_UnshareTextureData2048)->Unit(benchmark::kMillisecond);
} // namespace
