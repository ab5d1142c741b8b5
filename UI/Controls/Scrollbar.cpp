/*
 * Turns a value into the handle's anchors inside its track, and pointer or axis input back into a
 * value. Dragging, the click repeat and axis moves all end in Set, which clamps, redraws through
 * UpdateVisuals and raises the event. Drawing and dragging need the cached track, so
 * UpdateCachedReferences has to run after the handle changes and on enable, before anything is
 * drawn. A press starts the ClickRepeat coroutine, and one shared flag, cleared by a drag or by
 * the pointer coming up, ends it.
 */
#include "UI/Controls/Scrollbar.h"

#include "ScriptAPI/Attributes.h"
#include "ScriptAPI/Math/Mathf.h"
#include "ScriptAPI/RectTransformUtility.h"
#include "ScriptAPI/UI/SetPropertyUtility.h"

namespace KolviEngine::UI {

KV_ENUM(ScrollbarDirection, kUINamespace, "Scrollbar/Direction", kUIAssembly)
{
    e.Member("LeftToRight", ScrollbarDirection::LeftToRight);
    e.Member("RightToLeft", ScrollbarDirection::RightToLeft);
    e.Member("BottomToTop", ScrollbarDirection::BottomToTop);
    e.Member("TopToBottom", ScrollbarDirection::TopToBottom);
}

KV_REFLECT(ScrollEvent, kUINamespace, "Scrollbar/ScrollEvent", kUIAssembly) { b.Flags(sr::kTypeSerializable); }

KV_REFLECT(Scrollbar, kUINamespace, "Scrollbar", kUIAssembly)
{
    KV_F(m_HandleRect).Private().Attr<SerializeField>();
    KV_F(m_Direction).Private().Attr<SerializeField>();
    KV_F(m_Value).Private().Attr<SerializeField>();
    KV_F(m_Size).Private().Attr<SerializeField>();
    KV_F(m_NumberOfSteps).Private().Attr<SerializeField>();
    KV_F(m_OnValueChanged).Private().Attr<SerializeField>();
    // Registered without SerializeField: UpdateCachedReferences, OnBeginDrag and OnPointerDown
    // fill these in at run time.
    KV_F(m_ContainerRect).Private();
    KV_F(m_Offset).Private();
    KV_F(m_PointerDownRepeat).Private();
    KV_M(get_value);
    KV_M(set_value);
    KV_M(get_size);
    KV_M(set_size);
    KV_M(get_onValueChanged);
    KV_M(set_onValueChanged);
    KV_M(OnBeginDrag);
    KV_M(OnDrag);
    KV_M(OnInitializePotentialDrag);
    b.Implements<IBeginDragHandler>();
    b.Implements<IDragHandler>();
    b.Implements<IInitializePotentialDragHandler>();
    b.Implements<IRebuildableElement>();
}

void Scrollbar::set_handleRect(sr::Ref<RectTransform> value)
{
    if (!SetPropertyUtility::SetClass(m_HandleRect, std::move(value)))
        return;
    // The track comes first because UpdateVisuals returns early without one; a null handle clears
    // the track, and nothing is drawn.
    UpdateCachedReferences();
    UpdateVisuals();
}

void Scrollbar::set_direction(ScrollbarDirection value)
{
    if (SetPropertyUtility::SetStruct(m_Direction, value))
        UpdateVisuals();
}

float Scrollbar::get_value() const
{
    // N steps have N - 1 gaps between them: with 5 steps a raw 0.3 becomes round(1.2) / 4 = 0.25.
    // A single step would divide by 0, so it counts as no steps.
    if (m_NumberOfSteps > 1)
    {
        const float last = static_cast<float>(m_NumberOfSteps - 1);
        return Mathf::Round(m_Value * last) / last;
    }
    return m_Value;
}

void Scrollbar::set_size(float value)
{
    if (SetPropertyUtility::SetStruct(m_Size, Mathf::Clamp01(value)))
        UpdateVisuals();
}

void Scrollbar::set_numberOfSteps(int32_t value)
{
    if (!SetPropertyUtility::SetStruct(m_NumberOfSteps, value))
        return;
    // The raw value is passed in again so that listeners hear of a value the new steps have
    // snapped: a raw 0.3 under 5 steps reads 0.25, which differs from 0.3.
    Set(m_Value);
    // Set returns before drawing when the raw value already lies on a new step. Going from 4 steps
    // to 3 with a raw 0.5, the handle was drawn at 0.667 and now belongs at 0.5.
    UpdateVisuals();
}

void Scrollbar::Set(float input, bool sendCallback)
{
    const float old = m_Value;
    // Stored raw even if nothing is reported: with 5 steps, a move from 0.25 to 0.3 still reads
    // 0.25, so there is neither a redraw nor an event.
    m_Value = Mathf::Clamp01(input);
    // The raw old value against the new stepped one.
    if (old == get_value())
        return;
    UpdateVisuals();
    if (sendCallback)
        m_OnValueChanged->Invoke(get_value());
}

void Scrollbar::SetDirection(ScrollbarDirection direction, bool includeRectLayouts)
{
    // Both are derived from m_Direction, so they have to be read before it changes.
    const int32_t oldAxis = axis();
    const bool oldReverse = reverseValue();
    set_direction(direction);
    if (!includeRectLayouts)
        return;
    RectTransform* rect = sr::As<RectTransform>(get_transform().Get());
    if (axis() != oldAxis)
        RectTransformUtility::FlipLayoutAxes(rect, true, true);
    // Mirrors along the new axis. LeftToRight to BottomToTop only swaps the axes, while
    // LeftToRight to TopToBottom swaps and mirrors.
    if (reverseValue() != oldReverse)
        RectTransformUtility::FlipLayoutOnAxis(rect, axis(), true, true);
}

void Scrollbar::UpdateCachedReferences()
{
    // Cleared first, so that a missing handle, or one whose parent is no RectTransform, does not
    // leave the former track behind.
    m_ContainerRect = nullptr;
    if (!Object::IsTruthy(m_HandleRect.Get()))
        return;
    const sr::Ref<Transform> parent = m_HandleRect->get_parent();
    if (Object::IsTruthy(parent.Get()))
        m_ContainerRect = sr::Ref<RectTransform>(sr::As<RectTransform>(parent.Get()));
}

void Scrollbar::UpdateVisuals()
{
    if (!Object::IsTruthy(m_ContainerRect.Get()))
        return;
    Vector2 anchorMin = Vector2::get_zero(), anchorMax = Vector2::get_one();
    // The handle travels only over what its own length leaves free. Value 0.25 and size 0.2 give
    // 0.25 * 0.8 = 0.2, so it spans 0.2 to 0.4, or 0.6 to 0.8 when reversed. Across the axis it
    // keeps 0 to 1 and fills the track.
    const float movement = get_value() * (1 - m_Size);
    if (reverseValue())
    {
        anchorMin.set_Item(axis(), 1 - movement - m_Size);
        anchorMax.set_Item(axis(), 1 - movement);
    }
    else
    {
        anchorMin.set_Item(axis(), movement);
        anchorMax.set_Item(axis(), movement + m_Size);
    }
    m_HandleRect->set_anchorMin(anchorMin);
    m_HandleRect->set_anchorMax(anchorMax);
}

bool Scrollbar::MayDrag(PointerEventData* eventData)
{
    return IsActive() && IsInteractable() && eventData->button == InputButton::Left;
}

void Scrollbar::OnBeginDrag(PointerEventData* eventData)
{
    // Cleared ahead of the checks, so the click repeat ends even when the drag itself is refused.
    isPointerDownAndNotDragging = false;
    if (!MayDrag(eventData) || !Object::IsTruthy(m_ContainerRect.Get()))
        return;
    // The offset keeps the grabbed point of the handle under the pointer. It stays zero for a
    // press beside the handle, whose centre then goes to the pointer.
    m_Offset = Vector2::get_zero();
    Vector2 local;
    if (RectTransformUtility::RectangleContainsScreenPoint(m_HandleRect.Get(), eventData->get_position(),
                                                           eventData->get_enterEventCamera().Get()) &&
        RectTransformUtility::ScreenPointToLocalPointInRectangle(m_HandleRect.Get(), eventData->get_position(),
                                                                 eventData->get_pressEventCamera().Get(), local))
        m_Offset = local - m_HandleRect->get_rect().get_center();
}

void Scrollbar::OnDrag(PointerEventData* eventData)
{
    if (MayDrag(eventData) && Object::IsTruthy(m_ContainerRect.Get()))
        UpdateDrag(eventData);
}

void Scrollbar::UpdateDrag(PointerEventData* eventData)
{
    if (eventData->button != InputButton::Left || !Object::IsTruthy(m_ContainerRect.Get()))
        return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(m_ContainerRect.Get(), eventData->get_position(),
                                                                  eventData->get_pressEventCamera().Get(), local))
        return;
    const Rect container = m_ContainerRect->get_rect();
    // Rect size less size delta is the part spanned by the anchors, so this is the lower corner of
    // that span, measured from the track's corner. On a track of 100 with size 0.2 and the
    // handle's centre at 50, it is 50 - 10 = 40 out of 80 free, a value of 0.5.
    const Vector2 handleCorner = local - m_Offset - container.get_position() -
                                 (m_HandleRect->get_rect().get_size() - m_HandleRect->get_sizeDelta()) * 0.5f;
    const float track = axis() == 0 ? container.width : container.height;
    const float remaining = track * (1 - m_Size);
    // A handle as long as its track has nowhere to go, and the division below would be by 0.
    if (remaining <= 0)
        return;
    const float along = handleCorner.get_Item(axis()) / remaining;
    Set(reverseValue() ? 1 - along : along);
}

