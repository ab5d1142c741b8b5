#pragma once
// Running the static script methods the build marked to run when the player starts, and the
// script array of strings made from engine texts.
//
// The runtime-initialise-on-load manager (slot 19) listens to the scene wake-up callbacks from
// its class initialiser on; around the wake-up of the first scene (load mode 2) and of mode 4
// loads it walks its lists, the engine's before the game's, and hands each listed method to the
// invoker installed here. The invoker finds the class by namespace and name through the
// scripting bridge (the assembly name does not narrow the search), then the method by name with
// any parameter count in the class or its bases, and calls it without arguments or target; a
// class or method that is not found is skipped without a message.
#include <string>
#include <vector>

#include "Runtime/Core/Behaviours/ScriptMessageBridge.h"

class RuntimeInitializeOnLoadManager;

// Installs the invoker; the engine start calls it once the class registry is set up. The
// removal, at shutdown, leaves the manager's lists uncalled.
void RegisterRuntimeInitializeCalls();
void UnregisterRuntimeInitializeCalls();

// Runs the manager's listed methods now: the engine's then the game's before-wake-up lists when
// before is true, else the after-wake-up lists.
void ExecuteRuntimeInitializeMethods(const RuntimeInitializeOnLoadManager& manager, bool before);
