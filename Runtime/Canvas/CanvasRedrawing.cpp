// A rebuild after colour changes and moves alone: the redrawn items take their new colours and
// places and only a geometry job runs, when nothing else the kept geometry was built from changed.
#include <cstring>

#include "Runtime/Canvas/CanvasBatchJobs.h"

namespace canvasbatching
{
namespace
{
// Each moved entry is tested against every entry: past this many (a scrolled list, a moved parent)
// a whole rebuild costs less.
constexpr uint32_t kMaxMovedEntries = 16;

// Compared byte by byte, so it has no padding.
static_assert(sizeof(CanvasDrawEntry) == 17 * sizeof(int32_t));

// The entry keeps every sort key and all the state its sub-batch shares; only its rectangle may differ.
bool SameDrawState(const CanvasDrawEntry& entry, const CanvasDrawEntry& kept)
{
    CanvasDrawEntry probe = entry;
    probe.minX = kept.minX;
    probe.minY = kept.minY;
    probe.maxX = kept.maxX;
    probe.maxY = kept.maxY;
    return std::memcmp(&probe, &kept, sizeof(probe)) == 0;
}

// Every other entry overlaps the moved one's new rectangle exactly when it overlapped its old one.
// A depth follows from which entries before it overlap it, their depths and whether it can share
// with them, never from where they lie: the same overlaps keep every depth, so the order and
// the batches.
bool OverlapsStay(const CanvasDrawEntry* entries, uint32_t count, uint32_t moved, const CanvasDrawEntry& to)
{
    const CanvasDrawEntry& from = entries[moved];
    for (uint32_t i = 0; i < count; ++i)
        if (i != moved && RectanglesOverlap(from, entries[i]) != RectanglesOverlap(to, entries[i]))
            return false;
    return true;
}
}  // namespace

// Only the list's redrawn elements changed since the rebuild whose geometry is kept: their items
// take their new colours and matrices and a geometry job rewrites their vertices; the visible
// draws, their order, the batches and the indices stay. False when a whole rebuild is needed:
// other inputs changed, a redrawn element may appear or vanish (its colour's alpha, its bounds),
// a material drawn or dropped changed its liveness, an entry's state other than its rectangle
// changed (a clip, leaving the plane), a move changed what an entry overlaps, or more entries
// moved than are worth testing one by one. Moves are taken one entry at a time, each checked
// against the entries as the ones before left them, so the overlaps at the end are those at the
// start. Entries and items looked at before a later one failed may have changed already; the
// whole rebuild builds every one anew.
bool ScheduleRedrawing(CanvasBatchData& data, const CanvasElementList& list, const CanvasGeometryInputs& inputs, GfxDevice& device)
{
    CanvasKeptGeometry& kept = data.kept;
    CanvasBatchJobState& job = data.job;
    if (!kept.complete || !(kept.inputs == inputs) || list.redrawn.empty() || !data.vertexBuffer || !data.indexBuffer)
        return false;
    for (uint32_t b = 0; b < job.prepareBatchCount; ++b)
        if (job.droppedForMaterial[b])
            return false;
    LiveMaterialCheck materials;
    for (const CanvasBatch& batch : data.batches)
        if (!batch.nestedCanvasMarker && !materials.IsLive(batch.materialID))
            return false;
    const ColorRGBAf tint = TintOf(job);
    // The sort made one record per visible entry.
    const uint32_t entryCount = uint32_t(data.sortRecords.size());
    uint32_t movedEntries = 0;
    for (const int32_t index : list.redrawn)
    {
        if (index < 0 || uint32_t(index) >= inputs.elementCount)
            return false;
        const CanvasElement& element = list.elements[size_t(index)];
        const CanvasElementDraws& draws = kept.elementDraws[size_t(index)];
        // A colour or a place shows or hides all of an element's draws at once: the same number
        // visible is the same draws.
        uint32_t visible = 0;
        ForEachVisibleDraw(element, inputs.notWorldSpace, materials, [&](int32_t, const SubMesh&) { ++visible; });
        if (visible != draws.count)
            return false;
        if (draws.count == 0)
            continue;
        uint32_t batch = 0;
        uint32_t at = draws.first;
        while (job.prepareBatches[batch].start + job.prepareBatches[batch].count <= uint64_t(index))
            at += job.visibleCounts[batch++];
        bool stays = true;
        ForEachVisibleDraw(element, inputs.notWorldSpace, materials, [&](int32_t materialID, const SubMesh& subMesh) {
            if (!stays || at >= entryCount)
            {
                stays = false;
                return;
            }
            CanvasDrawEntry entry;
            BuildEntry(element, materialID, subMesh, entry);
            CanvasDrawEntry& keptEntry = data.entries[at];
            if (!SameDrawState(entry, keptEntry))
            {
                stays = false;
                return;
            }
            if (std::memcmp(&entry, &keptEntry, sizeof(entry)) != 0)
            {
                if (++movedEntries > kMaxMovedEntries || !OverlapsStay(data.entries.data(), entryCount, at, entry))
                {
                    stays = false;
                    return;
                }
                keptEntry = entry;
            }
            BuildItem(element, subMesh, tint, job.linearColorSpace, data.items[at]);
            kept.redrawnItems.push_back(at);
            ++at;
        });
        if (!stays)
            return false;
    }
    if (movedEntries > 0)
    {
        // The bounds of what is drawn, as the prepare job takes them.
        job.bounds = MinMaxAABB{};
        for (uint32_t e = 0; e < inputs.elementCount; ++e)
            if (kept.elementDraws[e].count > 0 && !list.elements[e].nestedCanvasMarker)
                Union(job.bounds, list.elements[e].canvasBounds);
        data.bounds = job.bounds;
    }
    // The geometry job drops these once it is done, as after a whole rebuild.
    for (const uint32_t at : kept.redrawnItems)
        const_cast<SharedMeshData*>(data.items[at].meshData)->Retain();
    ScheduleGeometry(data, device, &RedrawGeometryJob);
    return true;
}
}  // namespace canvasbatching
