/*
 * Times writing one compressed cache file and reading it back, each beside bare LZ4 work on the
 * same pixels. All four benchmarks share one environment, which the first of them to run builds
 * before its timed loop. The read benchmark writes its own file first, so it does not depend on
 * the write benchmark having run. Every row counts uncompressed bytes, which keeps their rates
 * comparable.
 */
#include <benchmark/benchmark.h>
#include <lz4.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Runtime/Files/ApplicationFolders.h"
#include "Runtime/Files/Bundles/CachingManager.h"
#include "Runtime/Files/FileOperations.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Textures/Procedural/ProceduralMaterial.h"
#include "Runtime/Textures/Procedural/ProceduralMaterialSystem.h"

// A procedural material's cache file of a 1024 x 1024 RGBA32 output with its mip chain: reading it
// back against a raw LZ4_decompress_safe of the same block (the target: at most 1.1 times), and
// writing it against a raw LZ4_compress_default plus one file write (at most 1.2 times).
namespace
{
namespace kit = ProceduralMaterialKit;

constexpr int32_t kCachedSide = 1024;
// The output carries this ID, and the image map is indexed with it after a read, so both places
// must use the same value.
constexpr int32_t kCachedTexture = 5;

// Holds the inputs the benchmarks share. The pixels come from the system's allocator and stay
// alive for the whole run.
struct CacheEnvironment
{
    std::string folder;
    ProceduralMaterialData material;
    ProceduralOutputInfo output;
    kit::ImageData image{};
    uint32_t pixelBytes = 0;
    std::string cacheFolder;
    std::string filePath;
};

// Made once: the download cache in a folder of the run and an image of smooth gradients with
// some noise, which compresses about as well as generated textures do.
CacheEnvironment& GetCacheEnvironment()
{
    // The object is on the heap and never deleted because the exit handler still reads its folder.
    // A static object would be destroyed before that handler runs, as the handler is registered
    // while the object is still being made.
    static CacheEnvironment* environment = [] {
        CacheEnvironment* made = new CacheEnvironment();
        // The process ID keeps runs at the same time out of each other's folders.
        made->folder = std::filesystem::temp_directory_path().string() + "/kolvi_procedural_cache_bench_" +
                       std::to_string(getpid());
        std::filesystem::create_directories(made->folder);
        // The cache files go with the run.
        std::atexit([] { std::filesystem::remove_all(GetCacheEnvironment().folder); });
        // The library folder is set before the caching manager is first used here, and the wait
        // for the index keeps that start-up work out of the timings.
        CreateFileSystem();
        SetLibraryFolderPath(made->folder + "/Library");
        GetCachingManager().GetCurrentCache().WaitForIndex();
        made->material.m_LoadingBehavior = kProceduralLoadGenerateAndCache;
        made->material.m_Hash.u64[0] = 0x1234;
        made->output.textureInstanceID = kCachedTexture;
        made->output.textureFormat = kTexFormatRGBA32;
        // The number goes in the upper 32 bits. It is widened to 64 bits before the shift, since
        // shifting a 32-bit value by 32 is undefined.
        made->output.m_ProceduralTextureUID = uint64_t(77) << 32;
        made->pixelBytes = CalculateImageMipMapSize(kCachedSide, kCachedSide, kTexFormatRGBA32, CalculateMipMapCount(kCachedSide, kCachedSide, 1));
        uint8_t* pixels = static_cast<uint8_t*>(ProceduralMaterialSystem::OnMalloc(made->pixelBytes, 16));
        // A fixed seed gives the same image on each run. It must not be zero, because a xorshift
        // generator never leaves zero.
        uint32_t noise = 0x2545F491;
        for (uint32_t i = 0; i < made->pixelBytes; ++i)
        {
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            // The row width stays 1024 through the whole buffer, so the smaller levels simply
            // continue the gradient as further rows and are not scaled copies of level 0.
            const uint32_t x = (i / 4) % kCachedSide, y = (i / 4) / kCachedSide;
            // Alpha is always 255. A colour byte is a gradient that wraps at 256, and about one
            // byte in 64 gets 0 to 15 added. At x = 80, y = 16 the second channel is (80 + 16 * 2)
            // / 8 = 14 before noise.
            pixels[i] = uint8_t((i % 4 == 3) ? 255 : (x + y * (i % 4 + 1)) / 8 + ((noise & 0x3F) == 0 ? noise >> 28 : 0));
        }
        made->image = {pixels, kCachedSide, kCachedSide, kit::kFormatRGBA8, 0, 0, 0};
        // Asked for once, after the hash and loading behaviour are set, so that working out the
        // folder is not part of any timing.
        made->cacheFolder = made->material.GetCacheFolder();
        return made;
    }();
    return *environment;
}

void BM_ProceduralCacheRead(benchmark::State& state)
{
    CacheEnvironment& environment = GetCacheEnvironment();
    std::string path;
    // The path used for reading is the one this call leaves in the variable, so the write has to
    // come first.
    if (!environment.material.WriteCacheFile(path, environment.cacheFolder, environment.output, environment.image))
    {
        state.SkipWithError("the cache file was not written");
        return;
    }
    ProceduralImageMap images;
    for (auto _ : state)
    {
        if (!environment.material.ReadCacheFile(path, images, environment.cacheFolder, environment.output))
        {
            // SkipWithError only marks the run as failed; the break is what leaves the loop.
            state.SkipWithError("the cache file did not read");
            break;
        }
        benchmark::DoNotOptimize(images[kCachedTexture].pixels);
    }
    // Goes back through the system's own free function, the counterpart of the OnMalloc used for
    // the source image.
    ProceduralMaterialSystem::OnFree(images[kCachedTexture].pixels);
    state.SetBytesProcessed(int64_t(state.iterations()) * environment.pixelBytes);
}
BENCHMARK(BM_ProceduralCacheRead)->Unit(benchmark::kMillisecond);

// The peer: the same block decoded from memory into a buffer made once.
void BM_ProceduralCacheReadRawLz4(benchmark::State& state)
{
    CacheEnvironment& environment = GetCacheEnvironment();
    // LZ4_compressBound covers the worst case of data that does not compress, so the compression
    // cannot run out of room.
    std::vector<char> compressed(size_t(LZ4_compressBound(int(environment.pixelBytes))));
    // Compressed once before the loop, so that only decoding is timed.
    const int compressedSize = LZ4_compress_default(static_cast<const char*>(environment.image.pixels), compressed.data(),
                                                    int(environment.pixelBytes), int(compressed.size()));
    std::vector<char> pixels(environment.pixelBytes);
    for (auto _ : state)
        benchmark::DoNotOptimize(LZ4_decompress_safe(compressed.data(), pixels.data(), compressedSize, int(pixels.size())));
    state.SetBytesProcessed(int64_t(state.iterations()) * environment.pixelBytes);
}
BENCHMARK(BM_ProceduralCacheReadRawLz4)->Unit(benchmark::kMillisecond);

void BM_ProceduralCacheWrite(benchmark::State& state)
{
    CacheEnvironment& environment = GetCacheEnvironment();
    std::string path;
    for (auto _ : state)
        if (!environment.material.WriteCacheFile(path, environment.cacheFolder, environment.output, environment.image))
        {
            state.SkipWithError("the cache file was not written");
            break;
        }
    state.SetBytesProcessed(int64_t(state.iterations()) * environment.pixelBytes);
}
BENCHMARK(BM_ProceduralCacheWrite)->Unit(benchmark::kMillisecond);

// The peer: one block compressed into a buffer made once, then written as one file.
void BM_ProceduralCacheWriteRawLz4(benchmark::State& state)
{
    CacheEnvironment& environment = GetCacheEnvironment();
    std::vector<char> compressed(size_t(LZ4_compressBound(int(environment.pixelBytes))));
    // Lies in the run's folder, so the exit handler removes it with the rest.
    const std::string path = environment.folder + "/raw.lz4";
    for (auto _ : state)
    {
        // Compression belongs inside the loop here, because the cache write it stands beside
        // compresses on each call as well.
        const int size = LZ4_compress_default(static_cast<const char*>(environment.image.pixels), compressed.data(),
                                              int(environment.pixelBytes), int(compressed.size()));
        benchmark::DoNotOptimize(WriteBytesToFile(compressed.data(), uint64_t(size), path.c_str()));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * environment.pixelBytes);
}
BENCHMARK(BM_ProceduralCacheWriteRawLz4)->Unit(benchmark::kMillisecond);
} // namespace
