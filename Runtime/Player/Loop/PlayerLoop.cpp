#include "Runtime/Player/Loop/PlayerLoop.h"

#include <cmath>
#include <vector>

#include "Host/ScriptRuntime/Core/Collector.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/Behaviours/BehaviourManager.h"
#include "Runtime/Core/Behaviours/DelayedCallManager.h"
#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Services/StreamedBundleDownload.h"
#include "Runtime/Textures/TemporaryRenderTexturePool.h"
#include "Runtime/Core/Threads/MachineClock.h"
#include "Runtime/Core/Threads/MainThreadWorkQueue.h"
#include "Runtime/Core/Hashing/HashFunctions.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/PictureChanges.h"
#include "Runtime/Files/Bundles/BackgroundWorkers.h"
#include "Runtime/GfxDevice/AsyncUploadManager.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Player/Input/InputManager.h"
#include "Runtime/Player/Loop/RenderingServices.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"
#include "Runtime/Player/Modules/PlayerLoopHooks.h"
#include "Runtime/Player/Screen/ScreenManager.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Player/iOS/PlatformCallbacks.h"
#include "Runtime/Player/iOS/GameCenter.h"
#include "Runtime/Player/iOS/ScriptMessageQueue.h"
#include "Runtime/Player/iOS/ShellFunctions.h"
#include "Runtime/Scripting/ScriptMouseEvents.h"
#include "Runtime/Serialize/Persistent/PreloadManager.h"