void Scrollbar::OnPointerDown(PointerEventData* eventData)
{
    if (!MayDrag(eventData))
        return;
    Selectable::OnPointerDown(eventData);
    // Has to be set before the coroutine starts, since ClickRepeat tests it first.
    isPointerDownAndNotDragging = true;
    m_PointerDownRepeat = StartCoroutine(ClickRepeat(sr::Ref<PointerEventData>(eventData)));
}

sr::Enumerator Scrollbar::ClickRepeat(sr::Ref<PointerEventData> eventData)
{
    while (isPointerDownAndNotDragging)
    {
        Vector2 local;
        // Nothing happens while the pointer is over the handle, so the repeat pauses once the
        // handle has reached it but goes on watching.
        if (!RectTransformUtility::RectangleContainsScreenPoint(m_HandleRect.Get(), eventData->get_position(),
                                                                eventData->get_enterEventCamera().Get()) &&
            RectTransformUtility::ScreenPointToLocalPointInRectangle(m_HandleRect.Get(), eventData->get_position(),
                                                                     eventData->get_pressEventCamera().Get(), local))
        {
            // Towards the pointer by the handle's size.
            if (local.get_Item(axis()) < 0)
                set_value(get_value() - m_Size);
            else
                set_value(get_value() + m_Size);
        }
        co_yield sr::New<WaitForEndOfFrame>();
    }
    m_PointerDownRepeat = nullptr;
}

