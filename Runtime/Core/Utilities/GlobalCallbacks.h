#pragma once
// The process-wide record of engine callback arrays. Modules subscribe to engine-wide
// events here; each array holds at most kMaxCallback functions. Later modules add their
// arrays as they land.
#include <cstdint>
#include <string>

#include "Runtime/Core/Utilities/CallbackArray.h"

// (message, script-facing stack trace, log type, called on the main thread)
using LogListener = void (*)(const std::string& message, const std::string& stackTrace, LogType type,
                             bool onMainThread);

class AwakeFromLoadQueue;
class BaseRenderer;
class Camera;
class GenericSlowGarbageCollector;
struct IndexList;
struct SceneCullingParameters;

// Renderer type codes that have a list of hooks the end of a cull calls.
constexpr int kRendererTypeHookListCount = 11;

struct GlobalCallbacks
{
    CallbackArray<void(const std::string&, const std::string&, LogType, bool)> logListeners;
    // Raised by the scene manager around the wake-up of a loaded scene's objects:
    // (scene handle, the queue of objects to wake, load mode).
    CallbackArray<void(int32_t, AwakeFromLoadQueue*, int32_t)> beforeSceneAwake;
    CallbackArray<void(int32_t, AwakeFromLoadQueue*, int32_t)> afterSceneAwake;
    // The unused-asset pass asks for the roots it cannot see itself.
    CallbackArray<void(GenericSlowGarbageCollector&)> markGarbageCollectorRoots;
    // Scene changes: (scene handle); (previous scene handle, new scene handle, 0 when none).
    CallbackArray<void(int32_t)> sceneUnloaded;
    CallbackArray<void(int32_t, int32_t)> activeSceneChanged;
    CallbackArray<void()> afterSingleSceneLoad;
    CallbackArray<void()> afterLevelLoaded;
    // Run on the loading thread at each of its wake-ups, before it takes an operation.
    CallbackArray<void()> loadingThreadStep;
    // Run before the game objects of the old world are destroyed.
    CallbackArray<void()> beforeDestroyWorld;
    // Run after every game object of the old world was destroyed.
    CallbackArray<void()> didDestroyWorld;

    // Engine life cycle, run by the player's start-up, frame and shutdown code.
    // After a non-additive scene load replaced the previous scenes (list 8).
    CallbackArray<void()> resetAfterSceneLoad;
    // After the first group of global managers loaded from the player data (list 10).
    CallbackArray<void()> afterManagersLoaded;
    // At the start of the graphics device's initialisation, before the device exists (list 11).
    CallbackArray<void()> beforeGfxDeviceInitialize;
    // Once a new device became the main device, the last step of its creation: the modules above
    // the device set up what every later draw takes for granted.
    CallbackArray<void()> afterGfxDeviceCreated;
    // At the start of the graphics device's destruction, while it still exists: device objects
    // the engine keeps for the device's lifetime are released here.
    CallbackArray<void()> beforeGfxDeviceDestroy;
    // At the end of the engine's graphics initialisation (list 12).
    CallbackArray<void()> afterGraphicsInitialized;
    // At the start of the destruction of every object at shutdown (list 13).
    CallbackArray<void()> beforeCleanupAllObjects;
    // At shutdown, once every object that is not a manager is destroyed (list 14).
    CallbackArray<void()> afterNonManagerObjectsDestroyed;
    // The player was paused (true) or runs again (false) by the application (list 20).
    CallbackArray<void(bool)> playerPauseChanged;
    // The player quits for good, before the engine shuts down (list 21).
    CallbackArray<void()> playerQuit;
    // The audio configuration changed (a kit restart or a new device), just before the scripts
    // are told.
    CallbackArray<void()> audioConfigurationChanged;
    // After each camera's scene cull: the visible indices of the static scene nodes and of the
    // other scene nodes (list 22).
    CallbackArray<void(const int32_t*, size_t, const int32_t*, size_t)> afterSceneCull;
    // Before every camera render, and before a render a script asked for: (the camera).
    CallbackArray<void(Camera&)> beforeCameraRender;
    CallbackArray<void(Camera&)> beforeStandaloneRender;
    // After a light's shadow casters were culled: (its five caster lists, the culling parameters).
    CallbackArray<void(const IndexList*, const SceneCullingParameters&)> culledShadowCasters;
    // Per renderer type code, called at the end of a cull when visible renderers of that type
    // exist: (the renderers, their count, the camera).
    CallbackArray<void(BaseRenderer* const*, int32_t, Camera&)> rendererTypeHooks[kRendererTypeHookListCount];
    // The end-of-frame passes of the renderer scene and the modules (list 24).
    CallbackArray<void()> endOfFrame;
    // A graphics device event for the rendering plugins: 0 initialised, 1 shutting down (list 41).
    CallbackArray<void(int32_t)> pluginDeviceEvent;

    static GlobalCallbacks& Get();
};
