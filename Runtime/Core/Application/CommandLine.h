#pragma once
// The process's command line as the shell hands it over, and the engine's own switches read
// from it once at start-up. The vector is not copied: the process keeps it alive. Switches take
// the single-dash form ("-batchmode") and match in any letter case; argument 0 takes part.
#include <cstdint>
#include <string>
#include <vector>

// Stores the arguments and reads "batchmode", "automated", "runNativeTests" and
// "stackTraceLogType" ("None", "ScriptOnly" or "Full", exact case; anything else keeps the
// current setting).
void ParseCommandLine(int32_t argumentCount, const char* const* arguments);
// The stored argument vector (null before ParseCommandLine).
const char* const* GetCommandLineArguments();

// The command line the script runtime is handed. A program with options of its own sets it (its
// name and the arguments that are neither its options nor the engine's switches); otherwise it is
// the program's path alone (nothing before ParseCommandLine). An empty vector puts that back.
void SetScriptCommandLine(std::vector<std::string> arguments);
std::vector<std::string> GetScriptCommandLine();

// Whether the argument is one of the switches ParseCommandLine reads (any letter case), and
// whether that switch takes a value; a program with options of its own skips these.
bool IsEngineSwitch(const char* argument, bool* takesValue = nullptr);

bool HasCommandLineArgument(const char* name);
// The arguments after the first occurrence of the switch, up to the next one beginning with
// "-"; empty when the switch is missing.
std::vector<std::string> GetCommandLineValues(const char* name);
// The first of those values, or "".
std::string GetFirstCommandLineValue(const char* name);

// Neither "batchmode" nor "automated" was given.
bool IsInteractiveSession();
bool ShouldRunNativeTests();
