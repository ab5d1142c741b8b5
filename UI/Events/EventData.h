#pragma once
// The records that travel with UI events: the used flag of every record, the record bound to its
// event system, the move record of navigation, the per-pointer record the input modules keep and
// the raycast hit. Main thread only.
#include <cstdint>

#include "Host/ScriptRuntime/ClassLib/List.h"
#include "UI/Events/EventSystem.h"

namespace KolviEngine::UI {

class BaseRaycaster;

class AbstractEventData : public sr::Object
{
    KV_CLASS(AbstractEventData, sr::Object)
public:
    virtual void Reset() { m_Used = false; }
    virtual void Use() { m_Used = true; }
    virtual bool get_used() { return m_Used; }

protected:
    template <class>
    friend class sr::ClassBuilder;
    bool m_Used = false;
};

class BaseEventData : public AbstractEventData
{
    KV_CLASS(BaseEventData, AbstractEventData)
public:
    explicit BaseEventData(sr::Ref<EventSystem> eventSystem) : m_EventSystem(std::move(eventSystem)) {}

    sr::Ref<BaseInputModule> get_currentInputModule() const;
    sr::Ref<GameObject> get_selectedObject() const;
    // Selects through the event system, with this record as the event data.
    void set_selectedObject(sr::Ref<GameObject> selected);

private:
    template <class>
    friend class sr::ClassBuilder;
    sr::Ref<EventSystem> m_EventSystem;
};

enum class MoveDirection : int32_t
{
    Left = 0,
    Up = 1,
    Right = 2,
    Down = 3,
    None = 4,
};
KV_ENUM_DECL(MoveDirection);

class AxisEventData : public BaseEventData
{
    KV_CLASS(AxisEventData, BaseEventData)
public:
    using BaseEventData::BaseEventData;
    Vector2 moveVector;
    MoveDirection moveDir = MoveDirection::None;
};

// One hit under a pointer. `index` is the result list's count when the hit was appended, unique
// within one raycast, so the sort of the hits is total.
struct RaycastResult
{
    KV_VALUE_TYPE(RaycastResult)

    sr::Ref<GameObject> get_gameObject() const { return m_GameObject; }
    void set_gameObject(sr::Ref<GameObject> object) { m_GameObject = std::move(object); }
    // Both the hit object and its raycaster exist.
    bool get_isValid() const;
    // Everything zero or none, except the normal, which points up.
    void Clear();

    sr::Ref<GameObject> m_GameObject;
    sr::Ref<BaseRaycaster> module;
    float distance = 0;
    float index = 0;
    int32_t depth = 0;
    int32_t sortingLayer = 0;
    int32_t sortingOrder = 0;
    Vector3 worldPosition;
    Vector3 worldNormal;
    Vector2 screenPosition;
};

// The pointer's buttons: the left one clicks.
enum class InputButton : int32_t
{
    Left = 0,
    Right = 1,
    Middle = 2,
};
KV_ENUM_DECL(InputButton);

class PointerEventData : public BaseEventData
{
    KV_CLASS(PointerEventData, BaseEventData)
public:
    explicit PointerEventData(sr::Ref<EventSystem> eventSystem);

    sr::Ref<GameObject> get_pointerPress() const { return m_PointerPress; }
    // A different object moves the old one into lastPress.
    void set_pointerPress(sr::Ref<GameObject> pressed);
    Vector2 get_position() const { return position; }
    void set_position(const Vector2& value) { position = value; }
    bool IsPointerMoving() const { return delta.get_sqrMagnitude() > 0; }
    bool IsScrolling() const { return scrollDelta.get_sqrMagnitude() > 0; }
    sr::Ref<Camera> get_enterEventCamera() const;
    sr::Ref<Camera> get_pressEventCamera() const;

    sr::Ref<sr::List<sr::Ref<GameObject>>> hovered;
    sr::Ref<GameObject> pointerEnter;
    sr::Ref<GameObject> lastPress;
    sr::Ref<GameObject> rawPointerPress;
    sr::Ref<GameObject> pointerDrag;
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    bool eligibleForClick = false;
    int32_t pointerId = -1;
    Vector2 position;
    Vector2 delta;
    Vector2 pressPosition;
    float clickTime = 0;
    int32_t clickCount = 0;
    Vector2 scrollDelta;
    bool useDragThreshold = true;
    bool dragging = false;
    InputButton button = InputButton::Left;

private:
    template <class>
    friend class sr::ClassBuilder;
    sr::Ref<GameObject> m_PointerPress;
};

} // namespace KolviEngine::UI

#include "UI/Events/InputModules.h"
