// Interim console-only log until the full dispatch (hooks, listeners, line forms) lands.
#include "Runtime/Core/Utilities/LogAssert.h"

#include <cstdio>

void LogMessage(const char* message, int32_t, const char* file, int32_t line, int32_t, int32_t, int32_t, int64_t)
{
    std::printf("%s \n(Filename: %s Line: %i)\n\n", message, file, line);
    std::fflush(stdout);
}
