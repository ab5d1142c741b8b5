#pragma once
// The engine's side of the scripts' on-screen keyboard. Each script keyboard holds one native
// KeyboardOnScreen (its native pointer slot); every request goes to the shell's one keyboard,
// which all script keyboards share. Opening sends the parameters at once and shows the keyboard
// at the next delivery of UI events; a scene load that replaces the scenes hides it. The
// internal calls of the script class forward to the functions below. Main thread only.
#include <cstdint>
#include <string>

// The script layer's constructor arguments; a non-zero value of the last four means true.
struct TouchScreenKeyboard_InternalConstructorHelperArguments
{
    int32_t keyboardType;
    int32_t autocorrection;
    int32_t multiline;
    int32_t secure;
    int32_t alert;
};

struct KeyboardOnScreen
{
    int32_t keyboardType = 0;
    std::string placeholder;
    bool autocorrection = false;
    bool multiline = false;
    bool secure = false;
    bool alert = false;
};

// Makes the native keyboard into the slot, hands the request to the shell and marks the show
// pending.
void TouchScreenKeyboard_InternalConstructorHelper(KeyboardOnScreen*& slot,
                                                   const TouchScreenKeyboard_InternalConstructorHelperArguments& arguments,
                                                   const std::string& text, const std::string& placeholder);
// Frees the native keyboard and clears the slot; nothing without one.
void TouchScreenKeyboard_Destroy(KeyboardOnScreen*& slot);
// Each query answers "" or false without a native keyboard, and each change does nothing then.
std::string TouchScreenKeyboard_GetText(const KeyboardOnScreen* keyboard);
void TouchScreenKeyboard_SetText(const KeyboardOnScreen* keyboard, const std::string& text);
void TouchScreenKeyboard_SetHideInput(bool hidden);
bool TouchScreenKeyboard_GetActive(const KeyboardOnScreen* keyboard);
void TouchScreenKeyboard_SetActive(const KeyboardOnScreen* keyboard, bool active);
bool TouchScreenKeyboard_GetDone(const KeyboardOnScreen* keyboard);
bool TouchScreenKeyboard_GetWasCanceled(const KeyboardOnScreen* keyboard);
// What the input method is composing on the shell's keyboard, not yet in its text; "" when nothing.
std::string KeyboardCompositionString();

// Once a frame from AppDeliverUIEvents: shows the keyboard when a show is pending.
void DeliverPendingKeyboardShow();
// Before the objects of a scene load that replaces the scenes wake up.
void HideKeyboard();
