#pragma once
// Test support: the player's input, screen and unscaled clock as a table the test fills. The
// engine's calls are replaced by name at each install (after whatever registered the engine's
// own), and each test starts from a cleared table (a 1000 by 800 screen, no touches, the mouse at
// the origin, nothing pressed, time 0).
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Host/ScriptRuntime/Core/ICall.h"
#include "ScriptAPI/ScriptTypes.h"

namespace KolviEngine::UI::Testing {

struct FakeInputState
{
    std::vector<Touch> touches;
    Vector2 mousePosition;
    Vector2 scrollDelta;
    std::set<int32_t> mouseDown, mouseHeld, mouseUp;
    std::map<std::string, float> axes;
    std::set<std::string> buttonsDown;
    float unscaledTime = 0;
    int32_t screenWidth = 1000, screenHeight = 800;
    // A screen that does not know its density reports 0.
    float screenDpi = 0;

    // A touch of finger 0 at the point in the phase (0 began, 1 moved, 3 ended).
    void AddTouch(float x, float y, int32_t phase, int32_t fingerId = 0)
    {
        KolviEngine::Touch touch;
        touch.m_FingerId = fingerId;
        touch.m_Position = Vector2(x, y);
        touch.m_Phase = phase;
        touches.push_back(touch);
    }
    // What went down or up lasts one frame.
    void EndFrame()
    {
        touches.clear();
        mouseDown.clear();
        mouseUp.clear();
        buttonsDown.clear();
        scrollDelta = Vector2();
    }
};

inline FakeInputState& FakeInput()
{
    static FakeInputState state;
    return state;
}

namespace FakeInputCalls {
inline std::string NameOf(sr::String* name) { return name ? name->ToUtf8() : std::string(); }
inline int32_t TouchCount() { return int32_t(FakeInput().touches.size()); }
inline void GetTouch(int32_t index, KolviEngine::Touch* touch) { *touch = FakeInput().touches.at(size_t(index)); }
inline void MousePosition(Vector3* position) { *position = FakeInput().mousePosition.ToVector3(); }
inline void ScrollDelta(Vector2* delta) { *delta = FakeInput().scrollDelta; }
inline bool MousePresent() { return false; }
inline bool MouseButton(int32_t button) { return FakeInput().mouseHeld.contains(button); }
inline bool MouseButtonDown(int32_t button) { return FakeInput().mouseDown.contains(button); }
inline bool MouseButtonUp(int32_t button) { return FakeInput().mouseUp.contains(button); }
inline float AxisRaw(sr::String* name)
{
    const auto axis = FakeInput().axes.find(NameOf(name));
    return axis == FakeInput().axes.end() ? 0.0f : axis->second;
}
inline bool ButtonDown(sr::String* name) { return FakeInput().buttonsDown.contains(NameOf(name)); }
inline float UnscaledTime() { return FakeInput().unscaledTime; }
inline int32_t ScreenWidth() { return FakeInput().screenWidth; }
inline int32_t ScreenHeight() { return FakeInput().screenHeight; }
inline float ScreenDpi() { return FakeInput().screenDpi; }
} // namespace FakeInputCalls

inline void InstallFakeInput()
{
    using namespace FakeInputCalls;
    sr::RegisterInternalCall("KolviEngine.Input::get_touchCount", &TouchCount);
    sr::RegisterInternalCall("KolviEngine.Input::INTERNAL_CALL_GetTouch", &GetTouch);
    sr::RegisterInternalCall("KolviEngine.Input::INTERNAL_get_mousePosition", &MousePosition);
    sr::RegisterInternalCall("KolviEngine.Input::INTERNAL_get_mouseScrollDelta", &ScrollDelta);
    sr::RegisterInternalCall("KolviEngine.Input::get_mousePresent", &MousePresent);
    sr::RegisterInternalCall("KolviEngine.Input::GetMouseButton", &MouseButton);
    sr::RegisterInternalCall("KolviEngine.Input::GetMouseButtonDown", &MouseButtonDown);
    sr::RegisterInternalCall("KolviEngine.Input::GetMouseButtonUp", &MouseButtonUp);
    sr::RegisterInternalCall("KolviEngine.Input::GetAxisRaw", &AxisRaw);
    sr::RegisterInternalCall("KolviEngine.Input::GetButtonDown", &ButtonDown);
    sr::RegisterInternalCall("KolviEngine.Time::get_unscaledTime", &UnscaledTime);
    sr::RegisterInternalCall("KolviEngine.Screen::get_width", &ScreenWidth);
    sr::RegisterInternalCall("KolviEngine.Screen::get_height", &ScreenHeight);
    sr::RegisterInternalCall("KolviEngine.Screen::get_dpi", &ScreenDpi);
    FakeInput() = FakeInputState();
}

} // namespace KolviEngine::UI::Testing
