// Interim console-only log until the full dispatch (hooks, listeners, line forms) lands.
#include "Runtime/Core/Utilities/LogAssert.h"

#include <cstdarg>
#include <cstdio>

void ConsolePrint(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stdout, format, arguments);
    va_end(arguments);
    std::fflush(stdout);
}

void LogMessage(const char* message, int32_t, const char* file, int32_t line, int32_t, int32_t, int32_t, int64_t)
{
    std::printf("%s \n(Filename: %s Line: %i)\n\n", message, file, line);
    std::fflush(stdout);
}
