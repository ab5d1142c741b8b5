#include "Host/ScriptRuntime/Core/Runtime.h"

#include "Host/ScriptRuntime/Core/Collector.h"
#include "Host/ScriptRuntime/Core/Heap.h"
#include "Host/ScriptRuntime/Core/ICall.h"
#include "Host/ScriptRuntime/Core/Reflect.h"

namespace sr {

namespace {
RuntimeSettings& Settings()
{
    static RuntimeSettings* const settings = new RuntimeSettings();
    return *settings;
}
bool g_Initialized = false;
std::string& StartFailure()
{
    static std::string* const failure = new std::string();
    return *failure;
}
} // namespace

Domain* InitializeScriptingRuntime(const RuntimeSettings& settings)
{
    std::string& failure = StartFailure();
    failure.clear();
    // Only the faults of this start's own registrations count.
    TakeInternalCallRegistrationFaults();
    if (settings.registerInternalCalls)
        settings.registerInternalCalls();
    const std::vector<std::string> faults = TakeInternalCallRegistrationFaults();
    if (!faults.empty())
    {
        failure = "The script runtime could not start: internal calls registered without a name or a function:";
        for (const std::string& fault : faults)
            failure += " " + fault;
        return nullptr;
    }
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
    // The engine has stopped its workers by now; one that still runs script code is not waited
    // for, and its cycles are left to the end of the process.
    CollectGarbageOrDefer();
    RunPendingFinalizers();
    ReleaseCachedBlocks();
    ReleaseEmptyObjectPages();
    DetachScriptThread(GetCurrentScriptThread());
    g_Initialized = false;
}

const std::string& GetScriptingRuntimeStartFailure()
{
    return StartFailure();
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
