// The engine side of KolviEngine.DebugLogHandler: script log calls reach the engine's log here.
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/Scripting/ScriptingExceptions.h"

namespace {

// Maps script log types to the engine's mode bits and sends messages and exceptions on to the log
// with their context's instance ID. A warning, for example, is logged with mode 0x4200.
int32_t LogModeOfScriptLogType(KolviEngine::LogType type)
{
    switch (int32_t(type))
    {
    case kLogTypeError: return 0x4100;
    case kLogTypeWarning: return 0x4200;
    case kLogTypeLog: return 0x4400;
    case kLogTypeException: return 0x24000;
    default: return 0x204000; // Assert and every unknown value
    }
}

// Read from the script object's own field, with no engine object looked up; 0 means no context.
int32_t InstanceIDOfContext(KolviEngine::Object* context)
{
    return context ? context->m_InstanceID : 0;
}

} // namespace

void ICALL_DebugLogHandler_Internal_Log(KolviEngine::LogType type, sr::String* message, KolviEngine::Object* context)
{
    // A null message is logged as empty text.
    LogMessage(message ? message->ToUtf8() : std::string(), 0, __FILE__, __LINE__, LogModeOfScriptLogType(type),
               InstanceIDOfContext(context));
}

void ICALL_DebugLogHandler_Internal_LogException(sr::Exception* exception, KolviEngine::Object* context)
{
    LogScriptingException(exception, InstanceIDOfContext(context), "");
}
