/*
 * Turns polled input into UI handler calls and registers the module types for reflection. A frame
 * samples each touch, or the mouse, into a stored pointer record, raycasts it, then runs press,
 * release, hover and drag on that record, so hover, drag and click state carries over between
 * frames by pointer id. The standalone module first offers update, move and submit events to the
 * selected object, and turns to the mouse only when there are no touches. Event records are
 * reused, so their contents hold only until the next sample or request. UpdateModule has to run
 * before ShouldActivateModule for mouse movement to be noticed, and deactivating either concrete
 * module drops its pointers and the selection.
 */
#include "UI/Events/InputModules.h"

#include <string>

#include "ScriptAPI/Attributes.h"
#include "ScriptAPI/Core/Services.h"
#include "ScriptAPI/Math/Mathf.h"
#include "UI/Events/EventInterfaces.h"

namespace KolviEngine::UI {

KV_REFLECT(BaseInputModule, kUINamespace, "BaseInputModule", kUIAssembly)
{
    KV_F(m_RaycastResultCache).Private();
    KV_F(m_AxisEventData).Private();
    KV_F(m_EventSystem).Private();
    KV_F(m_BaseEventData).Private();
    KV_M(Process);
    KV_M(ShouldActivateModule);
    KV_M(DeactivateModule);
    KV_M(ActivateModule);
    KV_M(UpdateModule);
    KV_M(IsModuleSupported);
}

// Registered as nested in PointerEventData, although the C++ enum sits at namespace scope and the
// button types below are registered under PointerInputModule.
KV_ENUM(FramePressState, kUINamespace, "PointerEventData/FramePressState", kUIAssembly)
{
    e.Member("Pressed", FramePressState::Pressed);
    e.Member("Released", FramePressState::Released);
    e.Member("PressedAndReleased", FramePressState::PressedAndReleased);
    e.Member("NotChanged", FramePressState::NotChanged);
}

KV_REFLECT(MouseButtonEventData, kUINamespace, "PointerInputModule/MouseButtonEventData", kUIAssembly)
{
    KV_F(buttonState);
    KV_F(buttonData);
}

KV_REFLECT(ButtonState, kUINamespace, "PointerInputModule/ButtonState", kUIAssembly)
{
    KV_F(button).Private();
    KV_F(eventData).Private();
}

KV_REFLECT(MouseState, kUINamespace, "PointerInputModule/MouseState", kUIAssembly)
{
    KV_F(m_TrackedButtons).Private();
}

KV_REFLECT(PointerInputModule, kUINamespace, "PointerInputModule", kUIAssembly)
{
    KV_F(m_PointerData).Private();
    KV_F(m_MouseState).Private();
}

KV_REFLECT(StandaloneInputModule, kUINamespace, "StandaloneInputModule", kUIAssembly)
{
    KV_F(m_HorizontalAxis).Private();
    KV_F(m_VerticalAxis).Private();
    KV_F(m_SubmitButton).Private();
    KV_F(m_CancelButton).Private();
    KV_F(m_InputActionsPerSecond).Private();
    KV_F(m_RepeatDelay).Private();
    // The deprecated allowActivationOnMobileDevice accessors share this field, and the attribute
    // carries the matching member name.
    KV_F(m_ForceModuleActive)
        .Private()
        .Attr<FormerlySerializedAsAttribute>(sr::Autorelease(sr::String::FromUtf8("m_AllowActivationOnMobileDevice")));
    KV_F(m_PrevActionTime).Private();
    KV_F(m_LastMoveVector).Private();
    KV_F(m_ConsecutiveMoveCount).Private();
    KV_F(m_LastMousePosition).Private();
    KV_F(m_MousePosition).Private();
    KV_M(get_forceModuleActive);
    KV_M(set_forceModuleActive);
}

KV_REFLECT(TouchInputModule, kUINamespace, "TouchInputModule", kUIAssembly)
{
    KV_F(m_LastMousePosition).Private();
    KV_F(m_MousePosition).Private();
    KV_F(m_ForceModuleActive)
        .Private()
        .Attr<FormerlySerializedAsAttribute>(sr::Autorelease(sr::String::FromUtf8("m_AllowActivationOnStandalone")));
    KV_M(get_forceModuleActive);
    KV_M(set_forceModuleActive);
}

namespace {

// Values compared with Touch::get_phase(). The phases between began and ended count as neither
// press nor release, and a cancelled touch is released just like an ended one.
constexpr int32_t kTouchBegan = 0;
constexpr int32_t kTouchEnded = 3;
constexpr int32_t kTouchCanceled = 4;
// Touches of this type are not fingers on the screen; the modules skip them.
constexpr int32_t kSkippedTouchType = 1;
// Compared with a strict less-than, so a gap of exactly this length starts a new click count.
constexpr float kDoubleClickSeconds = 0.3f;

float UnscaledTime()
{
    return Time::get_unscaledTime();
}

Vector2 MousePosition()
{
    return Vector2::FromVector3(Input::get_mousePosition());
}

// Callers pass pointers that may be null, such as an empty pointerEnter or selection, and rely on
// getting false for them.
bool Exists(const Object* object)
{
    return Object::IsTruthy(object);
}

} // namespace

// Base module.

BaseInputModule::BaseInputModule() : m_RaycastResultCache(sr::New<sr::List<RaycastResult>>()) {}

// The event system is looked up on the module's own object. Without one the field stays null and
// both enable and disable skip the notification, so the other methods, which use the system
// unchecked, rely on it being there.
void BaseInputModule::OnEnable()
{
    UIBehaviourBase::OnEnable();
    m_EventSystem = GetComponent<EventSystem>();
    if (m_EventSystem)
        m_EventSystem->UpdateModules();
}

void BaseInputModule::OnDisable()
{
    if (m_EventSystem)
        m_EventSystem->UpdateModules();
    UIBehaviourBase::OnDisable();
}

// The record is created on first use because m_EventSystem is only set in OnEnable. Each call
// hands out the same object, so a caller must be done with the previous result before asking
// again.
sr::Ref<AxisEventData> BaseInputModule::GetAxisEventData(float x, float y, float moveDeadZone)
{
    if (!m_AxisEventData)
        m_AxisEventData = sr::New<AxisEventData>(m_EventSystem);
    m_AxisEventData->Reset();
    m_AxisEventData->moveVector = Vector2(x, y);
    m_AxisEventData->moveDir = DetermineMoveDirection(x, y, moveDeadZone);
    return m_AxisEventData;
}

sr::Ref<BaseEventData> BaseInputModule::GetBaseEventData()
{
    if (!m_BaseEventData)
        m_BaseEventData = sr::New<BaseEventData>(m_EventSystem);
    m_BaseEventData->Reset();
    return m_BaseEventData;
}

RaycastResult BaseInputModule::FindFirstRaycast(sr::List<RaycastResult>* candidates)
{
    for (const RaycastResult& candidate : *candidates)
        if (Exists(candidate.m_GameObject.Get()))
            return candidate;
    return RaycastResult();
}

// Lengths are compared squared, which avoids a square root. With a dead zone of 0.6 the limit is
// 0.36: (0.5, 0.3) gives 0.34 and so None, while (0.7, -0.7) gives 0.98 and, the axes being equal,
// Down.
MoveDirection BaseInputModule::DetermineMoveDirection(float x, float y, float deadZone)
{
    if (x * x + y * y < deadZone * deadZone)
        return MoveDirection::None;
    if (std::abs(x) > std::abs(y))
        return x > 0 ? MoveDirection::Right : MoveDirection::Left;
    return y > 0 ? MoveDirection::Up : MoveDirection::Down;
}

// Walks up from a and, for each ancestor, scans b's whole parent chain, so the first match is the
// nearest shared one. For Panel/Button and Panel/Label that is Panel. The cost is the product of
// the two depths.
sr::Ref<GameObject> BaseInputModule::FindCommonRoot(GameObject* a, GameObject* b)
{
    if (!Exists(a) || !Exists(b))
        return nullptr;
    const sr::Ref<Transform> bTransform = b->get_transform();
    for (sr::Ref<Transform> outer = a->get_transform(); Exists(outer.Get()); outer = outer->get_parent())
        for (sr::Ref<Transform> inner = bTransform; Exists(inner.Get()); inner = inner->get_parent())
            if (outer.Get() == inner.Get())
                return outer->get_gameObject();
    return nullptr;
}

// Keeps data->hovered equal to the chain of objects that were entered and not yet exited. Moving
// from Panel/Button to Panel/Label exits Button, stops at Panel, then enters Label; Panel gets no
// event because it is the common root.
void BaseInputModule::HandlePointerExitAndEnter(PointerEventData* data, GameObject* newEnterTarget)
{
    sr::List<sr::Ref<GameObject>>& hovered = *data->hovered;
    // With either end missing there is no common root to stop at, so the whole hovered list is
    // exited. This also reaches objects entered earlier when pointerEnter itself no longer exists.
    // A null target ends here; otherwise the new chain is entered from scratch below.
    if (!Exists(newEnterTarget) || !Exists(data->pointerEnter.Get()))
    {
        for (int32_t i = 0; i < hovered.Count(); ++i)
            ExecuteEvents::Execute(hovered[i].Get(), data, ExecuteEvents::pointerExitHandler());
        hovered.Clear();
        if (!Exists(newEnterTarget))
        {
            data->pointerEnter = nullptr;
            return;
        }
    }
    if (data->pointerEnter.Get() == newEnterTarget)
        return;

    const sr::Ref<GameObject> commonRoot = FindCommonRoot(data->pointerEnter.Get(), newEnterTarget);
    const sr::Ref<Transform> rootTransform = commonRoot ? commonRoot->get_transform() : nullptr;
    if (Exists(data->pointerEnter.Get()))
    {
        for (sr::Ref<Transform> t = data->pointerEnter->get_transform(); Exists(t.Get()); t = t->get_parent())
        {
            if (rootTransform && t.Get() == rootTransform.Get())
                break;
            const sr::Ref<GameObject> left = t->get_gameObject();
            ExecuteEvents::Execute(left.Get(), data, ExecuteEvents::pointerExitHandler());
            hovered.Remove(left);
        }
    }
    // Set before the enter handlers run, so they already see the new target in the record.
    data->pointerEnter = newEnterTarget;
    // Enters from the target outwards. Without a common root the walk goes up to the topmost
    // parent.
    for (sr::Ref<Transform> t = newEnterTarget->get_transform(); Exists(t.Get()); t = t->get_parent())
    {
        if (rootTransform && t.Get() == rootTransform.Get())
            break;
        const sr::Ref<GameObject> entered = t->get_gameObject();
        ExecuteEvents::Execute(entered.Get(), data, ExecuteEvents::pointerEnterHandler());
        hovered.Add(entered);
    }
}

// Mouse state.

bool MouseState::AnyPressesThisFrame()
{
    for (const sr::Ref<ButtonState>& state : *m_TrackedButtons)
        if (state->eventData->PressedThisFrame())
            return true;
    return false;
}

bool MouseState::AnyReleasesThisFrame()
{
    for (const sr::Ref<ButtonState>& state : *m_TrackedButtons)
        if (state->eventData->ReleasedThisFrame())
            return true;
    return false;
}

// Entries are added once and never removed, so the same ButtonState and its event data serve a
// button from frame to frame.
sr::Ref<ButtonState> MouseState::GetButtonState(InputButton button)
{
    for (const sr::Ref<ButtonState>& state : *m_TrackedButtons)
        if (state->button == button)
            return state;
    sr::Ref<ButtonState> added = sr::New<ButtonState>();
    added->button = button;
    m_TrackedButtons->Add(added);
    return added;
}

void MouseState::SetButtonState(InputButton button, FramePressState state, PointerEventData* data)
{
    const sr::Ref<ButtonState> entry = GetButtonState(button);
    entry->eventData->buttonState = state;
    entry->eventData->buttonData = data;
}

// Pointer module.

PointerInputModule::PointerInputModule()
    : m_PointerData(sr::New<sr::Dictionary<int32_t, sr::Ref<PointerEventData>>>()), m_MouseState(sr::New<MouseState>())
{
}

// When create is false, an unknown id yields null and nothing is stored, which lets queries run
// without adding pointers. created is true only for a record made by this very call.
sr::Ref<PointerEventData> PointerInputModule::GetPointerData(int32_t id, bool create, bool& created)
{
    created = false;
    sr::Ref<PointerEventData> data;
    if (m_PointerData->TryGetValue(id, data) || !create)
        return data;
    data = sr::New<PointerEventData>(get_eventSystem());
    data->pointerId = id;
    m_PointerData->Add(id, data);
    created = true;
    return data;
}

// Once the id is gone, a later touch that reuses the finger id gets a new record and therefore
// counts as pressed.
void PointerInputModule::RemovePointerData(PointerEventData* data)
{
    m_PointerData->Remove(data->pointerId);
}

sr::Ref<PointerEventData> PointerInputModule::GetLastPointerEventData(int32_t id)
{
    bool created = false;
    return GetPointerData(id, false, created);
}

// The result list is shared by all pointers of the module. It is emptied straight after the first
// existing hit is copied out, so no hits remain for the next pointer.
void PointerInputModule::Raycast(PointerEventData* data)
{
    get_eventSystem()->RaycastAll(data, m_RaycastResultCache.Get());
    data->pointerCurrentRaycast = FindFirstRaycast(m_RaycastResultCache.Get());
    m_RaycastResultCache->Clear();
}

sr::Ref<PointerEventData> PointerInputModule::GetTouchPointerEventData(const Touch& touch, bool& pressed,
                                                                       bool& released)
{
    bool created = false;
    const sr::Ref<PointerEventData> data = GetPointerData(touch.get_fingerId(), true, created);
    data->Reset();
    // A new record counts as a press even when the touch is already past its began phase, for
    // example when the module became active while the finger was down. Without this the record
    // would have no press position or press target.
    pressed = created || touch.get_phase() == kTouchBegan;
    released = touch.get_phase() == kTouchEnded || touch.get_phase() == kTouchCanceled;
    const Vector2 position = touch.get_position();
    if (created)
        data->position = position;
    // A press has no movement: the stored position may belong to an earlier sample. Otherwise a
    // touch going from (100, 100) to (104, 103) gives a delta of (4, 3). The delta has to be
    // computed before the position is overwritten.
    data->delta = pressed ? Vector2() : position - data->position;
    data->position = position;
    data->button = InputButton::Left;
    Raycast(data.Get());
    return data;
}

// Copies the fields that describe the shared cursor. Press, drag and click state stays out,
// because each button keeps its own.
void PointerInputModule::CopyFromTo(PointerEventData* from, PointerEventData* to)
{
    to->position = from->position;
    to->delta = from->delta;
    to->scrollDelta = from->scrollDelta;
    to->pointerCurrentRaycast = from->pointerCurrentRaycast;
    to->pointerEnter = from->pointerEnter;
}

// Down and up can both be reported in one frame for a quick click. The combined state is tested
// first so that neither half is lost.
FramePressState PointerInputModule::StateForMouseButton(int32_t buttonId)
{
    const bool pressed = Input::GetMouseButtonDown(buttonId);
    const bool released = Input::GetMouseButtonUp(buttonId);
    if (pressed && released)
        return FramePressState::PressedAndReleased;
    if (pressed)
        return FramePressState::Pressed;
    if (released)
        return FramePressState::Released;
    return FramePressState::NotChanged;
}

// The id argument is ignored. Only the left record is sampled and raycast; right and middle copy
// from it, so one frame costs one raycast for three buttons.
sr::Ref<MouseState> PointerInputModule::GetMousePointerEventData(int32_t)
{
    bool created = false;
    const sr::Ref<PointerEventData> left = GetPointerData(kMouseLeftId, true, created);
    left->Reset();
    const Vector2 position = MousePosition();
    // Starts a new record at the cursor, so its first delta is zero and not the distance from the
    // default position. created is read here, before the lookups below overwrite it.
    if (created)
        left->position = position;
    left->delta = position - left->position;
    left->position = position;
    left->scrollDelta = Input::get_mouseScrollDelta();
    left->button = InputButton::Left;
    Raycast(left.Get());

    const sr::Ref<PointerEventData> right = GetPointerData(kMouseRightId, true, created);
    CopyFromTo(left.Get(), right.Get());
    right->button = InputButton::Right;
    const sr::Ref<PointerEventData> middle = GetPointerData(kMouseMiddleId, true, created);
    CopyFromTo(left.Get(), middle.Get());
    middle->button = InputButton::Middle;

    m_MouseState->SetButtonState(InputButton::Left, StateForMouseButton(0), left.Get());
    m_MouseState->SetButtonState(InputButton::Right, StateForMouseButton(1), right.Get());
    m_MouseState->SetButtonState(InputButton::Middle, StateForMouseButton(2), middle.Get());
    return m_MouseState;
}

void PointerInputModule::ProcessMove(PointerEventData* data)
{
    HandlePointerExitAndEnter(data, data->pointerCurrentRaycast.m_GameObject.Get());
}

// Both sides are squared. With a threshold of 10, going from (0, 0) to (6, 8) gives 36 + 64 = 100,
// which meets 100 and starts the drag.
bool PointerInputModule::ShouldStartDrag(const Vector2& pressPosition, const Vector2& currentPosition,
                                         float threshold, bool useDragThreshold)
{
    return !useDragThreshold || (pressPosition - currentPosition).get_sqrMagnitude() >= threshold * threshold;
}

// Runs in two stages: begin is sent once when the threshold is met, then the drag event follows in
// that same frame and in each later frame in which the pointer moves.
void PointerInputModule::ProcessDrag(PointerEventData* data)
{
    if (!data->IsPointerMoving())
        return;
    const bool hasDrag = Exists(data->pointerDrag.Get());
    if (hasDrag && !data->dragging &&
        ShouldStartDrag(data->pressPosition, data->position, float(get_eventSystem()->get_pixelDragThreshold()),
                        data->useDragThreshold))
    {
        ExecuteEvents::Execute(data->pointerDrag.Get(), data, ExecuteEvents::beginDragHandler());
        data->dragging = true;
    }
    if (!data->dragging || !hasDrag)
        return;
    // When the dragged object is not the pressed one, as with a button inside a scrolling list,
    // the press is called off: the pressed object gets its pointer-up now and the later release
    // sends no click. When both are the same object the press stays alive.
    if (data->get_pointerPress().Get() != data->pointerDrag.Get())
    {
        ExecuteEvents::Execute(data->get_pointerPress().Get(), data, ExecuteEvents::pointerUpHandler());
        data->eligibleForClick = false;
        data->set_pointerPress(nullptr);
        data->rawPointerPress = nullptr;
    }
    ExecuteEvents::Execute(data->pointerDrag.Get(), data, ExecuteEvents::dragHandler());
}

bool PointerInputModule::IsPointerOverGameObject(int32_t pointerId)
{
    const sr::Ref<PointerEventData> data = GetLastPointerEventData(pointerId);
    return data && Exists(data->pointerEnter.Get());
}

// The exits have to come before the Clear, since the hovered lists live in the records. A null
// target makes each pointer exit its whole hovered list.
void PointerInputModule::ClearSelection()
{
    const sr::Ref<BaseEventData> baseData = GetBaseEventData();
    m_PointerData->ForEach([this](const int32_t&, const sr::Ref<PointerEventData>& data) {
        HandlePointerExitAndEnter(data.Get(), nullptr);
    });
    m_PointerData->Clear();
    get_eventSystem()->SetSelectedGameObject(nullptr, baseData.Get());
}

// Compares the nearest select handler, not the hit object itself, so pressing a child of the
// selected object keeps the selection. Pressing where nothing handles selection clears it.
void PointerInputModule::DeselectIfSelectionChanged(GameObject* currentOverGo, BaseEventData* pointerEvent)
{
    const sr::Ref<GameObject> selectHandler = ExecuteEvents::GetEventHandler<ISelectHandler>(currentOverGo);
    if (selectHandler.Get() != get_eventSystem()->get_currentSelectedGameObject().Get())
        get_eventSystem()->SetSelectedGameObject(nullptr, pointerEvent);
}

// Starts a new press on the record. The deselection comes before the pointer-down event, so a
// handler that selects itself on pointer-down is not deselected again. Touches pass enterOnPress
// because they have no hover before the press; the mouse enters through ProcessMove.
void PointerInputModule::ProcessPress(PointerEventData* data, bool enterOnPress)
{
    const sr::Ref<GameObject> over = data->pointerCurrentRaycast.m_GameObject;
    data->eligibleForClick = true;
    data->delta = Vector2();
    data->dragging = false;
    data->useDragThreshold = true;
    data->pressPosition = data->position;
    data->pointerPressRaycast = data->pointerCurrentRaycast;
    DeselectIfSelectionChanged(over.Get(), data);
    if (enterOnPress && data->pointerEnter.Get() != over.Get())
    {
        HandlePointerExitAndEnter(data, over.Get());
        data->pointerEnter = over;
    }
    sr::Ref<GameObject> newPressed = ExecuteEvents::ExecuteHierarchy(over.Get(), data, ExecuteEvents::pointerDownHandler());
    // If nothing takes the pointer-down, the nearest click handler becomes the pressed object, so
    // objects that handle only clicks still get them on release.
    if (!newPressed)
        newPressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over.Get());
    const float time = UnscaledTime();
    if (newPressed.Get() == data->lastPress.Get())
    {
        // Presses on the same object at 10.0 and 10.2 seconds count 1 then 2; a third at 10.6
        // comes 0.4 after the last and starts again at 1. The time is unscaled, so time scaling
        // does not change the window.
        data->clickCount = time - data->clickTime < kDoubleClickSeconds ? data->clickCount + 1 : 1;
        data->clickTime = time;
    }
    else
    {
        data->clickCount = 1;
    }
    data->set_pointerPress(newPressed);
    data->rawPointerPress = over;
    data->clickTime = time;
    // Only a candidate for dragging at this point. It is told of the possible drag now, while
    // begin waits for ProcessDrag.
    data->pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(over.Get());
    if (Exists(data->pointerDrag.Get()))
        ExecuteEvents::Execute(data->pointerDrag.Get(), data, ExecuteEvents::initializePotentialDrag());
}