namespace
{
constexpr const char* kRecursiveLoopMessage =
    "An abnormal situation has occurred: the PlayerLoop internal function has been called recursively. Please "
    "contact Customer Support with a sample project so that we can reproduce the problem and troubleshoot it.";
constexpr const char* kDeviceLostMessage =
    "Skipped rendering frame because GfxDevice is in invalid state (device lost)";
// Temporary render textures not lent again within this many frames are destroyed.
constexpr int32_t kTemporaryRenderTextureFrameLimit = 15;
constexpr float kZeroTimeScale = 0.000001f;
constexpr float kMaximumTargetFrameRate = 1000.0f;
constexpr float kDefaultRefreshRate = 60.0f;
constexpr int32_t kMainDisplay = 0;
// Of 60 frames in which nothing was noted, at least one is drawn and compared.
constexpr uint32_t kHeldFramesBetweenChecks = 59;
constexpr const char* kUnnotedChangeMessage =
    "Frame holding is switched off: a frame drawn with no change noted differed from the frame shown before it";

FrameTimings g_FrameTimings;
PlayerLoopState g_LoopState;
int32_t g_ApplicationTargetFrameRate = -1;

// The frames shown again while nothing that can alter the picture changed.
struct FrameHolding
{
    // On from the first frame, with the notes (Runtime/Core/Utilities/PictureChanges.h) wanted.
    bool on = true;
    // Set for the process by a drawn frame that differed from the one shown while nothing was noted.
    bool switchedOff = false;
    // The read-back of the last frame drawn with no change noted since the frame before it.
    bool haveReference = false;
    uint64_t referenceHash = 0;
    uint32_t heldSinceDrawn = 0;
};
FrameHolding g_Holding;

// Adds the machine-clock ticks of its lifetime to one accumulator.
class PhaseTimer
{
public:
    explicit PhaseTimer(uint64_t& accumulator) : m_Accumulator(accumulator), m_Start(GetMachineClock().GetAbsoluteTicks())
    {
    }
    ~PhaseTimer() { m_Accumulator += GetMachineClock().GetAbsoluteTicks() - m_Start; }
    PhaseTimer(const PhaseTimer&) = delete;
    PhaseTimer& operator=(const PhaseTimer&) = delete;

private:
    uint64_t& m_Accumulator;
    uint64_t m_Start;
};

// Marks the loop as running while it lives, so that every way out clears the mark.
class RecursionGuard
{
public:
    RecursionGuard() { g_LoopState.inPlayerLoop = true; }
    ~RecursionGuard() { g_LoopState.inPlayerLoop = false; }
    RecursionGuard(const RecursionGuard&) = delete;
    RecursionGuard& operator=(const RecursionGuard&) = delete;
};

// Read immediately before the call: a slot set during the frame counts at its next call site.
void RunHook(PlayerLoopHook PlayerLoopHooks::*slot)
{
    if (PlayerLoopHook hook = GetPlayerLoopHooks().*slot)
        hook();
}

// The mouse messages of the objects under the pointer, when the build's scripts handle any.
void SendMouseEventsToScripts()
{
    const BuildSettings* settings = GetBuildSettingsPtr();
    if (settings && settings->usesOnMouseEvents)
        SendScriptMouseEvents();
}

void RunDisplayHook(PlayerLoopDisplayHook PlayerLoopHooks::*slot, int32_t display)
{
    if (PlayerLoopDisplayHook hook = GetPlayerLoopHooks().*slot)
        hook(display);
}

GfxDevice* DevicePtr()
{
    return IsGfxDevice() ? &GetGfxDevice() : nullptr;
}

bool DeviceStateIsValid()
{
    GfxDevice* device = DevicePtr();
    return device && device->IsValidState();
}

void RunDelayedCalls(uint32_t mask)
{
    PhaseTimer timer(g_FrameTimings.delayedCallTicks);
    if (auto* delayedCalls = static_cast<DelayedCallManager*>(GetManagerAt(kDelayedCallManagerSlot)))
        delayedCalls->Update(mask);
}

const QualitySetting& CurrentQualityLevel()
{
    static const QualitySetting kDefaults;
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality ? quality->GetCurrent() : kDefaults;
}

void ApplyFramePacing()
{
    IFramePacing* pacing = GetFramePacing();
    if (!pacing || pacing->IsFrameDue() || pacing->IsCatchUpDue())
        ApplyTargetFrameRate();
}

void RunFixedSteps()
{
    TimeManager* time = GetTimeManagerPtr();
    uint32_t step = 0;
    for (; time && time->StepFixedTime(); ++step)
    {
        RunHook(&PlayerLoopHooks::AnimatorFixedStepBegin);
        if (step == 0)
            RunHook(&PlayerLoopHooks::PhysicsRestoreTransforms);
        if (IAudio* audio = GetIAudio())
            audio->FixedUpdate();
        {
            PhaseTimer timer(g_FrameTimings.fixedBehaviourUpdateTicks);
            GetFixedBehaviourManager().Update();
            RunHook(&PlayerLoopHooks::AnimatorPhaseFixedUpdate);
        }
        {
            PhaseTimer timer(g_FrameTimings.animationTicks);
            RunHook(&PlayerLoopHooks::LegacyAnimationUpdate);
        }
        RunHook(&PlayerLoopHooks::VRFixedUpdate);
        {
            PhaseTimer timer(g_FrameTimings.fixedPhysicsTicks);
            RunHook(&PlayerLoopHooks::PhysicsFixedUpdate);
            RunHook(&PlayerLoopHooks::Physics2DFixedUpdate);
        }
        RunHook(&PlayerLoopHooks::AnimatorPhaseAfterFixedPhysics);
        RunDelayedCalls(kCallInFixedStep);
    }
    g_FrameTimings.fixedStepCount = step;
}

void RunBehaviourUpdates()
{
    {
        PhaseTimer timer(g_FrameTimings.behaviourUpdateTicks);
        GetBehaviourManager().Update();
        RunHook(&PlayerLoopHooks::AnimatorPhaseUpdate);
    }
    RunDelayedCalls(kCallInFrame);
    RunHook(&PlayerLoopHooks::NavigationPostUpdate);
    {
        PhaseTimer timer(g_FrameTimings.animationTicks);
        RunHook(&PlayerLoopHooks::AnimatorPhasePreLegacyAnimation);
        RunHook(&PlayerLoopHooks::LegacyAnimationUpdate);
        RunHook(&PlayerLoopHooks::AnimatorPhasePostLegacyAnimation);
    }
    for (const int32_t slot : {kNetworkManagerSlot, kMasterServerInterfaceSlot})
        if (auto* manager = dynamic_cast<GameManager*>(GetManagerAt(slot)))
            manager->NetworkFrameUpdate();
    RunHook(&PlayerLoopHooks::PostUpdateHook);
    RunHook(&PlayerLoopHooks::ParticlesUpdate);
    {
        PhaseTimer timer(g_FrameTimings.behaviourUpdateTicks);
        GetLateBehaviourManager().Update();
        RunHook(&PlayerLoopHooks::VRLateUpdate);
        RunHook(&PlayerLoopHooks::VRPostLateUpdate);
        RunHook(&PlayerLoopHooks::AnimatorPhaseLateUpdate);
    }
    RunDelayedCalls(kCallInFrame);
}

// Whether this frame may be held or compared: holding is on, a presenter shows what it has, and
// no off-screen camera draws into a texture the screen may show.
bool FrameMayBeHeld(bool ready)
{
    return g_Holding.on && !g_Holding.switchedOff && ready && GetGfxDevicePlatform().presentFrame &&
           !GetRenderingServices().HasOffscreenCameras() && !g_LoopState.frameRenderedNotPresented;
}

// The drawn frame's back buffer read back and hashed; 0 when it cannot be read.
uint64_t HashDrawnFrame(GfxDevice& device)
{
    const ScreenManager* screen = GetScreenManagerPtr();
    const int32_t width = screen ? screen->GetWidth() : 0;
    const int32_t height = screen ? screen->GetHeight() : 0;
    if (width <= 0 || height <= 0)
        return 0;
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    if (!device.CaptureScreenshot(0, 0, width, height, pixels.data()))
        return 0;
    return MurmurHash64A(pixels.data(), int32_t(pixels.size()), 0);
}

// After a frame drawn with no change noted: it becomes the reference, and one that differs from
// the reference shows a change nothing noted, which switches holding off.
void CompareUnchangedFrame(GfxDevice& device)
{
    const uint64_t hash = HashDrawnFrame(device);
    if (hash == 0)
    {
        g_Holding.haveReference = false;
        return;
    }
    if (g_Holding.haveReference && hash != g_Holding.referenceHash)
    {
        LogMessage(kUnnotedChangeMessage, 0, "", 0, kLogModeWarning, 0, 0, 0);
        g_Holding.switchedOff = true;
    }
    g_Holding.haveReference = !g_Holding.switchedOff;
    g_Holding.referenceHash = hash;
}

void RunFrameRendering(bool batchMode, bool ready)
{
    PhaseTimer timer(g_FrameTimings.renderingTicks);
    if (batchMode)
    {
        GetRenderingServices().RenderAllCameras();
        RunEndOfFrameCalls();
        return;
    }
    // Notes made before this frame's drawing count for it; those made after it (end-of-frame
    // calls, the frame's upkeep) count for the next.
    // With holding off nothing is noted, and every frame is drawn.
    const bool changed = !g_Holding.on || TakePictureChanges();
    const bool mayHold = FrameMayBeHeld(ready);
    if (mayHold && !changed && g_Holding.haveReference && g_Holding.heldSinceDrawn < kHeldFramesBetweenChecks)
    {
        ++g_Holding.heldSinceDrawn;
        ++g_LoopState.heldFrames;
        // What this frame submitted to the cameras (the canvases' renderers) is dropped as the
        // drawing drops it, noting nothing as it does; kept, the next drawn frame would draw it
        // once for every frame held.
        {
            PictureChangesSuspended dropping;
            GetRenderingServices().ClearUnrenderedFrame();
        }
        RunEndOfFrameCalls();
        g_FrameTimings = FrameTimings{};
        return;
    }
    {
        PictureChangesSuspended drawing;
        RenderAllDisplays(false);
    }
    g_Holding.heldSinceDrawn = 0;
    GfxDevice* device = DevicePtr();
    if (mayHold && !changed && device)
        CompareUnchangedFrame(*device);
    else
        g_Holding.haveReference = false;
    RunEndOfFrameCalls();
    if (device)
        device->EndFrame();
    PresentIfReady(ready ? 1 : 0);
}

// This player is always in play mode, so the steps that only run in play mode always run.
void RunFrame(bool batchMode, bool performRendering, PlayerLoopWorker* worker)
{
    RunHook(&PlayerLoopHooks::VRFrameStart);
    GfxDevice* device = DevicePtr();
    const bool ready = device && device->IsReadyToBeginFrame();
    RunHook(&PlayerLoopHooks::CloudWebServicesUpdate);
    RunHook(&PlayerLoopHooks::WebRequestUpdate);
    ExecuteBackgroundWorkerCallbacks();
    if (!batchMode)
        UpdateMouseInsideWindow();
    if (!ready)
    {
        if (!batchMode && g_LoopState.frameRenderedNotPresented)
            PlayerPresentFrame();
        if (device)
            device->ResetFrameStats();
    }

    UpdateStreamedBundleDownloads();
    GetPreloadManager().UpdatePreloading();
    RenderingServices& rendering = GetRenderingServices();
    // Renderers no camera saw in the whole last frame hear that they became invisible.
    if (RendererScene* scene = GetRendererScenePtr())
        scene->NotifyBecameInvisible();
    if (performRendering)
        rendering.ApplyPendingRendererChanges();
    if (TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool())
        pool->ReleaseUnused(kTemporaryRenderTextureFrameLimit);
    RunHook(&PlayerLoopHooks::TextRenderingFrameStart);
    RunHook(&PlayerLoopHooks::CanvasUpdateRects);
    if (InputManager* input = GetInputManagerPtr())
        input->ProcessInput();
    RunDelayedCalls(kCallAtFrameStart);
    if (TimeManager* time = GetTimeManagerPtr(); time && std::fabs(time->GetTimeScale()) <= kZeroTimeScale)
        RunHook(&PlayerLoopHooks::PhysicsZeroTimeScale);
    DeliverPlatformCallbacks();
    GetMainThreadWorkQueue().Drain();

    RunHook(&PlayerLoopHooks::AnimatorBeginFixedSteps);
    RunFixedSteps();
    RunHook(&PlayerLoopHooks::PhysicsInterpolation);
    RunHook(&PlayerLoopHooks::Physics2DInterpolation);
    RunHook(&PlayerLoopHooks::IMGUIProcessEvents);
    SendMouseEventsToScripts();
    RunHook(&PlayerLoopHooks::NavigationPreUpdate);
    RunHook(&PlayerLoopHooks::TreeWindUpdate);
    RunBehaviourUpdates();

    RunHook(&PlayerLoopHooks::CanvasUpdateRects);
    RunHook(&PlayerLoopHooks::CanvasUpdateTransforms);
    RunHook(&PlayerLoopHooks::CanvasWillRender);
    IAudio* audio = GetIAudio();
    if (audio)
        audio->Update();
    RunHook(&PlayerLoopHooks::LegacyParticlesUpdate);
    if (performRendering && DeviceStateIsValid())
        RunHook(&PlayerLoopHooks::PhysicsPreRender);
    RunHook(&PlayerLoopHooks::ParticlesPrepareRender);
    rendering.UpdateProceduralMaterials();
    rendering.UpdateParticleRenderers();
    RunHook(&PlayerLoopHooks::GIUpdate);
    if (worker)
        worker->Perform();
    if (performRendering && DeviceStateIsValid())
    {
        PhaseTimer timer(g_FrameTimings.skinnedMeshUpdateTicks);
        rendering.UpdateSkinnedMeshes();
    }
    GetScriptMessageQueue().DeliverAll();
    GetUpdateManager().Update();
    if (worker)
        worker->Perform();
    if (performRendering && DeviceStateIsValid())
    {
        if (audio)
            audio->UpdateVideoTextures();
        RunHook(&PlayerLoopHooks::AnimatorPhasePreRender);
    }
    RunHook(&PlayerLoopHooks::CanvasPrepareForCameras);
    ExecuteMainThreadJobs();
    RunHook(&PlayerLoopHooks::CanvasPrepareOverlay);

    if (performRendering)
        RunFrameRendering(batchMode, ready);
    else
        rendering.ClearUnrenderedFrame();
    rendering.RendererSceneEndOfFrame();
    if (ScreenManager* screen = GetScreenManagerPtr(); screen && screen->ApplyPendingResolution())
    {
        NotePictureChange();
        g_LoopState.frameRenderedNotPresented = false;
        g_LoopState.presentedSinceReset = false;
    }
    if (InputManager* input = GetInputManagerPtr())
        input->InputEndFrame();
    rendering.DispatchTransformChanges();
    rendering.UpdatePendingShaders();
    GetMemoryManager().FrameMaintenance(false);
    // The script runtime's garbage gets its chance with the memory upkeep.
    sr::CollectGarbageIfDue();
    // One queued Game Center callback a frame.
    GameCenterDeliverPendingCallback();
    const int32_t endedDynamicVBOFrame = AdvanceDynamicVBOFrame();
    if (device)
        device->EndDynamicVBOFrame(uint64_t(endedDynamicVBOFrame));
    if (device && ready)
        device->ResetFrameStats();
}
} // namespace

