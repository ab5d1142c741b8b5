/*
 * Gives the app shell plain functions for driving the engine: start-up, frames, pause, screen,
 * input, logging and rendering plugins. Start-up builds up in steps: the runtime and command line,
 * the script runtime and engine without graphics, the graphics device, then the first scene. Many
 * of the other calls just pass their values on to a manager, with a fallback or no effect when
 * there is none. State kept here between calls is the pause-message flag, the log callback with
 * its data, and the plugin list with the renderer last announced.
 */
#include "Runtime/Player/iOS/EntryPoints.h"

#include <algorithm>
#include <string>
#include <vector>

#include "Host/ScriptRuntime/Core/Runtime.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Audio/Bindings/AudioBindings.h"
#include "Runtime/Physics2D/Bindings/Physics2DBindings.h"
#include "Runtime/Core/Application/CommandLine.h"
#include "Runtime/Core/GameObjects/Messages.h"
#include "Runtime/Core/Queries/GameObjectQueries.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Core/Utilities/PathUtilities.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Metal/GfxDeviceMetal.h"
#include "Runtime/Particles/Bindings/ParticleBindings.h"
#include "Runtime/Player/Bindings/PlayerBindings.h"
#include "Runtime/Player/GLES/ContextGLES.h"
#include "Runtime/Player/Initialization/PlayerInitialization.h"
#include "Runtime/Player/Initialization/PlayerPause.h"
#include "Runtime/Player/Initialization/RuntimeInitialize.h"
#include "Runtime/Player/Initialization/StartupFailure.h"
#include "Runtime/Player/Input/InputManager.h"
#include "Runtime/Player/Input/KeyCodes.h"
#include "Runtime/Player/Input/TouchInput.h"
#include "Runtime/Player/Loop/ManagedCallbacks.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Player/Preferences/PlayerPrefs.h"
#include "Runtime/Player/Screen/DisplayRenderingTable.h"
#include "Runtime/Player/Screen/ScreenManagerIPhone.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/iOS/AssetCatalogFileSystem.h"
#include "Runtime/Player/iOS/MetalSurfaceEntryPoints.h"
#include "Runtime/Player/iOS/OnScreenKeyboard.h"
#include "Runtime/Player/iOS/PlatformCallbacks.h"
#include "Runtime/Player/iOS/ShellFunctions.h"

