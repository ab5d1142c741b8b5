#pragma once
// Running the static script methods the build marked to run when the player starts, and the
// script array of strings made from engine texts.
//
// The runtime-initialise-on-load manager (slot 19) listens to the scene wake-up callbacks from
// its class initialiser on; around the wake-up of the first scene (load mode 2) and of mode 4
// loads it walks its lists, the engine's before the game's, and hands each listed method to the
// invoker installed here. The invoker finds the class through the scripting bridge by its
// recorded assembly, namespace and name, then the method by name with any parameter count in
// the class or its bases, and calls it without arguments or target; a script exception stays in
// the bridge, which logs it, and the next method still runs. A class or method that is not found
// is skipped without a message.
#include <string>
#include <vector>

#include "Runtime/Core/Behaviours/ScriptMessageBridge.h"

class RuntimeInitializeOnLoadManager;

// Installs the invoker; the engine start calls it once the class registry is set up. After the
// removal, at shutdown, the manager's lists call nothing.
void RegisterRuntimeInitializeCalls();
void UnregisterRuntimeInitializeCalls();

// Runs the manager's listed methods now through the installed invoker: the engine's then the
// game's before-wake-up lists when before is true, else the after-wake-up lists.
void ExecuteRuntimeInitializeMethods(const RuntimeInitializeOnLoadManager& manager, bool before);

// A script array of strings, one for each text in order (UTF-8, the text's own length); empty
// when the bridge makes no array. An element the bridge cannot make stays null.
ScriptingObjectReference ScriptStringArrayFromTexts(const std::vector<std::string>& texts);
