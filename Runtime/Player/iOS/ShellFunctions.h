#pragma once
// The functions of the application shell that the engine calls back. The engine declares them
// here and never defines them: the program links exactly one shell (the application shell of
// `Classes/`, or the recording shell of the engine's tests) that provides every one. All are
// called on the main thread.
#include <cstdint>
#include <memory>

class EAGLContext;
namespace mtl
{
class Device;
struct CommandQueue;
struct Bundle;
}
struct RenderSurfaceBase;
class CameraCaptureController;
using CameraDeviceCallback = void (*)(void* userData, const char* name, bool isFrontFacing);
using CameraFrameArrivedCallback = void (*)(uintptr_t nativeTexture, void* userData);
namespace uikit
{
class String;
}

// The frame statistics record the engine's present step hands to the shell, which passes it on
// untouched. The first seven counters are the player loop's per-phase processor ticks, in the
// order of its frame timings, then its fixed-step count; the rest are the device's counters.
struct KolviFrameStats
{
    uint64_t fixedBehaviourTicks;
    uint64_t fixedPhysicsTicks;
    uint64_t behaviourUpdateTicks;
    uint64_t delayedCallTicks;
    uint64_t skinnedMeshTicks;
    uint64_t animationTicks;
    uint64_t renderingTicks;
    uint64_t drawCalls;
    uint64_t batches;
    int32_t fixedStepCount;
    int32_t batchedDrawCalls;
    uint64_t triangles;
    int32_t vertices;
    int32_t setPassCalls;
    int32_t shadowCasters;
    uint64_t usedTextureBytes;
    int32_t usedTextureCount;
    int32_t renderTextureCount;
    int32_t renderTextureBytes;
    int32_t screenWidth;
    int32_t screenHeight;
    int32_t screenBytes;
    int32_t vertexBufferUploads;
    int32_t indexBufferUploads;
};

// Rendering interface codes exchanged with the shell.
enum KolviRenderingAPI : int32_t
{
    kKolviRenderingAPINone = 0,
    kKolviRenderingAPIOpenGLES2 = 2,
    kKolviRenderingAPIOpenGLES3 = 3,
    kKolviRenderingAPIMetal = 4,
};

