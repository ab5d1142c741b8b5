#pragma once
// The input modules an event system ticks and lets process. `BaseInputModule` is the contract with
// the system (cached event data, the enter and exit walk, the move direction); `PointerInputModule`
// keeps one pointer record per touch and mouse button, raycasts each pointer and runs the drag
// states; the standalone module sends selection, navigation, touch and mouse events, the touch
// module touch events only. Main thread only, inside the event system's Update.
#include <cstdint>

#include "Host/ScriptRuntime/ClassLib/Dictionary.h"
#include "UI/Events/EventData.h"

namespace KolviEngine::UI {

class BaseInputModule : public UIBehaviourBase
{
    KV_CLASS(BaseInputModule, UIBehaviourBase)
public:
    BaseInputModule();

    sr::Ref<EventSystem> get_eventSystem() const { return m_EventSystem; }

    virtual void Process() = 0;
    // The reused move record, reset and filled with the vector and its direction.
    virtual sr::Ref<AxisEventData> GetAxisEventData(float x, float y, float moveDeadZone);
    // The reused plain record, reset.
    virtual sr::Ref<BaseEventData> GetBaseEventData();
    // Whether the pointer of that id is over an object; pointer tracking answers it.
    virtual bool IsPointerOverGameObject(int32_t) { return false; }
    virtual bool ShouldActivateModule() { return get_enabled() && get_gameObject()->get_activeInHierarchy(); }
    virtual void DeactivateModule() {}
    virtual void ActivateModule() {}
    virtual void UpdateModule() {}
    virtual bool IsModuleSupported() { return true; }

    // The first hit whose object exists, else an all-zero result.
    static RaycastResult FindFirstRaycast(sr::List<RaycastResult>* candidates);
    // None inside the dead zone, else the larger axis's direction (equal sizes go vertical).
    static MoveDirection DetermineMoveDirection(float x, float y, float deadZone = 0.6f);
    // The nearest object both are in (an object is in itself), or null.
    static sr::Ref<GameObject> FindCommonRoot(GameObject* a, GameObject* b);
    // Exits the objects the pointer left and enters the new ones, up to their common root.
    void HandlePointerExitAndEnter(PointerEventData* eventData, GameObject* newEnterTarget);

    // The module joins and leaves its object's event system.
    void OnEnable() override;
    void OnDisable() override;

protected:
    sr::Ref<sr::List<RaycastResult>> m_RaycastResultCache;

private:
    template <class>
    friend class sr::ClassBuilder;
    sr::Ref<AxisEventData> m_AxisEventData;
    sr::Ref<EventSystem> m_EventSystem;
    sr::Ref<BaseEventData> m_BaseEventData;
};

enum class FramePressState : int32_t
{
    Pressed = 0,
    Released = 1,
    PressedAndReleased = 2,
    NotChanged = 3,
};
KV_ENUM_DECL(FramePressState);

class MouseButtonEventData final : public sr::Object
{
    KV_CLASS(MouseButtonEventData, sr::Object)
public:
    bool PressedThisFrame() const
    {
        return buttonState == FramePressState::Pressed || buttonState == FramePressState::PressedAndReleased;
    }
    bool ReleasedThisFrame() const
    {
        return buttonState == FramePressState::Released || buttonState == FramePressState::PressedAndReleased;
    }

    FramePressState buttonState = FramePressState::NotChanged;
    sr::Ref<PointerEventData> buttonData;
};

class ButtonState final : public sr::Object
{
    KV_CLASS(ButtonState, sr::Object)
public:
    InputButton button = InputButton::Left;
    sr::Ref<MouseButtonEventData> eventData = sr::New<MouseButtonEventData>();
};

class MouseState final : public sr::Object
{
    KV_CLASS(MouseState, sr::Object)
public:
    bool AnyPressesThisFrame();
    bool AnyReleasesThisFrame();
    // The button's entry, appended when missing.
    sr::Ref<ButtonState> GetButtonState(InputButton button);
    void SetButtonState(InputButton button, FramePressState state, PointerEventData* data);

private:
    template <class>
    friend class sr::ClassBuilder;
    sr::Ref<sr::List<sr::Ref<ButtonState>>> m_TrackedButtons = sr::New<sr::List<sr::Ref<ButtonState>>>();
};

class PointerInputModule : public BaseInputModule
{
    KV_CLASS(PointerInputModule, BaseInputModule)
public:
    // The mouse buttons' pointer ids; touches use their finger ids.
    static constexpr int32_t kMouseLeftId = -1;
    static constexpr int32_t kMouseRightId = -2;
    static constexpr int32_t kMouseMiddleId = -3;

    PointerInputModule();

    bool IsPointerOverGameObject(int32_t pointerId) override;
    // A drag starts once the pointer moved the threshold from its press (exactly the threshold
    // counts), or at once without the threshold.
    static bool ShouldStartDrag(const Vector2& pressPosition, const Vector2& currentPosition, float threshold,
                                bool useDragThreshold);
    // The module's type, then each stored pointer's id and record.
    sr::String* ToString() override;

protected:
    // The stored record of the id; with `create`, a new one when there is none (`created` says so).
    sr::Ref<PointerEventData> GetPointerData(int32_t id, bool create, bool& created);
    void RemovePointerData(PointerEventData* data);
    // The touch's record, sampled and raycast, and whether it went down or up this frame.
    sr::Ref<PointerEventData> GetTouchPointerEventData(const Touch& touch, bool& pressed, bool& released);
    // The three buttons' records, sampled and raycast once, with their states of this frame.
    virtual sr::Ref<MouseState> GetMousePointerEventData(int32_t id = 0);
    static void CopyFromTo(PointerEventData* from, PointerEventData* to);
    static FramePressState StateForMouseButton(int32_t buttonId);
    sr::Ref<PointerEventData> GetLastPointerEventData(int32_t id);
    virtual void ProcessMove(PointerEventData* data);
    virtual void ProcessDrag(PointerEventData* data);
    // Every pointer exits what it is over, the records go and the selection is cleared.
    void ClearSelection();
    // A press whose nearest select handler is not the selection clears the selection.
    void DeselectIfSelectionChanged(GameObject* currentOverGo, BaseEventData* pointerEvent);

