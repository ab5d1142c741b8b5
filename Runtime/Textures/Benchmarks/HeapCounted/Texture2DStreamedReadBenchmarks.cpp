// Reading a streamed, unreadable 2048 x 2048 texture's stored form: its pixels lie in the side
// resource, so the read allocates no pixel memory. Reports the heap blocks of 1 KiB or more one
// read allocates ("large_blocks", expected 0) beside a readable texture's read of the same size.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "Runtime/Core/GameObjects/Benchmarks/HeapCounted/AllocationCounter.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Serialize/Transfer/TransferTestSupport.h"
#include "Runtime/Textures/Texture2D.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
constexpr int32_t kStreamedSide = 2048;

// The stored form of a 2048 x 2048 RGBA32 texture; a streamed one keeps its pixels in the side
// resource, so its "image data" block is empty (count 0, no bytes).
std::vector<uint8_t> StoredTexture(bool streamed)
{
    Texture2D* texture = CreateObject<Texture2D>(kMemBaseObject);
    texture->Reset();
    texture->InitTexture(kStreamedSide, kStreamedSide, kTexFormatRGBA32, 0);
    texture->SetIsReadable(!streamed);
    std::vector<uint8_t> bytes = WriteRootToBytes(*texture);
    Object::DestroySingle(texture);
    if (streamed)
    {
        // An empty name (4 bytes), five sizes, two flags with their padding, eight more values.
        constexpr size_t kImageDataCount = 4 + 5 * 4 + 4 + 8 * 4;
        const size_t pixelBytes = size_t(kStreamedSide) * kStreamedSide * 4;
        std::fill(bytes.begin() + kImageDataCount, bytes.begin() + kImageDataCount + 4, uint8_t(0));
        bytes.erase(bytes.begin() + kImageDataCount + 4, bytes.begin() + kImageDataCount + 4 + pixelBytes);
    }
    return bytes;
}

void ReadStoredTextures(benchmark::State& state, bool readable)
{
    ObjectModelEnvironment environment(&RegisterTextureClasses);
    const std::vector<uint8_t> bytes = StoredTexture(!readable);
    const uint64_t largeBefore = GetLargeHeapAllocationCount();
    for (auto _ : state)
    {
        Texture2D* texture = CreateObject<Texture2D>(kMemBaseObject);
        ReadRootFromBytes<ReadTransfer>(*texture, bytes);
        benchmark::DoNotOptimize(texture->GetTextureData());
        Object::DestroySingle(texture);
    }
    state.counters["large_blocks"] =
        double(GetLargeHeapAllocationCount() - largeBefore) / double(state.iterations());
}

void BM_ReadStreamedUnreadableTexture2D(benchmark::State& state)
{
    ReadStoredTextures(state, false);
}
BENCHMARK(BM_ReadStreamedUnreadableTexture2D);

void BM_ReadStreamedUnreadableTexture2DPeer_ReadableRead(benchmark::State& state)
{
    ReadStoredTextures(state, true);
}
BENCHMARK(BM_ReadStreamedUnreadableTexture2DPeer_ReadableRead)->Unit(benchmark::kMillisecond);
} // namespace
