#pragma once
// printf-style formatting into strings: the way every log message is built. The result holds
// at most kFormatBufferSize - 1 bytes; longer output is cut.
#include <cstdarg>
#include <string>

constexpr int kFormatBufferSize = 10240;

std::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatStringV(const char* format, va_list arguments);
int FormatToBuffer(char* buffer, size_t size, const char* format, va_list arguments);
