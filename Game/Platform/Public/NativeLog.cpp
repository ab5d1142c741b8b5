/*
 * Formats printf-style arguments into one line on stderr, flushed at once, and copies C strings
 * into std::string with null becoming empty.
 */
#include "Game/Platform/Public/NativeLog.h"

#include <cstdarg>
#include <cstdio>

namespace NativeGlue {

void NativeLog(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stderr, format, arguments);
    va_end(arguments);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

std::string MakeText(const char* text)
{
    return text ? std::string(text) : std::string();
}

} // namespace NativeGlue
