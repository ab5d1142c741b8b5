/*
 * Moves a content rectangle under a view rectangle and keeps the scrollbars matched to it by
 * comparing two boxes, m_ViewBounds and m_ContentBounds, both held in the view's local space. A
 * rebuild caches the bar data before layout, sizes the view and the bars in SetLayoutHorizontal
 * and then SetLayoutVertical, and measures again after layout. Drag and wheel handlers place the
 * content through SetContentAnchoredPosition, while scrollbars and callers go through
 * SetNormalizedPosition. LateUpdate adds spring and coasting, derives the drag velocity and
 * reports changes. The boxes go stale when a rectangle moves, so the handlers and LateUpdate call
 * UpdateBounds before CalculateOffset.
 */
#include "UI/Controls/ScrollRect.h"

#include <cmath>
#include <limits>

#include "ScriptAPI/Attributes.h"
#include "ScriptAPI/Math/Mathf.h"
#include "ScriptAPI/RectTransformUtility.h"

namespace KolviEngine::UI {

// Registered under a name nested in ScrollRect, although the C++ enum stands at namespace scope.
KV_ENUM(MovementType, kUINamespace, "ScrollRect/MovementType", kUIAssembly)
{
    e.Member("Unrestricted", MovementType::Unrestricted);
    e.Member("Elastic", MovementType::Elastic);
    e.Member("Clamped", MovementType::Clamped);
}
KV_ENUM(ScrollbarVisibility, kUINamespace, "ScrollRect/ScrollbarVisibility", kUIAssembly)
{
    e.Member("Permanent", ScrollbarVisibility::Permanent);
    e.Member("AutoHide", ScrollbarVisibility::AutoHide);
    e.Member("AutoHideAndExpandViewport", ScrollbarVisibility::AutoHideAndExpandViewport);
}

KV_REFLECT(ScrollRectEvent, kUINamespace, "ScrollRect/ScrollRectEvent", kUIAssembly) { b.Flags(sr::kTypeSerializable); }

KV_REFLECT(ScrollRect, kUINamespace, "ScrollRect", kUIAssembly)
{
    KV_F(m_Content).Private().Attr<SerializeField>();
    KV_F(m_Horizontal).Private().Attr<SerializeField>();
    KV_F(m_Vertical).Private().Attr<SerializeField>();
    KV_F(m_MovementType).Private().Attr<SerializeField>();
    KV_F(m_Elasticity).Private().Attr<SerializeField>();
    KV_F(m_Inertia).Private().Attr<SerializeField>();
    KV_F(m_DecelerationRate).Private().Attr<SerializeField>();
    KV_F(m_ScrollSensitivity).Private().Attr<SerializeField>();
    KV_F(m_Viewport).Private().Attr<SerializeField>();
    KV_F(m_HorizontalScrollbar).Private().Attr<SerializeField>();
    KV_F(m_VerticalScrollbar).Private().Attr<SerializeField>();
    KV_F(m_HorizontalScrollbarVisibility).Private().Attr<SerializeField>();
    KV_F(m_VerticalScrollbarVisibility).Private().Attr<SerializeField>();
    KV_F(m_HorizontalScrollbarSpacing).Private().Attr<SerializeField>();
    KV_F(m_VerticalScrollbarSpacing).Private().Attr<SerializeField>();
    KV_F(m_OnValueChanged).Private().Attr<SerializeField>();
    // From here on the fields are working references, registered without SerializeField, unlike
    // the settings above. Plain value state such as m_Velocity and m_Dragging is not registered at
    // all.
    KV_F(m_ViewRect).Private();
    KV_F(m_Rect).Private();
    KV_F(m_HorizontalScrollbarRect).Private();
    KV_F(m_VerticalScrollbarRect).Private();
    KV_F(m_Corners).Private();
    KV_F(m_HorizontalListener).Private();
    KV_F(m_VerticalListener).Private();
    KV_M(get_velocity);
    KV_M(set_velocity);
    KV_M(get_normalizedPosition);
    KV_M(set_normalizedPosition);
    KV_M(SetHorizontalNormalizedPosition);
    KV_M(SetVerticalNormalizedPosition);
    KV_M(StopMovement);
    KV_M(OnScroll);
    KV_M(OnInitializePotentialDrag);
    KV_M(OnBeginDrag);
    KV_M(OnEndDrag);
    KV_M(OnDrag);
    KV_M(LateUpdate);
    KV_M(SetLayoutHorizontal);
    KV_M(SetLayoutVertical);
    b.Implements<IInitializePotentialDragHandler>();
    b.Implements<IBeginDragHandler>();
    b.Implements<IEndDragHandler>();
    b.Implements<IDragHandler>();
    b.Implements<IScrollHandler>();
    b.Implements<IRebuildableElement>();
    b.Implements<ILayoutElement>();
    b.Implements<ILayoutGroup>();
}

namespace {
constexpr float kMaxFloat = std::numeric_limits<float>::max();

// Yields null for a dead transform, which UpdateCachedData then treats like a missing scrollbar.
RectTransform* RectOf(const sr::Ref<Transform>& transform)
{
    return Object::IsTruthy(transform.Get()) ? sr::As<RectTransform>(transform.Get()) : nullptr;
}

// The rectangle in its own local space, flat at z 0. GetBounds maps the content into that same
// space for the view, which is what makes the two boxes comparable.
Bounds BoxOf(RectTransform& rect)
{
    const Rect r = rect.get_rect();
    return Bounds(Vector3(r.get_center().x, r.get_center().y, 0), Vector3(r.width, r.height, 0));
}
} // namespace

// The four-corner buffer is made once here and refilled by GetBounds, so measuring in each frame
// needs no new array.
ScrollRect::ScrollRect() : m_Corners(sr::Array<Vector3>::New(4)) {}

// Settings that change the layout.

void ScrollRect::set_viewport(sr::Ref<RectTransform> value)
{
    m_Viewport = std::move(value);
    // The cached view follows a viewport set after first use.
    m_ViewRect = nullptr;
    SetDirtyCaching();
}

// Binds the listener on first request and hands out the same object afterwards, so that what
// RemoveListeners passes is what AddListeners passed. Axis 0 is horizontal, any other value
// vertical.
sr::Ref<ScrollEvent::Action> ScrollRect::ListenerOfAxis(int32_t axis)
{
    sr::Ref<ScrollEvent::Action>& listener = axis == 0 ? m_HorizontalListener : m_VerticalListener;
    if (!listener)
        listener = axis == 0 ? ScrollEvent::Action::Bind<&ScrollRect::SetHorizontalNormalizedPosition>(this)
                             : ScrollEvent::Action::Bind<&ScrollRect::SetVerticalNormalizedPosition>(this);
    return listener;
}

// field refers to the member itself. The old bar must be unhooked before the member is
// overwritten, or it would go on moving this content with nothing left here to reach it by.
void ScrollRect::SwapListener(sr::Ref<Scrollbar>& field, sr::Ref<Scrollbar> value, int32_t axis)
{
    if (Object::IsTruthy(field.Get()))
        field->get_onValueChanged()->RemoveListener(ListenerOfAxis(axis));
    field = std::move(value);
    if (Object::IsTruthy(field.Get()))
        field->get_onValueChanged()->AddListener(ListenerOfAxis(axis));
    // The cached bar rectangle and its size belong to the old bar, so marking the layout alone
    // would not do: UpdateCachedData has to run again.
    SetDirtyCaching();
}

void ScrollRect::set_horizontalScrollbar(sr::Ref<Scrollbar> value)
{
    SwapListener(m_HorizontalScrollbar, std::move(value), 0);
}

void ScrollRect::set_verticalScrollbar(sr::Ref<Scrollbar> value)
{
    SwapListener(m_VerticalScrollbar, std::move(value), 1);
}

void ScrollRect::set_horizontalScrollbarVisibility(ScrollbarVisibility value)
{
    m_HorizontalScrollbarVisibility = value;
    SetDirtyCaching();
}

void ScrollRect::set_verticalScrollbarVisibility(ScrollbarVisibility value)
{
    m_VerticalScrollbarVisibility = value;
    SetDirtyCaching();
}

void ScrollRect::set_horizontalScrollbarSpacing(float value)
{
    m_HorizontalScrollbarSpacing = value;
    // Spacing is read directly during layout and is not part of the cached bar data, so the
    // lighter SetDirty is enough.
    SetDirty();
}

void ScrollRect::set_verticalScrollbarSpacing(float value)
{
    m_VerticalScrollbarSpacing = value;
    SetDirty();
}

// Resolved on first use and then kept. Falling back to the own rectangle also rules out expansion,
// because UpdateCachedData wants the view to be a child of this transform.
RectTransform* ScrollRect::get_viewRect()
{
    if (!m_ViewRect)
        m_ViewRect = m_Viewport;
    if (!m_ViewRect)
        m_ViewRect = sr::Ref<RectTransform>(sr::As<RectTransform>(get_transform().Get()));
    return m_ViewRect.Get();
}

RectTransform* ScrollRect::get_rectTransform()
{
    if (!m_Rect)
        m_Rect = get_gameObject()->GetComponent<RectTransform>();
    return m_Rect.Get();
}

// Counts as active only with a live content. OnScroll, OnBeginDrag and OnDrag rely on this when
// they use m_Content without a test of their own.
bool ScrollRect::IsActive()
{
    return UIBehaviourBase::IsActive() && Object::IsTruthy(m_Content.Get());
}

void ScrollRect::SetDirty()
{
    if (IsActive())
        LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
}

// Besides marking the layout, registers this element itself, so that Rebuild is called and the
// BeforeLayout stage refreshes the cached bar data.
void ScrollRect::SetDirtyCaching()
{
    if (!IsActive())
        return;
    CanvasUpdateRegistry::RegisterForLayoutRebuild(this);
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
}

void ScrollRect::AddListeners()
{
    if (Object::IsTruthy(m_HorizontalScrollbar.Get()))
        m_HorizontalScrollbar->get_onValueChanged()->AddListener(ListenerOfAxis(0));
    if (Object::IsTruthy(m_VerticalScrollbar.Get()))
        m_VerticalScrollbar->get_onValueChanged()->AddListener(ListenerOfAxis(1));
}

void ScrollRect::RemoveListeners()
{
    if (Object::IsTruthy(m_HorizontalScrollbar.Get()))
        m_HorizontalScrollbar->get_onValueChanged()->RemoveListener(ListenerOfAxis(0));
    if (Object::IsTruthy(m_VerticalScrollbar.Get()))
        m_VerticalScrollbar->get_onValueChanged()->RemoveListener(ListenerOfAxis(1));
}

void ScrollRect::OnEnable()
{
    UIBehaviourBase::OnEnable();
    AddListeners();
    // Leads to the Rebuild calls that fill the bar cache and set m_HasRebuiltLayout, which
    // OnDisable cleared.
    CanvasUpdateRegistry::RegisterForLayoutRebuild(this);
}

void ScrollRect::OnDisable()
{
    CanvasUpdateRegistry::UnregisterForRebuild(this);
    RemoveListeners();
    // Makes the next use after enabling wait for a fresh layout instead of working with boxes
    // measured before the pause.
    m_HasRebuiltLayout = false;
    m_Velocity = Vector2::get_zero();
    // Called directly rather than through SetDirty, which does nothing when IsActive is false, for
    // instance without a content.
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
    UIBehaviourBase::OnDisable();
}

// Rebuild and layout.

void ScrollRect::Rebuild(RebuildStage stage)
{
    // The bar data must be in place before layout, since SetLayoutHorizontal and
    // UpdateScrollbarLayout decide by m_HSliderExpand and m_VSliderExpand.
    if (stage == RebuildStage::BeforeLayout)
        UpdateCachedData();
    if (stage == RebuildStage::AfterLayout)
    {
        UpdateBounds();
        UpdateScrollbars(Vector2::get_zero());
        // Takes the fresh layout as the reference state, so LateUpdate does not report the rebuild
        // itself as a scroll.
        UpdatePrevData();
        m_HasRebuiltLayout = true;
    }
}

void ScrollRect::UpdateCachedData()
{
    const sr::Ref<Transform> own = get_transform();
    m_HorizontalScrollbarRect = Object::IsTruthy(m_HorizontalScrollbar.Get())
                                    ? sr::Ref<RectTransform>(RectOf(m_HorizontalScrollbar->get_transform()))
                                    : nullptr;
    m_VerticalScrollbarRect = Object::IsTruthy(m_VerticalScrollbar.Get())
                                  ? sr::Ref<RectTransform>(RectOf(m_VerticalScrollbar->get_transform()))
                                  : nullptr;
    // A missing rectangle passes the test, so having a single scrollbar does not prevent
    // expansion.
    const auto isChild = [&](RectTransform* rect) {
        return !Object::IsTruthy(rect) || rect->get_parent().Get() == own.Get();
    };
    // Expansion sets anchors and sizes relative to the parent. That works out only when view and
    // bars share this transform as parent, so one that sits elsewhere turns expansion off for both
    // axes.
    const bool allChildren =
        isChild(get_viewRect()) && isChild(m_HorizontalScrollbarRect.Get()) && isChild(m_VerticalScrollbarRect.Get());
    m_HSliderExpand = allChildren && Object::IsTruthy(m_HorizontalScrollbarRect.Get()) &&
                      m_HorizontalScrollbarVisibility == ScrollbarVisibility::AutoHideAndExpandViewport;
    m_VSliderExpand = allChildren && Object::IsTruthy(m_VerticalScrollbarRect.Get()) &&
                      m_VerticalScrollbarVisibility == ScrollbarVisibility::AutoHideAndExpandViewport;
    m_HSliderHeight =
        Object::IsTruthy(m_HorizontalScrollbarRect.Get()) ? m_HorizontalScrollbarRect->get_rect().height : 0;
    m_VSliderWidth = Object::IsTruthy(m_VerticalScrollbarRect.Get()) ? m_VerticalScrollbarRect->get_rect().width : 0;
}

// Finds out which bars are needed by trial: the view starts at full size, gives up width for the
// vertical bar, then height for the horizontal one, with the boxes measured again after these
// steps because each answer depends on the sizes before it.
void ScrollRect::SetLayoutHorizontal()
{
    RectTransform* view = get_viewRect();
    const auto recomputeBoxes = [&] {
        m_ViewBounds = BoxOf(*view);
        m_ContentBounds = GetBounds();
    };
    if (m_HSliderExpand || m_VSliderExpand)
    {
        // With the anchors on the parent's corners, sizeDelta is the difference from the parent's
        // size: zero fills it, and a negative value leaves room for a bar.
        view->set_anchorMin(Vector2::get_zero());
        view->set_anchorMax(Vector2::get_one());
        view->set_sizeDelta(Vector2::get_zero());
        view->set_anchoredPosition(Vector2::get_zero());
        // The content may size itself by the view, so its layout has to be settled before its box
        // is compared with the view's.
        LayoutRebuilder::ForceRebuildLayoutImmediate(m_Content.Get());
        recomputeBoxes();
    }
    if (m_VSliderExpand && vScrollingNeeded())
    {
        // A bar 20 wide with spacing 4 gives a sizeDelta.x of -24, so the view ends up 24 narrower
        // than its parent. A negative spacing lets the view reach under the bar.
        view->set_sizeDelta(Vector2(-(m_VSliderWidth + m_VerticalScrollbarSpacing), view->get_sizeDelta().y));
        // A narrower view may make the content taller.
        LayoutRebuilder::ForceRebuildLayoutImmediate(m_Content.Get());
        recomputeBoxes();
    }
    if (m_HSliderExpand && hScrollingNeeded())
    {
        view->set_sizeDelta(Vector2(view->get_sizeDelta().x, -(m_HSliderHeight + m_HorizontalScrollbarSpacing)));
        recomputeBoxes();
    }
    // The vertical bar needed only because the horizontal one took height.
    if (m_VSliderExpand && vScrollingNeeded() && view->get_sizeDelta().x == 0 && view->get_sizeDelta().y < 0)
        view->set_sizeDelta(Vector2(-(m_VSliderWidth + m_VerticalScrollbarSpacing), view->get_sizeDelta().y));
}

void ScrollRect::SetLayoutVertical()
{
    UpdateScrollbarLayout();
    // Measures again because the last resize in SetLayoutHorizontal is not followed by a
    // measurement there.
    m_ViewBounds = BoxOf(*get_viewRect());
    m_ContentBounds = GetBounds();
}

// Stretches each bar along its own axis and shortens it where the other bar takes up the corner.
// The rectangles come from UpdateCachedData, which must have run since the bars were assigned.
void ScrollRect::UpdateScrollbarLayout()
{
    if (m_VSliderExpand && Object::IsTruthy(m_HorizontalScrollbar.Get()))
    {
        RectTransform& bar = *m_HorizontalScrollbarRect;
        bar.set_anchorMin(Vector2(0, bar.get_anchorMin().y));
        bar.set_anchorMax(Vector2(1, bar.get_anchorMax().y));
        bar.set_anchoredPosition(Vector2(0, bar.get_anchoredPosition().y));
        // The horizontal bar is shortened by the same amount as the view, so both end at the same
        // edge. Without a needed vertical bar it spans the full width.
        const float width = vScrollingNeeded() ? -(m_VSliderWidth + m_VerticalScrollbarSpacing) : 0;
        bar.set_sizeDelta(Vector2(width, bar.get_sizeDelta().y));
    }
    if (m_HSliderExpand && Object::IsTruthy(m_VerticalScrollbar.Get()))
    {
        RectTransform& bar = *m_VerticalScrollbarRect;
        bar.set_anchorMin(Vector2(bar.get_anchorMin().x, 0));
        bar.set_anchorMax(Vector2(bar.get_anchorMax().x, 1));
        bar.set_anchoredPosition(Vector2(bar.get_anchoredPosition().x, 0));
        const float height = hScrollingNeeded() ? -(m_HSliderHeight + m_HorizontalScrollbarSpacing) : 0;
        bar.set_sizeDelta(Vector2(bar.get_sizeDelta().x, height));
    }
}

// Gives early callers, such as a position set right after enabling, real boxes to work with.
// During a layout rebuild it does nothing, since forcing the canvases then would start an update
// inside the running one.
void ScrollRect::EnsureLayoutHasRebuilt()
{
    if (!m_HasRebuiltLayout && !CanvasUpdateRegistry::IsRebuildingLayout())
        Canvas::ForceUpdateCanvases();
}

// Boxes.

Bounds ScrollRect::GetBounds()
{
    if (!Object::IsTruthy(m_Content.Get()))
        return Bounds();
    // The content may be rotated or scaled against the view, so its four corners are converted one
    // by one and the enclosing box is taken.
    const Matrix4x4 toView = get_viewRect()->get_worldToLocalMatrix();
    m_Content->GetWorldCorners(m_Corners.Get());
    // Starting from the opposite extremes lets the first corner replace both values.
    Vector3 min(kMaxFloat, kMaxFloat, kMaxFloat), max(-kMaxFloat, -kMaxFloat, -kMaxFloat);
    for (uintptr_t i = 0; i < 4; ++i)
    {
        const Vector3 corner = toView.MultiplyPoint3x4((*m_Corners)[i]);
        min = Vector3::Min(corner, min);
        max = Vector3::Max(corner, max);
    }
    Bounds bounds(min, Vector3::get_zero());
    bounds.GrowToInclude(max);
    return bounds;
}

// Refreshes both boxes. Without a content the content box is left empty and no padding takes
// place.
void ScrollRect::UpdateBounds()
{
    m_ViewBounds = BoxOf(*get_viewRect());
    m_ContentBounds = GetBounds();
    if (!Object::IsTruthy(m_Content.Get()))
        return;
    // A content smaller than the view is padded to the view's size towards its pivot.
    Vector3 size = m_ContentBounds.get_size();
    Vector3 center = m_ContentBounds.get_center();
    const Vector2 pivot = m_Content->get_pivot();
    const Vector3 excess = m_ViewBounds.get_size() - size;
    // For a view 100 wide, a content 60 wide and pivot 0, excess is 40 and the center moves right
    // by 20, so the left edge stays and the box grows to the right. With pivot 0.5 it grows evenly
    // on both sides.
    if (excess.x > 0)
    {
        center.x -= excess.x * (pivot.x - 0.5f);
        size.x = m_ViewBounds.get_size().x;
    }
    if (excess.y > 0)
    {
        center.y -= excess.y * (pivot.y - 0.5f);
        size.y = m_ViewBounds.get_size().y;
    }
    m_ContentBounds.set_size(size);
    m_ContentBounds.set_center(center);
}

// The boxes must have been measured at the content's present place, since delta is added to them.
// With a view from 0 to 100 and a content from -200 to 100, a delta of -30 puts the right edge at
// 70 and the result is 30. A locked axis gives 0.
Vector2 ScrollRect::CalculateOffset(const Vector2& delta) const
{
    Vector2 offset;
    if (m_MovementType == MovementType::Unrestricted)
        return offset;
    Vector2 min(m_ContentBounds.get_min().x, m_ContentBounds.get_min().y);
    Vector2 max(m_ContentBounds.get_max().x, m_ContentBounds.get_max().y);
    const Vector3 viewMin = m_ViewBounds.get_min(), viewMax = m_ViewBounds.get_max();
    if (m_Horizontal)
    {
        min.x += delta.x;
        max.x += delta.x;
        if (min.x > viewMin.x)
            offset.x = viewMin.x - min.x;
        else if (max.x < viewMax.x)
            offset.x = viewMax.x - max.x;
    }
    if (m_Vertical)
    {
        min.y += delta.y;
        max.y += delta.y;
        if (max.y < viewMax.y)
            offset.y = viewMax.y - max.y;
        else if (min.y > viewMin.y)
            offset.y = viewMin.y - min.y;
    }
    return offset;
}

float ScrollRect::RubberDelta(float overStretching, float viewSize)
{
    if (!(viewSize > 0))
        return 0;
    // A stretch of 100 in a view of 100 gives (1 - 1 / 1.55) * 100, about 35.5. However far the
    // stretch goes, the result stays below the view size, and it keeps the sign of the stretch.
    const float sign = overStretching < 0 ? -1.0f : 1.0f;
    return (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize * sign;
}

// The 0.01 margin keeps rounding from calling for a bar: a content of 100.005 in a view of 100
// does not scroll.
bool ScrollRect::hScrollingNeeded() const
{
    return m_ContentBounds.get_size().x > m_ViewBounds.get_size().x + 0.01f;
}

bool ScrollRect::vScrollingNeeded() const
{
    return m_ContentBounds.get_size().y > m_ViewBounds.get_size().y + 0.01f;
}

// Positions.

void ScrollRect::SetContentAnchoredPosition(Vector2 position)
{
    // A locked axis keeps its present coordinate, so callers may pass a position with both axes
    // changed.
    const Vector2 current = m_Content->get_anchoredPosition();
    if (!m_Horizontal)
        position.x = current.x;
    if (!m_Vertical)
        position.y = current.y;
    if (position != current)
    {
        m_Content->set_anchoredPosition(position);
        UpdateBounds();
    }
}

float ScrollRect::get_horizontalNormalizedPosition()
{
    UpdateBounds();
    const float contentSize = m_ContentBounds.get_size().x, viewSize = m_ViewBounds.get_size().x;
    const float contentMin = m_ContentBounds.get_min().x, viewMin = m_ViewBounds.get_min().x;
    // Nothing is hidden here, and the division below would be by zero, so the answer is one of the
    // two ends. Otherwise a view starting at 0, 100 wide, over a content from -50 to 250 gives 50
    // / 200 = 0.25.
    if (contentSize <= viewSize)
        return viewMin > contentMin ? 1.0f : 0.0f;
    return (viewMin - contentMin) / (contentSize - viewSize);
}

float ScrollRect::get_verticalNormalizedPosition()
{
    UpdateBounds();
    const float contentSize = m_ContentBounds.get_size().y, viewSize = m_ViewBounds.get_size().y;
    const float contentMin = m_ContentBounds.get_min().y, viewMin = m_ViewBounds.get_min().y;
    if (contentSize <= viewSize)
        return viewMin > contentMin ? 1.0f : 0.0f;
    return (viewMin - contentMin) / (contentSize - viewSize);
}

Vector2 ScrollRect::get_normalizedPosition()
{
    return Vector2(get_horizontalNormalizedPosition(), get_verticalNormalizedPosition());
}

void ScrollRect::set_normalizedPosition(const Vector2& value)
{
    SetNormalizedPosition(value.x, 0);
    SetNormalizedPosition(value.y, 1);
}

// Works on either axis even when m_Horizontal or m_Vertical is off, because it writes the local
// position itself. The value is not limited to 0 to 1.
void ScrollRect::SetNormalizedPosition(float value, int32_t axis)
{
    if (!Object::IsTruthy(m_Content.Get()))
        return;
    EnsureLayoutHasRebuilt();
    UpdateBounds();
    const float hidden = m_ContentBounds.get_size().get_Item(axis) - m_ViewBounds.get_size().get_Item(axis);
    // With a content of 300 in a view of 100 starting at 0, a value of 0.25 hides 200 * 0.25 = 50
    // before the view, so the content has to begin at -50. If nothing is hidden, the value has no
    // effect.
    const float contentMinWanted = m_ViewBounds.get_min().get_Item(axis) - value * hidden;
    Vector3 local = m_Content->get_localPosition();
    const float newLocal = local.get_Item(axis) + contentMinWanted - m_ContentBounds.get_min().get_Item(axis);
    // A request for the place the content already has changes nothing and leaves the velocity
    // alone, which matters when a scrollbar hands back the value it was just given.
    if (std::fabs(local.get_Item(axis) - newLocal) > 0.01f)
    {
        local.set_Item(axis, newLocal);
        m_Content->set_localPosition(local);
        // Otherwise coasting would carry the content away from the requested place.
        m_Velocity.set_Item(axis, 0);
        UpdateBounds();
    }
}

// Input.

void ScrollRect::OnScroll(PointerEventData* data)
{
    if (!IsActive())
        return;
    EnsureLayoutHasRebuilt();
    UpdateBounds();
    Vector2 delta = data->scrollDelta;
    // Down is positive on the input side, up in the view.
    delta.y *= -1;
    if (m_Vertical && !m_Horizontal)
    {
        // With a single free axis the stronger of the two wheel directions drives it: a sideways
        // delta of 3 against a vertical 1 scrolls a vertical list by 3.
        if (std::fabs(delta.x) > std::fabs(delta.y))
            delta.y = delta.x;
        delta.x = 0;
    }
    if (m_Horizontal && !m_Vertical)
    {
        if (std::fabs(delta.y) > std::fabs(delta.x))
            delta.x = delta.y;
        delta.y = 0;
    }
    const Vector2 anchored = m_Content->get_anchoredPosition();
    Vector2 position = anchored + delta * m_ScrollSensitivity;
    // An elastic content may be wheeled past its limit; LateUpdate then pulls it back.
    if (m_MovementType == MovementType::Clamped)
        position = position + CalculateOffset(position - anchored);
    SetContentAnchoredPosition(position);
    UpdateBounds();
}

// Stops a coasting content even before it is certain that a drag will follow.
void ScrollRect::OnInitializePotentialDrag(PointerEventData* eventData)
{
    if (eventData->button == InputButton::Left)
        m_Velocity = Vector2::get_zero();
}

void ScrollRect::OnBeginDrag(PointerEventData* eventData)
{
    if (eventData->button != InputButton::Left || !IsActive())
        return;
    UpdateBounds();
    m_PointerStartLocalCursor = Vector2::get_zero();
    RectTransformUtility::ScreenPointToLocalPointInRectangle(get_viewRect(), eventData->get_position(),
                                                             eventData->get_pressEventCamera().Get(),
                                                             m_PointerStartLocalCursor);
    // The drag is measured from this pair of starting points. OnDrag works from them instead of
    // adding up steps, so limits met on the way do not shift the content against the pointer.
    m_ContentStartPosition = m_Content->get_anchoredPosition();
    m_Dragging = true;
}

void ScrollRect::OnEndDrag(PointerEventData* eventData)
{
    // The velocity is left as it is, and from the next LateUpdate on the content coasts with it.
    if (eventData->button == InputButton::Left)
        m_Dragging = false;
}

void ScrollRect::OnDrag(PointerEventData* eventData)
{
    if (eventData->button != InputButton::Left || !IsActive())
        return;
    Vector2 cursor;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(get_viewRect(), eventData->get_position(),
                                                                  eventData->get_pressEventCamera().Get(), cursor))
        return;
    UpdateBounds();
    Vector2 position = m_ContentStartPosition + (cursor - m_PointerStartLocalCursor);
    const Vector2 offset = CalculateOffset(position - m_Content->get_anchoredPosition());
    // First brings the content fully back to its limit. The elastic case then gives part of the
    // stretch back: with the pointer 100 past the limit in a view of 100, the content rests about
    // 35.5 past it.
    position = position + offset;
    if (m_MovementType == MovementType::Elastic)
    {
        if (offset.x != 0)
            position.x -= RubberDelta(offset.x, m_ViewBounds.get_size().x);
        if (offset.y != 0)
            position.y -= RubberDelta(offset.y, m_ViewBounds.get_size().y);
    }
    SetContentAnchoredPosition(position);
}

// Motion.

void ScrollRect::LateUpdate()
{
    if (!Object::IsTruthy(m_Content.Get()))
        return;
    EnsureLayoutHasRebuilt();
    UpdateScrollbarVisibility();
    UpdateBounds();
    const float dt = Time::get_unscaledDeltaTime();
    const Vector2 offset = CalculateOffset(Vector2::get_zero());
    // While dragging, the pointer alone decides the position, so spring and coasting wait for the
    // release.
    if (!m_Dragging && (offset != Vector2::get_zero() || m_Velocity != Vector2::get_zero()))
    {
        Vector2 position = m_Content->get_anchoredPosition();
        for (int32_t axis = 0; axis < 2; ++axis)
        {
            if (m_MovementType == MovementType::Elastic && offset.get_Item(axis) != 0)
            {
                // SmoothDamp takes the current speed and updates it, so a flick past the limit
                // turns round smoothly. Storing the speed carries the motion on into the next
                // frame.
                float speed = m_Velocity.get_Item(axis);
                const float from = m_Content->get_anchoredPosition().get_Item(axis);
                position.set_Item(axis, Mathf::SmoothDamp(from, from + offset.get_Item(axis), speed, m_Elasticity,
                                                          Mathf::Infinity, dt));
                m_Velocity.set_Item(axis, speed);
            }
            else if (m_Inertia)
            {
                // A frame of no time keeps the velocity as it is.
                float speed = m_Velocity.get_Item(axis) * std::pow(m_DecelerationRate, dt);
                // The rate is the share of speed left after one second, so 1000 at 0.135 becomes
                // 135. Such a decay does not reach zero by itself; the cut below 1 ends the motion
                // and its change events.
                if (std::fabs(speed) < 1)
                    speed = 0;
                m_Velocity.set_Item(axis, speed);
                position.set_Item(axis, position.get_Item(axis) + speed * dt);
            }
            else
                m_Velocity.set_Item(axis, 0);
        }
        if (m_Velocity != Vector2::get_zero())
        {
            if (m_MovementType == MovementType::Clamped)
                position = position + CalculateOffset(position - m_Content->get_anchoredPosition());
            SetContentAnchoredPosition(position);
        }
    }
    // The time test avoids a division by zero in a frame of no time.
    if (m_Dragging && m_Inertia && dt > 0)
    {
        const Vector2 newVelocity = (m_Content->get_anchoredPosition() - m_PrevPosition) / dt;
        // Blending evens out jerky pointer steps: with dt 0.02 the new value counts for a fifth,
        // so a jump from 0 to 500 gives 100 in the first frame.
        const Vector3 smoothed = Vector3::Lerp(m_Velocity.ToVector3(), newVelocity.ToVector3(), dt * 10);
        m_Velocity = Vector2::FromVector3(smoothed);
    }
    // A resized view or content counts as a change too, not just a moved one.
    if (m_ViewBounds != m_PrevViewBounds || m_ContentBounds != m_PrevContentBounds ||
        m_Content->get_anchoredPosition() != m_PrevPosition)
    {
        UpdateScrollbars(offset);
        m_OnValueChanged->Invoke(get_normalizedPosition());
        // Stored after the event, so a listener that calls set_normalizedPosition does not cause
        // another event in the next frame by that move alone.
        UpdatePrevData();
    }
}

void ScrollRect::UpdatePrevData()
{
    m_PrevPosition = Object::IsTruthy(m_Content.Get()) ? m_Content->get_anchoredPosition() : Vector2::get_zero();
    m_PrevViewBounds = m_ViewBounds;
    m_PrevContentBounds = m_ContentBounds;
}

void ScrollRect::UpdateScrollbars(const Vector2& offset)
{
    const Vector3 contentSize = m_ContentBounds.get_size(), viewSize = m_ViewBounds.get_size();
    if (Object::IsTruthy(m_HorizontalScrollbar.Get()))
    {
        // The handle shows the visible share: a view of 100 over a content of 400 gives 0.25, and
        // a stretch of 20 past the limit shrinks it to 0.2. An empty content gets a full handle.
        m_HorizontalScrollbar->set_size(
            contentSize.x > 0 ? Mathf::Clamp01((viewSize.x - std::fabs(offset.x)) / contentSize.x) : 1);
        m_HorizontalScrollbar->set_value(get_horizontalNormalizedPosition());
    }
    if (Object::IsTruthy(m_VerticalScrollbar.Get()))
    {
        m_VerticalScrollbar->set_size(
            contentSize.y > 0 ? Mathf::Clamp01((viewSize.y - std::fabs(offset.y)) / contentSize.y) : 1);
        m_VerticalScrollbar->set_value(get_verticalNormalizedPosition());
    }
}

void ScrollRect::UpdateScrollbarVisibility()
{
    const auto follow = [](Scrollbar* bar, ScrollbarVisibility visibility, bool needed) {
        // A permanent bar is left in whatever state its object has, even if that is switched off.
        if (!Object::IsTruthy(bar) || visibility == ScrollbarVisibility::Permanent)
            return;
        const sr::Ref<GameObject> object = bar->get_gameObject();
        // Switching is limited to real changes, as this runs in each frame.
        if (object->get_activeSelf() != needed)
            object->SetActive(needed);
    };
    follow(m_VerticalScrollbar.Get(), m_VerticalScrollbarVisibility, vScrollingNeeded());
    follow(m_HorizontalScrollbar.Get(), m_HorizontalScrollbarVisibility, hScrollingNeeded());
}

} // namespace KolviEngine::UI
