/*
 * Turns one canvas's element list into scheduled batching work and owns the end of that work. A
 * schedule call first retires the last frame's jobs, then tries the short path that rewrites only
 * redrawn elements; failing that, it resets the batches, readies the buffers, fills the shared job
 * state and chains prepare, sort and batch building behind one fence, with a geometry job after
 * it. The jobs get a pointer to the same CanvasBatchData, so nothing they use may be resized or
 * freed before the waits here have returned.
 */
#include "Runtime/Canvas/CanvasBatching.h"

#include <algorithm>

#include "Runtime/Canvas/CanvasBatchJobs.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

// Scheduling: the jobs of one rebuild in order on the queue (or at once on this thread), the
// waits for them and the release of what they made. The steps live in the files
// CanvasBatchJobs.h names.

CanvasBatchData::CanvasBatchData() = default;

// Released while the members still exist, since jobs in flight hold a pointer to this object.
CanvasBatchData::~CanvasBatchData()
{
    ReleaseCanvasBatchResources(*this);
}

// Batches can be read after this, but the geometry job may still be reading mesh data and writing
// the buffers.
void SyncCanvasBatchJobs(CanvasBatchData& data)
{
    SyncFence(data.fence);
}

void WaitForCanvasBatchJobs(CanvasBatchData& data)
{
    SyncFence(data.fence);
    // A zero handle means no geometry job is outstanding; clearing it afterwards lets a repeated
    // wait pass straight through.
    if (data.device && data.geometryJob.value != 0)
    {
        data.device->SyncGeometryJob(data.geometryJob);
        data.geometryJob = {};
    }
}

void ReleaseCanvasBatchResources(CanvasBatchData& data)
{
    WaitForCanvasBatchJobs(data);
    for (CanvasSubBatch& sub : data.subBatches)
        if (sub.sheet)
        {
            sub.sheet->Release(kMemShader);
            sub.sheet = nullptr;
        }
    if (data.device)
    {
        data.device->DeleteBuffer(data.vertexBuffer);
        data.device->DeleteBuffer(data.indexBuffer);
    }
    data.vertexBuffer = nullptr;
    data.indexBuffer = nullptr;
    data.vertexDeclaration = nullptr;
    data.device = nullptr;
    data.usedSubBatches = 0;
    // Swapping with an empty vector gives the memory back, which clear() would not; the sheets had
    // to be released first, as these slots hold the only pointers to them here.
    std::vector<CanvasBatch>().swap(data.batches);
    std::vector<CanvasSubBatch>().swap(data.subBatches);
    data.bounds = MinMaxAABB{};
    data.kept = CanvasKeptGeometry{};
}

