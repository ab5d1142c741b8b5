/*
 * Prints the reason, then ends through std::exit, which still runs exit handlers and flushes the C
 * streams.
 */
#include "Runtime/Player/Initialization/StartupFailure.h"

#include <cstdlib>

#include "Runtime/Core/Utilities/LogAssert.h"

void ExitAfterStartupFailure(const char* reason)
{
    ConsolePrint("   %s\n", reason);
    std::exit(1);
}
