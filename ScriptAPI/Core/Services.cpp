/*
 * Forwards the script-facing calls for resources, time, input, random numbers and scenes to the
 * engine's internal calls. Scalars and references are returned as the call gives them, while
 * struct results such as vectors, touches and scenes come through sr::CallWithResult. The only
 * state held here is the static scene-unloaded delegate: scripts add and remove handlers, and
 * Internal_SceneUnloaded runs them when the engine calls it. The registration blocks describe
 * Touch, Scene and SceneManager to the script runtime, so their name strings must keep matching
 * what is looked up.
 */
#include "ScriptAPI/Core/Services.h"

#include <algorithm>

#include "ScriptAPI/InternalCalls.h"

namespace KolviEngine {

namespace Calls = InternalCalls;

sr::Ref<Object> Resources::Load(sr::String* path, sr::Type* type)
{
    return Calls::Resources_Load(path, type);
}

sr::Ref<Object> Resources::Load(sr::String* path)
{
    // Asking for the base type Object leaves the path alone to decide the result; callers needing
    // a particular class use an overload that takes a type.
    return Load(path, sr::TypeOf<Object>());
}

sr::Ref<AsyncOperation> Resources::UnloadUnusedAssets()
{
    return Calls::Resources_UnloadUnusedAssets();
}

float Time::get_time()
{
    return Calls::Time_get_time();
}

float Time::get_timeSinceLevelLoad()
{
    return Calls::Time_get_timeSinceLevelLoad();
}

// The fields add up to the 68 bytes of the record: three two-float vectors take 24 and the eleven
// four-byte fields take 44. The engine fills this record in GetTouch, so a field added, dropped or
// resized on one side alone would shift those behind it.
KV_STRUCT(Touch, "KolviEngine", "Touch", kEngineAssembly)
{
    KV_F(m_FingerId).Private();
    KV_F(m_Position).Private();
    KV_F(m_RawPosition).Private();
    KV_F(m_PositionDelta).Private();
    KV_F(m_TimeDelta).Private();
    KV_F(m_TapCount).Private();
    KV_F(m_Phase).Private();
    KV_F(m_Type).Private();
    KV_F(m_Pressure).Private();
    KV_F(m_MaximumPossiblePressure).Private();
    KV_F(m_Radius).Private();
    KV_F(m_RadiusVariance).Private();
    KV_F(m_AltitudeAngle).Private();
    KV_F(m_AzimuthAngle).Private();
}

bool Input::GetKeyDownInt(int32_t keyCode)
{
    return Calls::Input_GetKeyDownInt(keyCode);
}

bool Input::GetKeyDown(KeyCode key)
{
    // KeyCode has int32_t as its underlying type, so the cast keeps the number, and this gives the
    // same answer as GetKeyDownInt for that number.
    return Calls::Input_GetKeyDownInt(int32_t(key));
}

bool Input::GetKeyUp(KeyCode key)
{
    return Calls::Input_GetKeyUpInt(int32_t(key));
}

float Input::GetAxis(sr::String* axisName)
{
    return Calls::Input_GetAxis(axisName);
}

float Input::GetAxisRaw(sr::String* axisName)
{
    return Calls::Input_GetAxisRaw(axisName);
}

bool Input::GetButton(sr::String* buttonName)
{
    return Calls::Input_GetButton(buttonName);
}

bool Input::GetButtonDown(sr::String* buttonName)
{
    return Calls::Input_GetButtonDown(buttonName);
}

bool Input::GetButtonUp(sr::String* buttonName)
{
    return Calls::Input_GetButtonUp(buttonName);
}

bool Input::GetMouseButton(int32_t button)
{
    return Calls::Input_GetMouseButton(button);
}

bool Input::GetMouseButtonDown(int32_t button)
{
    return Calls::Input_GetMouseButtonDown(button);
}

bool Input::GetMouseButtonUp(int32_t button)
{
    return Calls::Input_GetMouseButtonUp(button);
}

Vector3 Input::get_mousePosition()
{
    return sr::CallWithResult<Calls::Input_INTERNAL_get_mousePosition>();
}

Vector2 Input::get_mouseScrollDelta()
{
    return sr::CallWithResult<Calls::Input_INTERNAL_get_mouseScrollDelta>();
}

bool Input::get_mousePresent()
{
    return Calls::Input_get_mousePresent();
}

Vector3 Input::get_acceleration()
{
    return sr::CallWithResult<Calls::Input_INTERNAL_get_acceleration>();
}

int32_t Input::get_touchCount()
{
    return Calls::Input_get_touchCount();
}

Touch Input::GetTouch(int32_t index)
{
    // The index is passed on unchecked; the range check and its exception belong to the engine
    // call.
    return sr::CallWithResult<Calls::Input_INTERNAL_CALL_GetTouch>(index);
}

sr::Ref<sr::Array<Touch>> Input::get_touches()
{
    const int32_t count = get_touchCount();
    // The count is clamped before the unsigned cast, because a count of -1 would otherwise become
    // the largest uintptr_t and be asked for as an array length. The loop below may use the
    // unclamped count, since it runs zero times for a negative one.
    sr::Ref<sr::Array<Touch>> touches = sr::Array<Touch>::New(uintptr_t(std::max(count, 0)));
    for (int32_t i = 0; i < count; ++i)
        (*touches)[uintptr_t(i)] = GetTouch(i);
    return touches;
}

void Input::set_imeCompositionMode(IMECompositionMode mode)
{
    Calls::Input_set_imeCompositionMode(mode);
}

sr::Ref<sr::String> Input::get_compositionString()
{
    return Calls::Input_get_compositionString();
}

void Input::set_compositionCursorPos(const Vector2& position)
{
    // The internal call takes a pointer to a mutable vector, so it gets a local copy and the
    // caller's const value cannot be changed through it.
    Vector2 copy = position;
    Calls::Input_INTERNAL_set_compositionCursorPos(&copy);
}

float Time::get_deltaTime()
{
    return Calls::Time_get_deltaTime();
}

float Time::get_unscaledTime()
{
    return Calls::Time_get_unscaledTime();
}

float Time::get_unscaledDeltaTime()
{
    return Calls::Time_get_unscaledDeltaTime();
}

float Time::get_smoothDeltaTime()
{
    return Calls::Time_get_smoothDeltaTime();
}

float Time::get_timeScale()
{
    return Calls::Time_get_timeScale();
}

int32_t Time::get_frameCount()
{
    return Calls::Time_get_frameCount();
}

float Time::get_realtimeSinceStartup()
{
    return Calls::Time_get_realtimeSinceStartup();
}

float Random::get_value()
{
    return Calls::Random_get_value();
}

float Random::Range(float min, float max)
{
    return Calls::Random_Range(min, max);
}

int32_t Random::Range(int32_t min, int32_t max)
{
    // The argument types choose the overload: Range(0, 10) draws an integer and excludes 10,
    // Range(0.0f, 10.0f) draws a float, and a mix such as Range(0, 1.0f) is ambiguous and does not
    // compile.
    return Calls::Random_RandomRangeInt(min, max);
}

Vector3 Random::get_insideUnitSphere()
{
    return sr::CallWithResult<Calls::Random_INTERNAL_get_insideUnitSphere>();
}

Vector3 Random::get_onUnitSphere()
{
    return sr::CallWithResult<Calls::Random_INTERNAL_get_onUnitSphere>();
}

Quaternion Random::get_rotation()
{
    return sr::CallWithResult<Calls::Random_INTERNAL_get_rotation>();
}

} // namespace KolviEngine

