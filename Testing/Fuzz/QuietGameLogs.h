#pragma once
// The game layer's lines are not wanted in a fuzz run: below errors they are not even built, the
// errors are dropped, and so are the stores' creation lines, which go to the standard output
// (libFuzzer reports on the standard error).
#include <cstdio>
#include <string_view>

#include "Game/Platform/Threads/PlatformLog.h"

inline void QuietGameLogs()
{
    GamePlatform::SetLogSink([](GamePlatform::LogLevel, std::string_view, std::string_view) {},
                             GamePlatform::LogLevel::Error);
    std::freopen("/dev/null", "w", stdout);
}
