// Process entry of the player. For now it starts the runtime kernel, reports through the
// engine's log and exits; the application shell grows around it.
#include "Runtime/Core/Threads/ThreadIdentity.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"

int main(int, char**)
{
    SetMainThreadID(GetCurrentThreadID());
    LogMessage(FormatString("kolvi-player: runtime kernel started"), 0, __FILE__, __LINE__, kLogModeInfo);
    LogMessage("kolvi-player: shut down cleanly", 0, __FILE__, __LINE__, kLogModeInfo);
    return 0;
}
