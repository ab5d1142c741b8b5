// A vertex format's declaration lookup that hits its cache, beside the peer it stands in for:
// the OpenGL ES device's own declaration cache asked for the same layout. Both on a format of
// position, normal, colour and two texture coordinates requested in full.
#include <benchmark/benchmark.h>

#include "Runtime/GfxDevice/GLES/GLESDeviceScope.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/Meshes/MeshVertexFormat.h"

namespace
{
constexpr uint32_t kRequested = ChannelBit(kShaderChannelVertex) | ChannelBit(kShaderChannelNormal) |
                                ChannelBit(kShaderChannelColor) | ChannelBit(kShaderChannelTexCoord0) |
                                ChannelBit(kShaderChannelTexCoord1);

const MeshVertexFormat& RequestedFormat(MeshVertexFormatManager& formats)
{
    return *formats.GetMeshVertexFormat(kRequested);
}

void BM_MeshVertexFormatDeclarationHit(benchmark::State& state)
{
    DeviceScope device;
    if (!device.Get())
    {
        state.SkipWithError("no OpenGL ES device");
        return;
    }
    MeshVertexFormatManager formats;
    const MeshVertexFormat& format = RequestedFormat(formats);
    // A few other masks in the cache, as a format used by several shaders has.
    for (uint32_t mask : {1u, 3u, 5u, 9u, 17u})
        format.GetVertexDeclaration(*device.Get(), mask, nullptr);
    for (auto _ : state)
        benchmark::DoNotOptimize(format.GetVertexDeclaration(*device.Get(), kRequested, nullptr));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MeshVertexFormatDeclarationHit);

void BM_DeviceDeclarationCacheHit(benchmark::State& state)
{
    DeviceScope device;
    if (!device.Get())
    {
        state.SkipWithError("no OpenGL ES device");
        return;
    }
    MeshVertexFormatManager formats;
    const ChannelLayout& source = RequestedFormat(formats).GetLayout();
    VertexChannelsLayout layout;
    for (int32_t channel = 0; channel < kShaderChannelCount; ++channel)
    {
        const ChannelInfo& info = source[size_t(channel)];
        layout.channels[channel] = {info.stream, info.offset, info.format, info.dimension};
    }
    device.Get()->GetVertexDeclaration(layout);
    for (auto _ : state)
        benchmark::DoNotOptimize(device.Get()->GetVertexDeclaration(layout));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DeviceDeclarationCacheHit);
} // namespace
