#include "Runtime/Player/Initialization/RuntimeInitialize.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/ThreadIdentity.h"
#include "Runtime/Core/Utilities/InitCleanupCallbacks.h"

namespace
{
bool g_RuntimeInitialized = false;
}

void RuntimeInitialize()
{
    if (g_RuntimeInitialized)
        return;
    g_RuntimeInitialized = true;
    SetMainThreadID(GetCurrentThreadID());
    InitializeMemoryForMainThread();
    RunInitCallbacks();
}

void RuntimeCleanup()
{
    if (!g_RuntimeInitialized)
        return;
    g_RuntimeInitialized = false;
    RunCleanupCallbacks();
    GetMemoryManager().FrameMaintenance(true);
    CleanupMemoryForThread();
}

bool IsRuntimeInitialized()
{
    return g_RuntimeInitialized;
}
