/*
 * The failing path of the main thread check, logging before std::abort because nothing runs after
 * it.
 */
#include "Runtime/Audio/sound/AssertMainThread.h"

#include <cstdlib>

#include "Runtime/Core/Threads/ThreadIdentity.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"

void AbortOffMainThread(const char* signature)
{
    KV_LOG_ERROR(FormatString("Function %s may only be called from main thread!", signature));
    std::abort();
}
