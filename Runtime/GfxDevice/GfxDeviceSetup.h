#pragma once
// Creation, lookup and destruction of the process's one graphics device, and the seams through
// which the device reaches the layers above it. The graphics device sits below the player layer:
// it never includes player or shell headers. The player's start-up fills GfxDevicePlatform with
// the shell's selected rendering interface, its present function and the plugin device-event
// function before it calls InitializeGfxDevice.
#include <cstdint>
#include <functional>
#include <memory>

#include "Runtime/GfxDevice/GfxDevice.h"

struct GfxDevicePlatform
{
    // The rendering interface the shell selected: 2 OpenGL ES 2, 3 OpenGL ES 3, 4 Metal; any
    // other code (0: none) selects the null device, which draws nothing. Unset selects no device.
    int32_t (*selectedRenderingAPI)() = nullptr;
    // Presents the device's finished frame: the player layer fills the shell's frame record from
    // the device's statistics and calls the shell. A device's PresentBackBuffer calls it.
    void (*presentFrame)(const GfxDevice& device) = nullptr;
    // Device events for the rendering plugins: 0 after the device has initialised, 1 when it
    // shuts down, with the device's renderer kind.
    void (*sendPluginDeviceEvent)(int32_t event, int32_t renderer) = nullptr;

    // The platform's OpenGL ES contexts. When createMainContext is set and a context is current
    // after it (currentContext), the OpenGL ES device renders on that context and into the
    // render targets the platform's surfaces give it; otherwise it makes a context and a back
    // buffer of its own.
    // Picks up the platform's contexts and makes the rendering context current.
    void (*createMainContext)() = nullptr;
    // The context current on this thread (null: none); opaque to the device.
    void* (*currentContext)() = nullptr;
    // Makes the rendering context current (the device takes the thread, and before it is
    // destroyed); false when there is none.
    bool (*acquireContext)() = nullptr;
    // Makes no context current (the device gives up the thread).
    void (*releaseContext)() = nullptr;
    // The device's validity query and its invalid-state handler, which sets the reset flag when
    // the device must forget its cached state.
    bool (*isContextValid)() = nullptr;
    bool (*handleInvalidContext)(bool* reset) = nullptr;
    // Deletes the platform's full-screen copy program and buffers; the device calls it last when
    // it is destroyed, with its context current.
    void (*destroyBlitter)() = nullptr;
    // Reloads the graphics resources of the layers above after the API context was made again
    // (ReloadGraphicsResources passes its texture and render-texture bits on).
    void (*reloadGraphicsResources)(int32_t flags) = nullptr;
};

// What ReloadGraphicsResources rebuilds: every render texture's device resources (re-created on
// next use, the back buffer active), shaders (not on this platform), every texture.
enum GfxReloadFlags : int32_t
{
    kReloadRenderTextures = 1,
    kReloadShaders = 2,
    kReloadTextures = 4,
};
// Shaders cannot be reloaded here ("Cannot reload shaders on this platform"); the other bits go
// to the platform's reloadGraphicsResources.
void ReloadGraphicsResources(int32_t flags);

// The installed platform functions; tests reset them by assigning GfxDevicePlatform{}.
GfxDevicePlatform& GetGfxDevicePlatform();

// Makes a device of the renderer kind, not yet initialised; null when the kind has no device.
using GfxDeviceFactory = std::function<std::unique_ptr<GfxDevice>(GfxDeviceRenderer renderer)>;
// A back end makes the devices of a renderer kind (the OpenGL ES library registers 8, 11 and
// 17, RegisterGfxDeviceGLES); a later registration of the kind replaces the earlier one. The
// null kind's back end (GfxDeviceNull) is registered from the start.
void RegisterGfxDeviceBackEnd(GfxDeviceRenderer renderer, GfxDeviceFactory factory);
// The registered back end's device of the kind; null for a kind no back end registered.
std::unique_ptr<GfxDevice> CreateRealGfxDevice(GfxDeviceRenderer renderer);
// Replaces the device factory for every kind (tests); an empty factory restores the registered
// back ends (CreateRealGfxDevice).
void SetGfxDeviceFactory(GfxDeviceFactory factory);

// The renderer kind of a rendering interface code: 2 -> 8, 3 -> 11, 4 -> 16, else the null kind.
GfxDeviceRenderer RendererForRenderingAPI(int32_t renderingAPI);

// Makes a device of the kind (the factory's, else the registered back end's) and initialises it;
// null when there is none or its initialisation fails (the capabilities are then reset).
std::unique_ptr<GfxDevice> CreateInitializedGfxDevice(GfxDeviceRenderer renderer);

// Flags of CreateClientGfxDevice.
enum GfxClientCreationFlags : uint32_t
{
    // Commands cross a ring to the render thread "KolviGfxDeviceWorker", which owns the device.
    kGfxClientThreaded = 1u << 0,
    // Handed on to the real device's creation, which ignores it.
    kGfxClientPassedOn = 1u << 1,
    // The real device itself, no client.
    kGfxClientDirect = 1u << 2,
    // Neither worker nor device; refused (nothing would read the ring).
    kGfxClientNoDevice = 1u << 3,
    // The worker without a thread of its own; refused (nothing would read the ring).
    kGfxClientUnreadRing = 1u << 4,
};
// The initialised real device (direct), or a client over a real device that its worker made:
// threaded, or forwarding every call on the calling thread. Null when there is no device of the
// kind, and for the refused flags (with an error).
GfxDevice* CreateClientGfxDevice(GfxDeviceRenderer renderer, uint32_t flags);

// Flags of InitializeGfxDevice.
enum GfxDeviceCreationFlags : int32_t
{
    // The device is made but not made the main device: the caller owns it (delete it).
    kGfxDeviceCreateNotMain = 0x20,
};
// Runs the before-initialise callback list, then creates and initialises the device of the
// selected rendering interface, makes it the main device (unless kGfxDeviceCreateNotMain) and
// lets the capabilities derive their render paths. Null, with no device, when no interface
// is selected, the interface has no device or its initialisation fails. The device is always created directly on the
// calling thread in this build (CreateClientGfxDevice with the direct flag). With a main device
// already present it returns that device.
GfxDevice* InitializeGfxDevice(int32_t flags);
// Sends the shut-down device event, waits for the device's work and destroys it. Nothing when
// there is no device.
void DestroyGfxDevice();

bool IsGfxDevice();
// The main device; only valid while IsGfxDevice() is true.
GfxDevice& GetGfxDevice();
// Takes the device as the main device (null: none). The registry owns it from then on.
void SetGfxDevice(GfxDevice* device);

// The real device behind a client device and the thread that owns it. Without a registered real
// device the main device is the real one and every thread counts as its thread.
GfxDevice& GetRealGfxDevice();
bool IsRealGfxDeviceThread();
// Registers the real device (owned by the registry) and the calling thread as its owner.
void SetRealGfxDevice(GfxDevice* device);
void SetRealGfxDeviceThreadOwnership();
// Destroys the registered real device and clears the registration; nothing without one.
void DestroyRealGfxDevice();

// 0 direct, 1 threaded client, 2 non-threaded client.
enum GfxThreadingMode : int32_t
{
    kGfxThreadingModeDirect = 0,
    kGfxThreadingModeThreaded = 1,
    kGfxThreadingModeNonThreaded = 2,
};
void SetGfxThreadingMode(GfxThreadingMode mode);
GfxThreadingMode GetGfxThreadingMode();
