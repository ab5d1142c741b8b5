// The engine side of KolviEngine.QualitySettings, KolviEngine.Screen, the device identifier of
// KolviEngine.SystemInfo and the KolviEngine.Application rows whose managers and platform
// services live in the player.
#include "Runtime/Player/Bindings/PlayerBindings.h"
#include "Runtime/Player/Input/InputManager.h"
#include "Runtime/Player/Screen/ScreenManager.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Player/iOS/CameraAuthorization.h"
#include "Runtime/Player/iOS/EntryPoints.h"
#include "Runtime/Player/iOS/PlatformQueries.h"
#include "Runtime/Player/iOS/SystemInfo.h"
#include "Runtime/Scripting/Bindings/BindingRoutines.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/Scripting/Bindings/NativeHandles.h"

void LinkPlayerPlatformServiceCalls() {}

sr::String* ICALL_SystemInfo_get_deviceUniqueIdentifier()
{
    return ToScriptString(GetDeviceUniqueIdentifier());
}

// KolviEngine.QualitySettings

sr::Array<sr::Ref<sr::String>>* ICALL_QualitySettings_get_names()
{
    return sr::Autorelease(ToScriptingStringArray(GetQualitySettings().GetNames()));
}

void ICALL_QualitySettings_SetQualityLevel(int32_t level, bool applyExpensiveChanges)
{
    GetQualitySettings().SetCurrentIndex(level, applyExpensiveChanges);
}

void ICALL_QualitySettings_set_shadowDistance(float distance)
{
    GetQualitySettings().SetShadowDistance(distance);
}

void ICALL_QualitySettings_set_antiAliasing(int32_t samples)
{
    GetQualitySettings().SetAntiAliasing(samples);
}

// KolviEngine.GL

// The event number goes to every registered rendering plugin's render event.
void ICALL_GL_IssuePluginEvent(int32_t eventId)
{
    SendPluginRenderEvent(eventId);
}

// KolviEngine.Screen

int32_t ICALL_Screen_get_width()
{
    return GetScreenManager().GetWidth();
}

int32_t ICALL_Screen_get_height()
{
    return GetScreenManager().GetHeight();
}

KolviEngine::Resolution ICALL_Screen_get_currentResolution()
{
    const ScreenResolution resolution = GetScreenManager().GetCurrentResolution();
    return KolviEngine::Resolution{resolution.width, resolution.height, resolution.refreshRate};
}

void ICALL_Screen_SetResolution(int32_t width, int32_t height, bool fullscreen, int32_t preferredRefreshRate)
{
    GetScreenManager().RequestResolution(width, height, fullscreen ? 1 : 0, preferredRefreshRate);
}

float ICALL_Screen_get_dpi()
{
    return GetScreenManager().GetDPI();
}

void ICALL_Screen_set_sleepTimeout(int32_t timeout)
{
    GetScreenManager().SetSleepTimeout(timeout);
}

// KolviEngine.Application

void ICALL_Application_Quit()
{
    GetInputManager().SetShouldQuit(true);
}

void ICALL_Application_CancelQuit()
{
    GetInputManager().SetShouldQuit(false);
}

bool ICALL_Application_get_isQuitForced()
{
    const InputManager* input = GetInputManagerPtr();
    return input && input->IsQuitForced();
}

sr::String* ICALL_Application_get_absoluteURL()
{
    return ToScriptString(GetPlayerSettings().GetAbsoluteURL());
}

sr::String* ICALL_Application_get_productName()
{
    return ToScriptString(GetPlayerSettings().productName);
}

void ICALL_Application_OpenURL(sr::String* url)
{
    OpenURL(ToEngineString(url).c_str());
}

int32_t ICALL_Application_get_internetReachability()
{
    return GetInternetReachability();
}

// While another request is pending the script layer still gets an operation, one without an
// engine side.
KolviEngine::AsyncOperation* ICALL_Application_RequestUserAuthorization(KolviEngine::UserAuthorization mode)
{
    if (AsyncOperation* request = RequestUserAuthorization(int32_t(mode)))
        return WrapAsyncOperation(request);
    return sr::Autorelease(sr::New<KolviEngine::AsyncOperation>());
}
