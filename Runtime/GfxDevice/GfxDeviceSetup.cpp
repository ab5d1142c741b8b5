#include "Runtime/GfxDevice/GfxDeviceSetup.h"

#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
// Main-thread only: the device is created, used and destroyed on the thread that renders.
std::unique_ptr<GfxDevice> g_MainDevice;
GfxDeviceFactory g_Factory;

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

void SetGfxDeviceFactory(GfxDeviceFactory factory)
{
    g_Factory = std::move(factory);
}

std::unique_ptr<GfxDevice> CreateDefaultGfxDevice(GfxDeviceRenderer renderer)
{
    // The OpenGL ES kinds (and the desktop core kind, which has no context here); no Metal device
    // exists in this build, and the null kind never has one.
    return CreateGfxDeviceGLES(renderer);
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

bool InitializeGfxDevice(int32_t)
{
    if (g_MainDevice)
        return true;
    GlobalCallbacks::Get().beforeGfxDeviceInitialize.Invoke();

    const auto selected = GetGfxDevicePlatform().selectedRenderingAPI;
    const GfxDeviceRenderer renderer = RendererForRenderingAPI(selected ? selected() : 0);
    if (renderer == kGfxRendererNull)
        return false;
    std::unique_ptr<GfxDevice> device = g_Factory ? g_Factory(renderer) : CreateDefaultGfxDevice(renderer);
    if (!device)
        return false;
    // A second initialisation must not see the capabilities of the previous device.
    GetGraphicsCaps() = GraphicsCaps{};
    if (!device->Initialize())
    {
        GetGraphicsCaps() = GraphicsCaps{};
        return false;
    }

    g_MainDevice = std::move(device);
    GetGraphicsCaps().ComputeRenderPathSupport();
    SendPluginDeviceEvent(kPluginDeviceEventInitialize, *g_MainDevice);
    return true;
}

void DestroyGfxDevice()
{
    if (!g_MainDevice)
        return;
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
