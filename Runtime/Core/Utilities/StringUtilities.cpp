#include "Runtime/Core/Utilities/StringUtilities.h"

#include <cstdio>

int FormatToBuffer(char* buffer, size_t size, const char* format, va_list arguments)
{
    return std::vsnprintf(buffer, size, format, arguments);
}

std::string FormatStringV(const char* format, va_list arguments)
{
    char buffer[kFormatBufferSize];
    FormatToBuffer(buffer, sizeof(buffer), format, arguments);
    return std::string(buffer);
}

std::string FormatString(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::string result = FormatStringV(format, arguments);
    va_end(arguments);
    return result;
}
