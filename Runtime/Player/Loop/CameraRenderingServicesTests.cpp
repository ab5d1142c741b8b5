// The player loop's rendering steps on the camera manager, on the recording device: the
// off-screen cameras before a display's, batch mode's whole set, and the intermediate renderers
// dropped at the end of a frame and in a frame that renders nothing.
#include "Runtime/Player/Loop/CameraRenderingServices.h"

#include <vector>

#include "Runtime/Camera/CameraRenderTestSupport.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Renderers/Skinning/SkinnedArmTestSupport.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Player/Screen/ScreenManagerIPhone.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
// Runs each test with the services installed on top of the camera test's environment. They go in
// after the base set-up, because installing may already pass a size to the camera manager, and
// come out before the base tear-down.
class CameraRenderingServicesTest : public CameraRenderTest
{
protected:
    void SetUp() override
    {
        CameraRenderTest::SetUp();
        InstallCameraRenderingServices();
    }
    void TearDown() override
    {
        UninstallCameraRenderingServices();
        CameraRenderTest::TearDown();
    }
    // Hides the base class's function of the same name. With `textured` the camera gets its own
    // render texture as target, which makes it an off-screen camera; otherwise it draws to the
    // screen.
    static Camera& NewCamera(float depth, bool textured)
    {
        Camera& camera = CameraRenderTest::NewCamera(depth);
        if (textured)
        {
            RenderTexture& target = *CreateObject<RenderTexture>(kMemBaseObject);
            target.AwakeFromLoad(kDefaultAwakeFromLoad);
            camera.SetTargetTexture(&target);
        }
        return camera;
    }
};

TEST_F(CameraRenderingServicesTest, TheServicesAreInstalledAndTakenBack)
{
    RenderingServices& installed = GetRenderingServices();
    EXPECT_NE(dynamic_cast<CameraRenderingServices*>(&installed), nullptr);
    UninstallCameraRenderingServices();
    // GetRenderingServices still returns an object after the uninstall, but one of another type,
    // so the cast gives null.
    EXPECT_EQ(dynamic_cast<CameraRenderingServices*>(&GetRenderingServices()), nullptr);
    // Leaves the state that SetUp made, which TearDown then undoes.
    InstallCameraRenderingServices();
}

TEST_F(CameraRenderingServicesTest, TextureCamerasRenderInThePreparationAndDisplayCamerasWithTheirDisplay)
{
    // The cameras are created in the order 0, 5, -3, so the expected -3, 5 shows that off-screen
    // cameras render by depth and not by creation.
    NewCamera(0.0f, false);
    NewCamera(5.0f, true);
    NewCamera(-3.0f, true);
    RenderingServices& services = GetRenderingServices();
    services.PrepareCamerasForFrame();
    EXPECT_EQ(RenderedDepths(), (std::vector<float>{-3.0f, 5.0f}));
    // The recorded depths accumulate over the calls. An inactive display adds nothing, so the
    // count stays at 2 until display 0 adds its camera as the third.
    services.RenderDisplayCameras(1);
    EXPECT_EQ(RenderedDepths().size(), 2u) << "display 1 is not in use";
    services.RenderDisplayCameras(0);
    EXPECT_EQ(RenderedDepths(), (std::vector<float>{-3.0f, 5.0f, 0.0f}));
}

TEST_F(CameraRenderingServicesTest, BatchModeRendersEveryCameraOfEveryActiveDisplay)
{
    NewCamera(0.0f, false);
    NewCamera(1.0f, true);
    Camera& second = NewCamera(2.0f, false);
    second.SetTargetDisplay(1);
    // Display 1 has to be active, or RenderAllCameras would pass over the camera of depth 2.
    GetCameraManager().SetDisplayInfo(1, DisplayInfo{Vector2f(32.0f, 32.0f), true});
    GetRenderingServices().RenderAllCameras();
    GetCameraManager().SetDisplayInfo(1, DisplayInfo{});
    // The textured camera of depth 1 comes first although display 0's camera has the lower depth:
    // off-screen cameras lead, then display 0 and then display 1.
    EXPECT_EQ(RenderedDepths(), (std::vector<float>{1.0f, 0.0f, 2.0f}));
}