void ScheduleCanvasBatching(CanvasBatchData& data, const CanvasBatchRequest& request, GfxDevice& device, JobQueue* queue)
{
    WaitForCanvasBatchJobs(data);
    data.kept.redrawnItems.clear();
    const CanvasElementList& list = *request.elements;
    CanvasGeometryInputs inputs;
    inputs.elements = list.elements.data();
    // The request may ask for fewer elements than the list holds (0 for a fully transparent
    // canvas), but never gets more.
    inputs.elementCount = std::min<uint32_t>(request.elementCount, uint32_t(list.elements.size()));
    inputs.contentVersion = list.contentVersion;
    inputs.vertexTotal = uint32_t(std::max(list.vertexTotal, 0));
    inputs.indexTotal = uint32_t(std::max(list.indexTotal, 0));
    inputs.notWorldSpace = request.notWorldSpace;
    inputs.linearColorSpace = IsActiveColorSpaceLinear();
    inputs.tint = ColorRGBA32(255, 255, 255, ColorChannelToByte(request.canvasAlpha));
    inputs.bucketSize = request.bucketSize;
    inputs.minimumCell = request.minimumCell;
    inputs.device = &device;
    // Kept geometry is of use only while the buffers belong to this same device.
    if (data.device == &device && canvasbatching::ScheduleRedrawing(data, list, inputs, device))
        return;
    // Only a redrawing names the items it rewrites.
    data.kept.redrawnItems.clear();
    data.kept.complete = false;
    data.batches.clear();
    // Only the count goes back to zero: the slots and their sheets stay for this rebuild to fill
    // again.
    data.usedSubBatches = 0;
    data.bounds = MinMaxAABB{};
    if (data.device != &device)
    {
        // Must come before the new device is stored, because the old buffers are deleted through
        // the device that data still names.
        ReleaseCanvasBatchResources(data);
        data.device = &device;
    }
    const uint32_t vertexTotal = inputs.vertexTotal;
    const uint32_t indexTotal = inputs.indexTotal;
    canvasbatching::PrepareCanvasBuffers(data, device, vertexTotal, indexTotal);
    if (request.elementCount == 0 || vertexTotal == 0 || indexTotal == 0)
        return;

    CanvasBatchJobState& job = data.job;
    job.elements = inputs.elements;
    job.elementCount = inputs.elementCount;
    job.notWorldSpace = inputs.notWorldSpace;
    job.bucketSize = inputs.bucketSize;
    job.minimumCell = inputs.minimumCell;
    job.tint = inputs.tint;
    job.linearColorSpace = inputs.linearColorSpace;
    // A canvas being recoloured or moved about keeps this rebuild's geometry, so that the next
    // redrawing rewrites only what changed.
    CanvasKeptGeometry& kept = data.kept;
    kept.inputs = inputs;
    // With no redrawn elements the copy is skipped, and the next change of colour or place takes
    // the whole path once more.
    kept.keep = !list.redrawn.empty();
    if (kept.keep)
    {
        kept.vertices.resize(vertexTotal);
        kept.indices.resize(indexTotal);
        kept.elementDraws.resize(job.elementCount);
    }
    job.mainTexID = PropertyNameToId("_MainTex");
    job.textureSampleAddID = PropertyNameToId("_TextureSampleAdd");
    job.useClipRectID = PropertyNameToId("_UseClipRect");
    job.clipRectID = PropertyNameToId("_ClipRect");
    job.entryCount = 0;
    // Room for the worst case, every draw slot of every element visible, so that parallel batches
    // can write without growing the arrays. The product is taken in size_t to keep it from
    // wrapping at 32 bits.
    data.entries.resize(size_t(job.elementCount) * kMaxCanvasElementDraws);
    data.items.resize(data.entries.size());
    if (kept.keep)
        kept.itemFirstVertex.resize(data.items.size());
    job.prepareBatchCount = BuildJobBatches(job.prepareBatches, job.elementCount, kMinElementsPerPrepareBatch,
                                            queue ? queue->GetWorkerCount() : 0);

    if (queue)
    {
        JobFence prepared;
        queue->ScheduleParallelJob(prepared, &canvasbatching::PrepareJob, &data, int32_t(job.prepareBatchCount), &canvasbatching::CombinePrepared);
        JobFence sorted;
        queue->ScheduleJobDepends(sorted, &canvasbatching::SortJob, &data, prepared);
        // The two earlier fences can be local: each job depends on the one before, so waiting for
        // this last one covers the chain.
        queue->ScheduleJobDepends(data.fence, &canvasbatching::BuildBatchesJob, &data, sorted);
    }
    else
    {
        for (uint32_t b = 0; b < job.prepareBatchCount; ++b)
            canvasbatching::PrepareJob(&data, b);
        canvasbatching::CombinePrepared(&data);
        canvasbatching::SortJob(&data);
        canvasbatching::BuildBatchesJob(&data);
    }
    // Copied after the branch above, so with a queue it is the batch-build fence; without one the
    // steps have already run.
    job.geometryDependency = data.fence;
    canvasbatching::ScheduleGeometry(data, device, &canvasbatching::GeometryJob);
}
