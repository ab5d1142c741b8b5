// The player loop's rendering steps on the camera manager, on the recording device: the
// off-screen cameras before a display's, batch mode's whole set, and the intermediate renderers
// dropped at the end of a frame and in a frame that renders nothing.
#include "Runtime/Player/Loop/CameraRenderingServices.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Core/Utilities/InitCleanupCallbacks.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"

namespace
{
std::vector<float> g_ServiceRenderedDepths;
void RecordServiceRender(Camera& camera)
{
    g_ServiceRenderedDepths.push_back(camera.GetDepth());
}

void RegisterServicesTestClasses(ClassRegistry& registry)
{
    RegisterTextureClasses(registry);
    RegisterCameraClasses(registry);
}

class CameraRenderingServicesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Environment = std::make_unique<ObjectModelEnvironment>(&RegisterServicesTestClasses);
        RunInitCallbacks();
        InitializeShaderKeywords();
        SetGfxDevice(new RecordingGfxDevice(kGfxRendererOpenGLES3x, {}));
        ASSERT_TRUE(GetGfxDevice().Initialize());
        CreateRendererScene();
        GetCameraManager().SetDisplaySize(Vector2f(64.0f, 64.0f));
        g_ServiceRenderedDepths.clear();
        GlobalCallbacks::Get().beforeCameraRender.Register(&RecordServiceRender);
        InstallCameraRenderingServices();
    }
    void TearDown() override
    {
        UninstallCameraRenderingServices();
        GlobalCallbacks::Get().beforeCameraRender.Unregister(&RecordServiceRender);
        DestroyAllLiveObjects();
        GetCameraManager().SetCurrentCamera(nullptr);
        GetCameraManager().SetDisplaySize(Vector2f(0.0f, 0.0f));
        DestroyRendererScene();
        DestroyGfxDevice();
        CleanupShaderKeywords();
        m_Environment.reset();
        RunCleanupCallbacks();
    }
    static Camera& NewCamera(float depth, bool textured)
    {
        Camera& camera = *CreateGameObject("Camera", {"Transform", "Camera"}).QueryComponent<Camera>();
        camera.SetDepth(depth);
        camera.AwakeFromLoad(kDefaultAwakeFromLoad);
        if (textured)
        {
            RenderTexture& target = *CreateObject<RenderTexture>(kMemBaseObject);
            target.AwakeFromLoad(kDefaultAwakeFromLoad);
            camera.SetTargetTexture(&target);
        }
        return camera;
    }

    std::unique_ptr<ObjectModelEnvironment> m_Environment;
    // The recording device makes no surfaces for the texture cameras' targets.
    LogCapture m_Log;
};

TEST_F(CameraRenderingServicesTest, TheServicesAreInstalledAndTakenBack)
{
    RenderingServices& installed = GetRenderingServices();
    EXPECT_NE(dynamic_cast<CameraRenderingServices*>(&installed), nullptr);
    UninstallCameraRenderingServices();
    EXPECT_EQ(dynamic_cast<CameraRenderingServices*>(&GetRenderingServices()), nullptr);
    InstallCameraRenderingServices();
}

TEST_F(CameraRenderingServicesTest, TextureCamerasRenderInThePreparationAndDisplayCamerasWithTheirDisplay)
{
    NewCamera(0.0f, false);
    NewCamera(5.0f, true);
    NewCamera(-3.0f, true);
    RenderingServices& services = GetRenderingServices();
    services.PrepareCamerasForFrame();
    EXPECT_EQ(g_ServiceRenderedDepths, (std::vector<float>{-3.0f, 5.0f}));
    services.RenderDisplayCameras(1);
    EXPECT_EQ(g_ServiceRenderedDepths.size(), 2u) << "display 1 is not in use";
    services.RenderDisplayCameras(0);
    EXPECT_EQ(g_ServiceRenderedDepths, (std::vector<float>{-3.0f, 5.0f, 0.0f}));
}

TEST_F(CameraRenderingServicesTest, BatchModeRendersEveryCameraOfEveryActiveDisplay)
{
    NewCamera(0.0f, false);
    NewCamera(1.0f, true);
    Camera& second = NewCamera(2.0f, false);
    second.SetTargetDisplay(1);
    GetCameraManager().SetDisplayInfo(1, DisplayInfo{Vector2f(32.0f, 32.0f), true});
    GetRenderingServices().RenderAllCameras();
    GetCameraManager().SetDisplayInfo(1, DisplayInfo{});
    EXPECT_EQ(g_ServiceRenderedDepths, (std::vector<float>{1.0f, 0.0f, 2.0f}));
}

TEST_F(CameraRenderingServicesTest, TheFrameEndDropsTheScenesIntermediateRenderersAndAnUnrenderedFrameTheCameras)
{
    Camera& camera = NewCamera(0.0f, false);
    CreateMeshIntermediateRenderer(Matrix4x4f::identity, nullptr, 0, 0, 0, false, 0, &camera);
    CreateMeshIntermediateRenderer(Matrix4x4f::identity, nullptr, 0, 0, 0, false, 0, nullptr);
    RenderingServices& services = GetRenderingServices();
    services.ClearUnrenderedFrame();
    EXPECT_EQ(camera.GetIntermediateRenderers().GetCount(), 0u);
    EXPECT_EQ(GetRendererScene().GetIntermediateRenderers().GetCount(), 1u);
    services.RendererSceneEndOfFrame();
    EXPECT_EQ(GetRendererScene().GetIntermediateRenderers().GetCount(), 0u);
}
} // namespace
