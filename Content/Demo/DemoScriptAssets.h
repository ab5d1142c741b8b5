#pragma once
// What the demo's scene writers share: the assembly manager's names and a script asset of the
// first scene that the behaviours of its game objects name.
#include <cstdint>
#include <memory>

#include "Content/PlayerDataFolder.h"
#include "Host/ScriptRuntime/Core/Reflect.h"
#include "Runtime/Scripting/UserScript.h"

// Set when the asset is configured, which is before the game objects that name it.
using DemoScriptHandle = std::shared_ptr<UserScript*>;

// The assembly manager names the engine's, the widget layer's and the demo's assemblies.
void AddDemoAssemblies(PlayerDataDescription& description);
// The script asset of the class at the local identifier of the first scene (the assemblies named too).
DemoScriptHandle AddDemoScriptAsset(PlayerDataDescription& description, int64_t localIdentifier,
                                    const sr::ClassInfo& scriptClass);
