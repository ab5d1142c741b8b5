/*
 * Connects script keyboards to the one keyboard of the shell. The native object keeps the
 * request's options, while the text lives in the shell and is read and written there. In most
 * functions the pointer serves just as a gate: null ends the call, and otherwise the shell answers
 * for whichever keyboard is showing. Construction leaves a pending flag that
 * DeliverPendingKeyboardShow consumes later.
 */
#include "Runtime/Player/iOS/OnScreenKeyboard.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Player/iOS/ShellFunctions.h"
#include "Runtime/Player/iOS/SystemInfo.h"

namespace
{
bool g_KeyboardShowPending = false;
} // namespace

void TouchScreenKeyboard_InternalConstructorHelper(KeyboardOnScreen*& slot,
                                                   const TouchScreenKeyboard_InternalConstructorHelperArguments& arguments,
                                                   const std::string& text, const std::string& placeholder)
{
    // A slot that is constructed again would otherwise lose its old object without freeing it.
    TouchScreenKeyboard_Destroy(slot);
    KeyboardOnScreen* keyboard = KV_NEW(KeyboardOnScreen, kMemDefault);
    keyboard->keyboardType = arguments.keyboardType;
    keyboard->placeholder = placeholder;
    keyboard->autocorrection = arguments.autocorrection != 0;
    keyboard->multiline = arguments.multiline != 0;
    keyboard->secure = arguments.secure != 0;
    keyboard->alert = arguments.alert != 0;
    slot = keyboard;
    ShellKeyboardSetParams(keyboard->keyboardType, keyboard->autocorrection, keyboard->multiline, keyboard->secure,
                           keyboard->alert ? 1 : 0, text.c_str(), keyboard->placeholder.c_str());
    // Several constructions before the next delivery end in a single show, with the parameters
    // sent last.
    g_KeyboardShowPending = true;
}

void TouchScreenKeyboard_Destroy(KeyboardOnScreen*& slot)
{
    if (!slot)
        return;
    KV_DELETE(slot, kMemDefault);
    slot = nullptr;
}

std::string TouchScreenKeyboard_GetText(const KeyboardOnScreen* keyboard)
{
    return keyboard ? PlatformStringToString(ShellKeyboardGetText()) : std::string();
}

void TouchScreenKeyboard_SetText(const KeyboardOnScreen* keyboard, const std::string& text)
{
    if (keyboard)
        ShellKeyboardSetText(text.c_str());
}

void TouchScreenKeyboard_SetHideInput(bool hidden)
{
    ShellKeyboardSetInputHidden(hidden);
}

bool TouchScreenKeyboard_GetActive(const KeyboardOnScreen* keyboard)
{
    return keyboard && ShellKeyboardIsActive();
}

void TouchScreenKeyboard_SetActive(const KeyboardOnScreen* keyboard, bool active)
{
    if (!keyboard)
        return;
    // Takes effect at once, unlike construction, which waits for the next delivery.
    if (active)
        ShellKeyboardShow();
    else
        ShellKeyboardHide();
}

bool TouchScreenKeyboard_GetDone(const KeyboardOnScreen* keyboard)
{
    return keyboard && ShellKeyboardIsDone();
}

bool TouchScreenKeyboard_GetWasCanceled(const KeyboardOnScreen* keyboard)
{
    return keyboard && ShellKeyboardWasCanceled();
}

std::string KeyboardCompositionString()
{
    return PlatformStringToString(ShellKeyboardGetComposition());
}

void DeliverPendingKeyboardShow()
{
    if (!g_KeyboardShowPending)
        return;
    // Lowered before the call, so a request made while the shell shows the keyboard stays pending
    // for the next delivery.
    g_KeyboardShowPending = false;
    ShellKeyboardShow();
}

void HideKeyboard()
{
    ShellKeyboardHide();
}
