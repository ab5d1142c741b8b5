/*
 * Owns the main device and, separately, the real device a render thread may register, and runs
 * creation and teardown in a fixed order. InitializeGfxDevice turns the shell's interface code
 * into a renderer kind and asks for a direct device of it. CreateInitializedGfxDevice takes one
 * from the replacement factory or else the back-end registry, and initialises it against cleared
 * capabilities. DestroyGfxDevice runs callbacks, sends the plugin event, waits, then deletes.
 * selectedRenderingAPI must be set by the time InitializeGfxDevice reads it, or no device is made.
 */
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

#include <atomic>
#include <map>
#include <thread>

#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Null/GfxDeviceNull.h"

namespace
{
// Main-thread only: the device is created, used and destroyed on the thread that renders.
std::unique_ptr<GfxDevice> g_MainDevice;
std::unique_ptr<GfxDevice> g_RealDevice;
// Moved by the render thread when the device changes hands, read by any thread.
std::atomic<std::thread::id> g_RealDeviceThread;
GfxThreadingMode g_ThreadingMode = kGfxThreadingModeDirect;
GfxDeviceFactory g_Factory;

// The null kind's device is built in; the API back ends register themselves.
std::map<GfxDeviceRenderer, GfxDeviceFactory>& BackEnds()
{
    // Built on the first call, so a back end can register even while the statics of other files
    // are still being initialised.
    static std::map<GfxDeviceRenderer, GfxDeviceFactory> backEnds{
        {kGfxRendererNull, [](GfxDeviceRenderer) -> std::unique_ptr<GfxDevice> {
             return std::make_unique<GfxDeviceNull>();
         }}};
    return backEnds;
}

constexpr int32_t kPluginDeviceEventInitialize = 0;
constexpr int32_t kPluginDeviceEventShutdown = 1;

void SendPluginDeviceEvent(int32_t event, const GfxDevice& device)
{
    if (const auto send = GetGfxDevicePlatform().sendPluginDeviceEvent)
        send(event, device.GetRenderer());
}
}  // namespace

GfxDevicePlatform& GetGfxDevicePlatform()
{
    static GfxDevicePlatform platform;
    return platform;
}

void ReloadGraphicsResources(int32_t flags)
{
    if (flags & kReloadShaders)
        KV_LOG_ERROR("Cannot reload shaders on this platform");
    // Flags of 7 log the error and pass 5 on; flags of 2 log it and call nothing.
    const int32_t others = flags & (kReloadTextures | kReloadRenderTextures);
    if (const auto reload = GetGfxDevicePlatform().reloadGraphicsResources; reload && others)
        reload(others);
}

void SetGfxDeviceFactory(GfxDeviceFactory factory)
{
    g_Factory = std::move(factory);
}

void RegisterGfxDeviceBackEnd(GfxDeviceRenderer renderer, GfxDeviceFactory factory)
{
    BackEnds()[renderer] = std::move(factory);
}

std::unique_ptr<GfxDevice> CreateRealGfxDevice(GfxDeviceRenderer renderer)
{
    const auto found = BackEnds().find(renderer);
    // A kind registered with an empty factory counts as having no device; calling an empty
    // std::function would throw.
    return found != BackEnds().end() && found->second ? found->second(renderer) : nullptr;
}

GfxDeviceRenderer RendererForRenderingAPI(int32_t renderingAPI)
{
    switch (renderingAPI)
    {
    case 2: return kGfxRendererOpenGLES20;
    case 3: return kGfxRendererOpenGLES3x;
    case 4: return kGfxRendererMetal;
    default: return kGfxRendererNull;
    }
}

std::unique_ptr<GfxDevice> CreateInitializedGfxDevice(GfxDeviceRenderer renderer)
{
    std::unique_ptr<GfxDevice> device = g_Factory ? g_Factory(renderer) : CreateRealGfxDevice(renderer);
    if (!device)
        return nullptr;
    // A second initialisation must not see the capabilities of the previous device.
    GetGraphicsCaps() = GraphicsCaps{};
    if (!device->Initialize())
    {
        // A failed Initialize may already have filled in some capabilities, so they are cleared
        // again. The local pointer destroys the device on return.
        GetGraphicsCaps() = GraphicsCaps{};
        return nullptr;
    }
    return device;
}

GfxDevice* InitializeGfxDevice(int32_t flags)
{
    if (g_MainDevice)
        return g_MainDevice.get();
    GlobalCallbacks::Get().beforeGfxDeviceInitialize.Invoke();

    // Read only after the callback list has run, so a callback can still install it.
    const auto selected = GetGfxDevicePlatform().selectedRenderingAPI;
    if (!selected)
        return nullptr;
    const GfxDeviceRenderer renderer = RendererForRenderingAPI(selected());
    std::unique_ptr<GfxDevice> device(CreateClientGfxDevice(renderer, kGfxClientDirect));
    if (!device)
        return nullptr;
    GetGraphicsCaps().ComputeRenderPathSupport();
    SendPluginDeviceEvent(kPluginDeviceEventInitialize, *device);
    if (flags & kGfxDeviceCreateNotMain)
        return device.release();
    // Becomes the main device before the list runs, so that its callbacks can use GetGfxDevice.
    g_MainDevice = std::move(device);
    GlobalCallbacks::Get().afterGfxDeviceCreated.Invoke();
    return g_MainDevice.get();
}

void DestroyGfxDevice()
{
    if (!g_MainDevice)
        return;
    // The callbacks and the plugin event both come while the device is still the main one and
    // usable.
    GlobalCallbacks::Get().beforeGfxDeviceDestroy.Invoke();
    SendPluginDeviceEvent(kPluginDeviceEventShutdown, *g_MainDevice);
    g_MainDevice->FinishRendering();
    g_MainDevice.reset();
}

bool IsGfxDevice()
{
    return g_MainDevice != nullptr;
}

GfxDevice& GetGfxDevice()
{
    return *g_MainDevice;
}

void SetGfxDevice(GfxDevice* device)
{
    // Resetting a unique_ptr to the pointer it already holds would delete the device and keep a
    // dangling pointer.
    if (device != g_MainDevice.get())
        g_MainDevice.reset(device);
}

GfxDevice& GetRealGfxDevice()
{
    return g_RealDevice ? *g_RealDevice : *g_MainDevice;
}

bool IsRealGfxDeviceThread()
{
    return !g_RealDevice || g_RealDeviceThread.load() == std::this_thread::get_id();
}

void SetRealGfxDevice(GfxDevice* device)
{
    if (device != g_RealDevice.get())
        g_RealDevice.reset(device);
    // Runs even when the device is unchanged, so a repeated call moves ownership to the calling
    // thread.
    SetRealGfxDeviceThreadOwnership();
}

void SetRealGfxDeviceThreadOwnership()
{
    g_RealDeviceThread.store(std::this_thread::get_id());
}

void DestroyRealGfxDevice()
{
    g_RealDevice.reset();
    // A default-constructed id equals that of no running thread.
    g_RealDeviceThread.store({});
}

void SetGfxThreadingMode(GfxThreadingMode mode)
{
    g_ThreadingMode = mode;
}

GfxThreadingMode GetGfxThreadingMode()
{
    return g_ThreadingMode;
}
