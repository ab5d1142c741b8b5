// The blitter's row converters and fixed-point scalers against the float-colour paths of pixel
// access: converting a 1024 x 1024 RGBA32 image to RGB24 (beside a float colour read and write
// per pixel) and between packed and half-float formats, and halving it bilinearly (beside a
// GetImagePixelBilinear sample per destination pixel).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Textures/ImageBlitter.h"
#include "Runtime/Textures/PixelAccess.h"

namespace
{
constexpr int32_t kSide = 1024;

// Owns the bytes and a view of them. The view points into the vector, so the vector must not be
// resized, and a copied BenchmarkImage would still refer to the first one's bytes.
struct BenchmarkImage
{
    BenchmarkImage(int32_t side, int32_t format)
        : pixels(size_t(side) * size_t(GetRowBytesFromWidthAndFormat(side, format)))
    {
        // The first term repeats every 256 bytes and the shift adds 1 every 1024 bytes, so
        // stretches of the image differ: byte 0 holds 0, byte 1024 holds 1 and byte 4096 holds 4.
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = uint8_t(i * 7 + (i >> 10));
        image.data = pixels.data();
        image.width = image.height = side;
        // The stride comes from the same call that sized the vector, so the last row ends where
        // the vector does.
        image.rowBytes = GetRowBytesFromWidthAndFormat(side, format);
        image.format = format;
    }
    std::vector<uint8_t> pixels;
    ImageReference image;
};

// Source and destination have equal sides, so the blit converts the format without scaling.
void BM_BlitConvertRGBA32ToRGB24(benchmark::State& state)
{
    BenchmarkImage source(kSide, kTexFormatRGBA32), destination(kSide, kTexFormatRGB24);
    for (auto _ : state)
    {
        ImageBlitter::Blit(source.image, destination.image, ImageBlitter::kBlitCopy);
        benchmark::DoNotOptimize(destination.pixels.data());
        benchmark::ClobberMemory();
    }
    // Items are pixels, 1024 * 1024 = 1048576 per iteration. The iteration count stands first so
    // that the product is computed in its 64-bit type; an int product would overflow at 2048
    // iterations.
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_BlitConvertRGBA32ToRGB24)->Unit(benchmark::kMillisecond);

// The converters of the other layout kinds: packed 16-bit words and half floats, each format
// pair given as the two format codes.
void BM_BlitConvertBetweenFormats(benchmark::State& state)
{
    // The first argument is the source format and the second the destination format, the order of
    // the pairs registered below.
    BenchmarkImage source(kSide, int32_t(state.range(0))), destination(kSide, int32_t(state.range(1)));
    for (auto _ : state)
    {
        ImageBlitter::Blit(source.image, destination.image, ImageBlitter::kBlitCopy);
        benchmark::DoNotOptimize(destination.pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
// The pairs unpack 16-bit words, pack into them, and widen half floats to full ones.
BENCHMARK(BM_BlitConvertBetweenFormats)
    ->Args({kTexFormatRGB565, kTexFormatRGBA32})
    ->Args({kTexFormatRGBA32, kTexFormatARGB4444})
    ->Args({kTexFormatRGBAHalf, kTexFormatRGBAFloat})
    ->Unit(benchmark::kMillisecond);

// Each pixel passes through a float colour, and both calls receive the format anew for each pixel.
// The steps of 3 and 4 bytes are the pixel sizes of RGB24 and RGBA32 and must change with the
// formats.
void BM_ConvertPixelColorsRGBA32ToRGB24(benchmark::State& state)
{
    BenchmarkImage source(kSide, kTexFormatRGBA32), destination(kSide, kTexFormatRGB24);
    for (auto _ : state)
    {
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x)
                WritePixelColor(destination.image.data + y * destination.image.rowBytes + x * 3, kTexFormatRGB24,
                                ReadPixelColor(source.image.data + y * source.image.rowBytes + x * 4,
                                               kTexFormatRGBA32));
        benchmark::DoNotOptimize(destination.pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_ConvertPixelColorsRGBA32ToRGB24)->Unit(benchmark::kMillisecond);

void BM_BlitBilinearHalve(benchmark::State& state)
{
    BenchmarkImage source(kSide, kTexFormatRGBA32), destination(kSide / 2, kTexFormatRGBA32);
    for (auto _ : state)
    {
        ImageBlitter::Blit(source.image, destination.image, ImageBlitter::kBlitBilinear);
        benchmark::DoNotOptimize(destination.pixels.data());
        benchmark::ClobberMemory();
    }
    // Counts destination pixels, 512 * 512 = 262144 per iteration, as the per-sample benchmark
    // below does, so the two rates compare directly.
    state.SetItemsProcessed(state.iterations() * (kSide / 2) * (kSide / 2));
}
BENCHMARK(BM_BlitBilinearHalve)->Unit(benchmark::kMillisecond);

void BM_GetImagePixelBilinearHalve(benchmark::State& state)
{
    BenchmarkImage source(kSide, kTexFormatRGBA32), destination(kSide / 2, kTexFormatRGBA32);
    const int32_t side = kSide / 2;
    for (auto _ : state)
    {
        for (int32_t y = 0; y < side; ++y)
            for (int32_t x = 0; x < side; ++x)
            {
                // The half offset samples at the centre of the destination pixel. For x = 0 this
                // is 0.5 / 512, which lies at 1.0 on the 1024-wide source: the border between its
                // first two pixels.
                const ColorRGBAf color = GetImagePixelBilinear(source.image, (float(x) + 0.5f) / float(side),
                                                               (float(y) + 0.5f) / float(side), true);
                WritePixelColor(destination.image.data + size_t(y) * size_t(destination.image.rowBytes) +
                                    size_t(x) * 4,
                                kTexFormatRGBA32, color);
            }
        benchmark::DoNotOptimize(destination.pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(BM_GetImagePixelBilinearHalve)->Unit(benchmark::kMillisecond);
} // namespace
