// Image operations beside their plain peers on 1024 x 1024 RGBA32 images: resampling to
// 512 x 512 (beside a direct call of the stb library's resizer with the same parameters, within
// 1.05x), a copy between equal formats (beside a memcpy per row, within 1.2x) and a mipmap
// chain (beside a plain 2 x 2 box-filter loop writing the same levels, within 1.5x).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include <stb/stb_image_resize.h>

#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Textures/ImageOperations.h"

namespace
{
// A power of two, so each halving down to 1 x 1 is exact and the 2 x 2 box loop has no odd row or
// column to handle.
constexpr int32_t kOperationSide = 1024;

// Writes every byte of the buffer, rowBytes times height, so any padding at a row's end is filled
// too. The same image is filled the same way on each run. The i >> 10 term is needed because i * 7
// alone repeats every 256 bytes: with rows of 4096 bytes all rows would be equal, while with it
// each row starts 4 higher than the one above. Byte 1024, for example, is 7168 + 1 = 7169, which
// wraps to 1.
void FillOperationPattern(const ImageReference& image)
{
    const size_t count = size_t(image.rowBytes) * size_t(image.height);
    for (size_t i = 0; i < count; ++i)
        image.data[i] = uint8_t(i * 7 + (i >> 10));
}

void BM_BlitImageResampleHalve(benchmark::State& state)
{
    // Both images are made and filled before the loop, so the timing holds the resampling alone.
    PixelImage source(kOperationSide, kOperationSide, kTexFormatRGBA32);
    FillOperationPattern(source);
    PixelImage destination(kOperationSide / 2, kOperationSide / 2, kTexFormatRGBA32);
    for (auto _ : state)
    {
        BlitImage(destination, source, false, kBlitResample);
        // Publishing the pointer and then clobbering memory makes the compiler treat the written
        // pixels as read, so it cannot drop the work or merge iterations.
        benchmark::DoNotOptimize(destination.data);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BlitImageResampleHalve)->Unit(benchmark::kMillisecond);

void BM_BlitImageResampleHalvePeer_DirectResize(benchmark::State& state)
{
    PixelImage source(kOperationSide, kOperationSide, kTexFormatRGBA32);
    FillOperationPattern(source);
    PixelImage destination(kOperationSide / 2, kOperationSide / 2, kTexFormatRGBA32);
    for (auto _ : state)
    {
        // The 4 is the channel count and the 3 the index of alpha. With flags of 0 the colours
        // count as not premultiplied, so the resizer weights them by alpha while filtering. The
        // linear colour space leaves out any sRGB conversion. The resizer's own scratch allocation
        // falls inside the timing. Changing a filter, edge mode or flag here alone would make the
        // two rows measure different work.
        stbir_resize(source.data, source.width, source.height, source.rowBytes, destination.data, destination.width,
                     destination.height, destination.rowBytes, STBIR_TYPE_UINT8, 4, 3, 0, STBIR_EDGE_CLAMP,
                     STBIR_EDGE_CLAMP, STBIR_FILTER_MITCHELL, STBIR_FILTER_MITCHELL, STBIR_COLORSPACE_LINEAR,
                     nullptr);
        benchmark::DoNotOptimize(destination.data);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BlitImageResampleHalvePeer_DirectResize)->Unit(benchmark::kMillisecond);

void BM_BlitImageCopyEqualFormats(benchmark::State& state)
{
    PixelImage source(kOperationSide, kOperationSide, kTexFormatRGBA32);
    FillOperationPattern(source);
    PixelImage destination(kOperationSide, kOperationSide, kTexFormatRGBA32);
    for (auto _ : state)
    {
        // Source and destination share size and format, so no pixel needs converting or scaling.
        BlitImage(destination, source, false, ImageBlitter::kBlitCopy);
        benchmark::DoNotOptimize(destination.data);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BlitImageCopyEqualFormats)->Unit(benchmark::kMicrosecond);

void BM_BlitImageCopyEqualFormatsPeer_RowMemcpy(benchmark::State& state)
{
    PixelImage source(kOperationSide, kOperationSide, kTexFormatRGBA32);
    FillOperationPattern(source);
    PixelImage destination(kOperationSide, kOperationSide, kTexFormatRGBA32);
    for (auto _ : state)
    {
        // Each image is stepped by its own rowBytes, so the loop holds even if the strides differ.
        // Only the 1024 * 4 = 4096 pixel bytes of a row are copied, not its padding.
        for (int32_t y = 0; y < kOperationSide; ++y)
            std::memcpy(destination.data + size_t(y) * size_t(destination.rowBytes),
                        source.data + size_t(y) * size_t(source.rowBytes), size_t(kOperationSide) * 4);
        benchmark::DoNotOptimize(destination.data);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BlitImageCopyEqualFormatsPeer_RowMemcpy)->Unit(benchmark::kMicrosecond);

// Makes a tightly packed buffer for the whole chain with only level 0 filled. The vector zeroes
// the smaller levels, so two buffers from here are equal byte for byte, which the comparison at
// the end of the box-filter benchmark relies on.
std::vector<uint8_t> MipChainBuffer()
{
    std::vector<uint8_t> pixels(CalculateImageSizeWithMipMaps(kOperationSide, kOperationSide, kTexFormatRGBA32));
    for (size_t i = 0; i < size_t(kOperationSide) * kOperationSide * 4; ++i)
        pixels[i] = uint8_t(i * 7 + (i >> 10));
    return pixels;
}

void BM_CreateMipMap(benchmark::State& state)
{
    // One buffer serves all iterations: the smaller levels are written anew over the old ones, so
    // no reset has to be timed.
    std::vector<uint8_t> pixels = MipChainBuffer();
    for (auto _ : state)
    {
        CreateMipMap(pixels.data(), kOperationSide, kOperationSide, 1, kTexFormatRGBA32,
                     CalculateMipMapCount(kOperationSide, kOperationSide, 1));
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CreateMipMap)->Unit(benchmark::kMillisecond);

void BM_CreateMipMapPeer_BoxFilterLoop(benchmark::State& state)
{
    std::vector<uint8_t> pixels = MipChainBuffer();
    for (auto _ : state)
    {
        // Each iteration starts again from level 0, which the loop reads but never writes.
        uint8_t* level = pixels.data();
        // Runs for sides 1024 down to 2 and writes ten levels, the last 1 x 1. With level 0 the
        // chain takes 1,398,101 pixels, or 5,592,404 bytes, which the buffer must hold.
        for (int32_t side = kOperationSide; side > 1; side /= 2)
        {
            // The next level starts right behind the current one without padding; level 1 begins
            // at byte 1024 * 1024 * 4 = 4,194,304.
            uint8_t* next = level + size_t(side) * size_t(side) * 4;
            const int32_t half = side / 2;
            for (int32_t y = 0; y < half; ++y)
            {
                const uint8_t* top = level + size_t(2 * y) * size_t(side) * 4;
                const uint8_t* bottom = top + size_t(side) * 4;
                uint8_t* out = next + size_t(y) * size_t(half) * 4;
                // The source pointers move two pixels (8 bytes) for each pixel written. Each row
                // pair is halved first and then the two results, dropping the fraction each time,
                // so the order matters: 1, 0 above 1, 2 gives 0 and 1, then 0, whereas the sum 4
                // divided by 4 would give 1.
                for (int32_t x = 0; x < half; ++x, top += 8, bottom += 8, out += 4)
                    for (int32_t c = 0; c < 4; ++c)
                        out[c] = uint8_t((((top[c] + top[c + 4]) >> 1) + ((bottom[c] + bottom[c + 4]) >> 1)) >> 1);
            }
            level = next;
        }
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    // The loop rounds as the mip chain does, so both rows write the same levels.
    std::vector<uint8_t> chain = MipChainBuffer();
    // This reference chain is built after the timed loop, so it costs the measurement nothing.
    CreateMipMap(chain.data(), kOperationSide, kOperationSide, 1, kTexFormatRGBA32,
                 CalculateMipMapCount(kOperationSide, kOperationSide, 1));
    // Compares the whole buffers, level 0 included. A mismatch turns the row into an error, since
    // a time for different output would not be a fair peer.
    if (chain != pixels)
        state.SkipWithError("the box loop's levels differ from the mip chain's");
}
BENCHMARK(BM_CreateMipMapPeer_BoxFilterLoop)->Unit(benchmark::kMillisecond);
} // namespace
