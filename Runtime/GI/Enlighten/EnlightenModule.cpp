#include "Host/GIKit/GeoAllocator.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/ProcessorCount.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/GIDebugView.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"
#include "Runtime/Player/Modules/PlayerLoopHooks.h"

namespace
{
// The kit's allocator serves every kit object for the life of the module.
gikit::AnsiAllocator* g_KitAllocator = nullptr;
EnlightenRuntimeManager* g_Manager = nullptr;
} // namespace

bool IsEnlightenRuntimeManagerCreated()
{
    return g_Manager != nullptr;
}

EnlightenRuntimeManager* GetEnlightenRuntimeManager()
{
    return g_Manager;
}

void UpdateEnlightenModule()
{
    if (g_Manager)
        g_Manager->Update();
}

void InitializeEnlightenModule()
{
    if (g_Manager)
        return;
    g_KitAllocator = KV_NEW(gikit::AnsiAllocator, kMemGI);
    gikit::SetGlobalAllocator(g_KitAllocator);
    g_Manager = KV_NEW(EnlightenRuntimeManager, kMemGI, GetProcessorCount());
    SetIEnlighten(g_Manager);
    GetPlayerLoopHooks().GIUpdate = &UpdateEnlightenModule;
    CreateGIDebugViewState();
}

void CleanupEnlightenModule()
{
    if (!g_Manager)
        return;
    GetPlayerLoopHooks().GIUpdate = nullptr;
    DestroyGIDebugViewState();
    SetIEnlighten(nullptr);
    KV_DELETE(g_Manager, kMemGI);
    g_Manager = nullptr;
    gikit::SetGlobalAllocator(nullptr);
    KV_DELETE(g_KitAllocator, kMemGI);
    g_KitAllocator = nullptr;
}
