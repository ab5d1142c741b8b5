/*
 * Forwards loading's calls to the installed hook table through one atomic pointer. The table is
 * not copied, so it must stay alive until it is cleared.
 */
#include "Runtime/Serialize/Persistent/ProceduralWorkHooks.h"

#include <atomic>

namespace
{
std::atomic<const ProceduralWorkHooks*> g_ProceduralWorkHooks{nullptr};
}

void SetProceduralWorkHooks(const ProceduralWorkHooks* hooks)
{
    g_ProceduralWorkHooks.store(hooks);
}

void NoteProceduralLoadStarted()
{
    if (const ProceduralWorkHooks* hooks = g_ProceduralWorkHooks.load())
        hooks->loadStarted();
}

bool IsProceduralWorkBusy()
{
    // Read once into a local, so the null check and the call use the same table.
    const ProceduralWorkHooks* hooks = g_ProceduralWorkHooks.load();
    return hooks && hooks->isBusy();
}

void UpdateProceduralWorkWhileBusy(bool skipAnimated)
{
    const ProceduralWorkHooks* hooks = g_ProceduralWorkHooks.load();
    if (hooks && hooks->isBusy())
        hooks->update(skipAnimated);
}

void WaitForProceduralWork()
{
    if (const ProceduralWorkHooks* hooks = g_ProceduralWorkHooks.load())
        hooks->waitForAll();
}
