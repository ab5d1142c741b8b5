#include "Host/ScriptRuntime/Core/Runtime.h"

#include "Host/ScriptRuntime/Core/Collector.h"
#include "Host/ScriptRuntime/Core/Heap.h"
#include "Host/ScriptRuntime/Core/Reflect.h"

namespace sr {

namespace {
RuntimeSettings& Settings()
{
    static RuntimeSettings* const settings = new RuntimeSettings();
    return *settings;
}
bool g_Initialized = false;
} // namespace

Domain* InitializeScriptingRuntime(const RuntimeSettings& settings)
{
    if (settings.registerInternalCalls)
        settings.registerInternalCalls();
    Settings() = settings;
    RegisterAllClasses();
    Domain* domain = GetScriptingDomain();
    AttachMainScriptThread(domain);
    g_Initialized = true;
    return domain;
}

void CleanupScriptingRuntime()
{
    if (!g_Initialized)
        return;
    DrainPool();
    CollectGarbage();
    RunPendingFinalizers();
    DetachScriptThread(GetCurrentScriptThread());
    g_Initialized = false;
}

const RuntimeSettings& GetRuntimeSettings()
{
    return Settings();
}

bool IsScriptingRuntimeInitialized()
{
    return g_Initialized;
}

} // namespace sr
