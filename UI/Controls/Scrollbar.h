#pragma once
// The scrollbar: a handle sliding in its parent (the track). Its value (0..1) is the handle's
// position, its size (0..1) the handle's length over the track's; a number of steps snaps the
// value. Dragged, held beside the handle (which then jumps by its size every frame towards the
// pointer) or moved along its axis, it raises its value event. Main thread only.
#include "ScriptAPI/Core/Events.h"
#include "UI/Controls/Selectable.h"
#include "UI/Graphics/CanvasUpdateRegistry.h"

namespace KolviEngine::UI {

enum class ScrollbarDirection : int32_t
{
    LeftToRight = 0,
    RightToLeft = 1,
    BottomToTop = 2,
    TopToBottom = 3,
};
KV_ENUM_DECL(ScrollbarDirection);

class ScrollEvent final : public EngineEvent<float>
{
    KV_CLASS(ScrollEvent, EngineEvent<float>)
};

class Scrollbar final : public Selectable,
                        public IBeginDragHandler,
                        public IDragHandler,
                        public IInitializePotentialDragHandler,
                        public IRebuildableElement
{
    KV_CLASS(Scrollbar, Selectable)
public:
    sr::Ref<RectTransform> get_handleRect() const { return m_HandleRect; }
    void set_handleRect(sr::Ref<RectTransform> value);
    ScrollbarDirection get_direction() const { return m_Direction; }
    void set_direction(ScrollbarDirection value);
    // Snapped to the steps (rounded half to even) when there are more than one.
    float get_value() const;
    void set_value(float value) { Set(value); }
    float get_size() const { return m_Size; }
    // Clamped to 0..1; never raises the value event.
    void set_size(float value);
    int32_t get_numberOfSteps() const { return m_NumberOfSteps; }
    void set_numberOfSteps(int32_t value);
    sr::Ref<ScrollEvent> get_onValueChanged() const { return m_OnValueChanged; }
    void set_onValueChanged(sr::Ref<ScrollEvent> value) { m_OnValueChanged = std::move(value); }
    // One step, or a tenth without steps.
    float get_stepSize() const { return m_NumberOfSteps > 1 ? 1.0f / static_cast<float>(m_NumberOfSteps - 1) : 0.1f; }

    // Stores the input clamped to 0..1; raises the event when the stepped value differs from the
    // raw value before.
    void Set(float input, bool sendCallback = true);
    void SetDirection(ScrollbarDirection direction, bool includeRectLayouts);

    void OnBeginDrag(PointerEventData* eventData) override;
    void OnDrag(PointerEventData* eventData) override;
    void OnInitializePotentialDrag(PointerEventData* eventData) override { eventData->useDragThreshold = false; }
    // Starts the click repeat, which runs until the pointer comes up or a drag begins.
    void OnPointerDown(PointerEventData* eventData) override;
    void OnPointerUp(PointerEventData* eventData) override;
    void OnMove(AxisEventData* eventData) override;
    sr::Ref<Selectable> FindSelectableOnLeft() override;
    sr::Ref<Selectable> FindSelectableOnRight() override;
    sr::Ref<Selectable> FindSelectableOnUp() override;
    sr::Ref<Selectable> FindSelectableOnDown() override;

    void Rebuild(RebuildStage) override {}
    void LayoutPassDone() override {}
    void GraphicPassDone() override {}
    bool IsDestroyed() override { return UIBehaviourBase::IsDestroyed(); }
    sr::Ref<Transform> GetTransform() override { return get_transform(); }

    void OnEnable() override;
    void OnRectTransformDimensionsChange() override;

private:
    template <class>
    friend class sr::ClassBuilder;
    int32_t axis() const
    {
        return m_Direction == ScrollbarDirection::LeftToRight || m_Direction == ScrollbarDirection::RightToLeft ? 0 : 1;
    }
    bool reverseValue() const
    {
        return m_Direction == ScrollbarDirection::RightToLeft || m_Direction == ScrollbarDirection::TopToBottom;
    }
    bool MayDrag(PointerEventData* eventData);
    void UpdateCachedReferences();
    void UpdateVisuals();
    void UpdateDrag(PointerEventData* eventData);
    sr::Enumerator ClickRepeat(sr::Ref<PointerEventData> eventData);

    sr::Ref<RectTransform> m_HandleRect;
    ScrollbarDirection m_Direction = ScrollbarDirection::LeftToRight;
    float m_Value = 0;
    float m_Size = 0.2f;
    int32_t m_NumberOfSteps = 0;
    sr::Ref<ScrollEvent> m_OnValueChanged = sr::New<ScrollEvent>();

    sr::Ref<RectTransform> m_ContainerRect;
    Vector2 m_Offset;
    sr::Ref<Coroutine> m_PointerDownRepeat;
    bool isPointerDownAndNotDragging = false;
};

} // namespace KolviEngine::UI
