// The prepare job: which of the elements' draws are visible, each written as an entry (what the
// sort and the batch cutting read) and an item (what the geometry job reads), and the rules of a
// sub-mesh fitting its data.
#include <cstring>

#include "Runtime/Canvas/CanvasBatchJobs.h"

namespace canvasbatching
{
// AssignCanvasDepths works from these copies: minX to maxY form the rectangle it tests for
// overlap, and flat and nestedCanvasMarker decide whether the entry is placed on the grid or gets
// a depth above all earlier ones.
void BuildEntry(const CanvasElement& element, int32_t materialID, const SubMesh& subMesh, CanvasDrawEntry& entry)
{
    entry.materialID = materialID;
    entry.textureID = element.textureID;
    entry.vertexCount = subMesh.vertexCount;
    entry.indexCount = subMesh.indexCount;
    std::memcpy(entry.textureSampling, element.textureSampling, sizeof(entry.textureSampling));
    std::memcpy(entry.clipRect, element.clipRect, sizeof(entry.clipRect));
    entry.minX = element.canvasBounds.m_Min.x;
    entry.minY = element.canvasBounds.m_Min.y;
    entry.maxX = element.canvasBounds.m_Max.x;
    entry.maxY = element.canvasBounds.m_Max.y;
    entry.alphaTexture = element.alphaTexture;
    entry.clipping = element.clipping;
    entry.nestedCanvasMarker = element.nestedCanvasMarker;
    entry.flat = element.flat;
}

void BuildItem(const CanvasElement& element, const SubMesh& subMesh, const ColorRGBAf& tint, bool linear, CanvasDrawItem& item)
{
    item.meshData = element.meshData;
    item.firstVertex = subMesh.firstVertex;
    item.vertexCount = subMesh.vertexCount;
    item.firstIndexByte = subMesh.firstByte;
    item.indexCount = subMesh.indexCount;
    item.matrix = element.matrix;
    item.color = ItemColor(element, tint, linear);
}

// Handles one batch of elements. Its region begins at batch.start * kMaxCanvasElementDraws, room
// for every element's largest number of draws, so no two batches write the same slot. Visible
// draws are packed to the front of the region, and CombinePrepared closes the gaps left behind
// them.
void PrepareJob(void* userData, unsigned batchIndex)
{
    CanvasBatchData& data = *static_cast<CanvasBatchData*>(userData);
    CanvasBatchJobState& job = data.job;
    const JobBatchRecord& batch = job.prepareBatches[batchIndex];
    CanvasDrawEntry* entries = data.entries.data() + batch.start * kMaxCanvasElementDraws;
    CanvasDrawItem* items = data.items.data() + batch.start * kMaxCanvasElementDraws;
    const ColorRGBAf tint = TintOf(job);
    LiveMaterialCheck materials;
    CanvasElementDraws* draws = data.kept.keep ? data.kept.elementDraws.data() : nullptr;
    uint32_t visible = 0;
    MinMaxAABB bounds;
    const uint64_t end = batch.start + batch.count;
    for (uint64_t e = batch.start; e < end; ++e)
    {
        // The element's leading lines (what is read of it) well ahead.
        if (e + 2 * kPrefetchDistance < end)
        {
            const CanvasElement& ahead = job.elements[e + 2 * kPrefetchDistance];
            // The range stops after the first sub-mesh, so any further ones are not fetched ahead.
            const char* end = reinterpret_cast<const char*>(&ahead.subMeshes[1]);
            for (const char* line = reinterpret_cast<const char*>(&ahead); line < end; line += 64)
                __builtin_prefetch(line);
        }
        const CanvasElement& element = job.elements[e];
        const uint32_t visibleBefore = visible;
        ForEachVisibleDraw(element, job.notWorldSpace, materials, [&](int32_t materialID, const SubMesh& subMesh) {
            BuildEntry(element, materialID, subMesh, entries[visible]);
            // A marker still takes a slot in both arrays, so that an entry and its item keep the
            // same index. Its item is blank and its rectangle stays out of the bounds.
            if (element.nestedCanvasMarker)
                items[visible] = CanvasDrawItem{};
            else
            {
                BuildItem(element, subMesh, tint, job.linearColorSpace, items[visible]);
                Union(bounds, element.canvasBounds);
            }
            ++visible;
        });
        // The first number counts from the start of this batch's region, not of the packed arrays:
        // an element with two visible draws after five earlier ones in the batch gets {5, 2}, and
        // one with none gets a count of 0.
        if (draws)
            draws[e] = {visibleBefore, visible - visibleBefore};
    }
    // References are taken once the items are written. CombinePrepared later moves the items as
    // raw bytes, which leaves the counts as they are.
    ChangeMeshReferences(items, visible, [](SharedMeshData& mesh) { mesh.Retain(); });
    job.visibleCounts[batchIndex] = visible;
    job.batchBounds[batchIndex] = bounds;
    job.droppedForMaterial[batchIndex] = materials.SawMissing();
}

// Must run after every prepare batch has finished, since it reads their counts and bounds. Batches
// are packed in order, so the entries stay in element order, on which the depths depend. If the
// first batch has 30 visible draws, the second one's move down to slot 30.
void CombinePrepared(void* userData)
{
    CanvasBatchData& data = *static_cast<CanvasBatchData*>(userData);
    CanvasBatchJobState& job = data.job;
    uint32_t count = 0;
    job.bounds = MinMaxAABB{};
    for (uint32_t b = 0; b < job.prepareBatchCount; ++b)
    {
        const size_t from = job.prepareBatches[b].start * kMaxCanvasElementDraws;
        if (from != count)
        {
            // The old and new places can overlap when the gap is shorter than the batch's draws,
            // which memcpy would not allow.
            std::memmove(static_cast<void*>(data.entries.data() + count), data.entries.data() + from,
                         sizeof(CanvasDrawEntry) * job.visibleCounts[b]);
            std::memmove(static_cast<void*>(data.items.data() + count), data.items.data() + from,
                         sizeof(CanvasDrawItem) * job.visibleCounts[b]);
        }
        count += job.visibleCounts[b];
        Union(job.bounds, job.batchBounds[b]);
    }
    job.entryCount = count;
}
}  // namespace canvasbatching

