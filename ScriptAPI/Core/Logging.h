#pragma once
// Script-side logging: the Debug facade hands every message to one LogChannel, which filters by
// log type and passes what it lets through to its sink; the DebugLogHandler sink gives the text
// to the engine's log.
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

} // namespace KolviEngine
