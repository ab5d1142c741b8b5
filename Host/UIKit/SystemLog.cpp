/*
 * Formats a printf-style message onto stderr, adding the newline itself, so callers leave it out.
 */
#include "Host/UIKit/SystemLog.h"

#include <cstdarg>
#include <cstdio>

namespace uikit
{
void SystemLog(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stderr, format, arguments);
    va_end(arguments);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}
} // namespace uikit
