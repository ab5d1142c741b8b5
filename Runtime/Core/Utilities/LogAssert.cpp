/*
 * Turns a log call into listener calls and a console line. LogMessage lets the pre-log hook add
 * traces and change the position, then DispatchLogMessage classifies the mode, calls the listeners
 * and prints through ConsolePrintV, where the print hook can swallow the line. A flag kept per
 * thread spans the whole dispatch, so nested messages are dropped while other threads go on
 * logging. LogMessageOnce puts a set of messages already seen in front of this path.
 */
#include "Runtime/Core/Utilities/LogAssert.h"

#include <atomic>
#include <cstdio>

#include "Runtime/Core/Threads/ThreadIdentity.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Core/Utilities/LogListenerContext.h"
#include "Runtime/Core/Utilities/LogMessagesOnce.h"

namespace
{
// Written by their owners at start-up and shutdown; atomic so that a thread logging meanwhile
// reads a whole pointer.
std::atomic<PreLogHook> g_PreLogHook{nullptr};
std::atomic<ConsolePrintHook> g_ConsolePrintHook{nullptr};
std::atomic<int32_t> g_StackTraceLogType{kStackTraceLogScriptOnly};

// Set while this thread dispatches a message: what a listener or the print hook logs in turn is dropped.
thread_local bool t_Dispatching = false;
// The object the entry being delivered on this thread concerns.
thread_local int32_t t_DispatchingInstanceID = 0;

constinit RuntimeStatic<LogMessagesOnceSet> g_LogMessagesOnce{kMemUtility};
// The comma expression runs Initialize during static initialisation and yields true; the variable
// only gives the call a place to run.
const bool g_LogMessagesOnceRegistered =
    (g_LogMessagesOnce.Initialize("LogMessages", nullptr, kRuntimeStaticConstructAtInitialize, 0), true);

// The mode classifications: the first rule whose mask meets the mode gives the value.
struct ModeRule
{
    int32_t mask;
    int32_t value;
};

// Row order matters when several bits are set: 0x20104 also meets the error mask through 0x100,
// yet gives an exception because that row comes first. A mode that meets no row, such as 0x4, is a
// plain log.
constexpr ModeRule kLogTypeRules[] = {
    {0x20000, kLogTypeException},
    {0x102951, kLogTypeError},
    {0x200002, kLogTypeAssert},
    {0x1280, kLogTypeWarning},
};
// Independent of the log type: a mode of 0x1000 logs as a warning but prints as an error.
constexpr ModeRule kConsoleKindRules[] = {
    {0x404, kConsoleKindLog},
    {0x280, kConsoleKindWarning},
    {0x200002, kConsoleKindAssert},
};
// Modes that keep their position in the console line even when stack traces are off.
constexpr int32_t kPositionAlwaysPrintedMask = kLogModeScriptError | kLogModeWarning;
constexpr size_t kDefaultLongTextLineLength = 1023;

template <size_t Count>
int32_t FirstMatchingRule(int32_t mode, const ModeRule (&rules)[Count], int32_t fallback)
{
    for (const ModeRule& rule : rules)
        if (mode & rule.mask)
            return rule.value;
    return fallback;
}

void ConsolePrintWithKind(int32_t kind, const char* format, ...) __attribute__((format(printf, 2, 3)));
void ConsolePrintWithKind(int32_t kind, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    ConsolePrintV(kind, format, arguments);
    va_end(arguments);
}

void PrintLogLine(int32_t kind, const std::string& consoleText, const char* message, int32_t errorNumber,
                  const char* file, int32_t line, int32_t mode)
{
    // The break may come from the message itself or from the one DispatchLogMessage puts before a
    // trace.
    const bool twoLines = consoleText.find('\n') != std::string::npos;
    // An error number brings the position whatever the stack trace setting. The last branch prints
    // message, not consoleText, so a trace given by the caller is left out there.
    if (errorNumber != 0)
        ConsolePrintWithKind(kind,
                             twoLines ? "%s \n(Error: %i Filename: %s Line: %i)\n\n"
                                      : "%s (Error: %i Filename: %s Line: %i)\n",
                             consoleText.c_str(), errorNumber, file, line);
    else if (g_StackTraceLogType.load(std::memory_order_relaxed) != kStackTraceLogNone ||
             (mode & kPositionAlwaysPrintedMask))
        ConsolePrintWithKind(kind, twoLines ? "%s \n(Filename: %s Line: %i)\n\n" : "%s (Filename: %s Line: %i)\n",
                             consoleText.c_str(), file, line);
    else
        ConsolePrintWithKind(kind, "%s\n", message);
}

bool IsLineBreak(char c)
{
    return c == '\n' || c == '\r';
}
} // namespace

int32_t GetDispatchingLogInstanceID()
{
    return t_DispatchingInstanceID;
}

RuntimeStatic<LogMessagesOnceSet>& GetLogMessagesOnceRecord()
{
    return g_LogMessagesOnce;
}