extern "C" {
// The engine has created its rendering device.
void ShellGfxInited();
// The engine asks to present the frame on every display.
void ShellPresent(const KolviFrameStats* stats);
// After the engine's own clean-up: the shell's quit handler, else the end of the process.
void ShellQuit();
// Ends the process at once (the script layer's unhandled-exception path).
void ShellDebugBreak();
void ShellStartSensors();
void ShellReadMotion();
// Hands every game controller's axes and buttons to the engine, once a frame after the touches.
void ShellPollGameControllers();
// Displays: their number, whether a platform screen is available, and the start of a frame on
// every display (binding each one's surface).
int32_t ShellDisplayCount();
bool ShellDisplayAvailable(void* screen);
void ShellStartFrameRendering();
// Creates the main display's surface record while the device is set up.
void ShellInitMainDisplayRendering();
// The OpenGL ES context the shell created when it selected the rendering interface.
EAGLContext* ShellEAGLContext();
// The context of the main display's surface; the engine renders with it. The render context is
// the same one, asked for when the main context gives none.
EAGLContext* ShellMainContextGLES();
EAGLContext* ShellRenderContextGLES();
// The context current on the calling thread (null: none).
void SetCurrentEAGLContext(EAGLContext* context);
EAGLContext* CurrentEAGLContext();
// The rendering size of the display surface of a platform screen, making the surface ready
// first; false when the screen has no display.
bool ShellDisplayRenderingSize(void* screen, int32_t* width, int32_t* height);
// The engine surfaces the main display renders into.
RenderSurfaceBase* ShellMainRenderColorBuffer();
RenderSurfaceBase* ShellMainRenderDepthBuffer();
// Asks the view controllers to rotate to an allowed orientation.
void ShellAttemptAutorotation();
float ShellDeviceDpi();
// The rendering interface chosen by the shell (a KolviRenderingAPI code).
int32_t KolviSelectedRenderingAPI();
// The interface orientation the shell shows (1-4, 0 when unknown).
int32_t KolviCurrentOrientation();

// Paths and device facts: UTF-8 texts the shell keeps for the process; null when the platform
// does not know them.
const char* ShellDocumentsPath();
const char* ShellDeviceModel();
const char* ShellDeviceIdentifier();
const char* ShellSystemName();
const char* ShellSystemVersion();
// The first of the user's preferred languages, as a language tag.
const char* ShellPreferredLanguage();
uint32_t ShellProcessorCount();
// The platform's fallback font names, ended by a null entry.
const char* const* ShellFallbackFontNames();

// The on-screen keyboard. SetParams takes a new request (keyboard type 0-7, alert appearance 0
// or 1, UTF-8 texts) without showing it; the queries answer false before the first request.
void ShellKeyboardSetParams(int32_t keyboardType, bool autocorrection, bool multiline, bool secure, int32_t alert,
                            const char* text, const char* placeholder);
void ShellKeyboardShow();
void ShellKeyboardHide();
void ShellKeyboardSetText(const char* text);
// The keyboard's text; the shell keeps the string until the next call (null before a request).
const uikit::String* ShellKeyboardGetText();
bool ShellKeyboardIsActive();
bool ShellKeyboardIsDone();
bool ShellKeyboardWasCanceled();
void ShellKeyboardSetInputHidden(bool hidden);
// What the input method is still composing (its marked text), kept until the next call; null
// while nothing is being composed.
const uikit::String* ShellKeyboardGetComposition();

// Advertisements: the release of a banner or interstitial wrapper the script side held (null:
// nothing), and the ads service, which this platform does not offer (set-up and options change
// nothing, the questions answer false). Texts are UTF-8 and may be null.
void ShellDestroyBanner(void* banner);
void ShellDestroyInterstitial(void* interstitial);
void ShellAdsInit(const char* gameId, bool testMode, bool debugMode);
bool ShellAdsShow(const char* zoneId, const char* rewardItemKey, const char* options);
bool ShellAdsCanShow(const char* zoneId);
void ShellAdsSetLogLevel(int32_t level);
void ShellAdsSetCampaignDataURL(const char* url);

// The camera: the video capture devices in the platform's order (UTF-8 name, front-facing), a
// capture of one with the requested size and frame rate that the engine owns until it closes it
// (null when it cannot be made), its start, pause, current frame size, a copy of the current frame
// (packed rows of width x 4 bytes, the last source row first; the size must be the frame's), its
// rotation in degrees and whether the picture is flipped.
void KolviCameraCaptureListDevices(void* userData, CameraDeviceCallback callback);
CameraCaptureController* KolviCameraCaptureOpen(int deviceIndex, int width, int height, int fps, void* userData);
void KolviCameraCaptureStart(CameraCaptureController* controller);
void KolviCameraCapturePause(CameraCaptureController* controller);
void KolviCameraCaptureClose(CameraCaptureController* controller);
void KolviCameraCaptureSize(CameraCaptureController* controller, int* width, int* height);
void KolviCameraCaptureReadToMemory(CameraCaptureController* controller, void* destination, int width, int height);
int KolviCameraCaptureVideoRotationDeg(CameraCaptureController* controller);
bool KolviCameraCaptureIsFlipped(CameraCaptureController* controller);
}

// Each captured frame reaches the engine with its native texture (0 when none could be made) and
// the user data the capture was opened with; without a callback frames are kept but not announced.
void SetCameraFrameArrivedCallback(CameraFrameArrivedCallback callback);

// Metal, for the Metal device (C++ forms: the objects are shared). The device the rendering
// selection made (null when the shell selected no Metal), the main display's command queue (null
// without one), the framework bundle, and whether the system is 8.1 or later.
std::shared_ptr<mtl::Device> ShellMetalDevice();
std::shared_ptr<mtl::CommandQueue> ShellMetalCommandQueue();
std::shared_ptr<mtl::Bundle> ShellMetalBundle();
bool ShellIsOS81OrLater();
// The main display's colour and depth surface records for the frame (RenderSurfaceMetal records,
// the colour one with the drawable's texture when nothing is drawn off-screen; null unless the
// main display renders with Metal), and the present of its drawable on the command buffer being
// recorded (nothing without a drawable or a command buffer).
RenderSurfaceBase* ShellMainDisplayColorSurface();
RenderSurfaceBase* ShellMainDisplayDepthSurface();
void ShellPresentDrawable();
