// The split VR device on the OpenGL ES device (Mesa's software rasteriser): a stereo camera
// renders each eye into the device's eye texture from the eye's own view, a camera in mirror
// mode shows eye 0 on both, and the end of the frame composites the two side by side on the
// back buffer (a shell's framebuffer) and gives the textures back.
#include <gtest/gtest.h>

#include <memory>

#include "Runtime/Camera/PooledRenderTextures.h"
#include "Runtime/Lighting/SkyboxGLESTestSupport.h"
#include "Runtime/Player/Screen/ScreenManagerIPhone.h"
#include "Runtime/Player/VR/VRDevice.h"
#include "Runtime/Textures/TemporaryRenderTexturePool.h"

namespace
{
using glestest::ExpectPixelNear;
using glestest::Pixel;
using forwardtest::kTarget;

constexpr Pixel kRed = {255, 0, 0, 255};
// The forward fixture's camera clears to (0.25, 0.5, 0.75).
constexpr Pixel kBackground = {64, 128, 191, 255};
// A separation of 2 moves the left eye's view 1 to the right of the camera's and the right eye's
// 1 to the left. The unit square at the origin, 5 in front of a 60-degree camera, then covers
// columns 37.5 to 48.6 of the left eye's 64 and 15.4 to 26.5 of the right eye's.
constexpr float kSeparation = 2.0f;
constexpr int32_t kLeftEyeSquare = 43, kRightEyeSquare = 21, kRow = kTarget / 2;

class VRDeviceSplitGLESTest : public forwardtest::ForwardRenderLoopGLESTest
{
protected:
    void SetUp() override
    {
        ForwardRenderLoopGLESTest::SetUp();
        if (HasFatalFailure())
            return;
        // The composite goes to the back buffer: the shell's, of the screen's size.
        m_BackBuffer = std::make_unique<fullscreentest::ShellBackBuffer>(Device(), kTarget, kTarget);
        ASSERT_TRUE(m_BackBuffer->IsInstalled());
        CreateTemporaryRenderTexturePool(GetPooledRenderTextures());
        m_SavedScreen = GetIPhoneScreenState();
        GetIPhoneScreenState().currentRenderingWidth = kTarget;
        GetIPhoneScreenState().currentRenderingHeight = kTarget;
        CreateScreenManager();
        // A camera with a target texture renders no stereo pair: this one draws to the screen.
        m_Camera->SetTargetTexture(PPtr<RenderTexture>());
        m_Camera->SetStereoSeparation(kSeparation);
        Shader* red = CompileShader(skyboxtest::SkyShaderText({skyboxtest::ColorPass(kRed)}));
        NewRenderer(NewSquare(), NewMaterial(red, ColorRGBAf(1, 0, 0, 1)), Vector3f(0.0f, 0.0f, 0.0f));
        m_Device = std::make_unique<VRDeviceSplit>();
        m_Device->Enable();
        SetIVRDevice(m_Device.get());
    }
    void TearDown() override
    {
        SetIVRDevice(nullptr);
        m_Device.reset();
        DestroyScreenManager();
        GetIPhoneScreenState() = m_SavedScreen;
        if (TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool())
        {
            pool->DestroyAll();
            DestroyTemporaryRenderTexturePool();
        }
        m_BackBuffer.reset();
        ForwardRenderLoopGLESTest::TearDown();
    }
    Pixel PixelOf(RenderTexture* texture, int32_t x, int32_t y)
    {
        RenderTexture::SetActive(texture);
        Pixel pixel = {};
        EXPECT_TRUE(Device().CaptureScreenshot(x, y, 1, 1, pixel.data()));
        return pixel;
    }
    // The square's column in the eye's image and a column of background on its other side.
    void ExpectEyeShowsSquareAt(RenderTexture* texture, int32_t square, int32_t background)
    {
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetWidth(), kTarget);
        EXPECT_EQ(texture->GetHeight(), kTarget);
        ExpectPixelNear(PixelOf(texture, square, kRow), kRed);
        ExpectPixelNear(PixelOf(texture, background, kRow), kBackground);
        // No eye sees the square at the centre.
        ExpectPixelNear(PixelOf(texture, kTarget / 2, kRow), kBackground);
    }

