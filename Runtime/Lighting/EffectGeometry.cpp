#include "Runtime/Lighting/EffectGeometry.h"

#include <cstddef>
#include <vector>

#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/Meshes/VertexData.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"

VertexDeclaration* GetEffectVertexDeclaration(GfxDevice& device)
{
    VertexChannelsLayout layout;
    layout.channels[kVertexChannelPosition] = {0, offsetof(EffectVertex, position), 0, 3};
    layout.channels[kVertexChannelColor] = {0, offsetof(EffectVertex, color), kChannelFormatColor, 4};
    layout.channels[kVertexChannelTexCoord0] = {0, offsetof(EffectVertex, uv), 0, 2};
    return device.GetVertexDeclaration(layout);
}

bool EffectColorsAreLinear()
{
    return GetActiveColorSpace() == 1;
}

ColorRGBA32 ToEffectColorSpace(ColorRGBA32 color, bool linear)
{
    if (!linear)
        return color;
    const auto toLinear = [](uint8_t channel) {
        return ColorChannelToByte(GammaToLinearSpace(float(channel) / 255.0f));
    };
    return ColorRGBA32(toLinear(color.r), toLinear(color.g), toLinear(color.b), color.a);
}

void RunEffectGeometryJobs(GfxDevice& device, GeometryJobFunction function, void* const* batches,
                           const uint32_t* vertexCounts, int32_t count, GfxPrimitiveType topology,
                           DynamicVBOChunkHandle& chunk)
{
    std::vector<GeometryJobOutput> outputs(static_cast<size_t>(count));
    std::vector<GeometryJobDesc> jobs(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
    {
        GeometryJobDesc& job = jobs[size_t(i)];
        job.handle = device.AllocateGeometryJob();
        job.output = &outputs[size_t(i)];
        job.jobData = batches[i];
        job.vertexStride = sizeof(EffectVertex);
        job.vertexCount = vertexCounts[i];
    }
    device.ScheduleDynamicVBOGeometryJobs(function, jobs.data(), count, topology, chunk);
    // The first job's sync closes the shared chunk, so it waits for every other job first.
    for (int32_t i = count - 1; i >= 0; --i)
        device.SyncGeometryJob(jobs[size_t(i)].handle);
}
