/*
 * Turns input, property writes and animation into one stored number and draws it through the
 * anchors of a fill and a handle. Pointer input goes from OnPointerDown or OnDrag to UpdateDrag,
 * which makes a 0 to 1 fraction, then through set_normalizedValue to Set; OnMove goes to Set
 * directly. Set clamps, stores, redraws and then raises the event. UpdateCachedReferences has to
 * run before drawing or dragging, since both work from the cached container rectangles.
 */
#include "UI/Controls/Slider.h"

#include "ScriptAPI/Attributes.h"
#include "ScriptAPI/Math/Mathf.h"
#include "ScriptAPI/RectTransformUtility.h"
#include "ScriptAPI/UI/SetPropertyUtility.h"

namespace KolviEngine::UI {

KV_ENUM(SliderDirection, kUINamespace, "Slider/Direction", kUIAssembly)
{
    e.Member("LeftToRight", SliderDirection::LeftToRight);
    e.Member("RightToLeft", SliderDirection::RightToLeft);
    e.Member("BottomToTop", SliderDirection::BottomToTop);
    e.Member("TopToBottom", SliderDirection::TopToBottom);
}

KV_REFLECT(SliderEvent, kUINamespace, "Slider/SliderEvent", kUIAssembly) { b.Flags(sr::kTypeSerializable); }

KV_REFLECT(Slider, kUINamespace, "Slider", kUIAssembly)
{
    KV_F(m_FillRect).Private().Attr<SerializeField>();
    KV_F(m_HandleRect).Private().Attr<SerializeField>();
    KV_F(m_Direction).Private().Attr<SerializeField>();
    KV_F(m_MinValue).Private().Attr<SerializeField>();
    KV_F(m_MaxValue).Private().Attr<SerializeField>();
    KV_F(m_WholeNumbers).Private().Attr<SerializeField>();
    KV_F(m_Value).Private().Attr<SerializeField>();
    KV_F(m_OnValueChanged).Private().Attr<SerializeField>();
    // The fields from here on are working state without SerializeField: UpdateCachedReferences
    // refills the references and a press resets the offset.
    KV_F(m_FillImage).Private();
    KV_F(m_FillTransform).Private();
    KV_F(m_FillContainerRect).Private();
    KV_F(m_HandleTransform).Private();
    KV_F(m_HandleContainerRect).Private();
    KV_F(m_Offset).Private();
    KV_M(get_value);
    KV_M(set_value);
    KV_M(get_normalizedValue);
    KV_M(set_normalizedValue);
    KV_M(get_onValueChanged);
    KV_M(set_onValueChanged);
    KV_M(OnDrag);
    KV_M(OnInitializePotentialDrag);
    b.Implements<IDragHandler>();
    b.Implements<IInitializePotentialDragHandler>();
    b.Implements<IRebuildableElement>();
}

namespace {
RectTransform* ParentRect(Transform& transform)
{
    const sr::Ref<Transform> parent = transform.get_parent();
    return Object::IsTruthy(parent.Get()) ? sr::As<RectTransform>(parent.Get()) : nullptr;
}
} // namespace

void Slider::set_fillRect(sr::Ref<RectTransform> value)
{
    if (!SetPropertyUtility::SetClass(m_FillRect, std::move(value)))
        return;
    UpdateCachedReferences();
    UpdateVisuals();
}

void Slider::set_handleRect(sr::Ref<RectTransform> value)
{
    if (!SetPropertyUtility::SetClass(m_HandleRect, std::move(value)))
        return;
    UpdateCachedReferences();
    UpdateVisuals();
}

void Slider::set_direction(SliderDirection value)
{
    if (SetPropertyUtility::SetStruct(m_Direction, value))
        UpdateVisuals();
}

void Slider::set_minValue(float value)
{
    if (SetPropertyUtility::SetStruct(m_MinValue, value))
        ReapplyLimits();
}

void Slider::set_maxValue(float value)
{
    if (SetPropertyUtility::SetStruct(m_MaxValue, value))
        ReapplyLimits();
}

void Slider::set_wholeNumbers(bool value)
{
    if (SetPropertyUtility::SetStruct(m_WholeNumbers, value))
        ReapplyLimits();
}

// Set returns early when the value still fits, yet its place in the range has moved, so the redraw
// is repeated here. With 5 in 0 to 10, raising the maximum to 20 keeps the 5 but takes the
// fraction from 0.5 to 0.25.
void Slider::ReapplyLimits()
{
    Set(m_Value);
    UpdateVisuals();
}

float Slider::get_value() const
{
    return m_WholeNumbers ? Mathf::Round(m_Value) : m_Value;
}

float Slider::get_normalizedValue() const
{
    if (Mathf::Approximately(m_MinValue, m_MaxValue))
        return 0;
    return Mathf::InverseLerp(m_MinValue, m_MaxValue, get_value());
}

void Slider::set_normalizedValue(float value)
{
    set_value(Mathf::Lerp(m_MinValue, m_MaxValue, value));
}

float Slider::ClampValue(float input) const
{
    const float clamped = Mathf::Clamp(input, m_MinValue, m_MaxValue);
    return m_WholeNumbers ? Mathf::Round(clamped) : clamped;
}

void Slider::Set(float input, bool sendCallback)
{
    // Comparing after the clamp means an input of 12 on a slider already at a maximum of 10 raises
    // nothing.
    const float value = ClampValue(input);
    if (m_Value == value)
        return;
    m_Value = value;
    // Storing and redrawing come before the event, so a listener reads the new value and sees the
    // new anchors.
    UpdateVisuals();
    if (sendCallback)
        m_OnValueChanged->Invoke(value);
}

void Slider::SetDirection(SliderDirection direction, bool includeRectLayouts)
{
    // Both are derived from m_Direction, so they have to be read before the setter changes it.
    // LeftToRight to TopToBottom runs both flips; LeftToRight to BottomToTop runs just the first.
    const int32_t oldAxis = axis();
    const bool oldReverse = reverseValue();
    set_direction(direction);
    if (!includeRectLayouts)
        return;
    RectTransform* rect = sr::As<RectTransform>(get_transform().Get());
    if (axis() != oldAxis)
        RectTransformUtility::FlipLayoutAxes(rect, true, true);
    if (reverseValue() != oldReverse)
        RectTransformUtility::FlipLayoutOnAxis(rect, axis(), true, true);
}

// A container is the part's parent rectangle, in which the part's anchors are fractions. A missing
// part or one without a parent leaves its container null, and UpdateVisuals and UpdateDrag test
// the container to skip it.
void Slider::UpdateCachedReferences()
{
    if (Object::IsTruthy(m_FillRect.Get()))
    {
        m_FillTransform = m_FillRect;
        m_FillImage = m_FillRect->get_gameObject()->GetComponent<Image>();
        m_FillContainerRect = sr::Ref<RectTransform>(ParentRect(*m_FillRect));
    }
    else
    {
        m_FillContainerRect = nullptr;
        m_FillImage = nullptr;
    }
    if (Object::IsTruthy(m_HandleRect.Get()))
    {
        m_HandleTransform = m_HandleRect;
        m_HandleContainerRect = sr::Ref<RectTransform>(ParentRect(*m_HandleRect));
    }
    else
        m_HandleContainerRect = nullptr;
}

void Slider::UpdateVisuals()
{
    const float normalized = get_normalizedValue();
    if (Object::IsTruthy(m_FillContainerRect.Get()))
    {
        // Full anchors are the starting point and one side is pulled in along the axis: at 0.3 the
        // fill spans 0 to 0.3, or 0.7 to 1 when reversed. A filled image keeps the full span and
        // takes the fraction as its amount.
        Vector2 anchorMin = Vector2::get_zero(), anchorMax = Vector2::get_one();
        if (Object::IsTruthy(m_FillImage.Get()) && m_FillImage->get_type() == ImageType::Filled)
            m_FillImage->set_fillAmount(normalized);
        else if (reverseValue())
            anchorMin.set_Item(axis(), 1 - normalized);
        else
            anchorMax.set_Item(axis(), normalized);
        m_FillRect->set_anchorMin(anchorMin);
        m_FillRect->set_anchorMax(anchorMax);
    }
    if (Object::IsTruthy(m_HandleContainerRect.Get()))
    {
        Vector2 anchorMin = Vector2::get_zero(), anchorMax = Vector2::get_one();
        const float at = reverseValue() ? 1 - normalized : normalized;
        anchorMin.set_Item(axis(), at);
        anchorMax.set_Item(axis(), at);
        m_HandleRect->set_anchorMin(anchorMin);
        m_HandleRect->set_anchorMax(anchorMax);
    }
}

bool Slider::MayDrag(PointerEventData* eventData)
{
    return IsActive() && IsInteractable() && eventData->button == InputButton::Left;
}

// The fraction is the pointer's distance from the area's low edge, less the grab offset, over the
// area's length. On an area 200 long, a pointer at 175 with an offset of 5 gives 170 / 200 = 0.85,
// or 0.15 when reversed.
void Slider::UpdateDrag(PointerEventData* eventData, Camera* camera)
{
    RectTransform* area = Object::IsTruthy(m_HandleContainerRect.Get()) ? m_HandleContainerRect.Get()
                                                                        : m_FillContainerRect.Get();
    if (!Object::IsTruthy(area))
        return;
    const Rect rect = area->get_rect();
    const float size = rect.get_size().get_Item(axis());
    // Written as a negation so that a NaN length is turned away along with zero and negative ones
    // before the division.
    if (!(size > 0))
        return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(area, eventData->get_position(), camera, local))
        return;
    local = local - rect.get_position();
    const float v = Mathf::Clamp01((local - m_Offset).get_Item(axis()) / size);
    set_normalizedValue(reverseValue() ? 1 - v : v);
}

