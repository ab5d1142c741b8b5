// The engine side of KolviEngine.TouchScreenKeyboard: the script object's first field holds the
// native keyboard record of the player's on-screen keyboard; every call answers a null script
// object or record with a neutral result. Input.compositionString is the same keyboard's input
// method.
#include <string>

#include "Runtime/Player/Bindings/PlayerBindings.h"
#include "Runtime/Player/iOS/OnScreenKeyboard.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/Scripting/Bindings/NativeHandles.h"

void LinkPlayerKeyboardCalls() {}

namespace {

const KeyboardOnScreen* KeyboardOf(KolviEngine::TouchScreenKeyboard* self)
{
    return BlockOfHandle<KeyboardOnScreen>(self);
}

// Runs an operation on the record's slot and stores the slot back into the field.
template <class Operation>
void WithKeyboardSlot(KolviEngine::TouchScreenKeyboard& self, Operation operation)
{
    KeyboardOnScreen* slot = BlockOfHandle<KeyboardOnScreen>(&self);
    operation(slot);
    self.m_Ptr = sr::IntPtr(reinterpret_cast<intptr_t>(slot));
}

} // namespace

using ScriptKeyboardSettings = KolviEngine::TouchScreenKeyboard_InternalConstructorHelperArguments;

void ICALL_TouchScreenKeyboard_TouchScreenKeyboard_InternalConstructorHelper(KolviEngine::TouchScreenKeyboard* self,
                                                                             ScriptKeyboardSettings* settings,
                                                                             sr::String* text, sr::String* placeholder)
{
    if (!self || !settings)
        return;
    const TouchScreenKeyboard_InternalConstructorHelperArguments arguments{
        int32_t(settings->keyboardType), int32_t(settings->autocorrection), int32_t(settings->multiline),
        int32_t(settings->secure), int32_t(settings->alert)};
    WithKeyboardSlot(*self, [&](KeyboardOnScreen*& slot) {
        TouchScreenKeyboard_InternalConstructorHelper(slot, arguments, ToEngineString(text),
                                                      ToEngineString(placeholder));
    });
}

void ICALL_TouchScreenKeyboard_Destroy(KolviEngine::TouchScreenKeyboard* self)
{
    if (self)
        WithKeyboardSlot(*self, [](KeyboardOnScreen*& slot) { TouchScreenKeyboard_Destroy(slot); });
}

sr::String* ICALL_TouchScreenKeyboard_get_text(KolviEngine::TouchScreenKeyboard* self)
{
    return ToScriptString(TouchScreenKeyboard_GetText(KeyboardOf(self)));
}

void ICALL_TouchScreenKeyboard_set_text(KolviEngine::TouchScreenKeyboard* self, sr::String* text)
{
    TouchScreenKeyboard_SetText(KeyboardOf(self), ToEngineString(text));
}

void ICALL_TouchScreenKeyboard_set_hideInput(bool hidden)
{
    TouchScreenKeyboard_SetHideInput(hidden);
}

bool ICALL_TouchScreenKeyboard_get_active(KolviEngine::TouchScreenKeyboard* self)
{
    return TouchScreenKeyboard_GetActive(KeyboardOf(self));
}

void ICALL_TouchScreenKeyboard_set_active(KolviEngine::TouchScreenKeyboard* self, bool active)
{
    TouchScreenKeyboard_SetActive(KeyboardOf(self), active);
}

bool ICALL_TouchScreenKeyboard_get_done(KolviEngine::TouchScreenKeyboard* self)
{
    return TouchScreenKeyboard_GetDone(KeyboardOf(self));
}

bool ICALL_TouchScreenKeyboard_get_wasCanceled(KolviEngine::TouchScreenKeyboard* self)
{
    return TouchScreenKeyboard_GetWasCanceled(KeyboardOf(self));
}

sr::String* ICALL_Input_get_compositionString()
{
    // Asked at every label refresh of a focused input field: with nothing composed it answers the
    // shared empty string rather than a new script string each time.
    const std::string composition = KeyboardCompositionString();
    return composition.empty() ? sr::String::Empty().Get() : ToScriptString(composition);
}
