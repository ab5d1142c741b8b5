#pragma once
// A script assembly for the bridge's tests, "BridgeTestAssembly.dll": a Collision class beside the
// engine's script classes, and behaviours whose methods the method cache resolves.
#include "Host/ScriptRuntime/Core/Coroutine.h"
#include "Host/ScriptRuntime/Core/Reflect.h"
#include "ScriptAPI/ScriptTypes.h"
#include "Testing/ObjectModelEnvironment.h"

namespace BridgeTestAssembly {

constexpr const char* kBridgeTestAssembly = "BridgeTestAssembly.dll";

// An assembly manager in slot 5 that has loaded nothing yet, for one test, in an object model
// that has the bridge's classes (`RegisterScriptingClasses`); the manager, when the test left it
// there, is destroyed with it.
class ScopedAssemblyManager
{
public:
    ScopedAssemblyManager();
    ~ScopedAssemblyManager();
    ScopedAssemblyManager(const ScopedAssemblyManager&) = delete;
    ScopedAssemblyManager& operator=(const ScopedAssemblyManager&) = delete;
};

// The object model with the bridge's classes and its assembly manager, for one test.
class BridgeTestEnvironment
{
public:
    BridgeTestEnvironment();

private:
    ObjectModelEnvironment m_ObjectModel;
    ScopedAssemblyManager m_AssemblyManager;
};

// Loads the engine's assembly and this one into slot 5's assembly manager.
void LoadBridgeTestAssemblies();

} // namespace BridgeTestAssembly
