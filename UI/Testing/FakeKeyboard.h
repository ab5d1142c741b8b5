#pragma once
// Test support: the device's on-screen keyboard and the input method's composition as a table
// the test fills, and the platform the player reports (the device's, or one without the keyboard
// where fields edit in place). The engine's calls are replaced by name at each install (after
// whatever registered the engine's own); each install starts from a cleared table.
#include <string>

#include "Host/ScriptRuntime/Core/ICall.h"
#include "ScriptAPI/ScriptTypes.h"

namespace KolviEngine::UI::Testing {

// The device keyboard as a table: what the field opened it with, and what the user has typed.
struct FakeKeyboardState
{
    bool open = false;
    uint32_t keyboardType = 0;
    bool multiline = false, secure = false, hideInput = false;
    std::u16string text;
    bool active = false, done = false, canceled = false;
    // What the input method is still composing, and where it was told the caret is.
    std::u16string composition;
    Vector2 compositionCursor;
    // The device's platform; 13, a desktop player, has no on-screen keyboard.
    int32_t platform = 8;
};
inline FakeKeyboardState& FakeKeyboard()
{
    static FakeKeyboardState state;
    return state;
}
namespace FakeKeyboardCalls {
inline void Construct(TouchScreenKeyboard*, TouchScreenKeyboard_InternalConstructorHelperArguments* arguments, sr::String* text,
               sr::String*)
{
    FakeKeyboardState& k = FakeKeyboard();
    k.open = k.active = true;
    k.keyboardType = arguments->keyboardType;
    k.multiline = arguments->multiline != 0;
    k.secure = arguments->secure != 0;
    k.text = text ? std::u16string(text->View()) : std::u16string();
}
inline void Destroy(TouchScreenKeyboard*) {}
inline sr::String* GetText(TouchScreenKeyboard*) { return sr::Autorelease(sr::String::New(FakeKeyboard().text)); }
inline void SetText(TouchScreenKeyboard*, sr::String* text)
{
    FakeKeyboard().text = text ? std::u16string(text->View()) : std::u16string();
}
inline void SetHideInput(bool hidden) { FakeKeyboard().hideInput = hidden; }
inline bool GetActive(TouchScreenKeyboard*) { return FakeKeyboard().active; }
inline void SetActive(TouchScreenKeyboard*, bool active) { FakeKeyboard().active = active; }
inline bool GetDone(TouchScreenKeyboard*) { return FakeKeyboard().done; }
inline bool GetWasCanceled(TouchScreenKeyboard*) { return FakeKeyboard().canceled; }
inline sr::String* Composition()
{
    return FakeKeyboard().composition.empty() ? nullptr : sr::Autorelease(sr::String::New(FakeKeyboard().composition));
}
inline void SetCompositionMode(IMECompositionMode) {}
inline void SetCompositionCursor(Vector2* position) { FakeKeyboard().compositionCursor = *position; }
inline int32_t Platform() { return FakeKeyboard().platform; }
} // namespace FakeKeyboardCalls

inline void InstallFakeKeyboard()
{
    using namespace FakeKeyboardCalls;
    FakeKeyboard() = FakeKeyboardState();
    sr::RegisterInternalCall("KolviEngine.TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper", &Construct);
    sr::RegisterInternalCall("KolviEngine.TouchScreenKeyboard::Destroy", &Destroy);
    sr::RegisterInternalCall("KolviEngine.TouchScreenKeyboard::get_text", &GetText);
    sr::RegisterInternalCall("KolviEngine.TouchScreenKeyboard::set_text", &SetText);
    sr::RegisterInternalCall("KolviEngine.TouchScreenKeyboard::set_hideInput", &SetHideInput);
    sr::RegisterInternalCall("KolviEngine.TouchScreenKeyboard::get_active", &GetActive);
    sr::RegisterInternalCall("KolviEngine.TouchScreenKeyboard::set_active", &SetActive);
    sr::RegisterInternalCall("KolviEngine.TouchScreenKeyboard::get_done", &GetDone);
    sr::RegisterInternalCall("KolviEngine.TouchScreenKeyboard::get_wasCanceled", &GetWasCanceled);
    sr::RegisterInternalCall("KolviEngine.Input::get_compositionString", &Composition);
    sr::RegisterInternalCall("KolviEngine.Input::set_imeCompositionMode", &SetCompositionMode);
    sr::RegisterInternalCall("KolviEngine.Input::INTERNAL_set_compositionCursorPos", &SetCompositionCursor);
    sr::RegisterInternalCall("KolviEngine.Application::get_platform", &Platform);
}

} // namespace KolviEngine::UI::Testing
