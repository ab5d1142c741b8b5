// The OpenGL ES device driven through the client device, unthreaded and from the render thread,
// renders what it renders when called directly.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Runtime/GfxDevice/GLES/GLESTestSupport.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/Threaded/ThreadedDisplayList.h"

namespace
{
constexpr int32_t kBackBufferSize = 64;
constexpr int32_t kRenderTextureSize = 16;

struct Frames
{
    std::vector<uint8_t> backBuffer;
    std::vector<uint8_t> renderTexture;
};

std::vector<uint8_t> Read(GfxDevice& device, int32_t size)
{
    std::vector<uint8_t> bytes(size_t(size * size * 4), 0xEE);
    const ImageReference image{bytes.data(), size, size, size * 4, kTexFormatRGBA32};
    EXPECT_TRUE(device.ReadbackImage(image, 0, 0, size, size, 0, 0));
    return bytes;
}

void SetTargets(GfxDevice& device, RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    RenderTargetSet targets;
    targets.color[0] = color;
    targets.colorCount = 1;
    targets.depth = depth;
    device.SetRenderTargets(targets);
}

// Clears, a display list called twice under different scissors, an upload larger than half the
// client's ring, and a render texture drawn into between two frames of the back buffer.
Frames DrawScene(GfxDevice& device, GfxDeviceClient* client)
{
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    const float blue[4] = {0.0f, 0.0f, 1.0f, 0.5f};
    device.BeginFrame();
    SetTargets(device, device.GetBackBufferColorSurface(), device.GetBackBufferDepthSurface());
    device.SetViewport({0, 0, kBackBufferSize, kBackBufferSize});
    device.Clear(kGfxClearAll, red, 1.0f, 0);

    ThreadedDisplayList* list = nullptr;
    if (client)
    {
        EXPECT_TRUE(client->BeginRecording());
        device.Clear(kGfxClearColor, green, 1.0f, 0);
        EXPECT_TRUE(client->EndRecording(&list));
    }
    for (const GfxRect scissor : {GfxRect{0, 0, 16, 16}, GfxRect{32, 40, 20, 8}})
    {
        device.SetScissorRect(scissor);
        if (client)
            client->CallDisplayList(list);
        else
            device.Clear(kGfxClearColor, green, 1.0f, 0);
    }
    device.DisableScissor();
    if (list)
        list->Release(kMemGfxDevice);

    const TextureID uploaded = device.CreateTextureID();
    std::vector<uint8_t> pixels(size_t(1024 * 1025 * 4));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t(i * 7);
    EXPECT_TRUE(device.UploadTexture2D(uploaded, kTexDim2D, pixels.data(), pixels.size(), 1024, 1025,
                                       kTexFormatRGBA32, 1, 0));

    const TextureID texture = device.CreateTextureID();
    RenderSurfaceBase* color = device.CreateRenderColorSurface(texture, kRenderTextureSize, kRenderTextureSize, 1, 1,
                                                               kRenderSurfaceDimension2D, 0, 0);
    SetTargets(device, color, nullptr);
    device.SetViewport({0, 0, kRenderTextureSize, kRenderTextureSize});
    device.Clear(kGfxClearColor, blue, 1.0f, 0);
    Frames frames;
    frames.renderTexture = Read(device, kRenderTextureSize);
    SetTargets(device, device.GetBackBufferColorSurface(), device.GetBackBufferDepthSurface());
    frames.backBuffer = Read(device, kBackBufferSize);
    device.DestroyRenderSurface(color);
    device.DeleteTexture(texture);
    device.DeleteTexture(uploaded);
    device.EndFrame();
    device.FinishRendering();
    return frames;
}

class GfxDeviceClientGLESTests : public testing::Test
{
protected:
    void SetUp() override
    {
        GetGfxDevicePlatform() = {};
        RegisterGfxDeviceGLES();
    }
    void TearDown() override { GetGfxDevicePlatform() = {}; }
};

TEST_F(GfxDeviceClientGLESTests, ThreadedAndUnthreadedClientsReadBackTheDirectDevicesFrames)
{
    Frames direct;
    {
        std::unique_ptr<GfxDevice> device(CreateClientGfxDevice(kGfxRendererOpenGLES3x, kGfxClientDirect));
        ASSERT_NE(device, nullptr);
        direct = DrawScene(*device, nullptr);
    }
    // The scene shows what it should, so equal frames mean equal rendering.
    EXPECT_EQ(direct.backBuffer[0], 0);
    EXPECT_EQ(direct.backBuffer[1], 255);
    EXPECT_EQ(direct.backBuffer[size_t((20 * kBackBufferSize + 20) * 4)], 255);
    EXPECT_EQ(direct.renderTexture[2], 255);
    for (const uint32_t flags : {0u, uint32_t(kGfxClientThreaded)})
    {
        std::unique_ptr<GfxDevice> device(CreateClientGfxDevice(kGfxRendererOpenGLES3x, flags));
        auto* client = dynamic_cast<GfxDeviceClient*>(device.get());
        ASSERT_NE(client, nullptr);
        const Frames frames = DrawScene(*client, client);
        EXPECT_EQ(frames.backBuffer, direct.backBuffer) << "flags " << flags;
        EXPECT_EQ(frames.renderTexture, direct.renderTexture) << "flags " << flags;
    }
}
}  // namespace
