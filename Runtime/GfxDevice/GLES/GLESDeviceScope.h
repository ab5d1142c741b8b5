#pragma once
// The OpenGL ES device of a benchmark program, on its own context: the main device while the scope
// lives, none when the driver gives no context (Get() is null then).
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

namespace glestest
{
class DeviceScope
{
public:
    DeviceScope()
    {
        GetGfxDevicePlatform() = {};
        auto* device = new GfxDeviceGLES(kGfxRendererOpenGLES3x);
        if (!device->Initialize())
        {
            delete device;
            return;
        }
        SetGfxDevice(device);
        m_Device = device;
    }
    ~DeviceScope()
    {
        if (m_Device)
            DestroyGfxDevice();
    }
    DeviceScope(const DeviceScope&) = delete;
    DeviceScope& operator=(const DeviceScope&) = delete;
    GfxDeviceGLES* Get() const { return m_Device; }

private:
    GfxDeviceGLES* m_Device = nullptr;
};
} // namespace glestest
