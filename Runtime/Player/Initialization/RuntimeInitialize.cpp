/*
 * Brackets the life of the engine's base services with two sequences guarded by one flag, so a
 * cleanup can be followed by a new start. Memory comes up before the file system and goes down
 * after it.
 */
#include "Runtime/Player/Initialization/RuntimeInitialize.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/ThreadIdentity.h"
#include "Runtime/Core/Utilities/InitCleanupCallbacks.h"
#include "Runtime/Files/FileSystem.h"

namespace
{
bool g_RuntimeInitialized = false;
RuntimeMemoryObserver g_MemoryObserver = nullptr;
} // namespace

void RuntimeInitialize()
{
    if (g_RuntimeInitialized)
        return;
    // Set before the steps run, so a nested call from a start-up callback returns at once.
    g_RuntimeInitialized = true;
    SetMainThreadID(GetCurrentThreadID());
    InitializeMemoryForMainThread();
    if (g_MemoryObserver)
        g_MemoryObserver(true);
    CreateFileSystem();
    RunInitCallbacks();
}

void RuntimeCleanup()
{
    if (!g_RuntimeInitialized)
        return;
    g_RuntimeInitialized = false;
    // Runs first, while the file system and the thread's memory are still there for the callbacks.
    RunCleanupCallbacks();
    // Also resets the current directory, which is the data folder while the player runs.
    DestroyFileSystem();
    GetMemoryManager().FrameMaintenance(true);
    if (g_MemoryObserver)
        g_MemoryObserver(false);
    CleanupMemoryForThread();
}

bool IsRuntimeInitialized()
{
    return g_RuntimeInitialized;
}

void SetRuntimeMemoryObserver(RuntimeMemoryObserver observer)
{
    g_MemoryObserver = observer;
}
