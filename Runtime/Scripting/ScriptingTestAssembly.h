#pragma once
// A script assembly for the bridge's tests, "BridgeTestAssembly.dll": a Collision class beside the
// engine's script classes, and behaviours whose methods the method cache resolves.
#include "Host/ScriptRuntime/Core/Coroutine.h"
#include "Host/ScriptRuntime/Core/Reflect.h"
#include "ScriptAPI/ScriptTypes.h"

namespace BridgeTestAssembly {

constexpr const char* kBridgeTestAssembly = "BridgeTestAssembly.dll";

// Loads the engine's assembly and this one into the assembly manager.
void LoadBridgeTestAssemblies();

} // namespace BridgeTestAssembly