void Scrollbar::OnPointerUp(PointerEventData* eventData)
{
    Selectable::OnPointerUp(eventData);
    isPointerDownAndNotDragging = false;
}

void Scrollbar::OnMove(AxisEventData* eventData)
{
    // A step of 0 means that MoveStepAlongAxis has already dealt with the move. Otherwise it
    // starts from the snapped value: with 5 steps a raw 0.3 goes from 0.25 to 0.5.
    if (const int32_t step = MoveStepAlongAxis(eventData, axis(), reverseValue()))
        Set(get_value() + static_cast<float>(step) * get_stepSize());
}

sr::Ref<Selectable> Scrollbar::FindSelectableOnLeft()
{
    // Finding no neighbour is what lets MoveStepAlongAxis change the value instead of moving the
    // selection; the other three directions work the same way.
    return KeepsAxisForValue(0, axis()) ? nullptr : Selectable::FindSelectableOnLeft();
}

sr::Ref<Selectable> Scrollbar::FindSelectableOnRight()
{
    return KeepsAxisForValue(0, axis()) ? nullptr : Selectable::FindSelectableOnRight();
}

sr::Ref<Selectable> Scrollbar::FindSelectableOnUp()
{
    return KeepsAxisForValue(1, axis()) ? nullptr : Selectable::FindSelectableOnUp();
}

sr::Ref<Selectable> Scrollbar::FindSelectableOnDown()
{
    return KeepsAxisForValue(1, axis()) ? nullptr : Selectable::FindSelectableOnDown();
}

void Scrollbar::OnEnable()
{
    Selectable::OnEnable();
    UpdateCachedReferences();
    // Enabling raises no event. Set skips the redraw when the value stays as it was, hence the
    // UpdateVisuals after it.
    Set(m_Value, false);
    UpdateVisuals();
}

void Scrollbar::OnRectTransformDimensionsChange()
{
    if (IsActive())
        UpdateVisuals();
}

} // namespace KolviEngine::UI