    // The press and release halves every module shares: `touchRelease` ends with the touch's exit
    // instead of the mouse's re-entry.
    void ProcessPress(PointerEventData* data, bool enterOnPress);
    void ProcessRelease(PointerEventData* data, bool touchRelease);
    // The touch loop: every touch but the skipped type, pressed, released, moved and dragged.
    // Whether there are touches.
    bool ProcessTouchEvents();
    void ProcessTouchPress(PointerEventData* data, bool pressed, bool released);

private:
    template <class>
    friend class sr::ClassBuilder;
    void Raycast(PointerEventData* data);

    sr::Ref<sr::Dictionary<int32_t, sr::Ref<PointerEventData>>> m_PointerData;
    sr::Ref<MouseState> m_MouseState;
};

class StandaloneInputModule final : public PointerInputModule
{
    KV_CLASS(StandaloneInputModule, PointerInputModule)
public:
    // The axes a new module moves the selection by (on-screen controls write the same names).
    static constexpr const char* kDefaultHorizontalAxis = "Horizontal";
    static constexpr const char* kDefaultVerticalAxis = "Vertical";

    StandaloneInputModule();

    bool get_forceModuleActive() const { return m_ForceModuleActive; }
    void set_forceModuleActive(bool value) { m_ForceModuleActive = value; }
    [[deprecated("use forceModuleActive")]] bool get_allowActivationOnMobileDevice() const { return m_ForceModuleActive; }
    [[deprecated("use forceModuleActive")]] void set_allowActivationOnMobileDevice(bool value) { m_ForceModuleActive = value; }
    float get_inputActionsPerSecond() const { return m_InputActionsPerSecond; }
    void set_inputActionsPerSecond(float value) { m_InputActionsPerSecond = value; }
    float get_repeatDelay() const { return m_RepeatDelay; }
    void set_repeatDelay(float value) { m_RepeatDelay = value; }
    sr::Ref<sr::String> get_horizontalAxis() const { return m_HorizontalAxis; }
    void set_horizontalAxis(sr::String* value) { m_HorizontalAxis = value; }
    sr::Ref<sr::String> get_verticalAxis() const { return m_VerticalAxis; }
    void set_verticalAxis(sr::String* value) { m_VerticalAxis = value; }
    sr::Ref<sr::String> get_submitButton() const { return m_SubmitButton; }
    void set_submitButton(sr::String* value) { m_SubmitButton = value; }
    sr::Ref<sr::String> get_cancelButton() const { return m_CancelButton; }
    void set_cancelButton(sr::String* value) { m_CancelButton = value; }

    void UpdateModule() override;
    // Touch is supported on this device, so always.
    bool IsModuleSupported() override { return true; }
    bool ShouldActivateModule() override;
    void ActivateModule() override;
    void DeactivateModule() override;
    void Process() override;

private:
    template <class>
    friend class sr::ClassBuilder;
    bool SendUpdateEventToSelectedObject();
    bool SendMoveEventToSelectedObject();
    bool SendSubmitEventToSelectedObject();
    Vector2 GetRawMoveVector();
    void ProcessMouseEvent(int32_t id);
    void ProcessMousePress(MouseButtonEventData* data);

    sr::Ref<sr::String> m_HorizontalAxis;
    sr::Ref<sr::String> m_VerticalAxis;
    sr::Ref<sr::String> m_SubmitButton;
    sr::Ref<sr::String> m_CancelButton;
    float m_InputActionsPerSecond = 10;
    float m_RepeatDelay = 0.5f;
    bool m_ForceModuleActive = false;
    float m_PrevActionTime = 0;
    Vector2 m_LastMoveVector;
    int32_t m_ConsecutiveMoveCount = 0;
    Vector2 m_LastMousePosition;
    Vector2 m_MousePosition;
};

class TouchInputModule final : public PointerInputModule
{
    KV_CLASS(TouchInputModule, PointerInputModule)
public:
    bool get_forceModuleActive() const { return m_ForceModuleActive; }
    void set_forceModuleActive(bool value) { m_ForceModuleActive = value; }
    [[deprecated("use forceModuleActive")]] bool get_allowActivationOnStandalone() const { return m_ForceModuleActive; }
    [[deprecated("use forceModuleActive")]] void set_allowActivationOnStandalone(bool value) { m_ForceModuleActive = value; }

    void UpdateModule() override;
    // Touch is supported on this device, so always, and the touches are never faked.
    bool IsModuleSupported() override { return true; }
    bool ShouldActivateModule() override;
    void DeactivateModule() override;
    void Process() override;
    sr::String* ToString() override;

private:
    template <class>
    friend class sr::ClassBuilder;
    Vector2 m_LastMousePosition;
    Vector2 m_MousePosition;
    bool m_ForceModuleActive = false;
};

} // namespace KolviEngine::UI
