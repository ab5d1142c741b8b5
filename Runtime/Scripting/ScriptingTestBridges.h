#pragma once
// For tests of the script layer over the engine: what the runtime's start sets up before any
// script runs (every internal call registered, the twin and script-message bridges, the script
// classes), and its undoing after the test's objects are gone.
#include "Host/ScriptRuntime/Core/Reflect.h"
#include "Runtime/Scripting/Behaviours/RuntimeScriptMessageBridge.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/Scripting/ScriptingTwins.h"

inline void InstallScriptBridgesForTest()
{
    RegisterAllInternalCalls();
    InstallScriptingTwinBridge();
    InstallScriptMessageBridge();
    sr::RegisterAllClasses();
}

inline void UninstallScriptBridgesForTest()
{
    UninstallScriptMessageBridge();
    UninstallScriptingTwinBridge();
}
