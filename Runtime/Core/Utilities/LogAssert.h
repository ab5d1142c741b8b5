#pragma once
// The engine's one reporting function and its console printer. Callers build the text with
// FormatString, log it and carry on with their own recovery; nothing is thrown. A message is
// classified by its mode flags, may get stack traces from the pre-log hook, goes to every log
// listener of GlobalCallbacks and is printed as one console line.
#include <cstdarg>
#include <cstdint>
#include <string>

enum LogMode : int32_t
{
    kLogModeError = 0x1,
    kLogModeAssert = 0x2,
    kLogModeInfo = 0x4,
    kLogModeSevere = 0x10,
    kLogModeScriptError = 0x100,
    kLogModeWarning = 0x200,
    kLogModeScriptLog = 0x400,
    kLogModeScriptDefinitionError = 0x800,
    kLogModeFromScript = 0x4000,
    kLogModeCritical = 0x8000,
    kLogModeScriptException = 0x20000,
    kLogModeNoStackTrace = 0x40000,
    kLogModeScriptAssert = 0x200000,
};

// The severity listeners and scripts receive.
enum LogType : int32_t
{
    kLogTypeError = 0,
    kLogTypeAssert = 1,
    kLogTypeWarning = 2,
    kLogTypeLog = 3,
    kLogTypeException = 4,
};

// The kind each console line is printed with; it follows the mode by its own rule, not the log type.
enum ConsoleKind : int32_t
{
    kConsoleKindError = 0,
    kConsoleKindAssert = 1,
    kConsoleKindWarning = 2,
    kConsoleKindLog = 3,
    kConsoleKindPlain = 5,
};

// Only None differs from the others: it drops the traces and, for plain messages, the position.
enum StackTraceLogType : int32_t
{
    kStackTraceLogNone = 0,
    kStackTraceLogScriptOnly = 1,
    kStackTraceLogFull = 2,
};

// (message, out script-facing trace, out console trace, error number, in/out file, in/out line,
// mode, instance identifier). The script layer installs it to attach its stack traces.
using PreLogHook = void (*)(const std::string& message, std::string& scriptStackTrace, std::string& consoleStackTrace,
                            int32_t errorNumber, std::string& file, int32_t& line, int32_t mode, int32_t instanceID);
// (kind, format, arguments) -> nonzero lets the line reach standard output as well, zero swallows it.
using ConsolePrintHook = int (*)(int32_t kind, const char* format, va_list arguments);

// file may be ""; instanceID names the object concerned (0 for none); identifier and extra
// travel with the message. Callable on any thread; never fails toward the caller.
void LogMessage(const char* message, int32_t errorNumber, const char* file, int32_t line, int32_t mode,
                int32_t instanceID, int32_t identifier, int64_t extra);

inline void LogMessage(const std::string& message, int32_t errorNumber, const char* file, int32_t line, int32_t mode,
                       int32_t instanceID = 0)
{
    LogMessage(message.c_str(), errorNumber, file, line, mode, instanceID, 0, 0);
}

// The second half of LogMessage, also used to log with traces extracted elsewhere. A null
// consoleStackTrace means none was given; an empty one still selects the two-line form. A message
// logged while this thread is already dispatching one (from a listener or the print hook) is dropped.
void DispatchLogMessage(const char* message, const char* scriptStackTrace, const char* consoleStackTrace,
                        int32_t errorNumber, const char* file, int32_t line, int32_t mode, int32_t instanceID,
                        int32_t identifier, int64_t extra);

// Installed and removed by their owners at start-up and shutdown only; null removes.
void SetPreLogHook(PreLogHook hook);
void SetConsolePrintHook(ConsolePrintHook hook);
ConsolePrintHook GetConsolePrintHook();
void SetStackTraceLogType(int32_t value);
int32_t GetStackTraceLogType();

void ConsolePrintV(int32_t kind, const char* format, va_list arguments);
// Prints with kind 5 (plain).
void ConsolePrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Prints the text line by line, cutting lines longer than maxLineLength (-1 means 1023); runs of
// line breaks print no empty lines.
void ConsolePrintLongText(const char* text, int32_t maxLineLength);

// Logs a (message, mode, instance identifier) only the first time between two clears; before
// start-up and after clean-up, when the once-set (LogMessagesOnce.h) does not exist, it always
// logs. Main thread only.
void LogMessageOnce(const char* message, int32_t mode, int32_t instanceID);
void ClearLogMessagesOnce();

// The common call forms: an error, a warning or a notice at the caller's position, optionally
// naming the object (by instance identifier) it concerns.
#define KV_LOG_ERROR(text) ::LogMessage((text), 0, __FILE__, __LINE__, kLogModeError)
#define KV_LOG_ERROR_OBJECT(text, instanceID) ::LogMessage((text), 0, __FILE__, __LINE__, kLogModeError, (instanceID))
#define KV_LOG_WARNING(text) ::LogMessage((text), 0, __FILE__, __LINE__, kLogModeWarning)
#define KV_LOG_WARNING_OBJECT(text, instanceID) ::LogMessage((text), 0, __FILE__, __LINE__, kLogModeWarning, (instanceID))
#define KV_LOG_INFO(text) ::LogMessage((text), 0, __FILE__, __LINE__, kLogModeInfo)
#define KV_LOG_MODE(text, mode) ::LogMessage((text), 0, __FILE__, __LINE__, (mode))
