#include "Runtime/Player/Initialization/SceneLoadSteps.h"

#include "Host/ScriptRuntime/Core/Collector.h"
#include "Runtime/Core/Behaviours/DelayedCallManager.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Player/Loop/RenderingServices.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Player/Time/TimeManager.h"

namespace
{
// The delayed calls that wait for a scene load.
constexpr uint32_t kCallAfterSceneLoad = 16;

// The steps in the order the loader runs them.
constexpr void (*kSceneLoadSteps[])() = {&ResetEngineAfterSceneLoad, &RestartTimeAfterSceneLoad};
} // namespace

void ResetEngineAfterSceneLoad()
{
    GlobalCallbacks::Get().resetAfterSceneLoad.Invoke();
    if (IsGfxDevice())
        GetGfxDevice().InvalidateState();
    ClearLogMessagesOnce();
    sr::CollectGarbage();
    GetRenderingServices().UpdateParticleRenderers();
    GetDelayedCallManager().Update(kCallAfterSceneLoad);
    if (QualitySettings* quality = GetQualitySettingsPtr())
        quality->ApplySettings(-1, false);
}

void RestartTimeAfterSceneLoad()
{
    if (TimeManager* time = GetTimeManagerPtr())
        time->RestartAfterSceneLoad();
}

void InstallSceneLoadSteps()
{
    CallbackArray<void()>& list = GlobalCallbacks::Get().afterSingleSceneLoad;
    for (void (*step)() : kSceneLoadSteps)
        if (!list.IsRegistered(step))
            list.Register(step);
}

void RemoveSceneLoadSteps()
{
    for (void (*step)() : kSceneLoadSteps)
        GlobalCallbacks::Get().afterSingleSceneLoad.Unregister(step);
}