TEST_F(CameraRenderingServicesTest, TheFrameEndDropsTheScenesIntermediateRenderersAndAnUnrenderedFrameTheCameras)
{
    Camera& camera = NewCamera(0.0f, false);
    // The first renderer is given to the camera and the second, without a camera, goes to the
    // scene's own list. Each of the two steps below must empty its own list and leave the other
    // alone.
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

TEST_F(CameraRenderingServicesTest, TheScreensRenderingSizeIsTheSizeScreenCamerasMeasureTheirViewportsAgainst)
{
    Camera& camera = NewCamera(0.0f, false);
    IPhoneScreenState state;
    ScreenManagerIPhone screen(state);
    // Nothing here calls the camera manager directly: the size reaches it through the handler that
    // the installation registered.
    screen.SetCurrentRenderingSize(1136, 640);
    EXPECT_EQ(GetCameraManager().GetDisplaySize(), Vector2f(1136.0f, 640.0f));
    EXPECT_EQ(camera.GetPixelRect().width, 1136);
    EXPECT_FLOAT_EQ(camera.GetAspect(), 1136.0f / 640.0f) << "an implicit aspect follows";
    UninstallCameraRenderingServices();
    // With the handler gone the camera manager keeps 1136 x 640, the last size it was told.
    screen.SetCurrentRenderingSize(320, 480);
    EXPECT_EQ(GetCameraManager().GetDisplaySize(), Vector2f(1136.0f, 640.0f)) << "nobody listens once taken back";
    InstallCameraRenderingServices();
}

namespace
{
void RegisterSkinnedMeshClasses(ClassRegistry& registry)
{
    RegisterMeshClasses(registry);
    RegisterRendererClasses(registry);
}

// The skinned meshes' step skins the visible renderers once while the device's state is valid.
TEST(CameraRenderingServicesSkinningTest, TheSkinnedMeshStepSkinsTheVisibleRenderersOnlyOnAValidDevice)
{
    ObjectModelEnvironment environment(&RegisterSkinnedMeshClasses);
    CreateJobQueue("Skinning Test", "Skinning Worker");
    SetGfxDevice(new RecordingGfxDevice(kGfxRendererOpenGLES3x, {}));
    RecordingGfxDevice& device = static_cast<RecordingGfxDevice&>(GetGfxDevice());
    skinnedarm::ArmRig rig = skinnedarm::NewArmRig(Vector3f(0, 0, 0), 90.0f, 4);
    // No camera renders in this test, so the renderer is told directly that it is visible; the
    // step skins visible renderers only.
    rig.renderer->HandleBecameVisible();
    CameraRenderingServices services;

    // The first pass must leave the request pending and create no output buffer, so that the
    // second pass still has the work to do.
    device.Config().invalidState = true;
    services.UpdateSkinnedMeshes();
    EXPECT_TRUE(rig.renderer->IsSkinRequested()) << "not skinned on a device in an invalid state";
    EXPECT_EQ(rig.renderer->GetOutputVertexBuffer(), nullptr);

    device.Config().invalidState = false;
    services.UpdateSkinnedMeshes();
    EXPECT_FALSE(rig.renderer->IsSkinRequested());
    ASSERT_NE(rig.renderer->GetOutputVertexBuffer(), nullptr);
    // The vertices are written by a job, so the buffer may be read only after it has finished.
    rig.renderer->WaitForSkinJob();
    const std::vector<uint8_t>& bytes = RecordingGfxDevice::GetBufferBytes(*rig.renderer->GetOutputVertexBuffer());
    const uint32_t stride = rig.mesh->GetVertexData().GetStream(0).stride;
    ASSERT_GE(bytes.size(), size_t(stride) * skinnedarm::kVertexCount);
    // The last vertex is compared with the position expected for index kVertexCount - 1 in the
    // same rig, of 4 and 90 degrees.
    const Vector3f hand = skinnedarm::PositionsOf(bytes.data(), stride).back();
    const Vector3f expected = skinnedarm::ExpectedPosition(skinnedarm::kVertexCount - 1, 4, 90.0f);
    EXPECT_NEAR(hand.x, expected.x, 1e-5f);
    EXPECT_NEAR(hand.y, expected.y, 1e-5f);

    // The renderer list and the objects go first, while the device and the job queue they were
    // using still exist.
    SkinnedRendererList::Clear();
    DestroyAllLiveObjects();
    DestroyGfxDevice();
    DestroyJobQueue();
}
} // namespace
