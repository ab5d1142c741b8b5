#pragma once
// Script exceptions in both directions: internal calls raise them by class name with a formatted
// message (cut at 5119 characters); exceptions of script methods the engine called come back and
// are logged with their message and stack trace, which the engine's script assembly extracts
// (KolviEngine.StackTraceUtility). None of the raises returns.
#include <cstdint>
#include <string>

#include "Host/ScriptRuntime/Core/Object.h"

struct ScriptExceptionInfo
{
    std::string message;
    std::string strippedStackTrace;
    std::string stackTrace;
    int32_t errorNumber = 0;
    std::string file;
    int32_t line = -1;
};

constexpr int32_t kScriptExceptionLogMode = 0x20104;
constexpr size_t kRaisedMessageBufferSize = 5120;

[[noreturn]] void RaiseManagedException(const char* ns, const char* name, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
[[noreturn]] void RaiseEngineException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseNullReferenceException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseArgumentException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseInvalidOperationException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseIndexOutOfRangeException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseSecurityException(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The pointer; raises NullReferenceException "(null)" for null.
template <class T>
T* RequireNonNull(T* pointer)
{
    if (!pointer)
        RaiseNullReferenceException("(null)");
    return pointer;
}

void ExtractExceptionInfo(sr::Object* exception, ScriptExceptionInfo& info);
// The script-side post-processing of a stack trace; `out` stays as it was when that fails.
void PostprocessStackTrace(const std::string& stackTrace, std::string& out);
// One exception-severity log entry with the context instance identifier; prefix may be null.
void LogScriptingException(sr::Object* exception, int32_t contextInstanceID, const char* prefix);
// The pre-log hook that attaches the script stack trace of the moment to log entries made on
// threads attached to the script runtime.
void ExtractLogStackTrace(const std::string& message, std::string& strippedStackTrace, std::string& stackTrace,
                          int32_t errorNumber, std::string& file, int32_t& line, int32_t mode, int32_t instanceID);