bool SubMeshRangesFitTheirData(const SharedMeshData& data, const SubMesh& subMesh)
{
    if (subMesh.vertexCount > kMaxSubBatchVertices)
        return false;
    // Widened before adding: in 32 bits, a firstVertex of 4294967295 plus 2 vertices would wrap to
    // 1 and pass.
    if (uint64_t(subMesh.firstVertex) + subMesh.vertexCount > data.vertexData.GetVertexCount())
        return false;
    // Indices are 16 bits wide, so an odd byte offset would start in the middle of one.
    if (subMesh.firstByte % 2 != 0)
        return false;
    // A firstByte of 12 is index 6, so 6 indices need a buffer of at least 12.
    return uint64_t(subMesh.firstByte / 2) + subMesh.indexCount <= data.indexBuffer.size();
}

bool SubMeshFitsItsData(const SharedMeshData& data, const SubMesh& subMesh)
{
    if (!SubMeshRangesFitTheirData(data, subMesh))
        return false;
    // Reached only after the range check, which keeps this pointer and the loop below inside the
    // buffer.
    const uint16_t* indices = data.indexBuffer.data() + subMesh.firstByte / 2;
    // Indices count from the start of the whole vertex data: with firstVertex 100 and 4 vertices,
    // 100 to 103 pass. The lower bound is tested first, so the difference is never negative.
    for (uint32_t i = 0; i < subMesh.indexCount; ++i)
        if (indices[i] < subMesh.firstVertex || indices[i] - subMesh.firstVertex >= subMesh.vertexCount)
            return false;
    return true;
}
