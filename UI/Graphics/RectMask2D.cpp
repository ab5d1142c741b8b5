/*
 * Computes clip rectangles in canvas space and hands them to the registered targets. ApplyClipping
 * collects the clippers when they are stale, intersects their rectangles, pushes the result when
 * it changed or a push is forced, and then culls by the stored rectangle. Enabling, reparenting
 * and canvas changes raise dirty flags, and the searches wait until a rectangle or a clipping is
 * asked for.
 */
#include "UI/Graphics/RectMask2D.h"

#include <algorithm>
#include <cmath>

#include "ScriptAPI/InternalCalls.h"
#include "ScriptAPI/RectTransformUtility.h"
#include "UI/Graphics/Mask.h"

namespace KolviEngine::UI {

KV_REFLECT(CanvasRectProjector, kUINamespace, "RectangularVertexClipper", kUIAssembly) {}

KV_REFLECT(RectMask2D, kUINamespace, "RectMask2D", kUIAssembly)
{
    b.Implements<IRectClipper>();
    b.Implements<IRaycastLocationFilter>();
    KV_F(m_Projector).Private();
    KV_F(m_RectTransform).Private();
    KV_F(m_OutermostCanvas).Private();
    KV_F(m_OutermostCanvasDirty).Private();
    KV_F(m_ClipTargets).Private();
    KV_F(m_ClippersDirty).Private();
    KV_F(m_Clippers).Private();
    KV_F(m_LastClipValid).Private();
    KV_F(m_ForceClip).Private();
    KV_M(ApplyClipping);
    KV_M(AcceptsRaycastAt);
    KV_M(OnEnable);
    KV_M(OnDisable);
    KV_M(OnTransformParentChanged);
    KV_M(OnCanvasHierarchyChanged);
}

namespace {
sr::Object* ObjectOf(IRectClippable& target)
{
    // The cast to void* gives the start of the most derived object, so sr::Object has to lie at
    // that address in each class that is clippable.
    return static_cast<sr::Object*>(dynamic_cast<void*>(&target));
}

// The comparison is exact, so even the smallest movement of a mask counts as a change and is
// pushed.
bool SameRect(const Rect& a, const Rect& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

} // namespace

Rect ClipRectMath::IntersectRects(const Rect& a, const Rect& b)
{
    const float xMin = std::max(a.x, b.x);
    const float xMax = std::min(a.x + a.width, b.x + b.width);
    const float yMin = std::max(a.y, b.y);
    const float yMax = std::min(a.y + a.height, b.y + b.height);
    // Touching rectangles pass this test: spans 0 to 100 and 100 to 110 give a zero width at 100,
    // which FindCommonClipRect then rejects for having no area.
    if (xMax >= xMin && yMax >= yMin)
        return Rect(xMin, yMin, xMax - xMin, yMax - yMin);
    return Rect();
}

Rect ClipRectMath::FindCommonClipRect(sr::List<sr::Ref<RectMask2D>>& clippers, bool& valid)
{
    valid = false;
    if (clippers.Count() == 0)
        return Rect();
    Rect r = clippers[0]->GetCanvasSpaceRect();
    for (int32_t i = 0; i < clippers.Count(); ++i)
        r = IntersectRects(r, clippers[i]->GetCanvasSpaceRect());
    if (r.width <= 0 || r.height <= 0)
        return Rect();
    valid = true;
    return Rect::MinMaxRect(r.x, r.y, r.x + r.width, r.y + r.height);
}

bool ClipRectMath::Overlaps(const Rect& a, const Rect& b)
{
    return a.Overlaps(b, true); // sides of negative size count from their other end
}

void CanvasRectProjector::GetWorldCorners(RectTransform& rect, Vector3 (&corners)[4])
{
    Rect r;
    InternalCalls::RectTransform_INTERNAL_get_rect(&rect, &r);
    corners[0] = rect.TransformPoint(r.x, r.y, 0);
    corners[1] = rect.TransformPoint(r.x, r.y + r.height, 0);
    corners[2] = rect.TransformPoint(r.x + r.width, r.y + r.height, 0);
    corners[3] = rect.TransformPoint(r.x + r.width, r.y, 0);
}

Rect CanvasRectProjector::GetCanvasRect(RectTransform* rect, Canvas* canvas)
{
    if (!KolviEngine::Object::IsTruthy(canvas) || !KolviEngine::Object::IsTruthy(rect))
        return Rect();
    GetWorldCorners(*rect, m_WorldCorners);
    const sr::Ref<Transform> canvasTransform = canvas->get_transform();
    for (int i = 0; i < 4; ++i)
        m_CanvasCorners[i] = canvasTransform->InverseTransformPoint(m_WorldCorners[i]);
    // Corners 0 and 2 are the bottom left and top right ends of the diagonal; the other two do not
    // enter the result.
    return Rect(m_CanvasCorners[0].x, m_CanvasCorners[0].y, m_CanvasCorners[2].x - m_CanvasCorners[0].x,
                m_CanvasCorners[2].y - m_CanvasCorners[0].y);
}

RectMask2D::RectMask2D()
    : m_Projector(sr::New<CanvasRectProjector>()), m_ClipTargets(sr::New<sr::List<sr::Ref<sr::Object>>>()),
      m_Clippers(sr::New<sr::List<sr::Ref<RectMask2D>>>())
{
}

sr::Ref<RectTransform> RectMask2D::get_rectTransform()
{
    if (!m_RectTransform.Get())
        m_RectTransform = GetComponent<RectTransform>();
    return m_RectTransform;
}

Rect RectMask2D::GetCanvasSpaceRect()
{
    // The second condition repeats the search on each call while no live canvas is known, as for a
    // mask outside any canvas.
    if (m_OutermostCanvasDirty || !KolviEngine::Object::IsTruthy(m_OutermostCanvas.Get()))
    {
        const sr::Ref<sr::List<sr::Ref<Canvas>>> canvases = ListPool<sr::Ref<Canvas>>::Get();
        GetComponentsInParent<Canvas>(false, canvases.Get());
        m_OutermostCanvas = canvases->Count() > 0 ? (*canvases)[canvases->Count() - 1] : nullptr;
        // The list goes back to the pool within the call, so no reference to it may be kept.
        ListPool<sr::Ref<Canvas>>::Release(canvases);
        m_OutermostCanvasDirty = false;
    }
    return m_Projector->GetCanvasRect(get_rectTransform().Get(), m_OutermostCanvas.Get());
}

void RectMask2D::AddClippable(IRectClippable* target)
{
    if (!target)
        return;
    const sr::Ref<sr::Object> object(ObjectOf(*target));
    if (!m_ClipTargets->Contains(object))
        m_ClipTargets->Add(object);
    // Set even when the target was already listed, so a repeated add also gets the rectangle
    // pushed at the next clipping.
    m_ForceClip = true;
}

void RectMask2D::RemoveClippable(IRectClippable* target)
{
    if (!target)
        return;
    // Comes before the removal because this mask pushes nothing more to a target that has left the
    // list; a clip rectangle still on it would stay.
    target->ApplyClipRect(Rect(), false);
    m_ClipTargets->Remove(sr::Ref<sr::Object>(ObjectOf(*target)));
    m_ForceClip = true;
}

void RectMask2D::ApplyClipping()
{
    if (m_ClippersDirty)
    {
        MaskSearch::CollectClippers(this, *m_Clippers);
        m_ClippersDirty = false;
    }
    bool valid = false;
    const Rect clipRect = ClipRectMath::FindCommonClipRect(*m_Clippers, valid);
    // Validity needs no comparison of its own: an invalid result is the zero rectangle and a valid
    // one has an area, so a change from one to the other changes the rectangle.
    if (!SameRect(clipRect, m_LastClipRect) || m_ForceClip)
    {
        for (int32_t i = 0; i < m_ClipTargets->Count(); ++i)
            if (auto* target = dynamic_cast<IRectClippable*>((*m_ClipTargets)[i].Get()))
                target->ApplyClipRect(clipRect, valid);
        m_LastClipRect = clipRect;
        m_LastClipValid = valid;
    }
    // Runs even when the rectangle is unchanged, because a target can move in or out while the
    // mask stands still.
    for (int32_t i = 0; i < m_ClipTargets->Count(); ++i)
        if (auto* target = dynamic_cast<IRectClippable*>((*m_ClipTargets)[i].Get()))
            target->CullByClipRect(m_LastClipRect, m_LastClipValid);
}

bool RectMask2D::AcceptsRaycastAt(const Vector2& screenPoint, Camera* eventCamera)
{
    // True raises no objection, so a disabled mask filters out no raycast.
    if (!get_isActiveAndEnabled())
        return true;
    return RectTransformUtility::RectangleContainsScreenPoint(get_rectTransform().Get(), screenPoint, eventCamera);
}

void RectMask2D::OnEnable()
{
    UIBehaviourBase::OnEnable();
    m_ClippersDirty = true;
    m_OutermostCanvasDirty = true;
    RectClipperRegistry::Register(this);
    // OnDisable emptied the target list; this notification lets the graphics below find the mask
    // and register again.
    MaskSearch::NotifyClipChanged(this);
}

void RectMask2D::OnDisable()
{
    UIBehaviourBase::OnDisable();
    // Clearing the list sends the targets nothing; the graphics drop their clipping through the
    // notification at the end.
    m_ClipTargets->Clear();
    m_Clippers->Clear();
    RectClipperRegistry::Unregister(this);
    MaskSearch::NotifyClipChanged(this);
}

void RectMask2D::OnTransformParentChanged()
{
    UIBehaviourBase::OnTransformParentChanged();
    // A new parent can bring other masks and another canvas above, so both cached results are
    // stale.
    m_ClippersDirty = true;
    m_OutermostCanvasDirty = true;
}

void RectMask2D::OnCanvasHierarchyChanged()
{
    UIBehaviourBase::OnCanvasHierarchyChanged();
    m_ClippersDirty = true;
    m_OutermostCanvasDirty = true;
}

} // namespace KolviEngine::UI
