#pragma once
// Synthetic platform touches for the touch and mouse tests: a few finger handles, a main view of
// 320 x 480 points on a 640 x 960 pixel screen, and touch events built from them.
#include <vector>

#include "Runtime/Player/Input/TouchInput.h"

namespace touchtest
{
constexpr Vector2f kScreenSize(640, 960);
constexpr Vector2f kMainViewSize(320, 480);

// Stand-ins for the platform's touch and view objects: only their addresses matter.
inline const int kFingers[130] = {};
inline const void* Finger(int index)
{
    return &kFingers[index];
}
inline const int kViews[2] = {};
inline const void* const kMainView = &kViews[0];
inline const void* const kOtherView = &kViews[1];

// A touch on the main view at `location`, coming from `previous`.
inline AppTouch MakeTouch(const void* finger, int32_t phase, Vector2f location, Vector2f previous,
                          double timestamp = 1.0, int32_t tapCount = 1)
{
    AppTouch touch;
    touch.touch = finger;
    touch.view = kMainView;
    touch.phase = phase;
    touch.tapCount = tapCount;
    touch.timestamp = timestamp;
    touch.inOwnView = AppTouchLocation{location, previous, kMainViewSize};
    touch.inMainView = touch.inOwnView;
    return touch;
}

inline AppTouch MakeTouch(const void* finger, int32_t phase, Vector2f location, double timestamp = 1.0)
{
    return MakeTouch(finger, phase, location, location, timestamp);
}

// One event: the changed touches, and every touch of the event.
inline void SendEvent(TouchInput& input, const std::vector<AppTouch>& changed,
                      const std::vector<const void*>& eventTouches)
{
    input.UpdateTouches(changed.data(), changed.size(), eventTouches.data(), eventTouches.size(), kScreenSize);
}

// An event whose only touches are the changed ones.
inline void SendEvent(TouchInput& input, const std::vector<AppTouch>& changed)
{
    std::vector<const void*> eventTouches;
    for (const AppTouch& touch : changed)
        eventTouches.push_back(touch.touch);
    SendEvent(input, changed, eventTouches);
}

inline std::vector<Touch> FrameTouches(const TouchInput& input)
{
    std::vector<Touch> touches(input.GetTouchCount());
    for (size_t i = 0; i < touches.size(); ++i)
        input.GetTouch(i, touches[i]);
    return touches;
}
} // namespace touchtest
