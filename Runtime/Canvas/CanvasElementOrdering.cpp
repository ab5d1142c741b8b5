// The canvas's walks over the canvas renderers below it: re-ordering attaches them to the canvas's
// element list in hierarchy order (a nested canvas's content as one marker, absolute depths
// numbered from the sorting root), and a change of the canvas's transform tells them the canvas
// moved. The renderers ask their canvas, never the other way round, so the walks live above both,
// with the registration of the canvas's message handlers. Main thread only.
#include <algorithm>

#include "Runtime/Canvas/Canvas.h"
#include "Runtime/Canvas/CanvasBatching.h"
#include "Runtime/Canvas/CanvasRenderer.h"
#include "Runtime/Canvas/ComponentTransform.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/GameObjects/Messages.h"
#include "Runtime/Core/Transform/RectTransform.h"
#include "Runtime/Core/Transform/TransformChangeMask.h"

namespace
{
// Orders by sorting layer (not compared for overlays), then sorting order, then the place the walk
// found. A nested order of -1 means no marker was placed and goes last among equals: 0, -1, 1
// sorts to 0, 1, -1.
bool NestedSortsBefore(const Canvas* a, const Canvas* b)
{
    if (a->GetRenderMode() != Canvas::kRenderModeOverlay && a->GetSortingLayerValue() != b->GetSortingLayerValue())
        return a->GetSortingLayerValue() < b->GetSortingLayerValue();
    if (a->GetSortingOrder() != b->GetSortingOrder())
        return a->GetSortingOrder() < b->GetSortingOrder();
    if (a->GetNestedOrder() == -1.0f)
        return false;
    return a->GetNestedOrder() < b->GetNestedOrder() || b->GetNestedOrder() == -1.0f;
}
}  // namespace

void Canvas::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnTransformChanged, &HandleTransformChanged, kMessageParameterInt);
    RegisterMessageHandler(kClassID, kOnCanvasHierarchyChanged, &HandleCanvasHierarchyChanged, kMessageParameterNone);
}

void Canvas::HandleTransformChanged(Object& receiver, int32_t, MessageData& data)
{
    static_cast<Canvas&>(receiver).OnTransformChanged(uint32_t(data.GetInt()));
}

// Stops at a child with its own canvas, whose renderers are not this canvas's. The starting object
// itself is not told, so the caller does that.
void Canvas::MarkRenderersMoved(Transform& transform)
{
    for (int32_t i = 0; i < transform.GetChildCount(); ++i)
    {
        Transform& child = transform.GetChild(i);
        Kolvi::GameObject* gameObject = child.GetGameObjectPtr();
        if (!gameObject || gameObject->QueryComponent<Canvas>())
            continue;
        if (auto* renderer = gameObject->QueryComponent<CanvasRenderer>())
            renderer->SetCanvasMoved();
        MarkRenderersMoved(child);
    }
}

void Canvas::OnTransformChanged(uint32_t mask)
{
    if (!m_Added)
        return;
    // Comes before the sibling check, which must mark the new parent rather than the old one.
    if (mask & kParentChanged)
        DiscoverParent();
    // The parent's marker for this canvas follows hierarchy order, so a sibling move changes the
    // parent's list too.
    if ((mask & kSiblingOrderChanged) && m_ParentCanvas)
        m_ParentCanvas->MarkForReorderAndRebuild();
    if (Transform* transform = TransformOf(*this))
    {
        if (Kolvi::GameObject* gameObject = transform->GetGameObjectPtr())
            if (auto* renderer = gameObject->QueryComponent<CanvasRenderer>())
                renderer->SetCanvasMoved();
        MarkRenderersMoved(*transform);
    }
    SetRootMatrix();
    MarkForReorderAndRebuild();
}

