/*
 * Fetches the method from the callback registry for each call, since a rebuild may replace it.
 */
#include "Runtime/Scripting/ScriptMouseEvents.h"

#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace {
constexpr int32_t kSkipRenderTextureCameras = 1;
}

void SendScriptMouseEvents()
{
    // Comes before the registry, whose first use would otherwise build it without the script
    // assemblies.
    if (!FindAssemblyManager())
        return;
    const sr::MethodInfo* send = GetManagedCallbackRegistry().doSendMouseEvents;
    if (!send)
        return;
    ScriptingInvocation invocation(send);
    invocation.arguments.AddInt(kSkipRenderTextureCameras);
    sr::PoolScope pool;
    invocation.InvokeIgnoreResult();
}
