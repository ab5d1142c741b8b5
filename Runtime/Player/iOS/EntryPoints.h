#pragma once
// The engine's entry points for the application shell. The shell calls the engine only through
// these plain functions, all on the main thread; each one translates its arguments and forwards
// to the part of the engine that does the work. The three start-up entries end the process with
// status 1 after one console line when their step fails; no other entry reports failure, and an
// entry called before its service exists does nothing.
#include <cstdint>

struct AppTouch;
struct RenderSurfaceBase;

// Log sink the shell may install: (log type, message, user value).
using AppLogCallback = void (*)(int32_t logType, const char* message, void* userData);
// Rendering plugins' callbacks: (device event, renderer code) and (render event id).
using RenderingPluginDeviceEvent = void (*)(int32_t event, int32_t renderer);
using RenderingPluginRenderEvent = void (*)(int32_t eventID);

extern "C" {
// Life cycle, in the order the shell calls them.
void AppParseCommandLine(int32_t argumentCount, const char* const* arguments);
void AppInitNoGraphics(const char* bundlePath);
// The shell's rendering interface codes of the build's graphics interface list, at most
// `capacity` of them; OpenGL ES 2 alone when none is known. The number written.
int32_t AppGetRenderingAPIs(int32_t capacity, int32_t* interfaces);
void AppInitGraphics();
void AppLoadFirstScene();
void AppSetPlayerFocus(int32_t focused);
void AppDeliverUIEvents();
void AppInputProcess();
void AppStartFrameRendering(RenderSurfaceBase* colorSurface, RenderSurfaceBase* depthSurface);
void AppPlayerLoop();
// One frame; batch mode renders nothing. A raised quit request cleans up and calls ShellQuit.
void AppPlayerLoopStep(int32_t batchMode);
void AppEndFrameRendering();
// The shell announces a pause or resume itself: the next AppPause sends no "OnApplicationPause".
void AppWillPause();
void AppWillResume();
void AppPause(int32_t paused);
bool AppIsPaused();
void AppCleanup();

// Screen, orientation and displays.
int32_t AppSetScreenSize(int32_t width, int32_t height, int32_t orientation);
void AppRequestedRenderingSize(int32_t* width, int32_t* height);
bool AppOrientationEnabled(int32_t orientation);
int32_t AppRequestedOrientation();
bool AppAutorotationEnabled();
void AppPrepareOrientationChange();
void AppUpdateDisplayList(void* displayManager);
bool AppIsMainDisplay(int32_t displayIndex);
int32_t AppSelectedRenderingAPI();

// The main view's touch events: the changed touches and every touch of the event (the
// platform's touch objects, by identity). All four update the touch table the same way.
void AppTouchesBegan(const AppTouch* touches, int32_t count, const void* const* eventTouches,
                     int32_t eventTouchCount);
void AppTouchesMoved(const AppTouch* touches, int32_t count, const void* const* eventTouches,
                     int32_t eventTouchCount);
void AppTouchesEnded(const AppTouch* touches, int32_t count, const void* const* eventTouches,
                     int32_t eventTouchCount);
void AppTouchesCancelled(const AppTouch* touches, int32_t count, const void* const* eventTouches,
                         int32_t eventTouchCount);

// Input, sensors, plugins, logging and small services.
void SetJoystickAxis(int32_t joystick, int32_t axis, float value);
void SetKeyState(int32_t key, bool down);
int32_t KeyCodeFromName(const char* name);
// Motion readings of a gyroscope; this device has one, so the index is not looked at.
void SetGyroRawRotationRate(int32_t gyroscope, float x, float y, float z);
void SetGyroRotationRate(int32_t gyroscope, float x, float y, float z);
void SetGyroGravity(int32_t gyroscope, float x, float y, float z);
void SetGyroUserAcceleration(int32_t gyroscope, float x, float y, float z);
void SetGyroAttitude(int32_t gyroscope, float x, float y, float z, float w);
// From the shell's motion queue.
void QueueAccelerationEvent(float x, float y, float z, double timestamp);
void AppBannerWasClicked(void* sender);
void AppBannerWasLoaded(void* sender);
void AppBannerFailedToLoad(void* sender);
void AppInterstitialWasLoaded(void* sender);
void AppInterstitialWasViewed(void* sender);
void AppSetLogCallback(AppLogCallback callback, void* userData);
void AppRegisterRenderingPlugin(RenderingPluginDeviceEvent deviceEvent, RenderingPluginRenderEvent renderEvent);
int32_t AppPlatformFlag();
}

// The rendering plugins of the process. A record's load callback is called once with the
// engine's plugin interface registry; its device-event callback hears every device event.
struct RenderingPluginRecord
{
    void* handle = nullptr;
    RenderingPluginDeviceEvent deviceEvent = nullptr;
    RenderingPluginRenderEvent renderEvent = nullptr;
    void (*load)(void* interfaces) = nullptr;
    int32_t (*query)(void* pointer) = nullptr;
    void* extra = nullptr;
};

void RegisterRenderingPlugin(void* handle, const RenderingPluginRecord& record);
// Event 0 after the device initialised (the renderer code is kept), 1 when it shuts down.
void SendPluginDeviceEvent(int32_t event, int32_t renderer);
void SendPluginRenderEvent(int32_t eventID);
int32_t GetRenderingPluginCount();
// The plugin's query answer; 0 for an index out of range or a plugin without the callback.
int32_t QueryRenderingPlugin(int32_t index, void* pointer);
// Forgets every plugin (the process's clean-up and tests).
void ClearRenderingPlugins();