// Order of events: pointer-up, then click or drop, then end-drag, then the hover update. The click
// needs the release to be over the same click handler that was pressed; a click and a drop are
// never both sent.
void PointerInputModule::ProcessRelease(PointerEventData* data, bool touchRelease)
{
    const sr::Ref<GameObject> over = data->pointerCurrentRaycast.m_GameObject;
    ExecuteEvents::Execute(data->get_pointerPress().Get(), data, ExecuteEvents::pointerUpHandler());
    const sr::Ref<GameObject> clickTarget = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over.Get());
    // Taken before the handlers for click and drop run, so the end-drag decision below does not
    // depend on what they change in the record.
    const bool dragging = Exists(data->pointerDrag.Get()) && data->dragging;
    if (data->get_pointerPress().Get() == clickTarget.Get() && data->eligibleForClick)
        ExecuteEvents::Execute(data->get_pointerPress().Get(), data, ExecuteEvents::pointerClickHandler());
    else if (dragging)
        ExecuteEvents::ExecuteHierarchy(over.Get(), data, ExecuteEvents::dropHandler());
    data->eligibleForClick = false;
    data->set_pointerPress(nullptr);
    data->rawPointerPress = nullptr;
    // The press fields are already cleared here, but dragging and pointerDrag are still set, so
    // the end-drag handler can read them.
    if (dragging)
        ExecuteEvents::Execute(data->pointerDrag.Get(), data, ExecuteEvents::endDragHandler());
    data->dragging = false;
    data->pointerDrag = nullptr;
    // A finger that lifts is over nothing any more, so it only exits. A mouse remains over
    // something: if the object under it changed, it exits the old chain in full and enters the new
    // one in full, not just up to the common root.
    if (touchRelease)
    {
        ExecuteEvents::ExecuteHierarchy(data->pointerEnter.Get(), data, ExecuteEvents::pointerExitHandler());
        data->pointerEnter = nullptr;
    }
    else if (over.Get() != data->pointerEnter.Get())
    {
        HandlePointerExitAndEnter(data, nullptr);
        HandlePointerExitAndEnter(data, over.Get());
    }
}

