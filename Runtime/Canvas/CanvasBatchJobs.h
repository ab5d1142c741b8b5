#pragma once
// What the batching jobs share among their files: the visibility test of an element's draws, the
// colours an item takes, the mesh-reference pass, and each job's entry point. The jobs' files each
// own one step (CanvasDrawPreparing, CanvasDepthGrid, CanvasDrawSorting, CanvasBatchBuilding,
// CanvasVertexWriting, CanvasBufferUpload, CanvasRedrawing); CanvasBatching.cpp schedules them.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Runtime/Canvas/CanvasBatching.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"

namespace canvasbatching
{
inline const SubMesh kNoSubMesh{};

// Every mesh record sits in allocations of its own, so a pass over many entries would wait on
// memory at each one: the record of an entry this far ahead is asked for early, and the indices
// and vertices of one half as far ahead once its record has come in.
inline constexpr uint32_t kPrefetchDistance = 32;

[[gnu::always_inline]] inline bool IsFinite(const MinMaxAABB& box)
{
    for (int axis = 0; axis < 3; ++axis)
        if (!std::isfinite(box.m_Min[axis]) || !std::isfinite(box.m_Max[axis]))
            return false;
    return true;
}

// Two rectangles in the plane (entries or grid members) overlap, edges touching not counted.
template <class A, class B>
[[gnu::always_inline]] inline bool RectanglesOverlap(const A& a, const B& b)
{
    return a.maxX > b.minX && a.maxY > b.minY && a.minX < b.maxX && a.minY < b.maxY;
}

// The box grown to hold another (an empty one adds nothing). Inline in the loops over the elements.
[[gnu::always_inline]] inline void Union(MinMaxAABB& into, const MinMaxAABB& box)
{
    if (!box.IsValid())
        return;
    into.Encapsulate(box.m_Min);
    into.Encapsulate(box.m_Max);
}

// Whether a material is live, remembered for the last one asked about: neighbouring elements
// mostly share their material, and a look-up in the identifier map is costly beside the rest.
class LiveMaterialCheck
{
public:
    bool IsLive(int32_t materialID)
    {
        if (materialID != m_Last)
        {
            m_Last = materialID;
            m_LastLive = materialID != 0 && LookUpLiveObjectLocked(materialID) != nullptr;
            m_SawMissing = m_SawMissing || (materialID != 0 && !m_LastLive);
        }
        return m_LastLive;
    }
    // A draw named a material that is not live.
    bool SawMissing() const { return m_SawMissing; }

private:
    int32_t m_Last = 0;
    bool m_LastLive = false;
    bool m_SawMissing = false;
};

// The slot's draw is drawn: its sub-mesh (zero past the draw count) and material as the element's.
// Its mesh record is not read: the element knows which sub-meshes fit their data. Kept inline in
// the prepare job's loop, which it is most of.
[[gnu::always_inline]] inline bool IsVisible(const CanvasElement& element, int32_t slot, int32_t materialID, const SubMesh& subMesh, bool notWorldSpace,
               LiveMaterialCheck& materials)
{
    if (element.nestedCanvasMarker)
        return true;
    if (notWorldSpace && element.rectanglePair[0] >= element.rectanglePair[4] && element.rectanglePair[1] >= element.rectanglePair[5])
        return false;
    if (!IsFinite(element.canvasBounds))
        return false;
    if (!element.meshData || subMesh.vertexCount == 0 || subMesh.indexCount == 0)
        return false;
    if (element.cull || !(element.inheritedAlpha > 0.0f) || !(element.color.a > 0.0f))
        return false;
    if (((element.subMeshesInRange >> slot) & 1u) == 0)
        return false;
    return materials.IsLive(materialID);
}

// Calls draw(materialID, subMesh) for each of the element's visible draws, slot by slot (one slot
// past no draw, for a marker). Inline in the prepare job's loop.
template <class Draw>
[[gnu::always_inline]] inline void ForEachVisibleDraw(const CanvasElement& element, bool notWorldSpace, LiveMaterialCheck& materials,
                                                      Draw draw)
{
    const int32_t slots = std::max(element.drawCount, 1);
    for (int32_t slot = 0; slot < slots; ++slot)
    {
        const bool inUse = slot < element.drawCount;
        const int32_t materialID = inUse ? element.materialIDs[slot] : 0;
        const SubMesh& subMesh = inUse ? element.subMeshes[slot] : kNoSubMesh;
        if (IsVisible(element, slot, materialID, subMesh, notWorldSpace, materials))
            draw(materialID, subMesh);
    }
}

inline float ToLinear(float value, bool linear)
{
    return linear ? GammaToLinearSpace(value) : value;
}

// The canvas's tint in the active colour space.
inline ColorRGBAf TintOf(const CanvasBatchJobState& job)
{
    return ColorRGBAf(ToLinear(job.tint.r / 255.0f, job.linearColorSpace), ToLinear(job.tint.g / 255.0f, job.linearColorSpace),
                      ToLinear(job.tint.b / 255.0f, job.linearColorSpace), job.tint.a / 255.0f);
}

// The element's colour tinted and in the active colour space (inline in the prepare job's loop).
[[gnu::always_inline]] inline ColorRGBAf ItemColor(const CanvasElement& element, const ColorRGBAf& tint, bool linear)
{
    return ColorRGBAf(tint.r * ToLinear(element.color.r, linear), tint.g * ToLinear(element.color.g, linear),
                      tint.b * ToLinear(element.color.b, linear), tint.a * element.color.a * element.inheritedAlpha);
}

// Takes or drops the references of the items' mesh records (markers have none), in a pass of its
// own: each change is a locked instruction, which waits for every load and store before it, so
// amid the work on the entries, items and vertices it would let only one item's misses be in
// flight at a time. Here only the records' counts are asked for, well ahead.
template <class Change>
void ChangeMeshReferences(const CanvasDrawItem* items, uint32_t count, Change change)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        if (i + kPrefetchDistance < count && items[i + kPrefetchDistance].meshData)
            __builtin_prefetch(items[i + kPrefetchDistance].meshData);
        if (SharedMeshData* data = const_cast<SharedMeshData*>(items[i].meshData))
            change(*data);
    }
}

