// The recording shell's device facts and keyboard: fixed facts of a phone, a preferred language
// a test may set, and a keyboard that records the engine's calls and shows what a test types,
// composes, accepts or cancels on it (FakeShell::TypeOnKeyboard and the rest).
#include "Runtime/Player/iOS/ShellFunctions.h"
#include "Testing/FakeShell/FakeShell.h"

#include <string>

#include "Host/UIKit/PlatformString.h"

namespace
{
const char* g_FakePreferredLanguage = "en";
constexpr const char* kFakeFallbackFontNames[] = {"Helvetica", nullptr};

// The keyboard's answers, kept until the next call as the platform's autoreleased strings are.
uikit::String g_KeyboardText, g_KeyboardComposition;

void RecordPlatformCall(const char* name)
{
    FakeShell::Get().Record(FakeShellCall{name});
}

const uikit::String* KeptPlatformString(uikit::String& kept, const std::string& utf8)
{
    kept = uikit::String::FromUTF8(utf8).value_or(uikit::String());
    return &kept;
}
} // namespace

void SetFakeShellPreferredLanguage(const char* tag)
{
    g_FakePreferredLanguage = tag;
}

extern "C" {
const char* ShellDocumentsPath()
{
    return "/tmp/Documents";
}

const char* ShellDeviceModel()
{
    return "iPhone6,1";
}

const char* ShellDeviceIdentifier()
{
    return "00000000-0000-0000-0000-000000000000";
}

const char* ShellSystemName()
{
    return "iPhone OS";
}

const char* ShellSystemVersion()
{
    return "9.1";
}

const char* ShellPreferredLanguage()
{
    return g_FakePreferredLanguage;
}

uint32_t ShellProcessorCount()
{
    return 2;
}

const char* const* ShellFallbackFontNames()
{
    return kFakeFallbackFontNames;
}

void ShellKeyboardSetParams(int32_t keyboardType, bool autocorrection, bool multiline, bool secure, int32_t alert,
                            const char* text, const char* placeholder)
{
    RecordPlatformCall("ShellKeyboardSetParams");
    FakeShellKeyboard request;
    request.keyboardType = keyboardType;
    request.autocorrection = autocorrection;
    request.multiline = multiline;
    request.secure = secure;
    request.alert = alert == 1;
    request.initialText = text ? text : "";
    request.placeholder = placeholder ? placeholder : "";
    FakeShell::Get().RequestKeyboard(request);
}

void ShellKeyboardShow()
{
    RecordPlatformCall("ShellKeyboardShow");
    FakeShell::Get().SetKeyboardShown(true);
}

void ShellKeyboardHide()
{
    RecordPlatformCall("ShellKeyboardHide");
    FakeShell::Get().SetKeyboardShown(false);
}

void ShellKeyboardSetText(const char* text)
{
    RecordPlatformCall("ShellKeyboardSetText");
    FakeShell::Get().SetKeyboardText(text ? text : "");
}

const uikit::String* ShellKeyboardGetText()
{
    const FakeShellKeyboard keyboard = FakeShell::Get().GetKeyboard();
    if (!keyboard.requested)
        return nullptr;
    return KeptPlatformString(g_KeyboardText, keyboard.canceled ? keyboard.initialText : keyboard.text);
}

bool ShellKeyboardIsActive()
{
    return FakeShell::Get().GetKeyboard().active;
}

bool ShellKeyboardIsDone()
{
    return FakeShell::Get().GetKeyboard().done;
}

bool ShellKeyboardWasCanceled()
{
    return FakeShell::Get().GetKeyboard().canceled;
}

void ShellKeyboardSetInputHidden(bool hidden)
{
    RecordPlatformCall("ShellKeyboardSetInputHidden");
    FakeShell::Get().SetKeyboardInputHidden(hidden);
}

const uikit::String* ShellKeyboardGetComposition()
{
    std::string composition;
    if (!FakeShell::Get().ReadKeyboardComposition(composition))
        return nullptr;
    return KeptPlatformString(g_KeyboardComposition, composition);
}
}

// Advertisements: the releases are recorded (the ads service's answers are the application
// shell's AdvertisementService.cpp).
void ShellDestroyBanner(void*)
{
    RecordPlatformCall("ShellDestroyBanner");
}

void ShellDestroyInterstitial(void*)
{
    RecordPlatformCall("ShellDestroyInterstitial");
}
