#pragma once
// Where the platform library's log lines go. The library never throws to the game: failures are
// logged here and reported through call-backs. One sink serves the process; the log writer
// installs itself as that sink, and tests install a recorder. Trace lines (one a message sent,
// framed or dispatched) are formatted only when the sink asks for them.
#include <atomic>
#include <functional>
#include <string>
#include <string_view>

namespace GamePlatform
{
enum class LogLevel
{
    Trace,
    Info,
    Error,
};

using LogSink = std::function<void(LogLevel level, std::string_view tag, std::string_view text)>;

namespace Detail
{
// The lowest level a line is taken at, set by SetLogSink. With no sink only errors are wanted
// (they go to the standard error stream), so callers skip building the lines nobody takes.
// Read inline: the check runs a few times a network message.
inline std::atomic<int> g_LowestWantedLevel{static_cast<int>(LogLevel::Error)};
} // namespace Detail

// Installs `sink` for every line at `lowest` or above and returns the sink it replaces.
LogSink SetLogSink(LogSink sink, LogLevel lowest = LogLevel::Info);
// Whether a line of `level` is taken: by the sink at or above its lowest level, or, with no
// sink, an error (the standard error stream takes those).
inline bool IsLogWanted(LogLevel level)
{
    return static_cast<int>(level) >= Detail::g_LowestWantedLevel.load(std::memory_order_relaxed);
}
void WriteLog(LogLevel level, std::string_view tag, std::string_view text);
} // namespace GamePlatform
