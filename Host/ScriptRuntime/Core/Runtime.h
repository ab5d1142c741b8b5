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
// attaches the calling thread as the main thread. Returns the domain, or null when the start
// failed because an internal call was registered without a name or a function; nothing else of
// the runtime is started then. The failure's text is then GetScriptingRuntimeStartFailure (empty after a start that
// succeeded).
Domain* InitializeScriptingRuntime(const RuntimeSettings& settings);
const std::string& GetScriptingRuntimeStartFailure();
// Final collection, pending finalisers, then detaches the main thread.
void CleanupScriptingRuntime();
const RuntimeSettings& GetRuntimeSettings();
bool IsScriptingRuntimeInitialized();

} // namespace sr
