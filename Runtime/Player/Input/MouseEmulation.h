#pragma once
// The device has no mouse: once a frame, after the frame's touch list is built, the first three
// active touches drive mouse buttons 0 to 2, the touches' mean position drives the mouse position
// and delta, and mouse move, drag, down and up events are queued for the immediate-mode GUI as if
// a mouse had produced them. Only buttons 0 and 1 produce events. Main thread only.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Math/Vector2.h"

class GUIEventManager;
class InputManager;
class TouchInput;
struct InputEvent;

// Mouse event types of the input event record.
enum MouseEventType : int64_t
{
    kMouseEventDown = 0,
    kMouseEventUp = 1,
    kMouseEventMove = 2,
    kMouseEventDrag = 3,
};

// What the emulation reads and writes: the input manager's keys and mouse fields and the GUI
// event queue; the screen height (pixels) turns the mouse position into the events' top-left
// origin.
struct MouseEmulationTargets
{
    InputManager& input;
    GUIEventManager& events;
    float screenHeight;
};

class MouseEmulation
{
public:
    static constexpr int32_t kEmulatedButtons = 3;
    static constexpr int32_t kButtonsWithEvents = 2;

    void Emulate(const TouchInput& touches, const MouseEmulationTargets& targets, int32_t displayIndex);

private:
    void FillMouseEvent(const TouchInput& touches, const MouseEmulationTargets& targets, int32_t displayIndex,
                        InputEvent& event) const;
    void SendMouseButtonEvent(const TouchInput& touches, const MouseEmulationTargets& targets,
                              int32_t displayIndex, int32_t button, bool down) const;

    size_t m_PreviousActiveCount = 0;
    Vector2f m_LastMousePosition{0, 0};
    // The button states last reported as events.
    bool m_ButtonHeld[kButtonsWithEvents] = {false, false};
};

// The process-wide emulation over the process-wide touches, input manager and GUI queue; does
// nothing before the input manager exists. Its state lives for the process.
void EmulateMouseFromTouches(int32_t displayIndex);
