/*
 * Keeps the current VR device in step with the engine's start, frames, scene loads and quit.
 * Requests for a new type or a refresh only set flags in one shared static state, and the frame
 * hook acts on them after it has handled a change of focus. A switch disables and shuts down the
 * old device, destroys it once the renderer is done with it, then creates, starts and enables the
 * new one. A scene load may switch at once through the same path. InitializeVRModule connects all
 * this to the engine, and CleanupVRModule takes it apart and clears the state.
 */
#include "Runtime/Player/VR/VRModule.h"

#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Player/Initialization/PlayerPause.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"
#include "Runtime/Player/Modules/PlayerLoopHooks.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/VR/VRDevice.h"

namespace
{
struct VRModuleState
{
    bool initialized = false;
    // Kept apart from requestedType because kVRDeviceNone is itself a type that can be requested.
    // The type has a meaning only while this flag is set.
    bool changePending = false;
    int32_t requestedType = kVRDeviceNone;
    bool reloadRequested = false;
    VRDeviceFactory factory = nullptr;
};

VRModuleState& State()
{
    // Built on first use, so a factory can be set before InitializeVRModule, which leaves it in
    // place.
    static VRModuleState state;
    return state;
}

VRDevice* CurrentDevice()
{
    // Null when nothing is installed or the installed object is not a VRDevice, so callers test
    // the result.
    return dynamic_cast<VRDevice*>(GetIVRDevice());
}

// A headset out of focus pauses the player, or, for a project that runs in the background, only
// stops the cameras rendering.
void PauseForDevice(bool paused)
{
    if (GetRunInBackground())
        GetCameraManager().SetRenderingSuspended(paused);
    else
        SetPlayerPause(paused ? kPlayerPausedByVRDevice : kPlayerRunning, true);
}

void InstallNullDevice()
{
    // The installed device belongs to this module, and DestroyVRDevice deletes it.
    SetIVRDevice(new VRDeviceNull);
}

void CreateConfiguredDevice()
{
    CreateCurrentVRDevice(GetRequestedVRDeviceType());
}

void StartDevice()
{
    if (VRDevice* device = CurrentDevice())
        device->Startup();
}

void ShutdownDevice()
{
    if (VRDevice* device = CurrentDevice())
        device->Shutdown();
}

void ForwardAudioConfigurationChange()
{
    if (VRDevice* device = CurrentDevice())
        device->AudioConfigurationChanged();
}

void OnSceneAwoken(int32_t, AwakeFromLoadQueue*, int32_t loadMode)
{
    VRSceneLoaded(loadMode);
}

bool PlayerRuns()
{
    return GetPlayerPause() == kPlayerRunning;
}

void ApplyDeviceChangeNow(int32_t type)
{
    // Goes through the pending path instead of creating the device directly. If the player is
    // paused or the renderer is the null one, the change stays pending for a later frame and is
    // not lost.
    State().requestedType = type;
    State().changePending = true;
    ApplyPendingVRDeviceChange();
}
} // namespace

void SetVRDeviceFactory(VRDeviceFactory factory)
{
    State().factory = factory;
}

void InitializeVRModule()
{
    VRModuleState& state = State();
    if (state.initialized)
        return;
    state.initialized = true;
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    callbacks.beforeGfxDeviceInitialize.Register(&CreateConfiguredDevice);
    callbacks.afterGraphicsInitialized.Register(&StartDevice);
    callbacks.playerQuit.Register(&ShutdownDevice);
    callbacks.audioConfigurationChanged.Register(&ForwardAudioConfigurationChange);
    callbacks.afterSceneAwake.Register(&OnSceneAwoken);
    GetPlayerLoopHooks().VRFrameStart = &VRFrameHook;
    SetVRDeviceRequestHandler(&RequestVRDeviceChange);
    SetVRRefreshHandler(&RequestVRDeviceReload);
}

void CleanupVRModule()
{
    VRModuleState& state = State();
    if (!state.initialized)
        return;
    DestroyVRDevice();
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    callbacks.beforeGfxDeviceInitialize.Unregister(&CreateConfiguredDevice);
    callbacks.afterGraphicsInitialized.Unregister(&StartDevice);
    callbacks.playerQuit.Unregister(&ShutdownDevice);
    callbacks.audioConfigurationChanged.Unregister(&ForwardAudioConfigurationChange);
    callbacks.afterSceneAwake.Unregister(&OnSceneAwoken);
    // Removed only while it is still this module's hook, so one installed by someone else stays.
    if (GetPlayerLoopHooks().VRFrameStart == &VRFrameHook)
        GetPlayerLoopHooks().VRFrameStart = nullptr;
    SetVRDeviceRequestHandler(nullptr);
    SetVRRefreshHandler(nullptr);
    // This also forgets a factory set by SetVRDeviceFactory and any pending request.
    state = VRModuleState{};
}

