#include "Runtime/Player/Initialization/SceneLoadSteps.h"

#include "Host/ScriptRuntime/Core/Collector.h"
#include "Runtime/Core/Behaviours/DelayedCallManager.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Player/Loop/RenderingServices.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Player/iOS/OnScreenKeyboard.h"
#include "Runtime/Serialize/Scenes/RuntimeScene.h"
#include "Runtime/Textures/TemporaryRenderTexturePool.h"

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
    // Every texture waiting in the pool goes; those the new scene's passes hold stay.
    if (TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool())
        pool->ReleaseUnused(0);
    if (IsGfxDevice())
        GetGfxDevice().InvalidateState();
    ClearLogMessagesOnce();
    sr::CollectGarbageOrDefer(); // a worker busy in script code puts it off to a later frame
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

void HideKeyboardBeforeReplacingSceneAwakes(int32_t, AwakeFromLoadQueue*, int32_t loadMode)
{
    // The first scene replaces nothing, and no keyboard can be open before it.
    if (loadMode == kSceneLoadSingle)
        HideKeyboard();
}

void InstallSceneLoadSteps()
{
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    CallbackArray<void()>& list = callbacks.afterSingleSceneLoad;
    for (void (*step)() : kSceneLoadSteps)
        if (!list.IsRegistered(step))
            list.Register(step);
    if (!callbacks.beforeSceneAwake.IsRegistered(&HideKeyboardBeforeReplacingSceneAwakes))
        callbacks.beforeSceneAwake.Register(&HideKeyboardBeforeReplacingSceneAwakes);
}

void RemoveSceneLoadSteps()
{
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    for (void (*step)() : kSceneLoadSteps)
        callbacks.afterSingleSceneLoad.Unregister(step);
    callbacks.beforeSceneAwake.Unregister(&HideKeyboardBeforeReplacingSceneAwakes);
}
