#pragma once
// Start and end of the script runtime.
#include <string>
#include <vector>

#include "Host/ScriptRuntime/Core/Threads.h"

namespace sr {

struct RuntimeSettings
{
    void (*registerInternalCalls)() = nullptr; // runs first, before anything else of the runtime
    std::vector<std::string> arguments;        // the command line handed to the runtime
    std::string assemblyFolder;                // where assemblies would be found ("Managed")
    std::string configFolder;
};

// Registers the internal calls, keeps the settings, registers every class, makes the domain and
// attaches the calling thread as the main thread. Returns the domain.
Domain* InitializeScriptingRuntime(const RuntimeSettings& settings);
// Final collection, pending finalisers, then detaches the main thread.
void CleanupScriptingRuntime();
const RuntimeSettings& GetRuntimeSettings();
bool IsScriptingRuntimeInitialized();

} // namespace sr