void CreateCurrentVRDevice(int32_t type)
{
    // Only destroys the old device. A caller that needs it disabled and shut down does that first,
    // as ApplyPendingVRDeviceChange does.
    DestroyVRDevice();
    // Checked before the factory is consulted, so a request for type 3 gives the null device even
    // with a custom factory.
    if (type != kVRDeviceStereo && type != kVRDeviceSplit)
    {
        InstallNullDevice();
        return;
    }
    const VRDeviceFactory factory = State().factory ? State().factory : &CreateVRDevice;
    IVRDevice* created = factory(type);
    auto* device = dynamic_cast<VRDevice*>(created);
    // Installed before Initialize runs, so code called from there already finds the new device
    // through GetIVRDevice.
    SetIVRDevice(created);
    // A factory result that is null or not a VRDevice counts as a failed start.
    if (device && device->Initialize())
    {
        ConsolePrint("[VRDevice] Successfully created device %s.\n", GetVRDeviceTypeName(type));
        return;
    }
    LogMessage(FormatString("[VRDevice] Initialization of device %s failed.\n", GetVRDeviceTypeName(type)).c_str(),
               0, __FILE__, __LINE__, kLogModeError);
    // Uninstalled before the delete, so GetIVRDevice never returns a dead pointer.
    SetIVRDevice(nullptr);
    delete created;
    InstallNullDevice();
}

void DestroyVRDevice()
{
    IVRDevice* device = GetIVRDevice();
    if (!device)
        return;
    // A running player may replace a headset that stopped the cameras: the next device starts
    // out of pause, so the cameras render again.
    if (device->IsPausedByDevice() && GetRunInBackground())
        GetCameraManager().SetRenderingSuspended(false);
    // The cameras stop asking the device before the renderer is waited for.
    SetIVRDevice(nullptr);
    if (IsGfxDevice())
    {
        GfxDevice& gfx = GetGfxDevice();
        // The fence is inserted behind the work queued so far. Once the wait returns, none of that
        // work can still be using the device deleted below.
        gfx.WaitOnCPUFence(gfx.InsertCPUFence());
    }
    delete device;
}

void RequestVRDeviceChange(int32_t type)
{
    // A second request before the next frame overwrites the first, so the last type wins.
    State().changePending = true;
    State().requestedType = type;
}

void RequestVRDeviceReload()
{
    State().reloadRequested = true;
}

bool IsVRDeviceChangePending()
{
    return State().changePending;
}

void ApplyPendingVRDeviceChange()
{
    VRModuleState& state = State();
    // An early return leaves the flag set, so the next frame tries again.
    if (!state.changePending || !PlayerRuns())
        return;
    if (IsGfxDevice() && GetGfxDevice().GetRenderer() == kGfxRendererNull)
        return;
    if (VRDevice* device = CurrentDevice())
    {
        device->Disable();
        device->Shutdown();
    }
    CreateCurrentVRDevice(state.requestedType);
    if (VRDevice* device = CurrentDevice())
    {
        device->Startup();
        device->Enable();
    }
    state.changePending = false;
    // The new device has just been started, so a refresh requested for the old one is dropped.
    state.reloadRequested = false;
}

void VRFrameHook()
{
    VRModuleState& state = State();
    if (VRDevice* device = CurrentDevice())
    {
        const bool inUse = device->HasFocus();
        const bool pausedByDevice = device->IsPausedByDevice();
        // Acts only when the focus changes. The flag kept in the device stops later frames without
        // focus from pausing the player again.
        if (!inUse && !pausedByDevice)
        {
            device->SetPausedByDevice(true);
            PauseForDevice(true);
        }
        else if (inUse && pausedByDevice)
        {
            device->SetPausedByDevice(false);
            PauseForDevice(false);
        }
    }
    // Runs after the focus check, so a headset that regains focus resumes the player first and a
    // waiting change can apply in the same frame.
    ApplyPendingVRDeviceChange();
    if (state.reloadRequested && PlayerRuns())
        if (VRDevice* device = CurrentDevice(); device && device->ProcessRefresh())
            state.reloadRequested = false;
    if (VRDevice* device = CurrentDevice())
        device->UpdateSplashScreen();
}

void VRSceneLoaded(int32_t loadMode)
{
    VRDevice* device = CurrentDevice();
    if (!device || loadMode < 0 || loadMode > 4)
        return;
    switch (loadMode)
    {
    case 0:
        device->ProcessRefresh();
        return;
    case 3:
        device->Disable();
        return;
    case 2:
    case 4: {
        VRModuleState& state = State();
        // The load decides from the settings, so a type or refresh requested earlier is discarded.
        state.reloadRequested = false;
        state.changePending = false;
        const int32_t configured = GetRequestedVRDeviceType();
        const PlayerSettings* settings = GetPlayerSettingsPtr();
        // A headset the project supports but that is not there is looked for again.
        const bool lookAgain = settings && settings->virtualRealitySupported && !device->IsDevicePresent();
        if (configured != device->GetDeviceType() || lookAgain)
            ApplyDeviceChangeNow(configured);
        else
            device->Enable();
        return;
    }
    default:
        return;
    }
}
