// Decoding a 2048 x 2048 image of 4 x 4 ASTC blocks through the codec kit, beside the same decode
// as one raw astcenc_decompress_image call on a context made beforehand (goal: the kit at most
// 1.05 times the raw call). The blocks are compressed once from a gradient with noise.
#include <astcenc.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "Host/ASTCCodec/ASTCCodec.h"

namespace
{
constexpr int32_t kSide = 2048;
constexpr unsigned kBlock = 4;

// The static makes the compression happen once, and both benchmarks call this before their timed
// loops and decode the same bytes.
const std::vector<uint8_t>& Blocks()
{
    static const std::vector<uint8_t> blocks = [] {
        std::vector<uint8_t> pixels(size_t(kSide) * kSide * 4);
        std::mt19937 random{2048};
        // i / 4 is the pixel index, giving x / 8 (0 to 255) plus y / 16 (0 to 127) plus noise of 0
        // to 31. Larger sums wrap: 255 + 127 + 31 = 413 is stored as 157. The fixed seed keeps the
        // image the same in each run.
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = uint8_t((i / 4 % kSide) / 8 + (i / 4 / kSide) / 16 + (random() & 31));
        astcenc_config config{};
        // No decompress-only flag here, because this context has to compress.
        astcenc_config_init(ASTCENC_PRF_LDR, kBlock, kBlock, 1, ASTCENC_PRE_FASTEST, 0, &config);
        astcenc_context* context = nullptr;
        astcenc_context_alloc(&config, 1, &context);
        void* slices[1] = {pixels.data()};
        astcenc_image image{kSide, kSide, 1, ASTCENC_TYPE_U8, slices};
        const astcenc_swizzle identity{ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
        // 512 x 512 blocks of 16 bytes, 4194304 in all.
        std::vector<uint8_t> out(ASTCImageByteCount(kBlock, kBlock, kSide, kSide));
        astcenc_compress_image(context, &image, &identity, out.data(), out.size(), 0);
        astcenc_context_free(context);
        return out;
    }();
    return blocks;
}

// The rows are packed, so the kit decodes straight into the pixels without its extra copy. What it
// adds to the raw call is the argument checks, the context lookup and the lock.
void BM_ASTCCodecDecompress2048(benchmark::State& state)
{
    const std::vector<uint8_t>& blocks = Blocks();
    std::vector<uint8_t> pixels(size_t(kSide) * kSide * 4);
    for (auto _ : state)
    {
        const bool decoded = ASTCDecompressImage(kBlock, kBlock, blocks.data(), blocks.size(), kSide, kSide,
                                                 pixels.data(), size_t(kSide) * 4);
        benchmark::DoNotOptimize(decoded);
        // Makes the compiler treat the decoded pixels as read, so the writes cannot be dropped.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ASTCCodecDecompress2048)->Unit(benchmark::kMillisecond);

void BM_RawAstcencDecompress2048(benchmark::State& state)
{
    const std::vector<uint8_t>& blocks = Blocks();
    std::vector<uint8_t> pixels(size_t(kSide) * kSide * 4);
    astcenc_config config{};
    // The same profile, preset and flag as the kit's contexts, so that the two timings differ only
    // by the kit's own work.
    astcenc_config_init(ASTCENC_PRF_LDR, kBlock, kBlock, 1, ASTCENC_PRE_FASTEST, ASTCENC_FLG_DECOMPRESS_ONLY, &config);
    astcenc_context* context = nullptr;
    astcenc_context_alloc(&config, 1, &context);
    void* slices[1] = {pixels.data()};
    astcenc_image image{kSide, kSide, 1, ASTCENC_TYPE_U8, slices};
    const astcenc_swizzle identity{ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
    for (auto _ : state)
    {
        astcenc_error status = astcenc_decompress_image(context, blocks.data(), blocks.size(), &image, &identity, 0);
        // Kept inside the timed loop because the kit also resets its context after each image.
        astcenc_decompress_reset(context);
        benchmark::DoNotOptimize(status);
        benchmark::ClobberMemory();
    }
    astcenc_context_free(context);
}
BENCHMARK(BM_RawAstcencDecompress2048)->Unit(benchmark::kMillisecond);
} // namespace
