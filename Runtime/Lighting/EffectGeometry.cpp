#include "Runtime/Lighting/EffectGeometry.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <vector>

#include "Runtime/Core/Jobs/JobQueue.h"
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
// The batches one thread writes first: a run of consecutive batches, taken one at a time from
// the front by its thread and then by any thread that has finished its own. Each on a cache line
// of its own, as threads take from their own.
struct alignas(64) EffectShare
{
    std::atomic<int32_t> next{0};
    int32_t end = 0;
};

// The chunk's one geometry job and what its batches write.
struct EffectChunkJob
{
    GeometryJobFunction function = nullptr;
    void* const* batches = nullptr;
    std::vector<GeometryJobOutput> outputs;
    std::vector<EffectShare> shares;
};

// One taker of the chunk's batches: its thread's own share first (the thread's number picks it,
// so frame after frame a thread writes the same part of the buffer, which then stays in its
// cache instead of coming over from the thread that wrote it last), then what the others left.
void RunEffectShares(void* userData, unsigned)
{
    auto& job = *static_cast<EffectChunkJob*>(userData);
    const int32_t shareCount = static_cast<int32_t>(job.shares.size());
    const int number = GetJobThreadNumber();
    const int32_t home = number < 0 ? 0 : number % shareCount;
    for (int32_t i = 0; i < shareCount; ++i)
    {
        EffectShare& share = job.shares[size_t((home + i) % shareCount)];
        for (int32_t batch = share.next.fetch_add(1, std::memory_order_relaxed); batch < share.end;
             batch = share.next.fetch_add(1, std::memory_order_relaxed))
            job.function(job.outputs[size_t(batch)], job.batches[batch]);
    }
}

// Runs the batches as one parallel group of a taker per thread, so the waking counts all of
// them at once (a geometry job per batch woke a single worker, and the waiting thread ran the
// rest).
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
    RunGeometryJobParts(&RunEffectShares, &job, static_cast<int32_t>(job.shares.size()));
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
    // A share for each thread that can take batches: the workers and the waiting thread.
    const int32_t shareCount = std::min(count, static_cast<int32_t>(GetJobWorkerCount()) + 1);
    job.shares = std::vector<EffectShare>(static_cast<size_t>(shareCount));
    for (int32_t i = 0; i < shareCount; ++i)
    {
        job.shares[size_t(i)].next.store(int32_t(int64_t(count) * i / shareCount), std::memory_order_relaxed);
        job.shares[size_t(i)].end = int32_t(int64_t(count) * (i + 1) / shareCount);
    }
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
