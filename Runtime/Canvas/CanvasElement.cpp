/*
 * Keeps the records a canvas draws from and the links renderers hold to them. Attach appends a
 * record and ties a handle to it by index, Detach unties it but leaves the record in place, and
 * DetachAll empties both arrays. Changes either move the content version on or, for a recolour or
 * move, go into the redrawn list. SetCanvasBounds derives the boxes that batching compares.
 */
#include "Runtime/Canvas/CanvasElement.h"

#include <cmath>

#include "Runtime/Core/Threads/ThreadSharedObject.h"

namespace
{
void ReleaseMeshData(CanvasElement& element)
{
    if (element.meshData)
        element.meshData->Release(kMemVertexData);
    element.meshData = nullptr;
}
}  // namespace

CanvasElement& CanvasElementList::Attach(CanvasElementHandle& handle)
{
    handle.list = this;
    handle.elementIndex = int32_t(elements.size());
    handle.listIndex = int32_t(handles.size());
    handle.absoluteDepth = -1;
    handles.push_back(&handle);
    // May move the array, so the returned reference holds only until the next Attach; handles keep
    // indices for this reason.
    elements.emplace_back();
    elements.back().elementIndex = handle.elementIndex;
    Mark(kReorderAndRebuild);
    return elements.back();
}

void CanvasElementList::Detach(CanvasElementHandle& handle)
{
    if (handle.list != this)
        return;
    if (size_t(handle.elementIndex) < elements.size())
        ReleaseMeshData(elements[size_t(handle.elementIndex)]);
    // Nulled rather than erased, so the listIndex of every later handle stays right.
    if (size_t(handle.listIndex) < handles.size())
        handles[size_t(handle.listIndex)] = nullptr;
    handle = CanvasElementHandle{};
    Mark(kReorderAndRebuild);
}

void CanvasElementList::NoteRedrawn(int32_t elementIndex)
{
    flags = uint16_t(flags | kRebuildBatches);
    if (!redrawn.empty() && redrawn.back() == elementIndex)
        return;
    // With 3 elements, notes 0, 1, 0 fill the list; a following 1 moves the content version on
    // instead.
    if (redrawn.size() < elements.size())
        redrawn.push_back(elementIndex);
    else
        NoteContentChanged();
}

void CanvasElementList::DetachAll()
{
    NoteContentChanged();
    for (CanvasElementHandle* handle : handles)
        if (handle)
            *handle = CanvasElementHandle{};
    for (CanvasElement& element : elements)
        ReleaseMeshData(element);
    handles.clear();
    elements.clear();
    vertexTotal = 0;
    indexTotal = 0;
}

void CanvasElementList::ReleaseStorage()
{
    DetachAll();
    handles.shrink_to_fit();
    elements.shrink_to_fit();
    std::vector<int32_t>().swap(redrawn);
}

void SetCanvasBounds(CanvasElement& element)
{
    MinMaxAABB box;
    if (element.localBounds.IsValid())
    {
        Vector3f corners[8];
        element.localBounds.GetVertices(corners);
        for (const Vector3f& corner : corners)
            box.Encapsulate(element.matrix.MultiplyPoint3(corner));
    }
    element.canvasBounds = box;
    // The signs let two boxes overlap exactly when one's first four values are each no greater
    // than the other's last four: for x spans 10..110 and 60..160, 10 <= 160 and -110 <= -60.
    const float pair[8] = {box.m_Min.x, box.m_Min.y, -box.m_Max.x, -box.m_Max.y,
                           box.m_Max.x, box.m_Max.y, -box.m_Min.x, -box.m_Min.y};
    for (int i = 0; i < 8; ++i)
        element.rectanglePair[i] = pair[i];
    element.flat = std::fabs(box.m_Min.z) <= 0.001f && std::fabs(box.m_Max.z) <= 0.001f;
}
