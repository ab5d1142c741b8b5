// Apply of a 2048 x 2048 RGBA32 texture with its full chain on the OpenGL ES device, beside the
// same glTexImage2D calls made straight through the function table. Each reports the heap blocks
// of 1 KiB or more one upload allocates ("large_blocks", expected 0: the texture's own block goes
// to the driver). The master limit's rows show the time falling with the levels skipped and the
// allocations staying; the power-of-two copies of a 1000 x 1000 texture are reported beside them.
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <algorithm>
#include <vector>

#include "Runtime/Core/GameObjects/Benchmarks/HeapCounted/AllocationCounter.h"
#include "Runtime/GfxDevice/GLES/GLESDeviceScope.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Texture2D.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
constexpr int32_t kUploadSide = 2048;

using glestest::DeviceScope;

Texture2D* MakeTexture(int32_t side, uint32_t flags)
{
    Texture2D* texture = CreateObject<Texture2D>(kMemBaseObject);
    texture->Reset();
    texture->InitTexture(side, side, kTexFormatRGBA32, flags);
    return texture;
}

void ApplyEachIteration(benchmark::State& state, int32_t side, uint32_t flags, int32_t npotSupport, int32_t limit)
{
    ObjectModelEnvironment environment(&RegisterTextureClasses);
    DeviceScope device;
    if (!device.Get())
    {
        state.SkipWithError("no OpenGL ES device");
        return;
    }
    const int32_t savedSupport = GetGraphicsCaps().npotSupport;
    GetGraphicsCaps().npotSupport = npotSupport;
    GetGraphicsCaps().maxTextureSize = std::max(GetGraphicsCaps().maxTextureSize, kUploadSide);
    Texture::SetMasterTextureLimit(limit, false);
    Texture2D* texture = MakeTexture(side, flags);
    auto& gl = device.Get()->GetGLWrapper().gl;
    // The first upload makes the storage; the measured ones update it, as a script's apply does.
    texture->Apply(false, false);
    gl.glFinish();
    const uint64_t largeBefore = GetLargeHeapAllocationCount();
    for (auto _ : state)
    {
        texture->Apply(false, false);
        gl.glFinish();
    }
    state.counters["large_blocks"] =
        double(GetLargeHeapAllocationCount() - largeBefore) / double(state.iterations());
    state.SetBytesProcessed(state.iterations() * int64_t(texture->GetTextureData()->GetData().size()));
    Texture::SetMasterTextureLimit(0, false);
    GetGraphicsCaps().npotSupport = savedSupport;
    DestroyAllLiveObjects();
}

void BM_ApplyTexture2D2048FullChain(benchmark::State& state)
{
    ApplyEachIteration(state, kUploadSide, Texture2D::kMipmapMask, 2, int32_t(state.range(0)));
}
// Argument: the master texture limit.
BENCHMARK(BM_ApplyTexture2D2048FullChain)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(30);

// The same levels through glTexImage2D on one texture, the bytes in one block of the caller's.
void BM_ApplyTexture2D2048FullChainPeer_RawTexImage2D(benchmark::State& state)
{
    DeviceScope device;
    if (!device.Get())
    {
        state.SkipWithError("no OpenGL ES device");
        return;
    }
    auto& gl = device.Get()->GetGLWrapper().gl;
    const int32_t levels = CalculateMipMapCount(kUploadSide, kUploadSide, 1);
    std::vector<uint8_t> pixels(CalculateImageMipMapSize64(kUploadSide, kUploadSide, kTexFormatRGBA32, levels), 0xCD);
    GLuint name = 0;
    gl.glGenTextures(1, &name);
    gl.glBindTexture(GL_TEXTURE_2D, name);
    auto uploadChain = [&]() {
        const uint8_t* level = pixels.data();
        for (int32_t index = 0; index < levels; ++index)
        {
            const int32_t side = std::max(1, kUploadSide >> index);
            gl.glTexImage2D(GL_TEXTURE_2D, index, GL_RGBA8, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, level);
            level += size_t(side) * size_t(side) * 4;
        }
        gl.glFinish();
    };
    uploadChain();
    const uint64_t largeBefore = GetLargeHeapAllocationCount();
    for (auto _ : state)
        uploadChain();
    state.counters["large_blocks"] =
        double(GetLargeHeapAllocationCount() - largeBefore) / double(state.iterations());
    state.SetBytesProcessed(state.iterations() * int64_t(pixels.size()));
    gl.glDeleteTextures(1, &name);
}
BENCHMARK(BM_ApplyTexture2D2048FullChainPeer_RawTexImage2D)->Unit(benchmark::kMillisecond)->Iterations(30);

// A 1000 x 1000 texture on a device without non-power-of-two support: a scaled and a padded
// 1024 x 1024 copy made and uploaded per apply.
void BM_ApplyTexture2DPowerOfTwoCopies(benchmark::State& state)
{
    ApplyEachIteration(state, 1000, 0, 0, 0);
}
BENCHMARK(BM_ApplyTexture2DPowerOfTwoCopies)->Unit(benchmark::kMillisecond)->Iterations(30);
} // namespace
