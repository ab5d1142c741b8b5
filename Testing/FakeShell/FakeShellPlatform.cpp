// The recording shell's device facts and keyboard: fixed facts of a phone, a preferred language
// a test may set, and a keyboard that records the engine's calls and reports no input.
#include "Runtime/Player/iOS/ShellFunctions.h"
#include "Testing/FakeShell/FakeShell.h"

namespace
{
const char* g_FakePreferredLanguage = "en";
constexpr const char* kFakeFallbackFontNames[] = {"Helvetica", nullptr};

void RecordPlatformCall(const char* name)
{
    FakeShell::Get().Record(FakeShellCall{name});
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

void ShellKeyboardSetParams(int32_t, bool, bool, bool, int32_t, const char*, const char*)
{
    RecordPlatformCall("ShellKeyboardSetParams");
}

void ShellKeyboardShow()
{
    RecordPlatformCall("ShellKeyboardShow");
}

void ShellKeyboardHide()
{
    RecordPlatformCall("ShellKeyboardHide");
}

void ShellKeyboardSetText(const char*)
{
    RecordPlatformCall("ShellKeyboardSetText");
}

const uikit::String* ShellKeyboardGetText()
{
    return nullptr;
}

bool ShellKeyboardIsActive()
{
    return false;
}

bool ShellKeyboardIsDone()
{
    return false;
}

bool ShellKeyboardWasCanceled()
{
    return false;
}

void ShellKeyboardSetInputHidden(bool)
{
    RecordPlatformCall("ShellKeyboardSetInputHidden");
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
