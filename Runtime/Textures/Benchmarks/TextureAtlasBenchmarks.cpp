// Packing 64 DXT5 256 x 256 textures beside memcpy of their bytes, and 64 RGBA32 128 x 128 ones
// beside BlitImage mode 0 of the same rectangles into an image of the atlas's size.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Textures/ImageOperations.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureAtlas.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
// Both comparisons depend on this count: 64 textures make an 8 x 8 grid, which is 2048 x 2048
// texels at side 256 and 1024 x 1024 at side 128.
constexpr int32_t kTextureCount = 64;

// Texture i stores the byte b * 13 + i, cut to 8 bits, so neighbouring textures hold different
// data.
std::vector<Texture2D*> MakeTextures(int32_t side, int32_t format)
{
    std::vector<Texture2D*> textures;
    for (int32_t i = 0; i < kTextureCount; ++i)
    {
        Texture2D* texture = CreateObject<Texture2D>(kMemBaseObject);
        texture->Reset();
        texture->InitTexture(side, side, format, 0);
        // The pattern goes into the stored bytes rather than through pixel access, so the same
        // loop serves DXT5 blocks and RGBA32 texels.
        dynamic_array<uint8_t>& bytes = texture->GetUnsharedTextureData()->GetData();
        for (size_t b = 0; b < bytes.size(); ++b)
            bytes[b] = uint8_t(b * 13 + size_t(i));
        textures.push_back(texture);
    }
    return textures;
}

struct AtlasEnvironment
{
    // This body runs after the member `objects` has been constructed, so the limit is set once the
    // object environment exists.
    AtlasEnvironment() { GetGraphicsCaps().maxTextureSize = 2048; }
    ObjectModelEnvironment objects{&RegisterTextureClasses};
};

void PackEveryIteration(benchmark::State& state, int32_t side, int32_t format)
{
    AtlasEnvironment environment;
    std::vector<Texture2D*> textures = MakeTextures(side, format);
    // One atlas object is reused by each iteration, so creating it stays outside the timed loop.
    Texture2D* atlas = CreateObject<Texture2D>(kMemBaseObject);
    atlas->Reset();
    std::vector<Rectf> rects(kTextureCount);
    for (auto _ : state)
    {
        const bool packed = PackAtlas(*atlas, 2048, kTextureCount, textures.data(), rects.data(), 0, false, false);
        benchmark::DoNotOptimize(packed);
        benchmark::ClobberMemory();
    }
}

void BM_PackAtlasDXT5(benchmark::State& state)
{
    PackEveryIteration(state, 256, kTexFormatDXT5);
}

// The raw copy the block path is measured against: every texture's bytes into one block.
void BM_MemcpyDXT5Bytes(benchmark::State& state)
{
    AtlasEnvironment environment;
    std::vector<Texture2D*> textures = MakeTextures(256, kTexFormatDXT5);
    // The textures share one side and format, so the first one's size serves as the stride for the
    // whole block.
    const size_t textureBytes = textures[0]->GetTextureData()->GetData().size();
    std::vector<uint8_t> destination(textureBytes * kTextureCount);
    for (auto _ : state)
    {
        for (int32_t i = 0; i < kTextureCount; ++i)
            std::memcpy(destination.data() + size_t(i) * textureBytes, textures[size_t(i)]->GetTextureData()->GetData().data(),
                        textureBytes);
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
}

void BM_PackAtlasRGBA32(benchmark::State& state)
{
    PackEveryIteration(state, 128, kTexFormatRGBA32);
}

// The raw blit the other path is measured against: the 8 x 8 grid of the same rectangles.
void BM_BlitRGBA32Rectangles(benchmark::State& state)
{
    AtlasEnvironment environment;
    std::vector<Texture2D*> textures = MakeTextures(128, kTexFormatRGBA32);
    // The side is 8 * 128 = 1024. The image is ARGB32 while the sources are RGBA32, so the blit
    // deals with two channel orders.
    PixelImage atlas(1024, 1024, kTexFormatARGB32);
    for (auto _ : state)
    {
        for (int32_t i = 0; i < kTextureCount; ++i)
        {
            ImageReference source;
            textures[size_t(i)]->GetWriteImageReference(source, 0, 0);
            // Index 10 lands in column 10 % 8 = 2 and row 10 / 8 = 1, so its rectangle starts at
            // (256, 128).
            BlitImage(ClipImage(atlas, (i % 8) * 128, (i / 8) * 128, 128, 128), source, false, 0);
        }
        // These two calls make the compiler treat the destination as read, so the copies cannot be
        // dropped.
        benchmark::DoNotOptimize(atlas.data);
        benchmark::ClobberMemory();
    }
}
} // namespace

BENCHMARK(BM_PackAtlasDXT5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyDXT5Bytes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PackAtlasRGBA32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BlitRGBA32Rectangles)->Unit(benchmark::kMicrosecond);
