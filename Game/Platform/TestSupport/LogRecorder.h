#pragma once
// Test support: records the platform library's log lines while it lives (every level) and puts
// the previous sink back afterwards. Recording takes a lock, so any thread may log meanwhile.
#include "Game/Platform/Threads/PlatformLog.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace GamePlatform
{
class LogRecorder
{
public:
    struct Line
    {
        LogLevel level;
        std::string tag;
        std::string text;
    };

    explicit LogRecorder(LogLevel lowest = LogLevel::Info)
    {
        m_Previous = SetLogSink(
            [this](LogLevel level, std::string_view tag, std::string_view text) {
                std::lock_guard lock(m_Mutex);
                m_Lines.push_back({level, std::string(tag), std::string(text)});
            },
            lowest);
    }
    ~LogRecorder() { SetLogSink(std::move(m_Previous)); }

    std::vector<Line> Lines() const
    {
        std::lock_guard lock(m_Mutex);
        return m_Lines;
    }
    size_t CountContaining(std::string_view part) const
    {
        std::lock_guard lock(m_Mutex);
        return static_cast<size_t>(std::ranges::count_if(m_Lines, [&](const Line& line) { return line.text.find(part) != std::string::npos; }));
    }
    size_t CountAt(LogLevel level) const
    {
        std::lock_guard lock(m_Mutex);
        return static_cast<size_t>(std::ranges::count_if(m_Lines, [&](const Line& line) { return line.level == level; }));
    }
    void Clear()
    {
        std::lock_guard lock(m_Mutex);
        m_Lines.clear();
    }

private:
    LogSink m_Previous;
    mutable std::mutex m_Mutex;
    std::vector<Line> m_Lines;
};
} // namespace GamePlatform
