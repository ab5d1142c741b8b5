#pragma once
// For the tests of the platform services scripts call: the object model with the bridge's
// classes, an assembly manager that has loaded the engine's script assembly, every internal call
// registered (the player's included) and the script bridges installed, for one test.
#include "Host/ScriptRuntime/Core/Reflect.h"
#include "Runtime/Player/Bindings/PlayerBindings.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingTestBridges.h"
#include "Testing/ObjectModelEnvironment.h"

class ScriptServicesTestEnvironment
{
public:
    ScriptServicesTestEnvironment()
    {
        LinkPlayerInternalCalls();
        InstallScriptBridgesForTest();
        SetManagerAt(kAssemblyManagerSlot, CreateObject<AssemblyManager>(kMemBaseObject));
        GetAssemblyManager().LoadAssemblies({kEngineScriptAssembly});
    }
    ~ScriptServicesTestEnvironment()
    {
        if (Object* manager = GetManagerAt(kAssemblyManagerSlot))
            Object::DestroySingle(manager);
        UninstallScriptBridgesForTest();
    }
    ScriptServicesTestEnvironment(const ScriptServicesTestEnvironment&) = delete;
    ScriptServicesTestEnvironment& operator=(const ScriptServicesTestEnvironment&) = delete;

private:
    ObjectModelEnvironment m_ObjectModel{&RegisterScriptingClasses};
};
