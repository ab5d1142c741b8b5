#pragma once
// Test support: what a widget test needs of the device beyond the recording shell's keyboard
// (which the tests link with the player's keyboard calls). The platform the player reports is a
// constant of the engine, the device's; a test may ask for a desktop player without the keyboard,
// where fields edit in place. The input method's caret position and mode are rows of the player's
// input manager, which the widget tests do not run. Replaced by name at each install (after
// whatever registered the engine's own); each install starts from a cleared table.
#include <cstdint>

#include "Host/ScriptRuntime/Core/ICall.h"
#include "ScriptAPI/ScriptTypes.h"

namespace KolviEngine::UI::Testing {

struct FakeDeviceState
{
    // The device's platform; 13, a desktop player, has no on-screen keyboard.
    int32_t platform = 8;
    // Where the field told the input method its caret is.
    Vector2 compositionCursor;
    IMECompositionMode compositionMode{};
};
inline FakeDeviceState& FakeDevice()
{
    static FakeDeviceState state;
    return state;
}
namespace FakeDeviceCalls {
inline void SetCompositionMode(IMECompositionMode mode) { FakeDevice().compositionMode = mode; }
inline void SetCompositionCursor(Vector2* position) { FakeDevice().compositionCursor = *position; }
inline int32_t Platform() { return FakeDevice().platform; }
} // namespace FakeDeviceCalls

inline void InstallFakeDevice()
{
    using namespace FakeDeviceCalls;
    FakeDevice() = FakeDeviceState();
    sr::RegisterInternalCall("KolviEngine.Input::set_imeCompositionMode", &SetCompositionMode);
    sr::RegisterInternalCall("KolviEngine.Input::INTERNAL_set_compositionCursorPos", &SetCompositionCursor);
    sr::RegisterInternalCall("KolviEngine.Application::get_platform", &Platform);
}

} // namespace KolviEngine::UI::Testing