// Both can be true in one call, for a touch first seen in its final phase; the press must come
// first so that the release has a target.
void PointerInputModule::ProcessTouchPress(PointerEventData* data, bool pressed, bool released)
{
    if (pressed)
        ProcessPress(data, true);
    if (released)
        ProcessRelease(data, true);
}

// A released touch skips move and drag, which would enter objects again after its exit, and its
// record is removed.
bool PointerInputModule::ProcessTouchEvents()
{
    const int32_t count = Input::get_touchCount();
    for (int32_t i = 0; i < count; ++i)
    {
        const Touch touch = Input::GetTouch(i);
        if (touch.get_type() == kSkippedTouchType)
            continue;
        bool pressed = false, released = false;
        const sr::Ref<PointerEventData> data = GetTouchPointerEventData(touch, pressed, released);
        ProcessTouchPress(data.Get(), pressed, released);
        if (!released)
        {
            ProcessMove(data.Get());
            ProcessDrag(data.Get());
        }
        else
        {
            RemovePointerData(data.Get());
        }
    }
    // Counts skipped touches as well, so the standalone module leaves the mouse alone even when
    // all current touches are of the skipped type.
    return Input::get_touchCount() > 0;
}

sr::String* PointerInputModule::ToString()
{
    std::string text = "Pointer Input Module of type: " + std::string(GetClass()->name);
    m_PointerData->ForEach([&text](const int32_t& id, const sr::Ref<PointerEventData>& data) {
        text += "\nPointer: " + std::to_string(id) + "\n" + data->ToString()->ToUtf8();
    });
    return sr::Autorelease(sr::String::FromUtf8(text));
}

