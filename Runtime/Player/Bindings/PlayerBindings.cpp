// The engine side of KolviEngine.Time, KolviEngine.Input and KolviEngine.PlayerPrefs: the rows
// whose managers live in the player, above the scripting bridge.
#include "Runtime/Player/Bindings/PlayerBindings.h"

#include <cstring>
#include <string>

#include "Runtime/Player/Input/InputManager.h"
#include "Runtime/Player/Input/KeyCodes.h"
#include "Runtime/Player/Input/TouchInput.h"
#include "Runtime/Player/Preferences/PlayerPrefs.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"

void LinkPlayerInternalCalls()
{
    LinkPlayerPlatformServiceCalls();
    LinkPlayerNotificationCalls();
    LinkPlayerGameCenterCalls();
    LinkPlayerAdvertisementCalls();
    LinkPlayerKeyboardCalls();
}

namespace
{
// Key codes 1 to 569 are keys, 0 no key (false); anything else is refused.
bool CheckedKeyState(int32_t code, bool (InputManager::*state)(int32_t) const)
{
    if (code == 0)
        return false;
    if (code < 0 || code >= kKeyCodeCount)
        RaiseArgumentException("%s", "Invalid KeyCode enum.");
    return (GetInputManager().*state)(code);
}

// Mouse buttons 0 to 6 (negative values compare as large unsigned ones).
bool CheckedMouseButtonState(int32_t button, bool (InputManager::*state)(int32_t) const)
{
    constexpr uint32_t kLastMouseButton = 6;
    if (uint32_t(button) > kLastMouseButton)
        RaiseArgumentException("%s", "Invalid mouse button index.");
    return (GetInputManager().*state)(kMouseButtonKeyCode + button);
}
} // namespace

// KolviEngine.Time

float ICALL_Time_get_time()
{
    return float(GetTimeManager().GetCurTime());
}

float ICALL_Time_get_timeSinceLevelLoad()
{
    return float(GetTimeManager().GetTimeSinceLevelLoad());
}

float ICALL_Time_get_deltaTime()
{
    return GetTimeManager().GetDeltaTime();
}

float ICALL_Time_get_unscaledTime()
{
    return float(GetTimeManager().GetUnscaledTime());
}

float ICALL_Time_get_unscaledDeltaTime()
{
    return float(GetTimeManager().GetUnscaledDeltaTime());
}

float ICALL_Time_get_smoothDeltaTime()
{
    return GetTimeManager().GetSmoothDeltaTime();
}

float ICALL_Time_get_timeScale()
{
    return GetTimeManager().GetTimeScale();
}

int32_t ICALL_Time_get_frameCount()
{
    return GetTimeManager().GetFrameCount();
}

float ICALL_Time_get_realtimeSinceStartup()
{
    return float(GetTimeManager().GetRealtimeSinceStartup());
}

// KolviEngine.Input

bool ICALL_Input_GetKeyUpInt(int32_t code)
{
    return CheckedKeyState(code, &InputManager::GetKeyUp);
}

bool ICALL_Input_GetKeyDownInt(int32_t code)
{
    return CheckedKeyState(code, &InputManager::GetKeyDown);
}

float ICALL_Input_GetAxis(sr::String* name)
{
    return GetInputManager().GetAxis(ToEngineString(name));
}

float ICALL_Input_GetAxisRaw(sr::String* name)
{
    return GetInputManager().GetAxisRaw(ToEngineString(name));
}

bool ICALL_Input_GetButton(sr::String* name)
{
    return GetInputManager().GetButton(ToEngineString(name));
}

bool ICALL_Input_GetButtonDown(sr::String* name)
{
    return GetInputManager().GetButtonDown(ToEngineString(name));
}

bool ICALL_Input_GetButtonUp(sr::String* name)
{
    return GetInputManager().GetButtonUp(ToEngineString(name));
}

bool ICALL_Input_GetMouseButton(int32_t button)
{
    return CheckedMouseButtonState(button, &InputManager::GetKey);
}

bool ICALL_Input_GetMouseButtonDown(int32_t button)
{
    return CheckedMouseButtonState(button, &InputManager::GetKeyDown);
}

bool ICALL_Input_GetMouseButtonUp(int32_t button)
{
    return CheckedMouseButtonState(button, &InputManager::GetKeyUp);
}

void ICALL_Input_INTERNAL_get_mousePosition(KolviEngine::Vector3* value)
{
    const Vector2f& position = GetInputManager().GetMousePosition();
    *value = KolviEngine::Vector3{position.x, position.y, 0.0f};
}

void ICALL_Input_INTERNAL_get_mouseScrollDelta(KolviEngine::Vector2* value)
{
    const Vector2f& delta = GetInputManager().GetMouseScrollDelta();
    *value = KolviEngine::Vector2{delta.x, delta.y};
}

// This platform has no mouse.
bool ICALL_Input_get_mousePresent()
{
    return false;
}

void ICALL_Input_INTERNAL_get_acceleration(KolviEngine::Vector3* value)
{
    *value = ToScriptVector3(GetTouchInput().GetAcceleration());
}

void ICALL_Input_INTERNAL_CALL_GetTouch(int32_t index, KolviEngine::Touch* value)
{
    const TouchInput& touches = GetTouchInput();
    if (index < 0 || size_t(index) >= touches.GetTouchCount())
        RaiseArgumentException("%s", "Index out of bounds.");
    Touch touch;
    if (!touches.GetTouch(size_t(index), touch))
        RaiseEngineException("%s", "Internal error.");
    static_assert(sizeof(touch) == sizeof(*value));
    std::memcpy(static_cast<void*>(value), &touch, sizeof(touch));
}

int32_t ICALL_Input_get_touchCount()
{
    return int32_t(GetTouchInput().GetTouchCount());
}

void ICALL_Input_set_imeCompositionMode(KolviEngine::IMECompositionMode mode)
{
    GetInputManager().SetIMECompositionMode(int32_t(mode));
}

void ICALL_Input_INTERNAL_set_compositionCursorPos(KolviEngine::Vector2* value)
{
    GetInputManager().SetCompositionCursorPosition(Vector2f(value->x, value->y));
}

// KolviEngine.PlayerPrefs

bool ICALL_PlayerPrefs_TrySetInt(sr::String* key, int32_t value)
{
    return PlayerPrefsSetInt(ToEngineString(key), value);
}

bool ICALL_PlayerPrefs_TrySetFloat(sr::String* key, float value)
{
    return PlayerPrefsSetFloat(ToEngineString(key), value);
}

bool ICALL_PlayerPrefs_TrySetSetString(sr::String* key, sr::String* value)
{
    return PlayerPrefsSetString(ToEngineString(key), ToEngineString(value));
}

int32_t ICALL_PlayerPrefs_GetInt(sr::String* key, int32_t defaultValue)
{
    return PlayerPrefsGetInt(ToEngineString(key), defaultValue);
}

float ICALL_PlayerPrefs_GetFloat(sr::String* key, float defaultValue)
{
    return PlayerPrefsGetFloat(ToEngineString(key), defaultValue);
}

sr::String* ICALL_PlayerPrefs_GetString(sr::String* key, sr::String* defaultValue)
{
    return ToScriptString(PlayerPrefsGetString(ToEngineString(key), ToEngineString(defaultValue)));
}

bool ICALL_PlayerPrefs_HasKey(sr::String* key)
{
    return PlayerPrefsHasKey(ToEngineString(key));
}
