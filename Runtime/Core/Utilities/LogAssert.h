#pragma once
// The engine's one reporting function and its mode flags. Callers build the text with
// FormatString, log it and carry on with their own recovery; nothing is thrown.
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

enum LogType : int32_t
{
    kLogTypeError = 0,
    kLogTypeAssert = 1,
    kLogTypeWarning = 2,
    kLogTypeLog = 3,
    kLogTypeException = 4,
};

// Console printing: ConsolePrint prints with kind 5 (plain).
void ConsolePrint(const char* format, ...) __attribute__((format(printf, 1, 2)));

void LogMessage(const char* message, int32_t errorNumber, const char* file, int32_t line, int32_t mode,
                int32_t instanceID, int32_t identifier, int64_t extra);

inline void LogMessage(const std::string& message, int32_t errorNumber, const char* file, int32_t line, int32_t mode,
                       int32_t instanceID = 0)
{
    LogMessage(message.c_str(), errorNumber, file, line, mode, instanceID, 0, 0);
}

// The common call forms: an error, a warning or a notice at the caller's position, optionally
// naming the object (by instance identifier) it concerns.
#define KV_LOG_ERROR(text) ::LogMessage((text), 0, __FILE__, __LINE__, kLogModeError)
#define KV_LOG_ERROR_OBJECT(text, instanceID) ::LogMessage((text), 0, __FILE__, __LINE__, kLogModeError, (instanceID))
#define KV_LOG_WARNING(text) ::LogMessage((text), 0, __FILE__, __LINE__, kLogModeWarning)
#define KV_LOG_WARNING_OBJECT(text, instanceID) ::LogMessage((text), 0, __FILE__, __LINE__, kLogModeWarning, (instanceID))
#define KV_LOG_INFO(text) ::LogMessage((text), 0, __FILE__, __LINE__, kLogModeInfo)
#define KV_LOG_MODE(text, mode) ::LogMessage((text), 0, __FILE__, __LINE__, (mode))
