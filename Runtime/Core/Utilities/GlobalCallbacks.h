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
class GenericSlowGarbageCollector;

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
    // Run after every game object of the old world was destroyed.
    CallbackArray<void()> didDestroyWorld;

    static GlobalCallbacks& Get();
};
