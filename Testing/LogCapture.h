#pragma once
// Records everything the engine logs while it lives, so tests can assert exact message texts:
// each message as the log listeners see it (text, script-facing trace, log type, main-thread
// flag) and each console line as printed (kind and exact text). Console lines are swallowed
// unless asked to pass through. The previous print hook is restored on destruction; captures
// nest, the innermost one records.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "Runtime/Core/Utilities/LogAssert.h"

struct CapturedLogMessage
{
    std::string message;
    std::string stackTrace;
    LogType type;
    bool onMainThread;
};

struct CapturedConsoleLine
{
    int32_t kind;
    std::string text;
};

class LogCapture
{
public:
    explicit LogCapture(bool passToConsole = false);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<CapturedLogMessage> GetMessages() const;
    std::vector<CapturedConsoleLine> GetConsoleLines() const;
    // How many logged messages have exactly this text.
    size_t CountMessage(std::string_view message) const;
    void Clear();

private:
    static void RecordMessage(const std::string& message, const std::string& stackTrace, LogType type,
                              bool onMainThread);
    static int RecordConsoleLine(int32_t kind, const char* format, va_list arguments);

    mutable std::mutex m_Mutex;
    std::vector<CapturedLogMessage> m_Messages;
    std::vector<CapturedConsoleLine> m_ConsoleLines;
    bool m_PassToConsole;
    LogCapture* m_Outer;
    ConsolePrintHook m_PreviousHook;
};
