#pragma once
// Script-side logging: the Debug facade hands every message to one LogChannel, which filters by
// log type and passes what it lets through to its sink; the DebugLogHandler sink gives the text
// to the engine's log.
#include <span>

#include "Host/ScriptRuntime/Core/Exception.h"
#include "ScriptAPI/ScriptTypes.h"

namespace KolviEngine {

// Where a channel's messages go.
class LogSink : public sr::Object
{
    KV_CLASS(LogSink, sr::Object)
public:
    using ArgumentArray = sr::Array<sr::Ref<sr::Object>>;

    virtual void LogFormat(LogType type, KolviEngine::Object* context, sr::String* format, ArgumentArray* arguments) = 0;
    virtual void LogException(sr::Exception* exception, KolviEngine::Object* context) = 0;
};

// Formats the arguments and gives the text to the engine.
class DebugLogHandler final : public LogSink
{
    KV_CLASS(DebugLogHandler, LogSink)
public:
    void LogFormat(LogType type, KolviEngine::Object* context, sr::String* format, ArgumentArray* arguments) override;
    void LogException(sr::Exception* exception, KolviEngine::Object* context) override;
};

// Lets a type through when logging is enabled and the type is at most the filter type;
// exceptions always pass the type filter.
class LogChannel final : public LogSink
{
    KV_CLASS(LogChannel, LogSink)
public:
    LogChannel() = default;
    explicit LogChannel(sr::Ref<LogSink> handler) : m_LogHandler(std::move(handler)) {}

    const sr::Ref<LogSink>& get_logHandler() const { return m_LogHandler; }
    void set_logHandler(sr::Ref<LogSink> handler) { m_LogHandler = std::move(handler); }
    bool get_logEnabled() const { return m_LogEnabled; }
    void set_logEnabled(bool enabled) { m_LogEnabled = enabled; }
    LogType get_filterLogType() const { return m_FilterLogType; }
    void set_filterLogType(LogType type) { m_FilterLogType = type; }

    bool IsLogTypeAllowed(LogType type) const;
    // The message's own text, or a fixed text for null.
    void Log(LogType type, sr::Object* message, KolviEngine::Object* context = nullptr);
    void LogFormat(LogType type, KolviEngine::Object* context, sr::String* format, ArgumentArray* arguments) override;
    void LogException(sr::Exception* exception, KolviEngine::Object* context) override;

private:
    sr::Ref<LogSink> m_LogHandler;
    bool m_LogEnabled = true;
    LogType m_FilterLogType = LogType::Log;
};

// The static facade over the one process-wide channel.
struct Debug
{
    static const sr::Ref<LogChannel>& get_logger();
    static void Log(sr::Object* message);
    static void LogError(sr::Object* message);
    static void LogError(sr::Object* message, KolviEngine::Object* context);
    static void LogWarning(sr::Object* message);
    static void LogWarning(sr::Object* message, KolviEngine::Object* context);
    static void LogException(sr::Exception* exception);
    static void LogException(sr::Exception* exception, KolviEngine::Object* context);
};

// Turns script stack traces and exceptions into the text the engine attaches to log lines. The
// engine calls it by name.
class StackTraceUtility final : public sr::Object
{
    KV_CLASS(StackTraceUtility, sr::Object)
public:
    static void SetProjectFolder(sr::String* folder);
    // The current script stack without this class's own frames.
    static sr::Ref<sr::String> ExtractStackTrace();
    // One line per frame, innermost first (frames are given outermost first, as captured).
    static sr::Ref<sr::String> FormatCurrentStackTrace(std::span<const sr::Frame> frames);
    // The innermost exception's description as the message; the traces innermost first, a
    // rethrow line per outer exception, then the current stack. Returns the trace too.
    static sr::Ref<sr::String> ExtractStringFromExceptionInternal(sr::Object* exception, sr::Ref<sr::String>& message,
                                                                  sr::Ref<sr::String>& stackTrace);
    static sr::Ref<sr::String> PostprocessStacktrace(sr::String* text, bool stripEngineInternals);
    // True when the line starts with one of the fixed system-frame prefixes; the line must be a
    // string (InvalidCastException otherwise).
    static bool IsSystemFrame(sr::Object* line);
};

// Reports exceptions that nothing caught, then hands over to the engine's native handler.
class UnhandledExceptionHandler final : public sr::Object
{
    KV_CLASS(UnhandledExceptionHandler, sr::Object)
public:
    // Subscribes HandleUnhandledException to the runtime's unhandled-exception event.
    static void RegisterUECatcher();
    // Runs first in every RegisterUECatcher when set: lets the engine's tests count the
    // registrations and make one fail.
    static inline void (*registrationProbe)() = nullptr;
    static void HandleUnhandledException(sr::Object* sender, sr::Object* exceptionObject);
};

} // namespace KolviEngine
