#include "Runtime/Core/Objects/ScriptingTwin.h"

namespace
{
ScriptingTwinBridge* g_Bridge = nullptr;
}

void SetScriptingTwinBridge(ScriptingTwinBridge* bridge)
{
    g_Bridge = bridge;
}

ScriptingTwinBridge* GetScriptingTwinBridge()
{
    return g_Bridge;
}

ScriptingGCHandle NewGCHandle(ScriptingObjectPtr object)
{
    return g_Bridge ? g_Bridge->NewGCHandle(object) : 0;
}

void FreeGCHandle(ScriptingGCHandle handle)
{
    if (g_Bridge)
        g_Bridge->FreeGCHandle(handle);
}

void SetScriptingObjectInstanceID(ScriptingObjectPtr object, int32_t instanceID)
{
    if (g_Bridge)
        g_Bridge->SetScriptingObjectInstanceID(object, instanceID);
}

void SetScriptingObjectNativePointer(ScriptingObjectPtr object, Object* pointer)
{
    if (g_Bridge)
        g_Bridge->SetScriptingObjectNativePointer(object, pointer);
}
