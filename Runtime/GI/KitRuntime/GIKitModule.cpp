/*
 * Starts and stops the real-time GI runtime as one unit. Initialisation installs the kit's
 * allocator, makes the manager, publishes it through SetIGIKit, hooks its update into the player
 * loop and makes the debug view state; cleanup takes all of it down. The manager pointer doubles
 * as the initialised flag, so a repeated call of either does nothing.
 */
#include "Host/GIKit/GeoAllocator.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/ProcessorCount.h"
#include "Runtime/GI/KitRuntime/GIKitRuntimeManager.h"
#include "Runtime/GI/KitRuntime/GIDebugView.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"
#include "Runtime/Player/Modules/PlayerLoopHooks.h"

namespace
{
// The kit's allocator serves every kit object for the life of the module.
gikit::AnsiAllocator* g_KitAllocator = nullptr;
GIKitRuntimeManager* g_Manager = nullptr;
} // namespace

bool IsGIKitRuntimeManagerCreated()
{
    return g_Manager != nullptr;
}

GIKitRuntimeManager* GetGIKitRuntimeManager()
{
    return g_Manager;
}

void UpdateGIKitModule()
{
    if (g_Manager)
        g_Manager->Update();
}

void InitializeGIKitModule()
{
    if (g_Manager)
        return;
    g_KitAllocator = KV_NEW(gikit::AnsiAllocator, kMemGI);
    gikit::SetGlobalAllocator(g_KitAllocator);
    g_Manager = KV_NEW(GIKitRuntimeManager, kMemGI, GetProcessorCount());
    SetIGIKit(g_Manager);
    GetPlayerLoopHooks().GIUpdate = &UpdateGIKitModule;
    CreateGIDebugViewState();
}

void CleanupGIKitModule()
{
    if (!g_Manager)
        return;
    GetPlayerLoopHooks().GIUpdate = nullptr;
    DestroyGIDebugViewState();
    SetIGIKit(nullptr);
    // Deleted while the kit's allocator is still installed, so that kit objects released here can
    // be freed through it.
    KV_DELETE(g_Manager, kMemGI);
    g_Manager = nullptr;
    gikit::SetGlobalAllocator(nullptr);
    KV_DELETE(g_KitAllocator, kMemGI);
    g_KitAllocator = nullptr;
}