// Standalone module.

StandaloneInputModule::StandaloneInputModule()
    : m_HorizontalAxis(sr::String::FromUtf8(kDefaultHorizontalAxis)),
      m_VerticalAxis(sr::String::FromUtf8(kDefaultVerticalAxis)),
      m_SubmitButton(sr::String::FromUtf8("Submit")), m_CancelButton(sr::String::FromUtf8("Cancel"))
{
}

// The old position must be saved before the new sample; ShouldActivateModule reads the difference
// as mouse movement.
void StandaloneInputModule::UpdateModule()
{
    m_LastMousePosition = m_MousePosition;
    m_MousePosition = MousePosition();
}

// The base check comes first, so even a forced module stays inactive while it is disabled or its
// object is inactive.
bool StandaloneInputModule::ShouldActivateModule()
{
    if (!BaseInputModule::ShouldActivateModule())
        return false;
    return m_ForceModuleActive || Input::GetButtonDown(m_SubmitButton.Get()) ||
           Input::GetButtonDown(m_CancelButton.Get()) ||
           !Mathf::Approximately(Input::GetAxisRaw(m_HorizontalAxis.Get()), 0.0f) ||
           !Mathf::Approximately(Input::GetAxisRaw(m_VerticalAxis.Get()), 0.0f) ||
           (m_MousePosition - m_LastMousePosition).get_sqrMagnitude() > 0 || Input::GetMouseButtonDown(0) ||
           Input::get_touchCount() > 0;
}

