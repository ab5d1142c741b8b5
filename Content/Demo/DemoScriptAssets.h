#pragma once
// What the demo's scene writers share: the assembly manager's names and a script asset that the
// behaviours of a file's game objects name.
#include <cstdint>
#include <memory>
#include <vector>

#include "Content/PlayerDataFolder.h"
#include "Host/ScriptRuntime/Core/Reflect.h"
#include "Runtime/Scripting/UserScript.h"

// Set when the asset is configured, which is before the game objects that name it.
using DemoScriptHandle = std::shared_ptr<UserScript*>;

// The assembly manager names the engine's, the widget layer's and the demo's assemblies.
void AddDemoAssemblies(PlayerDataDescription& description);
// The script asset of the class at the local identifier among the objects of one of the
// description's files (the assemblies named too).
DemoScriptHandle AddScriptAsset(PlayerDataDescription& description, std::vector<PlayerDataObject>& objects,
                                int64_t localIdentifier, const sr::ClassInfo& scriptClass);
// The same in the first scene.
DemoScriptHandle AddDemoScriptAsset(PlayerDataDescription& description, int64_t localIdentifier,
                                    const sr::ClassInfo& scriptClass);
