/*
 * Filters the kit's reports by their code and hands the rest to LogMessage.
 */
#include "Runtime/Physics/ErrorStream.h"

#include "Runtime/Core/Utilities/LogAssert.h"

void ErrorStream::reportError(physicskit::ErrorCode code, const char* message, const char* file, int line)
{
    switch (code)
    {
    case physicskit::kErrorDebugWarning:
    case physicskit::kErrorPerfWarning:
        return;
    case physicskit::kErrorDebugInfo:
        LogMessage(message, 0, "", 0, kLogModeInfo, 0, 0, 0);
        break;
    default:
        break;
    }
    LogMessage(message, 0, file, line, kLogModeError, 0, 0, 0);
}

ErrorStream& GetKitErrorStream()
{
    // Built at the first call, which the language makes thread-safe, and kept until exit, so the
    // reference stays valid.
    static ErrorStream stream;
    return stream;
}
