/*
 * Forwards each twin operation to the one installed bridge and gives a neutral answer while there
 * is none. The bridge is held as a plain pointer and never deleted here, so it must stay alive
 * until it is replaced or uninstalled.
 */
#include "Runtime/Core/Objects/ScriptingTwin.h"

namespace
{
ScriptingTwinBridge* g_TwinBridge = nullptr;
}

void SetScriptingTwinBridge(ScriptingTwinBridge* bridge)
{
    g_TwinBridge = bridge;
}

ScriptingTwinBridge* GetScriptingTwinBridge()
{
    return g_TwinBridge;
}

ScriptingGCHandle NewGCHandle(ScriptingObjectPtr object)
{
    return g_TwinBridge ? g_TwinBridge->NewGCHandle(object) : 0;
}

void FreeGCHandle(ScriptingGCHandle handle)
{
    if (g_TwinBridge)
        g_TwinBridge->FreeGCHandle(handle);
}

ScriptingObjectPtr GetGCHandleTarget(ScriptingGCHandle handle)
{
    // Handle 0, which NewGCHandle gives without a bridge, is answered here and never reaches the
    // bridge.
    return handle != 0 && g_TwinBridge ? g_TwinBridge->GetGCHandleTarget(handle) : nullptr;
}

void SetScriptingObjectInstanceID(ScriptingObjectPtr object, int32_t instanceID)
{
    if (g_TwinBridge)
        g_TwinBridge->SetScriptingObjectInstanceID(object, instanceID);
}

void SetScriptingObjectNativePointer(ScriptingObjectPtr object, Object* pointer)
{
    if (g_TwinBridge)
        g_TwinBridge->SetScriptingObjectNativePointer(object, pointer);
}

bool IsScriptingObjectHeldByScripts(ScriptingObjectPtr object)
{
    return object && g_TwinBridge && g_TwinBridge->IsHeldByScripts(object);
}
