#pragma once
// The slider: a number between a minimum and a maximum (optionally whole), shown by stretching a
// fill rectangle (or the fill amount of a filled image) and placing a handle; pressed, dragged or
// moved along its axis it changes, and every change raises the value event. Main thread only.
#include "ScriptAPI/Core/Events.h"
#include "UI/Controls/Selectable.h"
#include "UI/Graphics/CanvasUpdateRegistry.h"

namespace KolviEngine::UI {

// The axis is horizontal for the first two; the value runs from the far end for RightToLeft and
// TopToBottom.
enum class SliderDirection : int32_t
{
    LeftToRight = 0,
    RightToLeft = 1,
    BottomToTop = 2,
    TopToBottom = 3,
};
KV_ENUM_DECL(SliderDirection);

class SliderEvent final : public EngineEvent<float>
{
    KV_CLASS(SliderEvent, EngineEvent<float>)
};

class Slider final : public Selectable,
                     public IDragHandler,
                     public IInitializePotentialDragHandler,
                     public IRebuildableElement
{
    KV_CLASS(Slider, Selectable)
public:
    sr::Ref<RectTransform> get_fillRect() const { return m_FillRect; }
    void set_fillRect(sr::Ref<RectTransform> value);
    sr::Ref<RectTransform> get_handleRect() const { return m_HandleRect; }
    void set_handleRect(sr::Ref<RectTransform> value);
    SliderDirection get_direction() const { return m_Direction; }
    void set_direction(SliderDirection value);
    float get_minValue() const { return m_MinValue; }
    void set_minValue(float value);
    float get_maxValue() const { return m_MaxValue; }
    void set_maxValue(float value);
    bool get_wholeNumbers() const { return m_WholeNumbers; }
    void set_wholeNumbers(bool value);
    // Rounded half to even with whole numbers.
    float get_value() const;
    void set_value(float value) { Set(value); }
    // 0 when the limits are about equal.
    float get_normalizedValue() const;
    void set_normalizedValue(float value);
    sr::Ref<SliderEvent> get_onValueChanged() const { return m_OnValueChanged; }
    void set_onValueChanged(sr::Ref<SliderEvent> value) { m_OnValueChanged = std::move(value); }
    // 1 with whole numbers, else a tenth of the range.
    float get_stepSize() const { return m_WholeNumbers ? 1.0f : (m_MaxValue - m_MinValue) * 0.1f; }

    // Clamps (and rounds) the input; an unchanged value raises nothing.
    void Set(float input, bool sendCallback = true);
    // With `includeRectLayouts`, the own rectangle's layout follows a change of axis or reversal.
    void SetDirection(SliderDirection direction, bool includeRectLayouts);

    // A press beside the handle jumps to the pointer; one on the handle keeps the value.
    void OnPointerDown(PointerEventData* eventData) override;
    void OnDrag(PointerEventData* eventData) override;
    // Dragging starts with the first movement.
    void OnInitializePotentialDrag(PointerEventData* eventData) override { eventData->useDragThreshold = false; }
    // Along the axis, with nothing to navigate to, a move steps the value.
    void OnMove(AxisEventData* eventData) override;
    sr::Ref<Selectable> FindSelectableOnLeft() override;
    sr::Ref<Selectable> FindSelectableOnRight() override;
    sr::Ref<Selectable> FindSelectableOnUp() override;
    sr::Ref<Selectable> FindSelectableOnDown() override;

    // The slider never queues itself; the element operations do nothing.
    void Rebuild(RebuildStage) override {}
    void LayoutPassDone() override {}
    void GraphicPassDone() override {}
    bool IsDestroyed() override { return UIBehaviourBase::IsDestroyed(); }
    sr::Ref<Transform> GetTransform() override { return get_transform(); }

    void OnEnable() override;
    void OnRectTransformDimensionsChange() override;
    void OnDidApplyAnimationProperties() override;

private:
    template <class>
    friend class sr::ClassBuilder;
    int32_t axis() const { return m_Direction == SliderDirection::LeftToRight || m_Direction == SliderDirection::RightToLeft ? 0 : 1; }
    bool reverseValue() const { return m_Direction == SliderDirection::RightToLeft || m_Direction == SliderDirection::TopToBottom; }
    float ClampValue(float input) const;
    bool MayDrag(PointerEventData* eventData);
    void UpdateCachedReferences();
    void UpdateVisuals();
    void UpdateDrag(PointerEventData* eventData, Camera* camera);
    // A limit or the rounding changed: the stored value is clamped again, with the event.
    void ReapplyLimits();

    sr::Ref<RectTransform> m_FillRect;
    sr::Ref<RectTransform> m_HandleRect;
    SliderDirection m_Direction = SliderDirection::LeftToRight;
    float m_MinValue = 0;
    float m_MaxValue = 1;
    bool m_WholeNumbers = false;
    float m_Value = 0;
    sr::Ref<SliderEvent> m_OnValueChanged = sr::New<SliderEvent>();

    sr::Ref<Image> m_FillImage;
    sr::Ref<Transform> m_FillTransform;
    sr::Ref<RectTransform> m_FillContainerRect;
    sr::Ref<Transform> m_HandleTransform;
    sr::Ref<RectTransform> m_HandleContainerRect;
    Vector2 m_Offset;
};

} // namespace KolviEngine::UI
