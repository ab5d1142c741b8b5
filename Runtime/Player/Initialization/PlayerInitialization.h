#pragma once
// Engine start-up and shutdown as the shell's entry points drive them: the engine without
// graphics (class registry, managers table, modules, screen manager, the first group of global
// managers), the graphics half (job system, graphics callbacks, built-in resources, the remaining
// managers and the preloaded assets), the first scene, and at the end the quit request and the
// shutdown that destroys every object and undoes each step. Every step reports a failure by
// printing one console line and returning false; it never ends the process itself.
#include "Runtime/Core/Utilities/EngineVersion.h"

class AsyncOperation;

// The early release whose builds did not yet send "OnApplicationFocus".
inline constexpr const char* kFirstFocusMessageVersion = "1.0.0";

// Records the main thread and starts the class registry, managers table, modules, screen
// manager and the classes' static initialisation. Always true.
bool InitializeEngine();
// Once: prints "Initialize engine version: ", starts the job system, the classes' graphics
// initialisation, the message handler tables and the built-in resources. True.
bool InitializeEngineGraphics();
bool IsEngineGraphicsInitialized();
void CleanupEngineGraphics();

// The data folder becomes the file system's current directory; the application folder is where
// "Data/kolvi default resources" lives.
bool PlayerInitEngineNoGraphics(const char* dataFolder, const char* applicationFolder);
bool PlayerInitEngineGraphics();
// Loads the build's first scene as "level0" with "sharedassets0.assets": asynchronously,
// returning the queued operation (the caller holds a reference), or synchronously, returning null.
AsyncOperation* PlayerLoadFirstScene(bool asynchronous);
// The first-scene entry: a VR device with a splash screen loads it behind the splash, else a
// synchronous PlayerLoadFirstScene.
AsyncOperation* LoadFirstSceneOrDeviceScene();

// Sets the quit-requested flag and sends "OnApplicationQuit"; a receiver that clears the flag
// cancels an unforced quit (false). Otherwise the quit steps run and the answer is true.
bool RequestQuit(bool force);
// Quit and shut the engine down; false (and running again) when the quit was cancelled.
bool PlayerCleanup(bool force);
void ShutdownEngine();
// Destroys every object in the fixed order: game objects, the non-manager objects, the
// managers from slot 26 down to 1, then whatever is left.
void CleanupAllObjects();
