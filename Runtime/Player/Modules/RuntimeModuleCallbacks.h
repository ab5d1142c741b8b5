#pragma once
// The start-up lists of the engine's optional modules. Each module of the build adds one
// registration function (AddRuntimeModuleRegistration); the first engine start runs them all
// once, and each stores its initialise, secondary and cleanup callbacks in the record's lists.
// Engine start runs the initialise list, engine shutdown the cleanup list.
#include "Runtime/Core/Utilities/CallbackArray.h"

struct RuntimeModuleCallbacks;
using RuntimeModuleRegistration = void (*)(RuntimeModuleCallbacks& callbacks);

struct RuntimeModuleCallbacks
{
    // Each module's initialise callback: sets its interfaces and player-loop hooks.
    CallbackArray<void()> initialize;
    // A second callback of each module that neither start-up nor shutdown runs.
    CallbackArray<void()> secondary;
    // Each module's cleanup callback: clears what its initialise callback set.
    CallbackArray<void()> cleanup;
    // One-time work run once, after the registrations and the start-up list.
    CallbackArray<void()> beforeFirstUse;
    // The modules' registration functions, run once by EnsureModulesRegistered.
    CallbackArray<void(RuntimeModuleCallbacks&)> registrations;
    bool registered = false;
};

// The process-wide record, created empty on first use.
RuntimeModuleCallbacks& GetRuntimeModuleCallbacks();

// A module of the build adds its registration before the engine starts; false (with the
// callback list's error) when the list is full or, logged as an error, once registration ran.
bool AddRuntimeModuleRegistration(RuntimeModuleCallbacks& callbacks, RuntimeModuleRegistration registration);
bool AddRuntimeModuleRegistration(RuntimeModuleRegistration registration);

// Once per record: every registration, the process start-up list (RunInitCallbacks), then the
// before-first-use list. Later calls do nothing.
void EnsureModulesRegistered(RuntimeModuleCallbacks& callbacks);
// From engine start-up: the registrations when still due, then every module's initialise callback.
void RunModuleInitialize(RuntimeModuleCallbacks& callbacks);
// From engine shutdown: the registrations when still due, then every module's cleanup callback.
void RunModuleCleanup(RuntimeModuleCallbacks& callbacks);
