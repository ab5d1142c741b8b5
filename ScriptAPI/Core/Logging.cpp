#include "ScriptAPI/Core/Logging.h"

#include "Host/ScriptRuntime/ClassLib/StringFormat.h"
#include "ScriptAPI/InternalCalls.h"

namespace KolviEngine {

void DebugLogHandler::LogFormat(LogType type, KolviEngine::Object* context, sr::String* format, ArgumentArray* arguments)
{
    sr::Ref<sr::String> text;
    if (arguments)
    {
        std::vector<sr::Object*> raw;
        for (uintptr_t i = 0; i < arguments->Length(); ++i)
            raw.push_back((*arguments)[i].Get());
        text = sr::FormatObjects(format ? format->View() : std::u16string_view(), raw);
    }
    else
        text = sr::Ref<sr::String>(format);
    InternalCalls::DebugLogHandler_Internal_Log(type, text.Get(), context);
}

void DebugLogHandler::LogException(sr::Exception* exception, KolviEngine::Object* context)
{
    InternalCalls::DebugLogHandler_Internal_LogException(exception, context);
}

bool LogChannel::IsLogTypeAllowed(LogType type) const
{
    return m_LogEnabled && (type <= m_FilterLogType || type == LogType::Exception);
}

void LogChannel::Log(LogType type, sr::Object* message, KolviEngine::Object* context)
{
    if (!IsLogTypeAllowed(type))
        return;
    sr::Ref<ArgumentArray> arguments = ArgumentArray::New(1);
    (*arguments)[0] = sr::Ref<sr::Object>(message ? message->ToString() : KV_STR(u"Null"));
    m_LogHandler->LogFormat(type, context, KV_STR(u"{0}"), arguments.Get());
}

void LogChannel::LogFormat(LogType type, KolviEngine::Object* context, sr::String* format, ArgumentArray* arguments)
{
    if (IsLogTypeAllowed(type))
        m_LogHandler->LogFormat(type, context, format, arguments);
}

void LogChannel::LogException(sr::Exception* exception, KolviEngine::Object* context)
{
    if (m_LogEnabled)
        m_LogHandler->LogException(exception, context);
}

const sr::Ref<LogChannel>& Debug::get_logger()
{
    static sr::StaticRef<LogChannel> logger(sr::New<LogChannel>(sr::New<DebugLogHandler>()).Get());
    return logger;
}

void Debug::Log(sr::Object* message)
{
    get_logger()->Log(LogType::Log, message);
}

void Debug::LogError(sr::Object* message)
{
    get_logger()->Log(LogType::Error, message);
}

void Debug::LogError(sr::Object* message, KolviEngine::Object* context)
{
    get_logger()->Log(LogType::Error, message, context);
}

void Debug::LogWarning(sr::Object* message)
{
    get_logger()->Log(LogType::Warning, message);
}

void Debug::LogWarning(sr::Object* message, KolviEngine::Object* context)
{
    get_logger()->Log(LogType::Warning, message, context);
}

void Debug::LogException(sr::Exception* exception)
{
    get_logger()->LogException(exception, nullptr);
}

void Debug::LogException(sr::Exception* exception, KolviEngine::Object* context)
{
    get_logger()->LogException(exception, context);
}

KV_REFLECT(LogSink, "KolviEngine", "ILogSink", kEngineAssembly) {}
KV_REFLECT(DebugLogHandler, "KolviEngine", "DebugLogHandler", kEngineAssembly) {}
KV_REFLECT(LogChannel, "KolviEngine", "LogChannel", kEngineAssembly)
{
    KV_F(m_LogHandler).Private();
    KV_F(m_LogEnabled).Private();
}

} // namespace KolviEngine