// The prepare job's batches (CanvasDrawPreparing.cpp): each batch of elements writes its visible
// draws, and the combine step closes the gaps between the batches. An entry and an item built from
// one of an element's visible draws.
void BuildEntry(const CanvasElement& element, int32_t materialID, const SubMesh& subMesh, CanvasDrawEntry& entry);
void BuildItem(const CanvasElement& element, const SubMesh& subMesh, const ColorRGBAf& tint, bool linear, CanvasDrawItem& item);
void PrepareJob(void* userData, unsigned batchIndex);
void CombinePrepared(void* userData);
// Each entry's depth on the depth grid (CanvasDepthGrid.cpp); the sort records in element order.
void AssignCanvasDepths(CanvasBatchData& data);
// The depths, then the records in drawing order (CanvasDrawSorting.cpp).
void SortJob(void* userData);
// Batches and sub-batches cut from the sorted entries (CanvasBatchBuilding.cpp).
void BuildBatchesJob(void* userData);
// The geometry jobs (CanvasVertexWriting.cpp): every item's vertices and indices into the buffers,
// or, after colour changes and moves alone, the redrawn items' vertices into the kept geometry and
// all of it into the buffers.
void GeometryJob(GeometryJobOutput& output, void* userData);
void RedrawGeometryJob(GeometryJobOutput& output, void* userData);
// The declaration and the two buffers made for the device and grown to this rebuild's totals
// (CanvasBufferUpload.cpp).
void PrepareCanvasBuffers(CanvasBatchData& data, GfxDevice& device, uint32_t vertexTotal, uint32_t indexTotal);
// Schedules the geometry job that writes this frame's buffers (CanvasBufferUpload.cpp).
void ScheduleGeometry(CanvasBatchData& data, GfxDevice& device, GeometryJobFunction function);
// Only the recoloured and moved elements rewritten, when that is all that changed (CanvasRedrawing.cpp).
bool ScheduleRedrawing(CanvasBatchData& data, const CanvasElementList& list, const CanvasGeometryInputs& inputs, GfxDevice& device);
}  // namespace canvasbatching
