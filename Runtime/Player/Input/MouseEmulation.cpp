/*
 * Turns the current touches into mouse state on the InputManager and into queued mouse events.
 * EmulateMouseFromTouches collects the managers and calls Emulate, which sets button states first,
 * then position and delta, then queues a move or drag, and last the button changes. The active
 * touch count, the last position and the held buttons are kept between calls, because presses,
 * releases and deltas are found by comparing with the previous call.
 */
#include "Runtime/Player/Input/MouseEmulation.h"

#include <algorithm>
#include <limits>

#include "Runtime/Core/Services/GUIEventManager.h"
#include "Runtime/Player/Input/InputManager.h"
#include "Runtime/Player/Input/TouchInput.h"
#include "Runtime/Player/Screen/ScreenManager.h"

namespace
{
// Movement below this (squared length of the mouse and scroll deltas) sends no move event.
constexpr float kMoveThreshold = 1e-6f;
} // namespace

void MouseEmulation::FillMouseEvent(const TouchInput& touches, const MouseEmulationTargets& targets,
                                    int32_t displayIndex, InputEvent& event) const
{
    event = InputEvent(displayIndex);
    const Vector2f& position = targets.input.GetMousePosition();
    const Vector2f& delta = targets.input.GetMouseDelta();
    event.mousePosition[0] = position.x;
    // Flips the vertical axis: on a screen 600 high, y = 100 becomes 500.
    event.mousePosition[1] = targets.screenHeight - position.y;
    event.delta[0] = delta.x;
    event.delta[1] = delta.y;
    event.pressure = 1.0f;
    int32_t clickCount = 1;
    Touch touch;
    const size_t activeCount = touches.GetActiveTouchCount();
    // The highest tap count among the active touches wins, and it is never below 1.
    for (size_t i = 0; i < activeCount && touches.GetTouch(i, touch); ++i)
        clickCount = std::max(clickCount, touch.tapCount);
    event.clickCount = clickCount;
}

void MouseEmulation::SendMouseButtonEvent(const TouchInput& touches, const MouseEmulationTargets& targets,
                                          int32_t displayIndex, int32_t button, bool down) const
{
    InputEvent event;
    FillMouseEvent(touches, targets, displayIndex, event);
    event.button = button;
    event.type = down ? kMouseEventDown : kMouseEventUp;
    targets.events.QueueEvent(event);
    if (down)
        return;
    // A second release far outside the screen, so that nothing stays under the lifted finger.
    InputEvent away(displayIndex);
    away.type = kMouseEventUp;
    away.mousePosition[0] = away.mousePosition[1] = std::numeric_limits<float>::max();
    targets.events.QueueEvent(away);
}

void MouseEmulation::Emulate(const TouchInput& touches, const MouseEmulationTargets& targets, int32_t displayIndex)
{
    InputManager& input = targets.input;
    const size_t activeCount = touches.GetActiveTouchCount();
    bool held[kEmulatedButtons];
    for (int32_t i = 0; i < kEmulatedButtons; ++i)
    {
        const size_t button = size_t(i);
        // The number of fingers selects the buttons: two active touches hold buttons 0 and 1.
        held[i] = button < activeCount;
        // Skips only the key states; held is already set, so events are still queued below.
        if (!input.GetSimulateMouseWithTouches())
            continue;
        if (held[i])
            input.SetKeyState(kMouseButtonKeyCode + i, true);
        else if (button < m_PreviousActiveCount)
            input.SetKeyState(kMouseButtonKeyCode + i, false);
    }
    m_PreviousActiveCount = activeCount;

    Vector2f sum(0, 0);
    size_t summed = 0;
    Touch touch;
    for (size_t i = 0; i < touches.GetTouchCount() && touches.GetTouch(i, touch); ++i)
    {
        if (touch.type == Touch::kIndirect)
            continue;
        sum = sum + touch.position;
        ++summed;
    }
    // The pointer is the average of the touches that are not indirect: (100, 200) and (300, 400)
    // give (200, 300). With none, the manager's mouse fields stay as they are and may still cause
    // a move event below.
    if (summed > 0)
    {
        const Vector2f position = sum * (1.0f / float(summed));
        input.SetMousePosition(position);
        input.SetMouseDelta(position - m_LastMousePosition);
        input.SetMouseScrollDelta(Vector2f(0, 0));
        m_LastMousePosition = position;
    }

    const Vector2f& delta = input.GetMouseDelta();
    const Vector2f& scroll = input.GetMouseScrollDelta();
    if (delta.x * delta.x + delta.y * delta.y + scroll.x * scroll.x + scroll.y * scroll.y > kMoveThreshold)
    {
        InputEvent event;
        FillMouseEvent(touches, targets, displayIndex, event);
        event.type = kMouseEventMove;
        event.button = 0;
        // m_ButtonHeld still describes the previous call, so a drag needs the button held in both.
        // On the call that starts a press, the move goes out first and the press follows.
        if (held[0] && m_ButtonHeld[0])
            event.type = kMouseEventDrag;
        // Tested last, so button 1 decides the event when both are held.
        if (held[1] && m_ButtonHeld[1])
        {
            event.type = kMouseEventDrag;
            event.button = 1;
        }
        targets.events.QueueEvent(event);
    }

    for (int32_t button = 0; button < kButtonsWithEvents; ++button)
    {
        if (held[button] == m_ButtonHeld[button])
            continue;
        SendMouseButtonEvent(touches, targets, displayIndex, button, held[button]);
        m_ButtonHeld[button] = held[button];
    }
}

void EmulateMouseFromTouches(int32_t displayIndex)
{
    InputManager* input = GetInputManagerPtr();
    if (!input)
        return;
    // One instance serves all calls, whatever their display index.
    static MouseEmulation emulation;
    const ScreenManager* screen = GetScreenManagerPtr();
    const MouseEmulationTargets targets{*input, GetGUIEventManager(), screen ? float(screen->GetHeight()) : 0.0f};
    emulation.Emulate(GetTouchInput(), targets, displayIndex);
}
