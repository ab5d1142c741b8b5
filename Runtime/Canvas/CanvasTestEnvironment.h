#pragma once
// The object model of the canvas tests and benchmarks: the canvas classes with shaders, textures,
// meshes and cameras, the screen at a size and, when asked for, the recording device; all undone
// when it goes.
#include <memory>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Canvas/Canvas.h"
#include "Runtime/Canvas/CanvasManager.h"
#include "Runtime/Core/Utilities/InitCleanupCallbacks.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Textures/Texture.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"

namespace canvastest
{
class CanvasTestEnvironment
{
public:
    enum Device
    {
        kNoDevice,
        kRecordingDevice
    };
    // Whether the recording device initialised goes to deviceReady.
    CanvasTestEnvironment(Vector2f screen, Device device) : m_Device(device)
    {
        m_Environment = std::make_unique<ObjectModelEnvironment>(&RegisterClasses);
        RunInitCallbacks();
        if (m_Device == kRecordingDevice)
        {
            InitializeFastPropertyNames();
            SetGfxDevice(new RecordingGfxDevice(kGfxRendererOpenGLES3x, {}));
            deviceReady = GetGfxDevice().Initialize();
        }
        GetCameraManager().SetDisplaySize(screen);
    }
    ~CanvasTestEnvironment()
    {
        // Canvas groups tell their children when they leave: hierarchies go whole, from their roots.
        DestroyRootHierarchies();
        DestroyAllLiveObjects();
        GetCameraManager().SetDisplaySize(Vector2f(0.0f, 0.0f));
        if (m_Device == kRecordingDevice)
        {
            DestroyGfxDevice();
            CleanupFastPropertyNames();
        }
        m_Environment.reset();
        RunCleanupCallbacks();
    }
    CanvasTestEnvironment(const CanvasTestEnvironment&) = delete;
    CanvasTestEnvironment& operator=(const CanvasTestEnvironment&) = delete;

    bool deviceReady = false;

private:
    static void RegisterClasses(ClassRegistry& registry)
    {
        RegisterShaderClasses(registry);
        RegisterTextureClasses(registry);
        RegisterMeshClasses(registry);
        RegisterCameraClasses(registry);
        RegisterCanvasClasses(registry);
    }

    Device m_Device;
    std::unique_ptr<ObjectModelEnvironment> m_Environment;
};
}  // namespace canvastest
