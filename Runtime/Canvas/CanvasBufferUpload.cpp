// The canvas's vertex declaration and its two buffers, grown to a rebuild's totals, and the
// geometry job scheduled on the device to write them.
#include "Runtime/Canvas/CanvasBatchJobs.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Meshes/MeshVertexFormat.h"

namespace canvasbatching
{
namespace
{
void GrowBuffer(GfxDevice& device, GfxBuffer* buffer, uint32_t size)
{
    if (buffer && buffer->size < size)
        device.UpdateBuffer(buffer, kGfxBufferDynamic, 0, size, nullptr);
}
}  // namespace

void PrepareCanvasBuffers(CanvasBatchData& data, GfxDevice& device, uint32_t vertexTotal, uint32_t indexTotal)
{
    if (!data.vertexDeclaration)
        if (const MeshVertexFormat* format = GetMeshVertexFormatManager().GetMeshVertexFormat(kCanvasVertexChannels))
            data.vertexDeclaration = format->GetVertexDeclaration(device, kCanvasVertexChannels, nullptr);
    if (!data.vertexBuffer)
        data.vertexBuffer = device.CreateVertexBuffer();
    if (!data.indexBuffer)
        data.indexBuffer = device.CreateIndexBuffer();
    GrowBuffer(device, data.vertexBuffer, vertexTotal * kCanvasVertexStride);
    GrowBuffer(device, data.indexBuffer, indexTotal * 2);
}

// Schedules the geometry job that writes this frame's buffers.
void ScheduleGeometry(CanvasBatchData& data, GfxDevice& device, GeometryJobFunction function)
{
    const CanvasGeometryInputs& inputs = data.kept.inputs;
    data.geometryJob = device.AllocateGeometryJob();
    GeometryJobDesc desc;
    desc.handle = data.geometryJob;
    desc.output = &data.geometryOutput;
    desc.jobData = &data;
    desc.vertexBuffer = data.vertexBuffer;
    desc.vertexSize = inputs.vertexTotal * kCanvasVertexStride;
    desc.indexBuffer = data.indexBuffer;
    desc.indexSize = inputs.indexTotal * 2;
    device.ScheduleGeometryJobs(function, &desc, 1);
}
}  // namespace canvasbatching