FrameTimings& GetFrameTimings()
{
    return g_FrameTimings;
}

PlayerLoopState& GetPlayerLoopState()
{
    return g_LoopState;
}

void PlayerLoop(bool batchMode, bool performRendering, PlayerLoopWorker* worker)
{
    // Tested before anything else: a nested call must not advance time in the middle of the
    // outer frame or run its frame-begin hooks again.
    if (g_LoopState.inPlayerLoop)
    {
        LogMessage(kRecursiveLoopMessage, 0, "", 0, kLogModeError, 0, 0, 0);
        return;
    }
    RecursionGuard guard;
    ApplyFramePacing();
    const QualitySetting& quality = CurrentQualityLevel();
    ApplyAsyncUploadSettings(quality.asyncUploadTimeSlice, quality.asyncUploadBufferSize);
    RunHook(&PlayerLoopHooks::FrameBeginHookB);
    RunHook(&PlayerLoopHooks::FrameBeginHookA);
    RunFrame(batchMode, performRendering, worker);
}

void SetFrameHolding(bool on)
{
    g_Holding = FrameHolding{};
    g_Holding.on = on;
    SetPictureChangesWanted(on);
}

bool IsFrameHolding()
{
    return g_Holding.on && !g_Holding.switchedOff;
}

float ComputeTargetFrameRate(int32_t vSyncCount)
{
    float rate;
    if (vSyncCount >= 1)
    {
        const ScreenManager* screen = GetScreenManagerPtr();
        float refreshRate = screen ? float(screen->GetCurrentResolution().refreshRate) : 0.0f;
        if (refreshRate < 1.0f)
            refreshRate = kDefaultRefreshRate;
        rate = refreshRate / float(vSyncCount);
    }
    else
        rate = float(g_ApplicationTargetFrameRate);
    return rate <= 0.0f || rate > kMaximumTargetFrameRate ? kMaximumTargetFrameRate : rate;
}

