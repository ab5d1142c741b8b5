/*
 * Turns failed kit results into logged errors and hands each result back unchanged, so a check can
 * wrap a call inside a return or a larger expression.
 */
#include "Runtime/Audio/sound/KitResult.h"

#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"

void LogKitError(const char* file, int32_t line, const char* expression, const char* text, int32_t instanceID)
{
    KV_LOG_ERROR_OBJECT(FormatString("%s(%d) : Error executing %s (%s)", file, line, expression, text), instanceID);
}

soundkit::Result CheckKitResult(soundkit::Result result, const char* file, int32_t line, const char* expression)
{
    if (result != soundkit::kOk)
        LogKitError(file, line, expression, soundkit::ResultText(result));
    return result;
}