void Slider::OnPointerDown(PointerEventData* eventData)
{
    if (!MayDrag(eventData))
        return;
    Selectable::OnPointerDown(eventData);
    // Cleared on each accepted press so a grab offset from an earlier drag does not shift a jump.
    m_Offset = Vector2::get_zero();
    if (Object::IsTruthy(m_HandleContainerRect.Get()) &&
        RectTransformUtility::RectangleContainsScreenPoint(m_HandleRect.Get(), eventData->get_position(),
                                                           eventData->get_enterEventCamera().Get()))
    {
        // Remembers where the handle was grabbed, relative to its pivot, and leaves the value
        // alone; UpdateDrag subtracts this on later drags.
        Vector2 local;
        if (RectTransformUtility::ScreenPointToLocalPointInRectangle(
                m_HandleRect.Get(), eventData->get_position(), eventData->get_pressEventCamera().Get(), local))
            m_Offset = local;
    }
    else
        UpdateDrag(eventData, eventData->get_pressEventCamera().Get());
}

void Slider::OnDrag(PointerEventData* eventData)
{
    if (MayDrag(eventData))
        UpdateDrag(eventData, eventData->get_pressEventCamera().Get());
}

void Slider::OnMove(AxisEventData* eventData)
{
    if (const int32_t step = MoveStepAlongAxis(eventData, axis(), reverseValue()))
        Set(get_value() + static_cast<float>(step) * get_stepSize());
}