void LogMessage(const char* message, int32_t errorNumber, const char* file, int32_t line, int32_t mode,
                int32_t instanceID, int32_t identifier, int64_t extra)
{
    if (!message)
        message = "";
    const char* fileText = file ? file : "";
    std::string scriptStackTrace;
    std::string consoleStackTrace;
    // Declared outside the hook's block because fileText may point into it until the dispatch
    // returns.
    std::string hookFile;
    if (PreLogHook hook = g_PreLogHook.load(std::memory_order_acquire))
    {
        hookFile = fileText;
        hook(std::string(message), scriptStackTrace, consoleStackTrace, errorNumber, hookFile, line, mode, instanceID);
        fileText = hookFile.c_str();
    }
    // Runs after the hook, so a file or line it changed is kept. The cleared strings are still
    // passed as non-null pointers.
    if (g_StackTraceLogType.load(std::memory_order_relaxed) == kStackTraceLogNone)
    {
        scriptStackTrace.clear();
        consoleStackTrace.clear();
    }
    DispatchLogMessage(message, scriptStackTrace.c_str(), consoleStackTrace.c_str(), errorNumber, fileText, line, mode,
                       instanceID, identifier, extra);
}

void DispatchLogMessage(const char* message, const char* scriptStackTrace, const char* consoleStackTrace,
                        int32_t errorNumber, const char* file, int32_t line, int32_t mode, int32_t instanceID, int32_t,
                        int64_t)
{
    const LogType type = LogType(FirstMatchingRule(mode, kLogTypeRules, kLogTypeLog));
    if (t_Dispatching)
        return;
    // Set before the listeners run and cleared only after printing, so it covers both places that
    // can log in turn.
    t_Dispatching = true;

    if (!message)
        message = "";
    if (!file)
        file = "";
    const std::string messageText(message);
    const std::string scriptTraceText(scriptStackTrace ? scriptStackTrace : "");
    // Holds a value only while the listeners run; by the time the console line is printed it is 0
    // again.
    t_DispatchingInstanceID = instanceID;
    GlobalCallbacks::Get().logListeners.Invoke(messageText, scriptTraceText, type, CurrentThreadIsMainThread());
    t_DispatchingInstanceID = 0;

    std::string consoleText(messageText);
    if (consoleStackTrace)
        consoleText.append("\n").append(consoleStackTrace);
    // A mode that meets no console rule prints as an error, so 0x8000 reaches listeners as a plain
    // log but prints with kind 0.
    PrintLogLine(FirstMatchingRule(mode, kConsoleKindRules, kConsoleKindError), consoleText, message, errorNumber, file, line, mode);

    t_Dispatching = false;
}

void SetPreLogHook(PreLogHook hook)
{
    // Pairs with the acquire load in LogMessage: a thread that sees the hook also sees what its
    // owner wrote before installing it.
    g_PreLogHook.store(hook, std::memory_order_release);
}

void SetConsolePrintHook(ConsolePrintHook hook)
{
    g_ConsolePrintHook.store(hook, std::memory_order_release);
}

ConsolePrintHook GetConsolePrintHook()
{
    return g_ConsolePrintHook.load(std::memory_order_acquire);
}

void SetStackTraceLogType(int32_t value)
{
    g_StackTraceLogType.store(value, std::memory_order_relaxed);
}

int32_t GetStackTraceLogType()
{
    return g_StackTraceLogType.load(std::memory_order_relaxed);
}

void ConsolePrintV(int32_t kind, const char* format, va_list arguments)
{
    if (ConsolePrintHook hook = g_ConsolePrintHook.load(std::memory_order_acquire))
    {
        va_list hookArguments;
        // Reading a va_list uses it up, so the hook gets a copy and the original stays whole for
        // vfprintf.
        va_copy(hookArguments, arguments);
        const int passOn = hook(kind, format, hookArguments);
        va_end(hookArguments);
        if (passOn == 0)
            return;
    }
    std::vfprintf(stdout, format, arguments);
    // Pushes the line out of the stdio buffer at once, so it is not lost if the process stops
    // abruptly afterwards.
    std::fflush(stdout);
}

void ConsolePrint(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    ConsolePrintV(kConsoleKindPlain, format, arguments);
    va_end(arguments);
}

void ConsolePrintLongText(const char* text, int32_t maxLineLength)
{
    if (!text)
        return;
    // Every length that is not positive counts as -1, so a bad length cannot stall the loop.
    const size_t lineLength = maxLineLength > 0 ? size_t(maxLineLength) : kDefaultLongTextLineLength;
    while (IsLineBreak(*text))
        ++text;
    while (*text)
    {
        // The text starts here with a character that is no line break, and lineLength is at least
        // 1, so each pass takes something and the loop ends. "abcdef" with length 4 gives "abcd",
        // then "ef".
        size_t pieceLength = 0;
        while (pieceLength < lineLength && text[pieceLength] && !IsLineBreak(text[pieceLength]))
            ++pieceLength;
        // The piece goes in as an argument, not as the format, so percent signs in the text print
        // unchanged.
        ConsolePrint("%s\n", std::string(text, pieceLength).c_str());
        text += pieceLength;
        while (IsLineBreak(*text))
            ++text;
    }
}

void LogMessageOnce(const char* message, int32_t mode, int32_t instanceID)
{
    if (!message)
        message = "";
    LogMessagesOnceSet* set = g_LogMessagesOnce.GetIfExists();
    if (set && !set->Insert(message, mode, instanceID))
        return;
    // File and line are fixed at "" and 0, so the printed position is not that of the caller.
    LogMessage(message, 0, "", 0, mode, instanceID, 0, 0);
}

void ClearLogMessagesOnce()
{
    if (LogMessagesOnceSet* set = g_LogMessagesOnce.GetIfExists())
        set->Clear();
}