namespace
{
// Set by AppWillPause and AppWillResume: the shell announces that pause itself.
bool g_SuppressPauseMessage = false;

// The shell's one log receiver, null while it wants no messages. The data pointer below is only
// handed back to it.
AppLogCallback g_LogCallback = nullptr;
void* g_LogCallbackData = nullptr;

// A function-local static exists from its first use, so a plugin may register even while other
// files' globals are still being initialised.
std::vector<RenderingPluginRecord>& RenderingPlugins()
{
    static std::vector<RenderingPluginRecord> plugins;
    return plugins;
}
// The renderer given with the last event 0. SendPluginDeviceEvent passes this one to the plugins
// with later events too.
int32_t g_PluginRenderer = 0;

// The text pointer belongs to the message string, so a shell that wants the text after the call
// has to copy it.
void ForwardLogToShell(const std::string& message, const std::string&, LogType type, bool)
{
    if (g_LogCallback)
        g_LogCallback(type, message.c_str(), g_LogCallbackData);
}

// The script runtime, with every internal call registered, on the bundle's managed folder and the
// script's command line; a runtime that does not start ends the process.
void StartScriptRuntime(const std::string& managedFolder)
{
    LinkPlayerInternalCalls();
    LinkParticleInternalCalls();
    LinkAudioInternalCalls();
    LinkPhysics2DInternalCalls();
    const std::vector<std::string> scriptLine = GetScriptCommandLine();
    // Holds pointers into the strings of scriptLine, which must therefore stay alive and unchanged
    // until the runtime has been started.
    std::vector<const char*> arguments;
    for (const std::string& argument : scriptLine)
        arguments.push_back(argument.c_str());
    if (!InitializeScriptingRuntime(managedFolder, managedFolder, int(arguments.size()), arguments.data()))
        ExitAfterStartupFailure(sr::GetScriptingRuntimeStartFailure().c_str());
}

// The orientations autorotation may use and the orientation asked for at start, from the player
// settings (their queries count portrait, upside down, landscape right, landscape left).
void SetUpScreenOrientations()
{
    ScreenManager* screen = GetScreenManagerPtr();
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    if (!screen || !settings)
        return;
    constexpr int32_t kAllowedBits[] = {kAutorotateToPortrait, kAutorotateToPortraitUpsideDown,
                                        kAutorotateToLandscapeRight, kAutorotateToLandscapeLeft};
    // Only switches orientations on; one the settings do not allow is left as the screen manager
    // has it.
    for (int32_t query = 0; query < 4; ++query)
        if (settings->GetAutorotationAllowed(query))
            screen->SetOrientationEnabled(kAllowedBits[query], true);

    // Indexed by the setting's number, so the order matters: 2 asks for landscape right and 4 for
    // autorotation. A setting outside 0 to 4 asks for nothing.
    constexpr int32_t kDefaultOrientations[] = {kPortrait, kPortraitUpsideDown, kLandscapeRight, kLandscapeLeft,
                                                kAutoRotation};
    const int32_t setting = settings->defaultScreenOrientation;
    if (setting >= 0 && setting < 5)
        screen->RequestOrientation(kDefaultOrientations[setting]);
}

// A negative count from the shell is taken as none.
void ForwardTouches(const AppTouch* touches, int32_t count, const void* const* eventTouches, int32_t eventTouchCount)
{
    // The clamp comes before the conversion, since -1 turned into size_t would be an enormous
    // count.
    UpdateTouches(touches, size_t(std::max(count, 0)), eventTouches, size_t(std::max(eventTouchCount, 0)));
}

ScreenManagerIPhone* GetIPhoneScreenManager()
{
    // Null when there is no screen manager or it is of another kind, so the result has to be
    // checked.
    return dynamic_cast<ScreenManagerIPhone*>(GetScreenManagerPtr());
}

void InstallGfxDevicePlatform()
{
    GfxDevicePlatform& platform = GetGfxDevicePlatform();
    platform.selectedRenderingAPI = &KolviSelectedRenderingAPI;
    platform.sendPluginDeviceEvent = &SendPluginDeviceEvent;
    InstallContextGLES();
    InstallMetalPlatform();
}
} // namespace

void AppParseCommandLine(int32_t argumentCount, const char* const* arguments)
{
    RuntimeInitialize();
    ParseCommandLine(argumentCount, arguments);
}

void AppInitNoGraphics(const char* bundlePath)
{
    const std::string dataFolder = JoinPath(bundlePath, "Data");
    StartScriptRuntime(JoinPath(dataFolder, "Managed"));
    if (!PlayerInitEngineNoGraphics(dataFolder.c_str(), bundlePath))
        ExitAfterStartupFailure("engine intialization failed");
    // The mount and the orientations follow the engine's start: SetUpScreenOrientations returns
    // without effect when the screen manager or the player settings do not exist yet.
    MountAssetCatalogFileSystem();
    SetUpScreenOrientations();
}

int32_t AppGetRenderingAPIs(int32_t capacity, int32_t* interfaces)
{
    const BuildSettings* settings = GetBuildSettingsPtr();
    // Without build settings the answer is OpenGL ES 2 alone.
    const std::vector<int32_t> codes =
        settings ? settings->GetShellRenderingAPIs(capacity) : std::vector<int32_t>{kShellRenderingAPIOpenGLES2};
    // Limits the copy to the caller's array: three codes with a capacity of 2 write two and return
    // 2. A capacity of 0 or less writes nothing, so the array is not touched.
    const size_t count = capacity > 0 ? std::min(codes.size(), size_t(capacity)) : 0;
    for (size_t i = 0; i < count; ++i)
        interfaces[i] = codes[i];
    return int32_t(count);
}

void AppInitGraphics()
{
    // Fills the function pointers of the graphics platform before a device is created, so that
    // they are in place for its creation.
    InstallGfxDevicePlatform();
    if (!InitializeGfxDevice(0))
        ExitAfterStartupFailure("gfx device intialization failed");
    // The shell is told between the two steps: the device exists by now, and the engine's graphics
    // have not started.
    ShellGfxInited();
    if (!PlayerInitEngineGraphics())
        ExitAfterStartupFailure("gfx intialization failed");
    ShellStartSensors();
    InitTouchInput();
}

