// The webcam texture on the Metal device (over the Metal double): until its first frame the
// texture samples the device's 4 x 4 placeholder.
#include "Runtime/Video/WebCamTexture.h"

#include <gtest/gtest.h>

#include <memory>

#include "Host/AVFoundation/Capture.h"
#include "Runtime/GfxDevice/Metal/MetalContext.h"
#include "Runtime/GfxDevice/Metal/MetalDeviceTestSupport.h"
#include "Runtime/Player/iOS/ShellFunctions.h"
#include "Runtime/Video/VideoTextureTestSupport.h"
#include "Testing/FakeShell/FakeShell.h"
#include "Testing/FakeShell/FakeShellCamera.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
// InitCapture binds the placeholder only if the shell reports Metal and the current device is a
// GfxDeviceMetal, so the fixture arranges both, with one camera to open.
class WebCamTextureMetalTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetMetalContext();
        std::unique_ptr<GfxDeviceMetal> device = CreateGfxDeviceMetal();
        ASSERT_NE(device, nullptr);
        ASSERT_TRUE(device->Initialize());
        // SetGfxDevice receives the released pointer; this copy is for the checks and dangles once
        // TearDown has destroyed the device.
        m_Device = device.get();
        SetGfxDevice(device.release());
        FakeShell::Get().SetSelectedRenderingAPI(kKolviRenderingAPIMetal);
        FakeShellCamera::Get().Reset();
        auto camera = std::make_shared<av::CaptureDevice>();
        camera->localizedName = "Back Camera";
        av::SetCaptureDevicesForTests({camera});
    }
    void TearDown() override
    {
        // The objects go while the graphics device still exists, because cleaning up a texture
        // deletes its device texture.
        DestroyAllLiveObjects();
        DestroyGfxDevice();
        ResetMetalContext();
        GetGraphicsCaps() = GraphicsCaps{};
        FakeShell::Get().Reset();
        FakeShellCamera::Get().Reset();
        av::SetCaptureDevicesForTests({});
    }

    // Members are destroyed in reverse order, so the object environment goes before the shell.
    MetalTestShell m_Shell;
    ObjectModelEnvironment m_Environment{&RegisterTextureAndVideoClasses};
    GfxDeviceMetal* m_Device = nullptr;
};
} // namespace

TEST_F(WebCamTextureMetalTest, ACreatedCaptureSamplesThePlaceholderUntilItsFirstFrame)
{
    WebCamTexture* texture = CreateObject<WebCamTexture>(kMemTexture);
    texture->AwakeFromLoad(kDefaultAwakeFromLoad);
    // Creating the texture binds nothing, so the pointer found after Play must come from
    // InitCapture.
    EXPECT_EQ(m_Device->GetNativeTexturePointer(texture->GetTextureID()), nullptr);
    texture->Play();
    ASSERT_TRUE(texture->IsCreated());
    const auto* placeholder = static_cast<const mtl::Texture*>(m_Device->GetNativeTexturePointer(texture->GetTextureID()));
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->descriptor.width, 4u);
    EXPECT_EQ(placeholder->descriptor.height, 4u);

    // The frame carries no pixels, as only the size and the update flag are checked.
    FakeShellCamera::Get().DeliverFrame(0, 640, 480, {});
    BaseVideoTexture::UpdateVideoTextures();
    EXPECT_TRUE(texture->DidUpdateThisFrame());
    EXPECT_EQ(texture->GetDataWidth(), 640);
}

TEST_F(WebCamTextureMetalTest, WithoutACaptureNoPlaceholderIsBound)
{
    // With an empty device list InitCapture returns before its placeholder step.
    av::SetCaptureDevicesForTests({});
    WebCamTexture* texture = CreateObject<WebCamTexture>(kMemTexture);
    texture->AwakeFromLoad(kDefaultAwakeFromLoad);
    texture->Play();
    EXPECT_FALSE(texture->IsCreated());
    EXPECT_EQ(m_Device->GetNativeTexturePointer(texture->GetTextureID()), nullptr);
}
