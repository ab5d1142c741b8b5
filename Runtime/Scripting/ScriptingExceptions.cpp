#include "Runtime/Scripting/ScriptingExceptions.h"

#include <cstdarg>
#include <cstdio>

#include "Host/ScriptRuntime/Core/Exception.h"
#include "Host/ScriptRuntime/Core/String.h"
#include "Host/ScriptRuntime/Core/Threads.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"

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

// The script side's stack-trace methods come from the callback registry, which the assembly
// manager builds when it loads the assemblies. Before that (and once it is gone) there is none:
// those log lines get no stack trace, and the registry is not built early from the core library
// alone, where every lookup would miss (logging, into the log hook) until the next build.
const ManagedCallbackRegistry* StackTraceRegistry()
{
    const AssemblyManager* manager = FindAssemblyManager();
    if (!manager || !manager->GetCommonClasses().engineImage)
        return nullptr;
    return &GetManagedCallbackRegistry();
}

// Set while this thread runs the script side's stack-trace code: a log line made inside it gets
// no stack trace of its own instead of entering that code again.
thread_local bool tl_ExtractingStackTrace = false;

class StackTraceExtraction
{
public:
    StackTraceExtraction() : m_Outer(tl_ExtractingStackTrace) { tl_ExtractingStackTrace = true; }
    ~StackTraceExtraction() { tl_ExtractingStackTrace = m_Outer; }
    StackTraceExtraction(const StackTraceExtraction&) = delete;
    StackTraceExtraction& operator=(const StackTraceExtraction&) = delete;

private:
    bool m_Outer;
};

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
    const ManagedCallbackRegistry* registry = StackTraceRegistry();
    if (!registry)
        return;
    StackTraceExtraction extraction;
    // Handed over once the script side can take it; the first call comes from the main thread.
    static bool s_ProjectFolderSet = false;
    if (!s_ProjectFolderSet && registry->setProjectFolder)
    {
        s_ProjectFolderSet = true;
        sr::PoolScope pool;
        void* arguments[] = {sr::Autorelease(sr::String::FromUtf8(kPlaceholderProjectFolder))};
        if (sr::Object* exception = CallStatic(registry->setProjectFolder, arguments, nullptr))
            LogScriptingException(exception, 0, nullptr);
    }
    const sr::MethodInfo* postprocess = registry->postprocessStacktrace;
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
    const ManagedCallbackRegistry* registry = StackTraceRegistry();
    if (const sr::MethodInfo* extract = registry ? registry->extractStringFromExceptionInternal : nullptr)
    {
        StackTraceExtraction extraction;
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
    if ((mode & kLogModeNoStackTrace) || !sr::GetCurrentScriptThread() || tl_ExtractingStackTrace)
        return;
    const ManagedCallbackRegistry* registry = StackTraceRegistry();
    const sr::MethodInfo* extract = registry ? registry->extractStackTrace : nullptr;
    if (!extract || extract->ParameterCount() != 0)
        return;
    sr::PoolScope pool;
    sr::Object* result = nullptr;
    {
        StackTraceExtraction extraction;
        if (CallStatic(extract, nullptr, &result))
        {
            ConsolePrint("Extracting the stack trace from the log message failed\n");
            return;
        }
    }
    stackTrace = StringOf(result);
    if (stackTrace.empty())
        return;
    if (!(mode & kLogModeFromScript))
        stackTrace = FormatString("%s\n[%s line %d]", stackTrace.c_str(), file.c_str(), line);
    PostprocessStackTrace(stackTrace, strippedStackTrace);
}
