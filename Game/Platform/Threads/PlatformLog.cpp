#include "Game/Platform/Threads/PlatformLog.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace GamePlatform
{
namespace
{
std::mutex& SinkMutex()
{
    static std::mutex mutex;
    return mutex;
}
LogSink& CurrentSink()
{
    static LogSink sink;
    return sink;
}
std::atomic<int> g_LowestWantedLevel{static_cast<int>(LogLevel::Info)};
} // namespace

LogSink SetLogSink(LogSink sink, LogLevel lowest)
{
    std::lock_guard lock(SinkMutex());
    LogSink previous = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    g_LowestWantedLevel.store(static_cast<int>(lowest), std::memory_order_relaxed);
    return previous;
}

bool IsLogWanted(LogLevel level)
{
    return static_cast<int>(level) >= g_LowestWantedLevel.load(std::memory_order_relaxed);
}

void WriteLog(LogLevel level, std::string_view tag, std::string_view text)
{
    if (!IsLogWanted(level))
        return;
    std::lock_guard lock(SinkMutex());
    if (CurrentSink())
        CurrentSink()(level, tag, text);
    else if (level == LogLevel::Error)
        std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(tag.size()), tag.data(), static_cast<int>(text.size()), text.data());
}
} // namespace GamePlatform