void AppLoadFirstScene()
{
    LoadFirstSceneOrDeviceScene();
    if (IsGfxDevice())
        GetGfxDevice().BeginFrameStats();
}

void AppSetPlayerFocus(int32_t focused)
{
    SetPlayerFocus(focused != 0);
}

void AppDeliverUIEvents()
{
    DeliverPendingKeyboardShow();
}

void AppInputProcess()
{
    // In any state but running, neither motion nor touches are taken over for the frame.
    if (GetPlayerPause() != kPlayerRunning)
        return;
    ShellReadMotion();
    UpdateFrameTouches();
}

void AppStartFrameRendering(RenderSurfaceBase* colorSurface, RenderSurfaceBase* depthSurface)
{
    // The pair's framebuffer becomes the device's render target; a pair the shell registered no
    // framebuffer for (or none) keeps the current one.
    if (GfxDeviceGLES* device = GetGfxDeviceGLES())
        device->SetRenderTarget(colorSurface, depthSurface);
    // The Metal device's frame: the next frame number, a command buffer, the pair as target; its
    // BeginFrame starts the shell's frame once the drawable is needed.
    if (IsGfxDevice() && GetRealGfxDevice().GetRenderer() == kGfxRendererMetal)
        return MetalStartFrame(colorSurface, depthSurface);
    // Reached with a device other than Metal, or with none.
    ShellStartFrameRendering();
}

void AppPlayerLoop()
{
    AppPlayerLoopStep(0);
}

void AppPlayerLoopStep(int32_t batchMode)
{
    PlayerLoop(batchMode != 0, batchMode == 0, nullptr);
    const InputManager* input = GetInputManagerPtr();
    // Looked at after the loop, so the frame that asked to quit is completed. The input manager is
    // not used again after the clean-up, and the shell is told to quit only once that is done.
    if (input && input->ShouldQuit())
    {
        AppCleanup();
        ShellQuit();
    }
}

void AppEndFrameRendering()
{
    // The Metal device's command buffer of the frame (none on the other devices) is committed.
    if (const mtl::CommandBufferRef commandBuffer = MetalEndFrame())
        commandBuffer->Commit();
}

void AppWillPause()
{
    g_SuppressPauseMessage = true;
    NotifyWillPause();
}

void AppWillResume()
{
    g_SuppressPauseMessage = true;
    NotifyWillResume();
}

void AppPause(int32_t paused)
{
    // AppWillPause or AppWillResume suppresses the message of one AppPause: that call skips it and
    // clears the flag, so a later AppPause without such an announcement sends it again. The pause
    // state is set either way.
    if (!g_SuppressPauseMessage)
    {
        MessageData data = MessageData::Bool(paused == 1);
        SendMessageToAllGameObjects(kOnApplicationPause, data);
    }
    g_SuppressPauseMessage = false;
    SetPlayerPause(paused != 0 ? kPlayerPausedByApplication : kPlayerRunning, true);
    // Runs on pausing and on resuming. The system may end a suspended app without notice, so
    // preferences are stored before that can happen.
    PlayerPrefsSync();
}

bool AppIsPaused()
{
    // True only for the pause that AppPause sets; any other state that is not running answers
    // false.
    return GetPlayerPause() == kPlayerPausedByApplication;
}

void AppCleanup()
{
    // A quit request cleans up before the shell's termination asks again.
    if (!IsRuntimeInitialized())
        return;
    // The player is taken down first, while the runtime beneath it still stands.
    PlayerCleanup(true);
    RuntimeCleanup();
}

int32_t AppSetScreenSize(int32_t width, int32_t height, int32_t orientation)
{
    ScreenManagerIPhone* screen = GetIPhoneScreenManager();
    // Without an iPhone screen manager the orientation that came in is returned unchanged.
    return screen ? screen->SetScreenSizeAndOrientation(width, height, orientation) : orientation;
}

void AppRequestedRenderingSize(int32_t* width, int32_t* height)
{
    // Both pointers are dereferenced unchecked, so the caller must pass valid ones.
    GetIPhoneScreenState().GetRequestedRenderingSize(*width, *height);
}

bool AppOrientationEnabled(int32_t orientation)
{
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen && screen->IsOrientationEnabled(orientation);
}

int32_t AppRequestedOrientation()
{
    return GetIPhoneScreenState().GetRequestedOrientation();
}

