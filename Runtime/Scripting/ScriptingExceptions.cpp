#include "Runtime/Scripting/ScriptingExceptions.h"

#include <cstdarg>
#include <cstdio>

#include "Host/ScriptRuntime/Core/Exception.h"
#include "Host/ScriptRuntime/Core/Metadata.h"
#include "Host/ScriptRuntime/Core/String.h"
#include "Host/ScriptRuntime/Core/Threads.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"

namespace {

// Where script code would find the file a frame came from; the player ships no sources.
constexpr const char* kSourceNotAvailable = "<source file not available in the player>";
// The placeholder project folder handed to the script side once, so that it strips nothing real.
constexpr const char* kPlaceholderProjectFolder = "/KolviProjectFolder/";

[[noreturn]] void RaiseFormattedV(const char* ns, const char* name, const char* format, va_list arguments)
{
    char buffer[kRaisedMessageBufferSize];
    vsnprintf(buffer, sizeof(buffer), format, arguments);
    sr::ThrowByName(ns, name, buffer);
}

const sr::MethodInfo* FindStackTraceUtilityMethod(const char* name)
{
    const sr::ClassInfo* utility = sr::FindClassAnywhere("KolviEngine", "StackTraceUtility");
    return utility ? sr::FindMethod(utility, name, -1, 0) : nullptr;
}

// Calls a static method; the exception it raised, or null.
sr::Object* CallStatic(const sr::MethodInfo* method, void** arguments, sr::Object** result)
{
    sr::Object* exception = nullptr;
    sr::Object* returned = method->invoke(method, nullptr, arguments, &exception);
    if (result)
        *result = returned;
    return exception;
}

std::string StringOf(sr::Object* string)
{
    return string ? static_cast<sr::String*>(string)->ToUtf8() : std::string();
}

} // namespace

#define KV_RAISE_BODY(Ns_, Name_)                                                                                \
    va_list arguments;                                                                                          \
    va_start(arguments, format);                                                                                \
    RaiseFormattedV(Ns_, Name_, format, arguments);

void RaiseManagedException(const char* ns, const char* name, const char* format, ...) { KV_RAISE_BODY(ns, name) }
void RaiseEngineException(const char* format, ...) { KV_RAISE_BODY("KolviEngine", "KolviException") }
void RaiseNullReferenceException(const char* format, ...) { KV_RAISE_BODY("System", "NullReferenceException") }
void RaiseArgumentException(const char* format, ...) { KV_RAISE_BODY("System", "ArgumentException") }
void RaiseInvalidOperationException(const char* format, ...) { KV_RAISE_BODY("System", "InvalidOperationException") }
void RaiseIndexOutOfRangeException(const char* format, ...) { KV_RAISE_BODY("System", "IndexOutOfRangeException") }
void RaiseSecurityException(const char* format, ...) { KV_RAISE_BODY("System.Security", "SecurityException") }
#undef KV_RAISE_BODY

void PostprocessStackTrace(const std::string& stackTrace, std::string& out)
{
    static bool s_ProjectFolderSet = false; // the first call comes from the main thread
    if (!s_ProjectFolderSet)
    {
        s_ProjectFolderSet = true;
        if (const sr::MethodInfo* setFolder = FindStackTraceUtilityMethod("SetProjectFolder"))
        {
            sr::PoolScope pool;
            void* arguments[] = {sr::Autorelease(sr::String::FromUtf8(kPlaceholderProjectFolder))};
            if (sr::Object* exception = CallStatic(setFolder, arguments, nullptr))
                LogScriptingException(exception, 0, nullptr);
        }
    }
    const sr::MethodInfo* postprocess = FindStackTraceUtilityMethod("PostprocessStacktrace");
    if (!postprocess)
        return;
    sr::PoolScope pool;
    bool stripEngineFrames = true;
    void* arguments[] = {sr::Autorelease(sr::String::FromUtf8(stackTrace)), &stripEngineFrames};
    sr::Object* result = nullptr;
    if (CallStatic(postprocess, arguments, &result))
        ConsolePrint("Failed to postprocess stacktrace\n");
    else
        out = StringOf(result);
}

void ExtractExceptionInfo(sr::Object* exception, ScriptExceptionInfo& info)
{
    std::string rawStackTrace;
    if (const sr::MethodInfo* extract = FindStackTraceUtilityMethod("ExtractStringFromExceptionInternal"))
    {
        sr::PoolScope pool;
        sr::Object* message = nullptr;
        sr::Object* stackTrace = nullptr;
        void* arguments[] = {exception, &message, &stackTrace};
        if (sr::Object* second = CallStatic(extract, arguments, nullptr))
        {
            LogMessage(std::string("Couldn't extract exception string from exception (another exception of class '") +
                           second->GetClass()->name + "' was thrown while processing the stack trace)",
                       0, __FILE__, __LINE__, kLogModeError);
            return;
        }
        if (message)
            info.message = StringOf(message);
        rawStackTrace = StringOf(stackTrace);
    }
    std::string stripped;
    PostprocessStackTrace(rawStackTrace, stripped);
    info.strippedStackTrace = stripped;
    info.stackTrace = rawStackTrace;
    info.errorNumber = 0;
    info.file = kSourceNotAvailable;
    info.line = -1;
}

void LogScriptingException(sr::Object* exception, int32_t contextInstanceID, const char* prefix)
{
    ScriptExceptionInfo info;
    ExtractExceptionInfo(exception, info);
    if (prefix && *prefix)
        info.message = prefix + info.message;
    DispatchLogMessage(info.message.c_str(), info.strippedStackTrace.c_str(), info.stackTrace.c_str(),
                       info.errorNumber, info.file.c_str(), info.line, kScriptExceptionLogMode, contextInstanceID, 0,
                       0);
}

void ExtractLogStackTrace(const std::string&, std::string& strippedStackTrace, std::string& stackTrace, int32_t,
                          std::string& file, int32_t& line, int32_t mode, int32_t)
{
    if ((mode & kLogModeNoStackTrace) || !sr::GetCurrentScriptThread())
        return;
    const sr::MethodInfo* extract = FindStackTraceUtilityMethod("ExtractStackTrace");
    if (!extract || extract->ParameterCount() != 0)
        return;
    sr::PoolScope pool;
    sr::Object* result = nullptr;
    if (CallStatic(extract, nullptr, &result))
    {
        ConsolePrint("Extracting the stack trace from the log message failed\n");
        return;
    }
    stackTrace = StringOf(result);
    if (stackTrace.empty())
        return;
    if (!(mode & kLogModeFromScript))
        stackTrace = FormatString("%s\n[%s line %d]", stackTrace.c_str(), file.c_str(), line);
    PostprocessStackTrace(stackTrace, strippedStackTrace);
}
