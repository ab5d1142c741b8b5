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

namespace
{
// The chunk's one geometry job and what its batches write.
struct EffectChunkJob
{
    GeometryJobFunction function = nullptr;
    void* const* batches = nullptr;
    std::vector<GeometryJobOutput> outputs;
};

void RunEffectBatch(void* userData, unsigned index)
{
    auto& job = *static_cast<EffectChunkJob*>(userData);
    job.function(job.outputs[index], job.batches[index]);
}

// Runs the batches as one parallel group, so the waking counts all their jobs at once (a
// geometry job per batch woke a single worker, and the waiting thread ran the rest).
void RunEffectChunkJob(GeometryJobOutput& output, void* jobData)
{
    auto& job = *static_cast<EffectChunkJob*>(jobData);
    if (!output.vertices)
        return;
    for (GeometryJobOutput& batchOutput : job.outputs)
    {
        batchOutput.vertices = output.vertices;
        output.vertices += batchOutput.vertexBytes;
    }
    RunGeometryJobParts(&RunEffectBatch, &job, static_cast<int32_t>(job.outputs.size()));
}
} // namespace

void RunEffectGeometryJobs(GfxDevice& device, GeometryJobFunction function, void* const* batches,
                           const uint32_t* vertexCounts, int32_t count, GfxPrimitiveType topology,
                           DynamicVBOChunkHandle& chunk)
{
    chunk = {};
    if (count <= 0)
        return;
    EffectChunkJob job;
    job.function = function;
    job.batches = batches;
    job.outputs.resize(static_cast<size_t>(count));
    GeometryJobDesc desc;
    desc.vertexStride = sizeof(EffectVertex);
    for (int32_t i = 0; i < count; ++i)
    {
        job.outputs[size_t(i)].vertexBytes = vertexCounts[i] * uint32_t(sizeof(EffectVertex));
        desc.vertexCount += vertexCounts[i];
    }
    GeometryJobOutput output;
    desc.handle = device.AllocateGeometryJob();
    desc.output = &output;
    desc.jobData = &job;
    device.ScheduleDynamicVBOGeometryJobs(&RunEffectChunkJob, &desc, 1, topology, chunk);
    device.SyncGeometryJob(desc.handle);
}