bool AppAutorotationEnabled()
{
    return GetIPhoneScreenState().IsAutorotationRequested();
}

void AppPrepareOrientationChange()
{
    if (IsGfxDevice())
        GetGfxDevice().FinishRendering();
}

namespace
{
// Hands the scripts the screens that have a display, in screen order.
void RecreateScriptDisplayList()
{
    ScriptMessageBridge* bridge = GetScriptMessageBridge();
    // Without the script bridge or the managed method nobody would receive the list, so the
    // screens are not even queried.
    if (!bridge || !GetManagedCallbackMethod(kCallbackRecreateDisplayList))
        return;
    std::vector<void*> screens;
    const int32_t count = ShellScreenCount();
    // Screens that are null or have no display are left out, so a place in the list is not the
    // shell's index: if screen 1 of three is unavailable, screen 2 comes second.
    for (int32_t index = 0; index < count; ++index)
        if (void* screen = ShellScreenAtIndex(index); screen && ShellDisplayAvailable(screen))
            screens.push_back(screen);
    ScriptingObjectReference list(bridge->NewPointerArray(screens.data(), int32_t(screens.size())));
    if (list)
        InvokeManagedCallbackWithArgument(kCallbackRecreateDisplayList, list.Get());
}
} // namespace

void AppUpdateDisplayList(void*)
{
    // The scripts' list is renewed before the notification, so the callback in the next frame
    // finds the new screens.
    RecreateScriptDisplayList();
    // The displays-updated callback is delivered with the next frame.
    NotifyDisplaysUpdated();
}

bool AppIsMainDisplay(int32_t displayIndex)
{
    return displayIndex == 0;
}

int32_t AppSelectedRenderingAPI()
{
    return KolviSelectedRenderingAPI();
}

// All four touch calls take the same way and do not pass on which of them was called, so
// UpdateTouches can learn a touch's phase only from the records.
void AppTouchesBegan(const AppTouch* touches, int32_t count, const void* const* eventTouches, int32_t eventTouchCount)
{
    ForwardTouches(touches, count, eventTouches, eventTouchCount);
}

void AppTouchesMoved(const AppTouch* touches, int32_t count, const void* const* eventTouches, int32_t eventTouchCount)
{
    ForwardTouches(touches, count, eventTouches, eventTouchCount);
}

void AppTouchesEnded(const AppTouch* touches, int32_t count, const void* const* eventTouches, int32_t eventTouchCount)
{
    ForwardTouches(touches, count, eventTouches, eventTouchCount);
}

void AppTouchesCancelled(const AppTouch* touches, int32_t count, const void* const* eventTouches,
                         int32_t eventTouchCount)
{
    ForwardTouches(touches, count, eventTouches, eventTouchCount);
}

void SetJoystickAxis(int32_t joystick, int32_t axis, float value)
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetJoystickPosition(joystick, axis, value);
}

void SetKeyState(int32_t key, bool down)
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetKeyState(key, down);
}

int32_t KeyCodeFromName(const char* name)
{
    return StringToKey(name);
}

// The leading number is ignored here and in the other gyro setters. They write to one shared set
// of motion values, where the latest call replaces the earlier value.
void SetGyroRawRotationRate(int32_t, float x, float y, float z)
{
    GetMotionValues().gyroRawRotationRate = Vector3f(x, y, z);
}

void SetGyroRotationRate(int32_t, float x, float y, float z)
{
    GetMotionValues().gyroRotationRate = Vector3f(x, y, z);
}

void SetGyroGravity(int32_t, float x, float y, float z)
{
    GetMotionValues().gyroGravity = Vector3f(x, y, z);
}

void SetGyroUserAcceleration(int32_t, float x, float y, float z)
{
    GetMotionValues().gyroUserAcceleration = Vector3f(x, y, z);
}

void SetGyroAttitude(int32_t, float x, float y, float z, float w)
{
    GetMotionValues().gyroAttitude = Quaternionf(x, y, z, w);
}

void QueueAccelerationEvent(float x, float y, float z, double timestamp)
{
    AddAcceleration(x, y, z, timestamp);
}

void AppBannerWasClicked(void* sender)
{
    NotifyBannerWasClicked(sender);
}