void ApplyTargetFrameRate()
{
    const int32_t vSyncCount = CurrentQualityLevel().vSyncCount;
    const float target = ComputeTargetFrameRate(vSyncCount);
    TimeManager* time = GetTimeManagerPtr();
    if (!time)
        return;
    time->SetVSyncFrameRate(vSyncCount > 0 ? int32_t(target) : 0);
    time->Update();
}

int32_t GetApplicationTargetFrameRate()
{
    return g_ApplicationTargetFrameRate;
}

void RenderAllDisplays(bool presentNow)
{
    GfxDevice* device = DevicePtr();
    if (!device)
        return;
    while (!device->IsValidState())
        if (!device->HandleInvalidState())
        {
            LogMessage(kDeviceLostMessage, 0, "", 0, kLogModeInfo, 0, 0, 0);
            return;
        }
    RenderingServices& rendering = GetRenderingServices();
    rendering.PrepareCamerasForFrame();
    rendering.SetBackBufferActive();
    if (!device->IsInsideFrame())
        device->BeginFrame();
    ScreenManager* screen = GetScreenManagerPtr();
    // Of the shell's displays only the main one (index 0) renders the frame's cameras.
    if (ShellDisplayCount() > kMainDisplay)
    {
        if (screen)
            screen->SetActiveDisplay(kMainDisplay);
        device->SetActiveDisplay(kMainDisplay);
        rendering.RenderDisplayCameras(kMainDisplay);
        RunDisplayHook(&PlayerLoopHooks::CanvasRenderOverlays, kMainDisplay);
        RenderDisplayOverlays(kMainDisplay);
        if (screen && screen->IsStereoscopic())
        {
            device->SetStereoTarget(1);
            RenderDisplayOverlays(kMainDisplay);
            device->SetStereoTarget(0);
        }
    }
    device->EndGeometryJobFrame();
    rendering.SetBackBufferActive();
    g_LoopState.frameRenderedNotPresented = true;
    if (presentNow)
    {
        device->EndFrame();
        device->SetInvertProjectionMatrix(false);
        device->PresentFrame(nullptr);
        g_LoopState.frameRenderedNotPresented = false;
    }
    if (screen)
        screen->SetActiveDisplay(kMainDisplay);
}