void StandaloneInputModule::ActivateModule()
{
    PointerInputModule::ActivateModule();
    // Both positions start equal, so movement from before the activation is not taken for new
    // movement.
    m_MousePosition = m_LastMousePosition = MousePosition();
    const sr::Ref<EventSystem> system = get_eventSystem();
    sr::Ref<GameObject> toSelect = system->get_currentSelectedGameObject();
    // Keeps a selection that still exists and otherwise falls back to the system's first selected
    // object.
    if (!Exists(toSelect.Get()))
        toSelect = system->get_firstSelectedGameObject();
    system->SetSelectedGameObject(toSelect, GetBaseEventData().Get());
}

void StandaloneInputModule::DeactivateModule()
{
    PointerInputModule::DeactivateModule();
    ClearSelection();
}

// A handler that marks the update event as used holds back move and submit for this frame, and a
// used move holds back submit. Pointer input is handled regardless of this and of the navigation
// setting.
void StandaloneInputModule::Process()
{
    bool used = SendUpdateEventToSelectedObject();
    if (get_eventSystem()->get_sendNavigationEvents())
    {
        if (!used)
            used = SendMoveEventToSelectedObject();
        if (!used)
            SendSubmitEventToSelectedObject();
    }
    if (!ProcessTouchEvents())
        ProcessMouseEvent(0);
}