void AppBannerWasLoaded(void* sender)
{
    NotifyBannerWasLoaded(sender);
}

void AppBannerFailedToLoad(void* sender)
{
    NotifyBannerFailedToLoad(sender);
}

void AppInterstitialWasLoaded(void* sender)
{
    NotifyInterstitialWasLoaded(sender);
}

void AppInterstitialWasViewed(void* sender)
{
    NotifyInterstitialWasViewed(sender);
}

void AppSetLogCallback(AppLogCallback callback, void* userData)
{
    // Stored before the listener is registered, so the first forwarded message already finds its
    // callback and data.
    g_LogCallback = callback;
    g_LogCallbackData = userData;
    auto& listeners = GlobalCallbacks::Get().logListeners;
    // A second callback only replaces the stored one; registering the listener again would send
    // each message to the shell twice. A null callback takes the listener off.
    if (callback && !listeners.IsRegistered(&ForwardLogToShell))
        listeners.Register(&ForwardLogToShell);
    else if (!callback)
        listeners.Unregister(&ForwardLogToShell);
}

void AppRegisterRenderingPlugin(RenderingPluginDeviceEvent deviceEvent, RenderingPluginRenderEvent renderEvent)
{
    // Only the two callbacks are filled in, so the record keeps its defaults for loading and
    // querying, and it is registered without a handle.
    RenderingPluginRecord record;
    record.deviceEvent = deviceEvent;
    record.renderEvent = renderEvent;
    RegisterRenderingPlugin(nullptr, record);
}

int32_t AppPlatformFlag()
{
    return 1;
}

void RegisterRenderingPlugin(void* handle, const RenderingPluginRecord& record)
{
    // A local copy, used for the calls below in place of the stored element: a callback that
    // registers another plugin may make the vector move its elements.
    RenderingPluginRecord entry = record;
    entry.handle = handle;
    RenderingPlugins().push_back(entry);
    // The engine's plugin interface registry is not built yet: a load callback sees none.
    if (entry.load)
        entry.load(nullptr);
    // A plugin that comes after the device was created has missed event 0, so it gets the event
    // here with the current renderer. One registered earlier gets it through
    // SendPluginDeviceEvent.
    if (IsGfxDevice() && entry.deviceEvent)
        entry.deviceEvent(0, GetGfxDevice().GetRenderer());
}

void SendPluginDeviceEvent(int32_t event, int32_t renderer)
{
    // Only event 0 updates the renderer. The value passed with any other event is ignored, and the
    // plugins get the remembered one.
    if (event == 0)
        g_PluginRenderer = renderer;
    GlobalCallbacks::Get().pluginDeviceEvent.Invoke(event);
    // By index: a callback may register another plugin.
    std::vector<RenderingPluginRecord>& plugins = RenderingPlugins();
    // The size is read again on each pass, so a plugin added by a callback is reached in the same
    // round.
    for (size_t i = 0; i < plugins.size(); ++i)
        if (plugins[i].deviceEvent)
            plugins[i].deviceEvent(event, g_PluginRenderer);
}

void SendPluginRenderEvent(int32_t eventID)
{
    std::vector<RenderingPluginRecord>& plugins = RenderingPlugins();
    for (size_t i = 0; i < plugins.size(); ++i)
    {
        if (!plugins[i].renderEvent)
            continue;
        plugins[i].renderEvent(eventID);
        // The plugin drew with the API directly: the device's cached state no longer holds.
        if (IsGfxDevice())
            GetGfxDevice().InvalidateState();
    }
}

int32_t GetRenderingPluginCount()
{
    return int32_t(RenderingPlugins().size());
}

int32_t QueryRenderingPlugin(int32_t index, void* pointer)
{
    const std::vector<RenderingPluginRecord>& plugins = RenderingPlugins();
    // The order of the tests matters: negative indexes are caught before the conversion to size_t,
    // and the element is read only once the index is known to be in range. A result of 0 can also
    // be the plugin's own answer.
    if (index < 0 || size_t(index) >= plugins.size() || !plugins[size_t(index)].query)
        return 0;
    return plugins[size_t(index)].query(pointer);
}

void ClearRenderingPlugins()
{
    // Forgets the plugins without calling them; the remembered renderer goes too, so a later
    // registration does not inherit it.
    RenderingPlugins().clear();
    g_PluginRenderer = 0;
}
