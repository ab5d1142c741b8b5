#pragma once
// The native glue's texts from C arguments. Its log lines go to the platform's system log
// (`uikit::SystemLog`); secrets (merchant keys, signatures' inputs, tokens) are never logged.
#include <string>

#include "Host/UIKit/SystemLog.h"

namespace NativeGlue {

// A zero-terminated UTF-8 argument as a text; null reads as the empty text.
std::string MakeText(const char* text);

} // namespace NativeGlue
