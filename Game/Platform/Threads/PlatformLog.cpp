#include "Game/Platform/Threads/PlatformLog.h"

#include <cstdio>
#include <memory>
#include <mutex>

namespace GamePlatform
{
namespace
{
// Both are never destroyed: a worker still running while the process exits (a download that
// fails during the quit) may write a line after the static destructors have run.
std::mutex& SinkMutex()
{
    static std::mutex* const mutex = new std::mutex;
    return *mutex;
}
// Shared so a line is written outside the lock: a sink may take locks of its own.
std::shared_ptr<const LogSink>& CurrentSink()
{
    static std::shared_ptr<const LogSink>* const sink = new std::shared_ptr<const LogSink>;
    return *sink;
}
} // namespace

LogSink SetLogSink(LogSink sink, LogLevel lowest)
{
    std::lock_guard lock(SinkMutex());
    std::shared_ptr<const LogSink> previous = std::move(CurrentSink());
    CurrentSink() = sink ? std::make_shared<const LogSink>(std::move(sink)) : nullptr;
    Detail::g_LowestWantedLevel.store(static_cast<int>(CurrentSink() ? lowest : LogLevel::Error), std::memory_order_relaxed);
    return previous ? *previous : LogSink();
}

void WriteLog(LogLevel level, std::string_view tag, std::string_view text)
{
    if (!IsLogWanted(level))
        return;
    std::shared_ptr<const LogSink> sink;
    {
        std::lock_guard lock(SinkMutex());
        sink = CurrentSink();
    }
    if (sink)
        (*sink)(level, tag, text);
    else if (level == LogLevel::Error)
        std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(tag.size()), tag.data(), static_cast<int>(text.size()), text.data());
}
} // namespace GamePlatform
