#pragma once
// Small static faces of engine services: resources, scenes, the frame's time values and the
// shared random generator. Each member is one internal call, or a default around one.
//
// Input (keys by code, axes, buttons, pointer, acceleration, GetTouch through a zeroed record,
// touches a new array, empty without touches, touchSupported a constant, the composition state);
// Touch is a registered 68-byte value type.
#include "Host/ScriptRuntime/Core/Delegate.h"
#include "ScriptAPI/ScriptTypes.h"

namespace KolviEngine {

struct Resources
{
    // An engine object handle, or null when the path names no resource of the type.
    static sr::Ref<Object> Load(sr::String* path, sr::Type* type);
    static sr::Ref<Object> Load(sr::String* path);
    template <class T>
    static sr::Ref<T> Load(sr::String* path)
    {
        return CastTo<T>(Load(path, sr::TypeOf<T>()));
    }
    // The asynchronous operation of the unload.
    static sr::Ref<AsyncOperation> UnloadUnusedAssets();
};

struct Time
{
    static float get_time();
    static float get_timeSinceLevelLoad();
    static float get_deltaTime();
    static float get_unscaledTime();
    static float get_unscaledDeltaTime();
    static float get_smoothDeltaTime();
    static float get_timeScale();
    static int32_t get_frameCount();
    static float get_realtimeSinceStartup();
};

// A key by the engine's key code number, which crosses unchanged.
enum class KeyCode : int32_t
{
};

// The frame's input as the engine read it before scripts ran: keys, virtual axes and buttons,
// the pointer, the accelerometer, touches and the input method's composition.
struct Input
{
    // True only in the frame in which the key went down.
    static bool GetKeyDownInt(int32_t keyCode);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static float GetAxis(sr::String* axisName);
    static float GetAxisRaw(sr::String* axisName);
    static bool GetButton(sr::String* buttonName);
    static bool GetButtonDown(sr::String* buttonName);
    static bool GetButtonUp(sr::String* buttonName);
    static bool GetMouseButton(int32_t button);
    static bool GetMouseButtonDown(int32_t button);
    static bool GetMouseButtonUp(int32_t button);
    static Vector3 get_mousePosition();
    static Vector2 get_mouseScrollDelta();
    static bool get_mousePresent();
    // Every device of this system has a touch screen: no engine call.
    static constexpr bool get_touchSupported() { return true; }
    static Vector3 get_acceleration();
    static int32_t get_touchCount();
    // Raises ArgumentException "Index out of bounds." for an index outside the frame's touches.
    static Touch GetTouch(int32_t index);
    // A new array of the frame's touches; empty, never null, without any.
    static sr::Ref<sr::Array<Touch>> get_touches();
    static void set_imeCompositionMode(IMECompositionMode mode);
    static sr::Ref<sr::String> get_compositionString();
    static void set_compositionCursorPos(const Vector2& position);
};

// The engine's one xorshift-128 generator.
struct Random
{
    // In [0, 1], both ends reachable.
    static float get_value();
    // f * min + (1 - f) * max for a value f.
    static float Range(float min, float max);
    // max excluded when min < max; min itself when they are equal (the generator does not step).
    static int32_t Range(int32_t min, int32_t max);
    static Vector3 get_insideUnitSphere();
    static Vector3 get_onUnitSphere();
    static Quaternion get_rotation();
};

} // namespace KolviEngine

namespace KolviEngine::SceneManagement {

// Additive adds to the loaded scenes; Single, every overload's default, replaces them.
enum class LoadSceneMode : int32_t
{
    Single = 0,
    Additive = 1,
};

// A handler of the scene-unloaded event: the scene that is gone.
using SceneUnloadedDelegate = sr::Func<void(Scene)>;

class SceneManager : public sr::Object
{
    KV_CLASS(SceneManager, sr::Object)
public:
    static Scene GetActiveScene();
    static void LoadScene(sr::String* name, LoadSceneMode mode = LoadSceneMode::Single);
    static void LoadScene(int32_t buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    static sr::Ref<AsyncOperation> LoadSceneAsync(sr::String* name, LoadSceneMode mode = LoadSceneMode::Single);
    static bool UnloadScene(sr::String* name);

    // Raised once for every scene the engine unloads, after the scene's objects were destroyed;
    // a replacing load unloads the old scenes before the new scene's objects wake.
    static void add_sceneUnloaded(const sr::Ref<SceneUnloadedDelegate>& handler);
    static void remove_sceneUnloaded(const sr::Ref<SceneUnloadedDelegate>& handler);
    // Called by the engine by name: runs the handlers in the order they were added.
    static void Internal_SceneUnloaded(Scene scene);

private:
    static sr::StaticRef<SceneUnloadedDelegate> s_SceneUnloaded;
};

} // namespace KolviEngine::SceneManagement
