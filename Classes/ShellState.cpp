/*
 * Holds the shell's flags and turns a version text into level flags. The text is split into
 * numbers, which are compared with each level from the left.
 */
#include "Classes/ShellState.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace
{
ShellState g_ShellState;
OSVersionFlags g_OSVersionFlags;

// Reads "8.1.2" as {8, 1, 2} and an empty text as no numbers. Reading stops at the first character
// that is neither digit nor dot separator, and a part without digits still adds a 0, so "8.x"
// gives {8, 0}.
std::vector<long> VersionNumbers(const std::string& version)
{
    std::vector<long> numbers;
    const char* cursor = version.c_str();
    while (*cursor != '\0')
    {
        char* end = nullptr;
        numbers.push_back(std::strtol(cursor, &end, 10));
        if (end == cursor)
            break;
        cursor = *end == '.' ? end + 1 : end;
        if (*end != '.')
            break;
    }
    return numbers;
}

// Numeric comparison: missing trailing numbers count as 0, so "8" reaches "8.0".
bool ReachesLevel(const std::vector<long>& version, const std::vector<long>& level)
{
    const size_t count = std::max(version.size(), level.size());
    for (size_t i = 0; i < count; ++i)
    {
        const long have = i < version.size() ? version[i] : 0;
        const long want = i < level.size() ? level[i] : 0;
        // The first difference decides: "10.0" reaches {9, 1} on 10 against 9, whatever follows.
        if (have != want)
            return have > want;
    }
    return true;
}
} // namespace

ShellState& GetShellState()
{
    return g_ShellState;
}

const OSVersionFlags& GetOSVersionFlags()
{
    return g_OSVersionFlags;
}

void SetOSVersionFlags(const std::string& systemVersion)
{
    const std::vector<long> version = VersionNumbers(systemVersion);
    // Starting from fresh flags means a lower version set later keeps no level from an earlier
    // call.
    OSVersionFlags flags;
    for (bool& older : flags.olderLevels)
        older = true;
    flags.atLeast70 = ReachesLevel(version, {7, 0});
    flags.atLeast80 = ReachesLevel(version, {8, 0});
    flags.atLeast81 = ReachesLevel(version, {8, 1});
    flags.atLeast82 = ReachesLevel(version, {8, 2});
    flags.atLeast90 = ReachesLevel(version, {9, 0});
    flags.atLeast91 = ReachesLevel(version, {9, 1});
    g_OSVersionFlags = flags;
}

void ResetShellState()
{
    g_ShellState = {};
    g_OSVersionFlags = {};
}
