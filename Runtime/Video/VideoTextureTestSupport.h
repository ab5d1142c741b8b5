#pragma once
// For the video texture tests: the OpenGL ES device with the texture and video classes, the
// recording shell's camera over the capture devices a test names, and webcam textures made awake
// (in the live list) and destroyed with the test.
#include <memory>
#include <string>
#include <vector>

#include "Host/AVFoundation/Capture.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Textures/Testing/TextureTestFixture.h"
#include "Runtime/Video/WebCamTexture.h"
#include "Testing/FakeShell/FakeShellCamera.h"

inline void RegisterTextureAndVideoClasses(ClassRegistry& registry)
{
    RegisterTextureClasses(registry);
    RegisterBaseVideoTextureClass(registry);
    RegisterWebCamTextureClass(registry);
}

class VideoTextureTest : public TextureDeviceTest
{
protected:
    VideoTextureTest() : TextureDeviceTest(&RegisterTextureAndVideoClasses) {}

    void SetUp() override
    {
        TextureDeviceTest::SetUp();
        FakeShellCamera::Get().Reset();
        SetCameras({"Back Camera"});
    }
    void TearDown() override
    {
        TextureDeviceTest::TearDown();
        av::SetCaptureDevicesForTests({});
        FakeShellCamera::Get().Reset();
    }

    static void SetCameras(const std::vector<std::string>& names)
    {
        std::vector<std::shared_ptr<av::CaptureDevice>> devices;
        for (const std::string& name : names)
        {
            auto device = std::make_shared<av::CaptureDevice>();
            device->localizedName = name;
            devices.push_back(device);
        }
        av::SetCaptureDevicesForTests(devices);
    }
    static WebCamTexture& MakeWebCam()
    {
        WebCamTexture* texture = CreateObject<WebCamTexture>(kMemTexture);
        texture->AwakeFromLoad(kDefaultAwakeFromLoad);
        return *texture;
    }
};
