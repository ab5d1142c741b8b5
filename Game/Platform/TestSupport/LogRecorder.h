#pragma once
// Test support: records the platform library's log lines while it lives (every level) and puts
// the previous sink back afterwards. Recording takes a lock, so any thread may log meanwhile.
// The sink shares the recorded lines rather than pointing at the recorder: a line is written
// outside the sink lock, so a thread may still be inside this sink just after the recorder has
// put the previous one back and gone. A test of code that logs on its own thread records only that
// thread's lines (`LogThreads::ThisOne`): a thread left by an earlier test may still log meanwhile.
#include "Game/Platform/Threads/PlatformLog.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace GamePlatform
{
enum class LogThreads
{
    Any,
    ThisOne,
};

class LogRecorder
{
public:
    struct Line
    {
        LogLevel level;
        std::string tag;
        std::string text;
    };

    explicit LogRecorder(LogLevel lowest = LogLevel::Info, LogThreads threads = LogThreads::Any)
    {
        const std::optional<std::thread::id> only =
            threads == LogThreads::ThisOne ? std::optional(std::this_thread::get_id()) : std::nullopt;
        m_Previous = SetLogSink(
            [recorded = m_Recorded, only](LogLevel level, std::string_view tag, std::string_view text) {
                if (only && *only != std::this_thread::get_id())
                    return;
                std::lock_guard lock(recorded->mutex);
                recorded->lines.push_back({level, std::string(tag), std::string(text)});
            },
            lowest);
    }
    ~LogRecorder() { SetLogSink(std::move(m_Previous)); }

    std::vector<Line> Lines() const
    {
        std::lock_guard lock(m_Recorded->mutex);
        return m_Recorded->lines;
    }
    size_t CountContaining(std::string_view part) const
    {
        std::lock_guard lock(m_Recorded->mutex);
        return static_cast<size_t>(std::ranges::count_if(
            m_Recorded->lines, [&](const Line& line) { return line.text.find(part) != std::string::npos; }));
    }
    size_t CountAt(LogLevel level) const
    {
        std::lock_guard lock(m_Recorded->mutex);
        return static_cast<size_t>(
            std::ranges::count_if(m_Recorded->lines, [&](const Line& line) { return line.level == level; }));
    }
    void Clear()
    {
        std::lock_guard lock(m_Recorded->mutex);
        m_Recorded->lines.clear();
    }

private:
    struct Recorded
    {
        std::mutex mutex;
        std::vector<Line> lines;
    };
    std::shared_ptr<Recorded> m_Recorded = std::make_shared<Recorded>();
    LogSink m_Previous;
};
} // namespace GamePlatform