bool StandaloneInputModule::SendUpdateEventToSelectedObject()
{
    const sr::Ref<GameObject> selected = get_eventSystem()->get_currentSelectedGameObject();
    if (!Exists(selected.Get()))
        return false;
    const sr::Ref<BaseEventData> data = GetBaseEventData();
    ExecuteEvents::Execute(selected.Get(), data.Get(), ExecuteEvents::updateSelectedHandler());
    return data->get_used();
}

bool StandaloneInputModule::SendSubmitEventToSelectedObject()
{
    const sr::Ref<GameObject> selected = get_eventSystem()->get_currentSelectedGameObject();
    if (!Exists(selected.Get()))
        return false;
    // One record serves both submit and cancel, so if both buttons go down in the same frame the
    // result tells whether either was used.
    const sr::Ref<BaseEventData> data = GetBaseEventData();
    if (Input::GetButtonDown(m_SubmitButton.Get()))
        ExecuteEvents::Execute(selected.Get(), data.Get(), ExecuteEvents::submitHandler());
    if (Input::GetButtonDown(m_CancelButton.Get()))
        ExecuteEvents::Execute(selected.Get(), data.Get(), ExecuteEvents::cancelHandler());
    return data->get_used();
}

// In the frame an axis button goes down, a nonzero value snaps to full strength. A raw 0.2 becomes
// 1 and so passes the 0.6 dead zone of the move event; a zero stays zero.
Vector2 StandaloneInputModule::GetRawMoveVector()
{
    Vector2 move(Input::GetAxisRaw(m_HorizontalAxis.Get()), Input::GetAxisRaw(m_VerticalAxis.Get()));
    if (Input::GetButtonDown(m_HorizontalAxis.Get()))
    {
        if (move.x < 0)
            move.x = -1;
        if (move.x > 0)
            move.x = 1;
    }
    if (Input::GetButtonDown(m_VerticalAxis.Get()))
    {
        if (move.y < 0)
            move.y = -1;
        if (move.y > 0)
            move.y = 1;
    }
    return move;
}

