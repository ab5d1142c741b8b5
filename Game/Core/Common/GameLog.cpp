/*
 * Passes text to the platform log, at Info level except for LogWithStack, which writes at Error
 * level.
 */
#include "Game/Core/Common/GameLog.h"

#include <algorithm>
#include <array>
#include <string>

#include "Game/Platform/Threads/PlatformLog.h"

namespace GameCore
{
void Log(std::string_view text, std::string_view tag)
{
    GamePlatform::WriteLog(GamePlatform::LogLevel::Info, tag, text);
}

void LogJoined(std::string_view prefix, std::string_view text, std::string_view tag)
{
    // Joins short lines without allocating: 200 + 56 bytes just fit, while 257 take the string
    // below. The array starts uninitialised, so the view covers only the bytes copied.
    std::array<char, 256> line;
    if (prefix.size() + text.size() <= line.size())
    {
        std::copy(text.begin(), text.end(), std::copy(prefix.begin(), prefix.end(), line.begin()));
        Log(std::string_view(line.data(), prefix.size() + text.size()), tag);
        return;
    }
    std::string joined;
    joined.reserve(prefix.size() + text.size());
    Log(joined.append(prefix).append(text), tag);
}

bool IsLogWanted()
{
    return GamePlatform::IsLogWanted(GamePlatform::LogLevel::Info);
}

void LogWithStack(std::string_view text, std::string_view tag)
{
    GamePlatform::WriteLog(GamePlatform::LogLevel::Error, tag, text);
}

// A null string gives an empty one, so callers need no check.
std::string Utf8(const sr::String* text)
{
    return text ? text->ToUtf8() : std::string();
}
} // namespace GameCore
