/*
 * Holds the borrowed argument vector and answers questions about its switches by searching it each
 * time. Parsing stores the vector first and then uses the same search to cache the engine's own
 * flags and to apply the stack-trace setting. A separate list, when set, replaces the program path
 * as the command line given to scripts.
 */
#include "Runtime/Core/Application/CommandLine.h"


#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"

namespace
{
struct CommandLine
{
    int32_t count = 0;
    const char* const* arguments = nullptr;
    bool batchMode = false;
    bool automated = false;
    bool runNativeTests = false;
};

CommandLine g_CommandLine;
std::vector<std::string> g_ScriptCommandLine;

bool IsSwitch(const char* argument, const char* name)
{
    // Exactly one dash is skipped, so "--automated" is compared as "-automated" and does not
    // match.
    return argument && argument[0] == '-' && StrICmp(argument + 1, name) == 0;
}

int32_t FindSwitch(const char* name)
{
    // The first match wins, so the values of a repeated switch come from its first occurrence.
    for (int32_t i = 0; i < g_CommandLine.count; ++i)
        if (IsSwitch(g_CommandLine.arguments[i], name))
            return i;
    return -1;
}

struct EngineSwitch
{
    const char* name;
    bool takesValue;
};

// ParseCommandLine spells these names out itself, so a switch added there must be added here too,
// or IsEngineSwitch will not know it.
constexpr EngineSwitch kEngineSwitches[] = {
    {"batchmode", false},
    {"automated", false},
    {"runNativeTests", false},
    {"stackTraceLogType", true},
};

struct StackTraceLogTypeName
{
    const char* name;
    StackTraceLogType value;
};

constexpr StackTraceLogTypeName kStackTraceLogTypeNames[] = {
    {"None", kStackTraceLogNone},
    {"ScriptOnly", kStackTraceLogScriptOnly},
    {"Full", kStackTraceLogFull},
};
} // namespace

bool IsEngineSwitch(const char* argument, bool* takesValue)
{
    for (const EngineSwitch& engineSwitch : kEngineSwitches)
        if (IsSwitch(argument, engineSwitch.name))
        {
            // Written only on a match; for other arguments the caller's variable keeps its value.
            if (takesValue)
                *takesValue = engineSwitch.takesValue;
            return true;
        }
    return false;
}

void ParseCommandLine(int32_t argumentCount, const char* const* arguments)
{
    // A null vector forces the count to 0, which keeps the search loops from indexing it.
    g_CommandLine.count = arguments ? argumentCount : 0;
    g_CommandLine.arguments = arguments;
    // The lookups read the stored vector, so they must follow the two assignments above. Each flag
    // is overwritten on every parse, so parsing nothing clears it.
    g_CommandLine.batchMode = HasCommandLineArgument("batchmode");
    g_CommandLine.automated = HasCommandLineArgument("automated");
    g_CommandLine.runNativeTests = HasCommandLineArgument("runNativeTests");
    // Without the switch the current setting stays, even one made by an earlier parse.
    if (!HasCommandLineArgument("stackTraceLogType"))
        return;
    const std::string value = GetFirstCommandLineValue("stackTraceLogType");
    for (const StackTraceLogTypeName& entry : kStackTraceLogTypeNames)
        if (value == entry.name)
            SetStackTraceLogType(entry.value);
}

bool HasCommandLineArgument(const char* name)
{
    return FindSwitch(name) >= 0;
}

std::vector<std::string> GetCommandLineValues(const char* name)
{
    std::vector<std::string> values;
    const int32_t index = FindSwitch(name);
    if (index < 0)
        return values;
    for (int32_t i = index + 1; i < g_CommandLine.count; ++i)
    {
        const char* argument = g_CommandLine.arguments[i];
        // Any leading dash ends the values, so a negative number such as "-5" cannot be one.
        if (!argument || argument[0] == '-')
            break;
        values.emplace_back(argument);
    }
    return values;
}

std::string GetFirstCommandLineValue(const char* name)
{
    std::vector<std::string> values = GetCommandLineValues(name);
    return values.empty() ? std::string() : values.front();
}

bool IsInteractiveSession()
{
    return !g_CommandLine.batchMode && !g_CommandLine.automated;
}

bool ShouldRunNativeTests()
{
    return g_CommandLine.runNativeTests;
}

const char* const* GetCommandLineArguments()
{
    return g_CommandLine.arguments;
}

void SetScriptCommandLine(std::vector<std::string> arguments)
{
    g_ScriptCommandLine = std::move(arguments);
}

std::vector<std::string> GetScriptCommandLine()
{
    if (!g_ScriptCommandLine.empty())
        return g_ScriptCommandLine;
    // The count alone is not enough, because a string cannot be built from a null first entry.
    if (g_CommandLine.count > 0 && g_CommandLine.arguments[0])
        return {g_CommandLine.arguments[0]};
    return {};
}
