// The base map of four 1024 x 1024 splats blended into 1024 x 1024 under a 512 x 512 alpha map,
// beside a straightforward float loop that samples and blends the same textures.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Content/TerrainDataWriter.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Serialize/ObjectModel/ObjectModelTestSupport.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
constexpr int32_t kSplatSide = 1024;
constexpr int32_t kAlphaSide = 512;
constexpr int32_t kBaseSide = 1024;
// One RGBA alpha map holds one weight per splat, so a fifth splat would need a second map, and the
// peer's `w[4]` would be too short.
constexpr int32_t kSplats = 4;
// The terrain is 60 units a side; tiles of 15 repeat each splat 4 times.
constexpr float kTerrainSide = 60.0f;
constexpr float kTileSize = 15.0f;

void RegisterClasses(ClassRegistry& registry)
{
    RegisterTextureClasses(registry);
    RegisterTerrainClasses(registry);
}

std::vector<ColorRGBA32> SplatPixels(int32_t splat)
{
    // Widening before the product keeps the size and index arithmetic in `size_t`.
    std::vector<ColorRGBA32> pixels(size_t(kSplatSide) * kSplatSide);
    // The pattern depends on position and splat alone, so both benchmarks blend identical texels.
    // The casts wrap at 256: for splat 3, x = 100 gives red 400 - 256 = 144.
    for (int32_t y = 0; y < kSplatSide; ++y)
        for (int32_t x = 0; x < kSplatSide; ++x)
            pixels[size_t(y) * kSplatSide + size_t(x)] =
                ColorRGBA32(uint8_t(x * (splat + 1)), uint8_t(y + splat * 40), uint8_t(x ^ y), 255);
    return pixels;
}

std::vector<ColorRGBA32> AlphaPixels()
{
    std::vector<ColorRGBA32> pixels(size_t(kAlphaSide) * kAlphaSide);
    for (int32_t y = 0; y < kAlphaSide; ++y)
        for (int32_t x = 0; x < kAlphaSide; ++x)
        {
            const uint8_t a = uint8_t(x / 2);
            const uint8_t b = uint8_t(y / 2);
            // Taking half of what `a` leaves keeps the fourth weight from going below zero: x =
            // 100 gives a = 50, c = 102 and a last weight of 103.
            const uint8_t c = uint8_t((255 - a) / 2);
            pixels[size_t(y) * kAlphaSide + size_t(x)] = ColorRGBA32(a, b, c, uint8_t(255 - a - c));
        }
    return pixels;
}

// Needs a live object environment with the texture classes registered. Level 0 alone is filled by
// hand, and `Apply` must follow `SetPixels32` to work on those pixels.
Texture2D& MakeTexture(int32_t side, const std::vector<ColorRGBA32>& pixels)
{
    Texture2D& texture = *CreateObject<Texture2D>(kMemBaseObject);
    texture.Reset();
    texture.InitTexture(side, side, kTexFormatRGBA32, Texture2D::kMipmapMask);
    texture.SetPixels32(0, pixels.data(), int32_t(pixels.size()));
    texture.Apply(true, false);
    return texture;
}

