#pragma once
// What the script twins and script messages need of the scripting bridge: new twins by engine
// class, a script behaviour's methods by name and their invocation, and the script classes'
// method search. The bridge installs its implementation at start-up; until then there is no
// script class, method or twin, so every lookup answers null.
#include <cstdint>

#include "Runtime/Core/Objects/ScriptingTwin.h"

namespace Kolvi
{
class Component;
}
struct ScriptingClass;  // the script runtime's class, opaque to the engine
struct ScriptingMethod; // the script runtime's method, opaque to the engine
using ScriptingClassPtr = const ScriptingClass*;
using ScriptingMethodPtr = const ScriptingMethod*;

// Bits of the method search: 8 keeps the search in the class itself.
enum ScriptingMethodSearchFlags : int32_t
{
    kSearchAnyMethod = 0,
    kSearchOnlyThisClass = 8,
};

class ScriptMessageBridge
{
public:
    virtual ~ScriptMessageBridge() = default;
    // A new script object of the scripting class registered for the engine class or its nearest
    // registered base, not yet bound to an engine object; null when none has one. The runtime
    // frees it when nothing keeps it.
    virtual ScriptingObjectPtr CreateScriptingObjectForClassID(int32_t classID) = 0;
    // The method of the behaviour's script with that name, or null.
    virtual ScriptingMethodPtr FindBehaviourMethod(Kolvi::Component& behaviour, const char* methodName) = 0;
    // Calls the method on the behaviour's script object; script exceptions stay in the bridge.
    virtual void InvokeBehaviourMethod(Kolvi::Component& behaviour, ScriptingMethodPtr method,
                                       ScriptingObjectPtr argument) = 0;
    virtual ScriptingClassPtr FindClass(const char* assemblyName, const char* namespaceName, const char* className) = 0;
    // The class's own method of that name with that parameter count (-1 any) matching the flags.
    virtual ScriptingMethodPtr FindMethodInClass(ScriptingClassPtr scriptClass, const char* methodName,
                                                 int32_t parameterCount, int32_t flags) = 0;
    // Null at the root.
    virtual ScriptingClassPtr GetParentClass(ScriptingClassPtr scriptClass) = 0;
    // The runtime's per-class test that SkipClassesWhile walks up on.
    virtual bool ClassPassesSkipTest(ScriptingClassPtr scriptClass) = 0;
};

// Null uninstalls. Installed on the main thread before any script runs.
void SetScriptMessageBridge(ScriptMessageBridge* bridge);
ScriptMessageBridge* GetScriptMessageBridge();
