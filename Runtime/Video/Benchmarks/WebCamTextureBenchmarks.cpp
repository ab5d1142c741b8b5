// The webcam texture's per-frame work on the OpenGL ES device, beside its peer: a frame arriving
// and the live list's update (one bind and its sampler settings), beside a bare SetTextures that
// really binds (goal 1.2x or less).
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <memory>
#include <vector>

#include "Host/AVFoundation/Capture.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/GfxDevice/GLES/GLESDeviceScope.h"
#include "Runtime/Video/WebCamTexture.h"
#include "Testing/FakeShell/FakeShellCamera.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
constexpr int kFrameWidth = 640;
constexpr int kFrameHeight = 480;

void RegisterClasses(ClassRegistry& registry)
{
    RegisterTextureClasses(registry);
    RegisterBaseVideoTextureClass(registry);
    RegisterWebCamTextureClass(registry);
}

// A camera frame's texture as the capture's texture cache makes it.
GLuint MakeFrameTexture()
{
    const std::vector<uint32_t> pixels(size_t(kFrameWidth) * kFrameHeight, 0xFF808080u);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kFrameWidth, kFrameHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return name;
}

void BM_WebCamTextureFrameUpdate(benchmark::State& state)
{
    ObjectModelEnvironment environment(&RegisterClasses);
    glestest::DeviceScope device;
    if (!device.Get())
    {
        state.SkipWithError("no OpenGL ES device");
        return;
    }
    auto camera = std::make_shared<av::CaptureDevice>();
    camera->localizedName = "Back Camera";
    av::SetCaptureDevicesForTests({camera});
    WebCamTexture* texture = CreateObject<WebCamTexture>(kMemTexture);
    texture->AwakeFromLoad(kDefaultAwakeFromLoad);
    texture->Play();
    const GLuint frame = MakeFrameTexture();
    for (auto _ : state)
    {
        FakeShellCamera::Get().DeliverFrame(frame, kFrameWidth, kFrameHeight, {});
        BaseVideoTexture::UpdateVideoTextures();
    }
    if (!texture->DidUpdateThisFrame())
        state.SkipWithError("the frames did not reach the texture");
    DestroyAllLiveObjects();
    glDeleteTextures(1, &frame);
    av::SetCaptureDevicesForTests({});
    FakeShellCamera::Get().Reset();
}
BENCHMARK(BM_WebCamTextureFrameUpdate);

void BM_WebCamTextureFrameUpdatePeer_SetTextures(benchmark::State& state)
{
    glestest::DeviceScope device;
    if (!device.Get())
    {
        state.SkipWithError("no OpenGL ES device");
        return;
    }
    // Two frames bound in turn: the device skips a bind of the texture already bound, and each
    // update of the webcam texture binds a new frame.
    const GLuint frames[2] = {MakeFrameTexture(), MakeFrameTexture()};
    TextureID textures[2];
    for (int i = 0; i < 2; ++i)
    {
        textures[i] = device.Get()->CreateTextureID();
        device.Get()->RegisterNativeTexture(textures[i], reinterpret_cast<void*>(uintptr_t(frames[i])), 2);
    }
    const GfxTextureBinding bindings[2] = {{0, -1, textures[0]}, {0, -1, textures[1]}};
    size_t next = 0;
    for (auto _ : state)
    {
        device.Get()->SetTextures(2, 1, &bindings[next]);
        next ^= 1;
    }
    for (int i = 0; i < 2; ++i)
        device.Get()->UnregisterNativeTexture(textures[i]);
    glDeleteTextures(2, frames);
}
BENCHMARK(BM_WebCamTextureFrameUpdatePeer_SetTextures);
} // namespace
