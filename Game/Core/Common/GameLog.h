#pragma once
// The game's log lines, through the platform library's sink (the log writer once it is installed):
// `Log` is a plain line, `LogWithStack` an error line, which the writer prints with the stack text.
#include <string_view>

#include "Host/ScriptRuntime/Core/String.h"

namespace GameCore
{
void Log(std::string_view text, std::string_view tag = {});
// One plain line of `prefix` followed by `text`, joined on the stack when it is short.
void LogJoined(std::string_view prefix, std::string_view text, std::string_view tag = {});
// Whether a plain line is taken at all, for lines that cost something to build.
bool IsLogWanted();
void LogWithStack(std::string_view text, std::string_view tag = {});
// The UTF-8 form of a script text (empty for none), for log lines.
std::string Utf8(const sr::String* text);
} // namespace GameCore
