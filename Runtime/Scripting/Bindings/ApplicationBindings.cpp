// The engine side of the KolviEngine.Application rows the bridge answers itself: the platform,
// the play state, the data folders, the loading thread's priority and the forwarding of every
// logged line to the script layer's log event.
#include "Runtime/Core/Utilities/DataFolders.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Serialize/Persistent/PreloadManager.h"

namespace
{
// The platform number the engine reports: the iPhone player.
constexpr int32_t kApplicationPlatform = 8;

// Runs on whichever thread logged (a line logged by a handler is not dispatched again).
void ForwardLogToScripts(const std::string& message, const std::string& stackTrace, LogType type, bool onMainThread)
{
    if (!FindAssemblyManager())
        return;
    const sr::MethodInfo* callLogCallback = GetManagedCallbackRegistry().callLogCallback;
    if (!callLogCallback)
        return;
    ScriptingInvocation invocation(callLogCallback);
    invocation.arguments.AddString(message);
    invocation.arguments.AddString(stackTrace);
    invocation.arguments.AddInt(int32_t(type));
    invocation.arguments.AddBoolean(onMainThread);
    sr::PoolScope pool;
    invocation.InvokeIgnoreResult();
}
} // namespace

bool ICALL_Application_get_isPlaying()
{
    return true;
}

bool ICALL_Application_get_isEditor()
{
    return false;
}

bool ICALL_Application_get_isWebPlayer()
{
    return kApplicationPlatform == 3 || kApplicationPlatform == 5;
}

int32_t ICALL_Application_get_platform()
{
    return kApplicationPlatform;
}

sr::String* ICALL_Application_get_dataPath()
{
    return ToScriptString(GetDataFolderPath());
}

sr::String* ICALL_Application_get_streamingAssetsPath()
{
    return ToScriptString(GetStreamingAssetsPath());
}

sr::String* ICALL_Application_get_persistentDataPath()
{
    return ToScriptString(GetPersistentDataPath());
}

// Adding twice keeps one forwarder; the main thread's registry is built here, before any other
// thread's line can ask for it.
void ICALL_Application_SetLogCallbackDefined(bool defined)
{
    CallbackArray<void(const std::string&, const std::string&, LogType, bool)>& listeners =
        GlobalCallbacks::Get().logListeners;
    if (!defined)
    {
        listeners.Unregister(&ForwardLogToScripts);
        return;
    }
    GetManagedCallbackRegistry();
    if (!listeners.IsRegistered(&ForwardLogToScripts))
        listeners.Register(&ForwardLogToScripts);
}

void ICALL_Application_set_backgroundLoadingPriority(KolviEngine::ThreadPriority priority)
{
    GetPreloadManager().SetThreadPriority(int32_t(priority));
}
