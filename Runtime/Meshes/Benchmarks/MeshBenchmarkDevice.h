#pragma once
// The OpenGL ES device the mesh benchmarks draw and upload through, as the process's device on a
// context of its own.
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

class MeshBenchmarkDevice
{
public:
    MeshBenchmarkDevice()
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
    ~MeshBenchmarkDevice()
    {
        if (m_Device)
            DestroyGfxDevice();
    }
    GfxDeviceGLES* Get() const { return m_Device; }

private:
    GfxDeviceGLES* m_Device = nullptr;
};
