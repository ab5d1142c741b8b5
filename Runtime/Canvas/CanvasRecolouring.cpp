// A rebuild after colour changes alone: the recoloured items take their new colours and only a
// geometry job runs, when nothing else the kept geometry was built from changed.
#include "Runtime/Canvas/CanvasBatchJobs.h"

namespace canvasbatching
{
// Only the list's recoloured elements changed since the rebuild whose geometry is kept: their
// items take their new colours and a geometry job rewrites their vertices; the visible draws,
// their order, the batches and the indices stay. False when a whole rebuild is needed: other
// inputs changed, a recoloured element may appear or vanish (its colour's alpha), or a material
// drawn or dropped changed its liveness. Elements looked at before a later one failed may have
// given their items new colours already; the whole rebuild builds every item anew.
bool ScheduleRecolouring(CanvasBatchData& data, const CanvasElementList& list, const CanvasGeometryInputs& inputs, GfxDevice& device)
{
    CanvasKeptGeometry& kept = data.kept;
    const CanvasBatchJobState& job = data.job;
    if (!kept.complete || !(kept.inputs == inputs) || list.recoloured.empty() || !data.vertexBuffer || !data.indexBuffer)
        return false;
    for (uint32_t b = 0; b < job.prepareBatchCount; ++b)
        if (job.droppedForMaterial[b])
            return false;
    LiveMaterialCheck materials;
    for (const CanvasBatch& batch : data.batches)
        if (!batch.nestedCanvasMarker && !materials.IsLive(batch.materialID))
            return false;
    const ColorRGBAf tint = TintOf(job);
    for (const int32_t index : list.recoloured)
    {
        if (index < 0 || uint32_t(index) >= inputs.elementCount)
            return false;
        const CanvasElement& element = list.elements[size_t(index)];
        const CanvasElementDraws& draws = kept.elementDraws[size_t(index)];
        // A colour shows or hides all of an element's draws at once: the same number visible
        // is the same draws.
        uint32_t visible = 0;
        ForEachVisibleDraw(element, inputs.notWorldSpace, materials, [&](int32_t, const SubMesh&) { ++visible; });
        if (visible != draws.count)
            return false;
        if (draws.count == 0)
            continue;
        uint32_t batch = 0;
        uint32_t first = draws.first;
        while (job.prepareBatches[batch].start + job.prepareBatches[batch].count <= uint64_t(index))
            first += job.visibleCounts[batch++];
        for (uint32_t at = first; at < first + draws.count; ++at)
        {
            data.items[at].color = ItemColor(element, tint, job.linearColorSpace);
            kept.recolouredItems.push_back(at);
        }
    }
    // The geometry job drops these once it is done, as after a whole rebuild.
    for (const uint32_t at : kept.recolouredItems)
        const_cast<SharedMeshData*>(data.items[at].meshData)->Retain();
    ScheduleGeometry(data, device, &RecolourGeometryJob);
    return true;
}
}  // namespace canvasbatching
