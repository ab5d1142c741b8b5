#pragma once
// Start and end of the script runtime as the engine runs them.
#include <string>

// Registers every internal call, then starts the runtime with the command line and the folders;
// a failed runtime check (an internal call registered with another signature than its slot's)
// is logged as an error from then on. False when the runtime did not start; its text is then
// sr::GetScriptingRuntimeStartFailure.
bool InitializeScriptingRuntime(const std::string& configFolder, const std::string& dataFolder, int argumentCount,
                                const char* const* arguments);
// Removes the log hook that adds script stack traces, then shuts the runtime down.
void CleanupScriptingRuntime();
