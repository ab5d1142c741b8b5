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
    // The rendering interface the shell selected: 2 OpenGL ES 2, 3 OpenGL ES 3, 4 Metal.
    // Unset (or any other code) selects no device.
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
};

// The installed platform functions; tests reset them by assigning GfxDevicePlatform{}.
GfxDevicePlatform& GetGfxDevicePlatform();

// Makes a device of the renderer kind, not yet initialised; null when the kind has no device.
using GfxDeviceFactory = std::function<std::unique_ptr<GfxDevice>(GfxDeviceRenderer renderer)>;
// Replaces the device factory; an empty factory restores the default, which makes the
// OpenGL ES device (CreateGfxDeviceGLES) for the OpenGL kinds and nothing for Metal or the null
// kind.
void SetGfxDeviceFactory(GfxDeviceFactory factory);
std::unique_ptr<GfxDevice> CreateDefaultGfxDevice(GfxDeviceRenderer renderer);

// The renderer kind of a rendering interface code: 2 -> 8, 3 -> 11, 4 -> 16, else the null kind.
GfxDeviceRenderer RendererForRenderingAPI(int32_t renderingAPI);

// Runs the before-initialise callback list, then creates and initialises the device of the
// selected rendering interface and makes it the main device. False, with no device, when the
// interface has no device or its initialisation fails. The flags select nothing in this build
// (the device is always created directly on the calling thread). With a device already present
// it returns true at once.
bool InitializeGfxDevice(int32_t flags);
// Sends the shut-down device event, waits for the device's work and destroys it. Nothing when
// there is no device.
void DestroyGfxDevice();

bool IsGfxDevice();
// The main device; only valid while IsGfxDevice() is true.
GfxDevice& GetGfxDevice();