// Horizontal searches ask about axis 0 and vertical ones about axis 1, the numbering axis() uses.
// Null means no neighbour that way, which leaves the move to the value.
sr::Ref<Selectable> Slider::FindSelectableOnLeft()
{
    return KeepsAxisForValue(0, axis()) ? nullptr : Selectable::FindSelectableOnLeft();
}

sr::Ref<Selectable> Slider::FindSelectableOnRight()
{
    return KeepsAxisForValue(0, axis()) ? nullptr : Selectable::FindSelectableOnRight();
}

sr::Ref<Selectable> Slider::FindSelectableOnUp()
{
    return KeepsAxisForValue(1, axis()) ? nullptr : Selectable::FindSelectableOnUp();
}

sr::Ref<Selectable> Slider::FindSelectableOnDown()
{
    return KeepsAxisForValue(1, axis()) ? nullptr : Selectable::FindSelectableOnDown();
}

// The references come first because drawing needs the containers. Set runs without the event, so
// enabling raises nothing here, and the extra redraw covers a stored value that was already valid,
// where Set returns early.
void Slider::OnEnable()
{
    Selectable::OnEnable();
    UpdateCachedReferences();
    Set(m_Value, false);
    UpdateVisuals();
}

void Slider::OnRectTransformDimensionsChange()
{
    if (IsActive())
        UpdateVisuals();
}

// Animation can write m_Value directly, bypassing Set, so the previous fraction is recovered from
// what was last drawn: the fill amount, the fill's anchor or the handle's anchor. With 0.5 drawn
// and 0.8 written in a range of 0 to 1, the event is raised with 0.8. With neither container
// present, shown equals the current fraction and nothing is raised.
void Slider::OnDidApplyAnimationProperties()
{
    m_Value = ClampValue(m_Value);
    float shown = get_normalizedValue();
    if (Object::IsTruthy(m_FillContainerRect.Get()))
    {
        if (Object::IsTruthy(m_FillImage.Get()) && m_FillImage->get_type() == ImageType::Filled)
            shown = m_FillImage->get_fillAmount();
        else
            shown = reverseValue() ? 1 - m_FillRect->get_anchorMin().get_Item(axis())
                                   : m_FillRect->get_anchorMax().get_Item(axis());
    }
    else if (Object::IsTruthy(m_HandleContainerRect.Get()))
        shown = reverseValue() ? 1 - m_HandleRect->get_anchorMin().get_Item(axis())
                               : m_HandleRect->get_anchorMin().get_Item(axis());
    // Has to follow the reads above, because it overwrites the anchors and the amount they come
    // from.
    UpdateVisuals();
    if (shown != get_normalizedValue())
        m_OnValueChanged->Invoke(m_Value);
}

} // namespace KolviEngine::UI
