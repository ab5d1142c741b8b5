#include "Runtime/Player/Initialization/RuntimeInitialize.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/ThreadIdentity.h"
#include "Runtime/Core/Utilities/InitCleanupCallbacks.h"
#include "Runtime/Files/FileSystem.h"

namespace
{
bool g_RuntimeInitialized = false;
RuntimeCleanupObserver g_CleanupObserver = nullptr;
} // namespace

void RuntimeInitialize()
{
    if (g_RuntimeInitialized)
        return;
    g_RuntimeInitialized = true;
    SetMainThreadID(GetCurrentThreadID());
    InitializeMemoryForMainThread();
    CreateFileSystem();
    RunInitCallbacks();
}

void RuntimeCleanup()
{
    if (!g_RuntimeInitialized)
        return;
    g_RuntimeInitialized = false;
    RunCleanupCallbacks();
    // Also resets the current directory, which is the data folder while the player runs.
    DestroyFileSystem();
    GetMemoryManager().FrameMaintenance(true);
    if (g_CleanupObserver)
        g_CleanupObserver();
    CleanupMemoryForThread();
}

bool IsRuntimeInitialized()
{
    return g_RuntimeInitialized;
}

void SetRuntimeCleanupObserver(RuntimeCleanupObserver observer)
{
    g_CleanupObserver = observer;
}