// Sends at most one move per call and paces held input. With the defaults of 10 actions per second
// and a delay of 0.5, a held direction moves at once, again after more than 0.5 seconds, then
// roughly each 0.1 seconds. A fresh button press skips the wait.
bool StandaloneInputModule::SendMoveEventToSelectedObject()
{
    const float time = UnscaledTime();
    const Vector2 movement = GetRawMoveVector();
    if (Mathf::Approximately(movement.x, 0.0f) && Mathf::Approximately(movement.y, 0.0f))
    {
        m_ConsecutiveMoveCount = 0;
        return false;
    }
    bool allow = Input::GetButtonDown(m_HorizontalAxis.Get()) || Input::GetButtonDown(m_VerticalAxis.Get());
    // A positive dot product means less than 90 degrees from the last move sent. Turning right
    // after left gives a negative one, so the turn waits only the short interval and restarts the
    // count.
    const bool similar = Vector2::Dot(movement, m_LastMoveVector) > 0;
    if (!allow)
    {
        // A count of 1 means only the first move of a run was sent, which is when the longer delay
        // applies.
        if (similar && m_ConsecutiveMoveCount == 1)
            allow = time > m_PrevActionTime + m_RepeatDelay;
        else
            allow = time > m_PrevActionTime + 1.0f / m_InputActionsPerSecond;
    }
    if (!allow)
        return false;
    const sr::Ref<AxisEventData> data = GetAxisEventData(movement.x, movement.y, 0.6f);
    if (data->moveDir != MoveDirection::None)
    {
        ExecuteEvents::Execute(get_eventSystem()->get_currentSelectedGameObject().Get(), data.Get(),
                               ExecuteEvents::moveHandler());
        if (!similar)
            m_ConsecutiveMoveCount = 0;
        ++m_ConsecutiveMoveCount;
        // Time and direction are stored only for moves that were sent, so input inside the dead
        // zone does not push back the next move.
        m_PrevActionTime = time;
        m_LastMoveVector = movement;
    }
    else
    {
        m_ConsecutiveMoveCount = 0;
    }
    return data->get_used();
}