void BM_TerrainBaseMap4Splats1024(benchmark::State& state)
{
    // Comes first because the textures and the terrain asset are created as objects of the
    // registered classes.
    ObjectModelEnvironment environment(&RegisterClasses);
    TerrainDataDescription description;
    // The ground is flat, as the work measured is the blending of textures.
    SetTerrainHeights(description, 0, [](int32_t, int32_t) { return int16_t(0); });
    // The height field has 16 steps a side at level 0, so 60 / 16 = 3.75 units a step makes the
    // terrain 60 units wide.
    description.scale = {kTerrainSide / 16.0f, 1.0f, kTerrainSide / 16.0f};
    for (int32_t s = 0; s < kSplats; ++s)
    {
        TerrainSplatDescription splat;
        // The asset refers to its textures by instance identifier, so they are made before its
        // bytes are encoded and read.
        splat.texture = {MakeTexture(kSplatSide, SplatPixels(s)).GetInstanceID(), 0};
        description.splats.push_back(splat);
    }
    description.alphaTextures = {{MakeTexture(kAlphaSide, AlphaPixels()).GetInstanceID(), 0}};
    description.alphamapResolution = kAlphaSide;
    description.baseMapResolution = kBaseSide;
    TerrainData* asset = CreateObject<TerrainData>(kMemTerrain);
    ReadObjectBytes<ReadTransfer>(*asset, EncodeTerrainData(description));
    asset->CheckConsistency();
    SplatDatabase& splats = asset->GetSplatDatabase();
    // Loading and encoding are done by now, so the timing covers the blend alone.
    for (auto _ : state)
    {
        splats.RecalculateBaseMap();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TerrainBaseMap4Splats1024)->Unit(benchmark::kMillisecond);

// The peer: each base-map pixel samples every splat at its tiled position (nearest, full
// resolution) and the alpha map at its own, and sums colour times weight in floats.
void BM_PlainFloatBaseMap4Splats1024(benchmark::State& state)
{
    // Layers, weights and target are allocated before the timed loop, leaving sampling and
    // arithmetic inside it.
    std::vector<std::vector<ColorRGBA32>> layers;
    for (int32_t s = 0; s < kSplats; ++s)
        layers.push_back(SplatPixels(s));
    const std::vector<ColorRGBA32> alpha = AlphaPixels();
    std::vector<ColorRGBA32> base(size_t(kBaseSide) * kBaseSide);
    const float tiles = kTerrainSide / kTileSize;
    for (auto _ : state)
    {
        for (int32_t y = 0; y < kBaseSide; ++y)
            for (int32_t x = 0; x < kBaseSide; ++x)
            {
                // The half offset samples at the pixel's centre. With 4 tiles, x = 0 reads texel
                // 2, and x = 256 reads texel 2 again, at the start of the second tile.
                const float u = (float(x) + 0.5f) / float(kBaseSide);
                const float v = (float(y) + 0.5f) / float(kBaseSide);
                // Multiplying before dividing matters in integers: 1023 * 512 / 1024 is 511, while
                // 512 / 1024 taken first would be 0.
                const ColorRGBA32& weights =
                    alpha[size_t(y * kAlphaSide / kBaseSide) * kAlphaSide + size_t(x * kAlphaSide / kBaseSide)];
                // The channel order is the splat order: red weighs splat 0 and alpha splat 3.
                const float w[4] = {weights.r / 255.0f, weights.g / 255.0f, weights.b / 255.0f, weights.a / 255.0f};
                float sum[4] = {0, 0, 0, 0};
                for (int32_t s = 0; s < kSplats; ++s)
                {
                    // Subtracting the floor leaves a fraction below 1, so the texel index stays
                    // under 1024.
                    const float tu = u * tiles - std::floor(u * tiles);
                    const float tv = v * tiles - std::floor(v * tiles);
                    const ColorRGBA32& texel =
                        layers[size_t(s)][size_t(tv * kSplatSide) * kSplatSide + size_t(tu * kSplatSide)];
                    sum[0] += texel.r * w[s];
                    sum[1] += texel.g * w[s];
                    sum[2] += texel.b * w[s];
                    sum[3] += texel.a * w[s];
                }
                // The four weights add up to 255 plus the green one, so a sum can pass 255. It is
                // capped first because converting an out-of-range float to `uint8_t` is undefined.
                base[size_t(y) * kBaseSide + size_t(x)] =
                    ColorRGBA32(uint8_t(std::fmin(sum[0], 255.0f)), uint8_t(std::fmin(sum[1], 255.0f)),
                                uint8_t(std::fmin(sum[2], 255.0f)), uint8_t(std::fmin(sum[3], 255.0f)));
            }
        // The result is not read again, so these two calls keep the compiler from dropping the
        // writes.
        benchmark::DoNotOptimize(base.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainFloatBaseMap4Splats1024)->Unit(benchmark::kMillisecond);
} // namespace
