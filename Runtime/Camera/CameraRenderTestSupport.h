#pragma once
// What the tests of camera renders on the recording device share: the object model with the
// texture, camera and mesh classes, the start-up callbacks (the global pass context the renders
// set up), the shader keywords, the renderer scene and a 64 x 64 screen; the depths of the cameras
// in the order they began rendering; cameras on game objects filed at a given depth.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Core/Utilities/InitCleanupCallbacks.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/Texture.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"

class CameraRenderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Environment = std::make_unique<ObjectModelEnvironment>(&RegisterClasses);
        RunInitCallbacks();
        // The device matrices name their built-in vectors once per process; the tests look them up again, also
        // after another fixture's clean-up dropped the name tables.
        InitializeBuiltinShaderParamNames();
        InitializeShaderKeywords();
        SetGfxDevice(new RecordingGfxDevice(kGfxRendererOpenGLES3x, {}));
        ASSERT_TRUE(GetGfxDevice().Initialize());
        CreateRendererScene();
        GetCameraManager().SetDisplaySize(Vector2f(64.0f, 64.0f));
        RenderedDepths().clear();
        GlobalCallbacks::Get().beforeCameraRender.Register(&RecordRender);
    }
    void TearDown() override
    {
        GlobalCallbacks::Get().beforeCameraRender.Unregister(&RecordRender);
        DestroyAllLiveObjects();
        CameraManager& manager = GetCameraManager();
        manager.SetCurrentCamera(nullptr);
        manager.SetDisplaySize(Vector2f(0.0f, 0.0f));
        manager.SetDisplayInfo(1, DisplayInfo{});
        DestroyRendererScene();
        DestroyGfxDevice();
        CleanupShaderKeywords();
        m_Environment.reset();
        RunCleanupCallbacks();
    }
    static std::vector<float>& RenderedDepths()
    {
        static std::vector<float> depths;
        return depths;
    }
    // A camera on a new game object; the changed depth takes effect when it wakes again, as after
    // a load.
    static Camera& NewCamera(float depth)
    {
        Camera& camera = *CreateGameObject("Camera", {"Transform", "Camera"}).QueryComponent<Camera>();
        camera.SetDepth(depth);
        camera.AwakeFromLoad(kDefaultAwakeFromLoad);
        return camera;
    }

    std::unique_ptr<ObjectModelEnvironment> m_Environment;
    // Also holds what the recording device logs when it makes no surfaces for a target.
    LogCapture m_Log;

private:
    static void RegisterClasses(ClassRegistry& registry)
    {
        RegisterTextureClasses(registry);
        RegisterCameraClasses(registry);
        RegisterMeshClasses(registry);
    }
    static void RecordRender(Camera& camera) { RenderedDepths().push_back(camera.GetDepth()); }
};