// Walks depth first, a renderer before its children, so array order is hierarchy order. An object
// with no renderer, or an inactive one, adds nothing itself but its children are still visited.
void Canvas::CollectElements(Transform& transform, int32_t& nextNestedOrder)
{
    Kolvi::GameObject* gameObject = transform.GetGameObjectPtr();
    auto* renderer = gameObject ? gameObject->QueryComponent<CanvasRenderer>() : nullptr;
    if (!renderer || !gameObject->IsActive())
    {
        for (int32_t i = 0; i < transform.GetChildCount(); ++i)
            CollectElements(transform.GetChild(i), nextNestedOrder);
        return;
    }
    Canvas* owner = FindCanvasAbove(*gameObject);
    if (owner == this)
    {
        renderer->AttachToCanvas(*this, false);
        for (int32_t i = 0; i < transform.GetChildCount(); ++i)
            CollectElements(transform.GetChild(i), nextNestedOrder);
        // Added after the children so that the pop closes over them: a mask with two children
        // gives mask, child, child, pop.
        if (renderer->GetHasPopInstruction() && gameObject->IsActive())
            renderer->AttachToCanvas(*this, true);
        return;
    }
    // The renderer may sit several canvases down; climbs to the one directly nested in this
    // canvas, since deeper ones are marked in their own parent's list.
    while (owner && owner->m_ParentCanvas != this)
        owner = owner->m_ParentCanvas;
    // One marker per nested canvas, placed at the first of its renderers the walk reaches; later
    // ones find the order already set.
    if (!owner || owner->m_NestedOrder != -1.0f)
        return;
    CanvasElement marker;
    marker.nestedCanvasMarker = true;
    marker.elementIndex = int32_t(m_Elements.elements.size());
    Transform* nestedTransform = TransformOf(*owner);
    marker.matrix = m_Elements.rootMatrix * (nestedTransform ? nestedTransform->GetLocalToWorldMatrix() : Matrix4x4f::identity);
    if (UI::RectTransform* rect = owner->GetRectTransform())
    {
        const Rectf& r = rect->GetRect();
        marker.localBounds = MinMaxAABB{Vector3f(r.x, r.y, 0.0f), Vector3f(r.x + r.width, r.y + r.height, 0.0f)};
    }
    SetCanvasBounds(marker);
    m_Elements.elements.push_back(marker);
    owner->m_NestedOrder = float(nextNestedOrder++);
}

// Gives handles running depths across the whole canvas tree through the shared counter. Markers
// have no handle, so elements and handles advance separately. The first marker takes the first
// canvas in sorted order, the second the next. For an element, a marker whose canvas holds two,
// and another element, the depths are 0, then 1 and 2, then 3.
void Canvas::NumberDepths(int32_t& counter)
{
    size_t nested = 0;
    size_t handle = 0;
    for (const CanvasElement& element : m_Elements.elements)
    {
        if (element.nestedCanvasMarker)
        {
            if (nested < m_NestedCanvases.size())
                m_NestedCanvases[nested++]->NumberDepths(counter);
            continue;
        }
        while (handle < m_Elements.handles.size() && !m_Elements.handles[handle])
            ++handle;
        if (handle < m_Elements.handles.size())
            m_Elements.handles[handle++]->absoluteDepth = counter++;
    }
    // Nested canvases left without a marker are numbered after everything of this canvas.
    for (; nested < m_NestedCanvases.size(); ++nested)
        m_NestedCanvases[nested]->NumberDepths(counter);
}

void Canvas::ReorderElements()
{
    // The jobs read the element array, which the next line empties.
    WaitForBatchJobs();
    m_Elements.DetachAll();
    // Must precede the walk, which takes any other value as a marker already placed.
    for (Canvas* nested : m_NestedCanvases)
        nested->m_NestedOrder = -1.0f;
    if (Transform* transform = TransformOf(*this))
    {
        int32_t nextNestedOrder = 0;
        CollectElements(*transform, nextNestedOrder);
    }
    // Needs the orders the walk has just assigned; being stable, it keeps canvases that compare
    // equal in their previous sequence.
    std::stable_sort(m_NestedCanvases.begin(), m_NestedCanvases.end(), &NestedSortsBefore);
    int32_t counter = 0;
    // Starts from the sorting root because a change in this canvas's element count shifts the
    // depths of whatever follows it in the tree.
    const_cast<Canvas&>(GetSortingRoot()).NumberDepths(counter);
    // Cleared last, since attaching to the list during the walk sets the re-order bit again. The
    // rebuild bit stays for the batching.
    m_Elements.flags = uint16_t((m_Elements.flags & ~CanvasElementList::kReorderElements) | CanvasElementList::kRebuildBatches);
}
