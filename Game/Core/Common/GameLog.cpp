#include "Game/Core/Common/GameLog.h"

#include "Game/Platform/Threads/PlatformLog.h"

namespace GameCore
{
void Log(std::string_view text, std::string_view tag)
{
    GamePlatform::WriteLog(GamePlatform::LogLevel::Info, tag, text);
}

bool IsLogWanted()
{
    return GamePlatform::IsLogWanted(GamePlatform::LogLevel::Info);
}

void LogWithStack(std::string_view text, std::string_view tag)
{
    GamePlatform::WriteLog(GamePlatform::LogLevel::Error, tag, text);
}

std::string Utf8(const sr::String* text)
{
    return text ? text->ToUtf8() : std::string();
}
} // namespace GameCore
