#pragma once
// The platform's log for the native glue: one line on the error stream. Secrets (merchant keys,
// signatures' inputs, tokens) are never passed to it.
#include <string>

namespace NativeGlue {

void NativeLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A zero-terminated UTF-8 argument as a text; null reads as the empty text.
std::string MakeText(const char* text);

} // namespace NativeGlue