    std::unique_ptr<fullscreentest::ShellBackBuffer> m_BackBuffer;
    IPhoneScreenState m_SavedScreen;
    std::unique_ptr<VRDeviceSplit> m_Device;
};

TEST_F(VRDeviceSplitGLESTest, AStereoCameraDrawsEachEyeIntoItsTextureAndTheFrameEndShowsThemSideBySide)
{
    ASSERT_TRUE(m_Camera->GetStereoEnabled());
    const Matrix4x4f view = m_Camera->GetWorldToCameraMatrix();
    GetCameraManager().RenderCameras(0);

    RenderTexture* left = m_Device->GetEyeTexture(0);
    RenderTexture* right = m_Device->GetEyeTexture(1);
    ASSERT_NE(left, right);
    ExpectEyeShowsSquareAt(left, kLeftEyeSquare, kRightEyeSquare);
    ExpectEyeShowsSquareAt(right, kRightEyeSquare, kLeftEyeSquare);
    // Each eye's opaque pass handed the device its ambient; the camera has its own target and
    // view back.
    EXPECT_TRUE(m_Device->GetEyeFrame(0).hasForwardAmbient);
    EXPECT_TRUE(m_Device->GetEyeFrame(1).hasForwardAmbient);
    EXPECT_TRUE(m_Camera->GetTargetTexture().IsNull());
    EXPECT_EQ(m_Camera->GetWorldToCameraMatrix(), view);

    m_Device->EndOfFrame();
    // Each eye squeezed into its half: the left eye's square at 18.8 to 24.3, the right's at 39.7
    // to 45.2.
    ExpectPixelNear(PixelOf(nullptr, 21, kRow), kRed);
    ExpectPixelNear(PixelOf(nullptr, 42, kRow), kRed);
    for (const int32_t background : {8, 28, 36, 56})
    {
        SCOPED_TRACE(background);
        ExpectPixelNear(PixelOf(nullptr, background, kRow), kBackground);
    }
    EXPECT_EQ(m_Device->GetEyeTexture(0), nullptr) << "the textures go back at the frame's end";
    EXPECT_EQ(GetTemporaryRenderTexturePool()->GetLentCount(), 0u);
}

TEST_F(VRDeviceSplitGLESTest, ACameraInMirrorModeShowsTheLeftEyeOnBoth)
{
    m_Camera->SetStereoMirrorMode(true);
    GetCameraManager().RenderCameras(0);
    ExpectEyeShowsSquareAt(m_Device->GetEyeTexture(0), kLeftEyeSquare, kRightEyeSquare);
    ExpectEyeShowsSquareAt(m_Device->GetEyeTexture(1), kLeftEyeSquare, kRightEyeSquare);
    EXPECT_FALSE(m_Device->GetEyeFrame(1).hasForwardAmbient) << "only eye 0 was drawn";
    m_Device->PostLateUpdate();
    EXPECT_EQ(GetTemporaryRenderTexturePool()->GetLentCount(), 0u) << "a frame without its end gives them back too";
}
TEST_F(VRDeviceSplitGLESTest, TheCompositeLeavesTheHalfOfAnEyeNotDrawnThisFrameAsItWas)
{
    constexpr float kBlackColor[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    RenderTexture::SetActive(nullptr);
    Device().SetViewport(GfxRect{0, 0, kTarget, kTarget});
    ClearRenderTarget(kGfxClearAll, kBlackColor, 1.0f, 0);
    // The right eye only: the left eye's texture is taken but never drawn into.
    m_Camera->SetTargetEye(2);
    GetCameraManager().RenderCameras(0);
    EXPECT_FALSE(m_Device->GetEyeFrame(0).drawn);
    EXPECT_TRUE(m_Device->GetEyeFrame(1).drawn);
    m_Device->EndOfFrame();
    ExpectPixelNear(PixelOf(nullptr, 21, kRow), Pixel{0, 0, 0, 255});
    ExpectPixelNear(PixelOf(nullptr, 42, kRow), kRed);
}
} // namespace
