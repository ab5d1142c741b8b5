#pragma once
// A script assembly for the bridge's tests, "BridgeTestAssembly.dll": a Collision class beside the
// engine's script classes, and behaviours whose methods the method cache resolves.
#include "Host/ScriptRuntime/Core/Coroutine.h"
#include "Host/ScriptRuntime/Core/Reflect.h"
#include "ScriptAPI/ScriptTypes.h"
#include "Testing/ObjectModelEnvironment.h"

namespace BridgeTestAssembly {

constexpr const char* kBridgeTestAssembly = "BridgeTestAssembly.dll";

// The object model with the bridge's classes and an assembly manager in slot 5 that has loaded
// nothing yet, for one test; the manager, when the test left it, is destroyed with it.
class BridgeTestEnvironment
{
public:
    BridgeTestEnvironment();
    ~BridgeTestEnvironment();

private:
    ObjectModelEnvironment m_ObjectModel;
};

// Loads the engine's assembly and this one into slot 5's assembly manager.
void LoadBridgeTestAssemblies();

} // namespace BridgeTestAssembly