void RenderDisplayOverlays(int32_t display)
{
    GfxDevice* device = DevicePtr();
    if (!device)
        return;
    const bool sRGBWrite = device->GetSRGBWrite();
    device->SetSRGBWrite(false);
    RunDisplayHook(&PlayerLoopHooks::IMGUIRenderDisplay, display);
    device->SetSRGBWrite(sRGBWrite);
}

void RunEndOfFrameCalls()
{
    RunDelayedCalls(kCallAtEndOfFrame);
    RunHook(&PlayerLoopHooks::VREndOfFrame);
}

void PlayerPresentFrame()
{
    if (GfxDevice* device = DevicePtr())
    {
        device->SetInvertProjectionMatrix(false);
        device->PresentFrame(nullptr);
    }
    g_LoopState.frameRenderedNotPresented = false;
    g_FrameTimings = FrameTimings{};
}

void PresentIfReady(int32_t ready)
{
    if (ready == 1 || (ready == 0 && !g_LoopState.presentedSinceReset))
        PlayerPresentFrame();
    g_LoopState.presentedSinceReset = true;
}

void UpdateMouseInsideWindow()
{
    ScreenManager* screen = GetScreenManagerPtr();
    const InputManager* input = GetInputManagerPtr();
    if (!screen || !input)
        return;
    const Vector2f& mouse = input->GetMousePosition();
    screen->SetMouseInsideWindow(mouse.x >= 0 && mouse.y >= 0 && mouse.x <= float(screen->GetWidth()) &&
                                 mouse.y <= float(screen->GetHeight()));
}
