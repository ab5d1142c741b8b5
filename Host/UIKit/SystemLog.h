#pragma once
// The platform's system log: one line on the error stream, flushed at once so that it keeps its
// place among other output. Secrets are never passed to it.
namespace uikit
{
void SystemLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
} // namespace uikit