// Only the left record runs ProcessMove. Right and middle share the cursor, and moving them too
// would send the hover events once per button.
void StandaloneInputModule::ProcessMouseEvent(int32_t id)
{
    const sr::Ref<MouseState> mouse = GetMousePointerEventData(id);
    const sr::Ref<MouseButtonEventData> left = mouse->GetButtonState(InputButton::Left)->eventData;
    ProcessMousePress(left.Get());
    ProcessMove(left->buttonData.Get());
    ProcessDrag(left->buttonData.Get());
    for (InputButton button : {InputButton::Right, InputButton::Middle})
    {
        const sr::Ref<MouseButtonEventData> other = mouse->GetButtonState(button)->eventData;
        ProcessMousePress(other.Get());
        ProcessDrag(other->buttonData.Get());
    }
    // The scroll delta was copied to all three records, so it is sent from the left one alone.
    PointerEventData* leftData = left->buttonData.Get();
    if (!Mathf::Approximately(leftData->scrollDelta.get_sqrMagnitude(), 0.0f))
    {
        const sr::Ref<GameObject> target =
            ExecuteEvents::GetEventHandler<IScrollHandler>(leftData->pointerCurrentRaycast.m_GameObject.Get());
        ExecuteEvents::ExecuteHierarchy(target.Get(), leftData, ExecuteEvents::scrollHandler());
    }
}

// Two separate tests, not an else: a click completed within one frame runs the press and then the
// release.
void StandaloneInputModule::ProcessMousePress(MouseButtonEventData* buttonData)
{
    PointerEventData* data = buttonData->buttonData.Get();
    if (buttonData->PressedThisFrame())
        ProcessPress(data, false);
    if (buttonData->ReleasedThisFrame())
        ProcessRelease(data, false);
}

// Touch module.

void TouchInputModule::UpdateModule()
{
    m_LastMousePosition = m_MousePosition;
    m_MousePosition = MousePosition();
}

// Mouse movement plays no part here; unless forced, the module needs at least one current touch.
bool TouchInputModule::ShouldActivateModule()
{
    if (!BaseInputModule::ShouldActivateModule())
        return false;
    return m_ForceModuleActive || Input::get_touchCount() > 0;
}

void TouchInputModule::DeactivateModule()
{
    PointerInputModule::DeactivateModule();
    ClearSelection();
}

// Ignores whether there were touches, since this module has no mouse pass to fall back on.
void TouchInputModule::Process()
{
    ProcessTouchEvents();
}

sr::String* TouchInputModule::ToString()
{
    std::string text = "Input: Touch\n";
    text += PointerInputModule::ToString()->ToUtf8();
    return sr::Autorelease(sr::String::FromUtf8(text));
}

} // namespace KolviEngine::UI
