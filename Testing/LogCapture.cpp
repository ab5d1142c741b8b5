#include "Testing/LogCapture.h"

#include <mutex>

#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Core/Utilities/StringUtilities.h"

namespace
{
// The innermost live capture; the listener and the print hook are static functions that record into it.
// Recording holds g_ActiveCaptureMutex from reading the pointer to the end of the record, and a capture
// leaves under it, so a worker thread's line never lands in a capture being destroyed.
std::mutex g_ActiveCaptureMutex;
LogCapture* g_ActiveCapture = nullptr;
} // namespace

LogCapture::LogCapture(bool passToConsole)
    : m_PassToConsole(passToConsole), m_PreviousHook(GetConsolePrintHook())
{
    {
        std::lock_guard<std::mutex> lock(g_ActiveCaptureMutex);
        m_Outer = g_ActiveCapture;
        g_ActiveCapture = this;
    }
    auto& listeners = GlobalCallbacks::Get().logListeners;
    if (!listeners.IsRegistered(&RecordMessage))
        listeners.Register(&RecordMessage);
    SetConsolePrintHook(&RecordConsoleLine);
}

LogCapture::~LogCapture()
{
    SetConsolePrintHook(m_PreviousHook);
    {
        std::lock_guard<std::mutex> lock(g_ActiveCaptureMutex);
        g_ActiveCapture = m_Outer;
    }
    if (!m_Outer)
        GlobalCallbacks::Get().logListeners.Unregister(&RecordMessage);
}

std::vector<CapturedLogMessage> LogCapture::GetMessages() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Messages;
}

std::vector<CapturedConsoleLine> LogCapture::GetConsoleLines() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_ConsoleLines;
}

size_t LogCapture::CountMessage(std::string_view message) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    size_t count = 0;
    for (const CapturedLogMessage& logged : m_Messages)
        count += logged.message == message;
    return count;
}

void LogCapture::Clear()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Messages.clear();
    m_ConsoleLines.clear();
}

void LogCapture::RecordMessage(const std::string& message, const std::string& stackTrace, LogType type,
                               bool onMainThread)
{
    std::lock_guard<std::mutex> active(g_ActiveCaptureMutex);
    LogCapture* capture = g_ActiveCapture;
    if (!capture)
        return;
    std::lock_guard<std::mutex> lock(capture->m_Mutex);
    capture->m_Messages.push_back({message, stackTrace, type, onMainThread});
}

int LogCapture::RecordConsoleLine(int32_t kind, const char* format, va_list arguments)
{
    // Formatted to its full length (not through the cut of FormatString), so long lines compare exactly.
    va_list measure;
    va_copy(measure, arguments);
    const int length = FormatToBuffer(nullptr, 0, format, measure);
    va_end(measure);
    std::string text(length > 0 ? size_t(length) : 0, '\0');
    if (length > 0)
        FormatToBuffer(text.data(), text.size() + 1, format, arguments);
    std::lock_guard<std::mutex> active(g_ActiveCaptureMutex);
    LogCapture* capture = g_ActiveCapture;
    if (!capture)
        return 1;
    std::lock_guard<std::mutex> lock(capture->m_Mutex);
    capture->m_ConsoleLines.push_back({kind, std::move(text)});
    return capture->m_PassToConsole ? 1 : 0;
}