namespace KolviEngine::SceneManagement {

namespace Calls = InternalCalls;

KV_STRUCT(Scene, "KolviEngine.SceneManagement", "Scene", kEngineAssembly)
{
    // The handle is what the name and build index calls pass to the engine, so both are looked up
    // afresh at each call instead of being stored in the Scene.
    KV_F(m_Handle).Private();
}

KV_REFLECT(SceneManager, "KolviEngine.SceneManagement", "SceneManager", kEngineAssembly)
{
    b.Static("sceneUnloaded", &SceneManager::s_SceneUnloaded).Private();
    // The engine finds this method by its registered name, so renaming it would cut the event off
    // without a compile error.
    KV_M(Internal_SceneUnloaded);
}

// Null until the first handler is added; afterwards it holds all handlers combined into one
// delegate.
sr::StaticRef<SceneUnloadedDelegate> SceneManager::s_SceneUnloaded;

sr::Ref<sr::String> Scene::get_name() const
{
    return Calls::SceneManagement_Scene_GetNameInternal(m_Handle);
}

int32_t Scene::get_buildIndex() const
{
    return Calls::SceneManagement_Scene_GetBuildIndexInternal(m_Handle);
}

Scene SceneManager::GetActiveScene()
{
    return sr::CallWithResult<Calls::SceneManagement_SceneManager_INTERNAL_CALL_GetActiveScene>();
}

void SceneManager::LoadScene(sr::String* name, LoadSceneMode mode)
{
    // A load by name passes -1 as the index, and a load by index passes a null name. The final
    // flag is true for both LoadScene overloads and false for LoadSceneAsync, which is the only
    // difference from the asynchronous load by name besides the operation being dropped here.
    Calls::SceneManagement_SceneManager_LoadSceneAsyncNameIndexInternal(name, -1, mode == LoadSceneMode::Additive,
                                                                        true);
}

void SceneManager::LoadScene(int32_t buildIndex, LoadSceneMode mode)
{
    Calls::SceneManagement_SceneManager_LoadSceneAsyncNameIndexInternal(nullptr, buildIndex,
                                                                        mode == LoadSceneMode::Additive, true);
}

sr::Ref<AsyncOperation> SceneManager::LoadSceneAsync(sr::String* name, LoadSceneMode mode)
{
    return Calls::SceneManagement_SceneManager_LoadSceneAsyncNameIndexInternal(name, -1,
                                                                               mode == LoadSceneMode::Additive, false);
}

bool SceneManager::UnloadScene(sr::String* name)
{
    return Calls::SceneManagement_SceneManager_UnloadSceneNameIndexInternal(name, -1);
}

void SceneManager::add_sceneUnloaded(const sr::Ref<SceneUnloadedDelegate>& handler)
{
    s_SceneUnloaded = SceneUnloadedDelegate::Combine(s_SceneUnloaded, handler);
}

void SceneManager::remove_sceneUnloaded(const sr::Ref<SceneUnloadedDelegate>& handler)
{
    s_SceneUnloaded = SceneUnloadedDelegate::Remove(s_SceneUnloaded, handler);
}

void SceneManager::Internal_SceneUnloaded(Scene scene)
{
    // The local reference keeps the delegate alive during the call, so a handler that removes
    // itself, even the last one, cannot free what is being invoked. Without handlers the reference
    // is null and nothing runs.
    if (const sr::Ref<SceneUnloadedDelegate> handlers = s_SceneUnloaded)
        handlers->Invoke(scene);
}

} // namespace KolviEngine::SceneManagement
