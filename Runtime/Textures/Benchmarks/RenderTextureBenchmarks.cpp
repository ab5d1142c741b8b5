// Render textures and cubemaps on the OpenGL ES device, each beside the raw GL calls through the
// device's function table: creating, activating and releasing a 512 x 512 render texture with
// depth (goal 1.5x or less), switching between two render textures beside the device's target
// call (goal 1.5x or less), and uploading a cube of six 512 x 512 RGBA32 faces (goal 1.1x or less).
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <algorithm>
#include <vector>

#include "Runtime/GfxDevice/GLES/GLESDeviceScope.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
constexpr int32_t kSurfaceSide = 512;

using glestest::DeviceScope;

void BM_RenderTextureCreateActivateRelease512(benchmark::State& state)
{
    // Declared before the device and so destroyed after it.
    ObjectModelEnvironment environment(&RegisterTextureClasses);
    DeviceScope device;
    // A machine without a device reports an error for this row, and the remaining benchmarks still
    // run.
    if (!device.Get())
    {
        state.SkipWithError("no OpenGL ES device");
        return;
    }
    RenderTexture* texture = CreateObject<RenderTexture>(kMemBaseObject);
    // Defaults first, then the size, then the awake call; the GL objects are made by Create in the
    // loop.
    texture->Reset();
    texture->SetWidth(kSurfaceSide);
    texture->SetHeight(kSurfaceSide);
    texture->AwakeFromLoad(kDefaultAwakeFromLoad);
    auto& gl = device.Get()->GetGLWrapper().gl;
    for (auto _ : state)
    {
        texture->Create();
        RenderTexture::SetActive(texture);
        // The target is switched away before the release, so the texture is not the active one
        // when its surfaces go.
        RenderTexture::SetActive(nullptr);
        texture->Release();
        // GL may queue commands and return early. Waiting here puts their execution inside the
        // timing, and the peer waits at the same point.
        gl.glFinish();
    }
    // Objects are destroyed while the device and the environment still exist.
    DestroyAllLiveObjects();
}
// Iterations and repetitions are fixed to the same numbers as the peer's, so both rows do an equal
// amount of GL work.
BENCHMARK(BM_RenderTextureCreateActivateRelease512)->Unit(benchmark::kMicrosecond)->Iterations(100)->Repetitions(5);

// A texture with storage and sampling, a depth-stencil renderbuffer, a framebuffer joining them
// bound and unbound, then all three deleted.
void BM_RenderTextureCreateActivateRelease512Peer_RawGL(benchmark::State& state)
{
    DeviceScope device;
    if (!device.Get())
    {
        state.SkipWithError("no OpenGL ES device");
        return;
    }
    // The raw calls go through the device's own function table, so the cost of calling through a
    // pointer is the same in both rows.
    auto& gl = device.Get()->GetGLWrapper().gl;
    for (auto _ : state)
    {
        GLuint texture = 0, depth = 0, framebuffer = 0;
        gl.glGenTextures(1, &texture);
        gl.glBindTexture(GL_TEXTURE_2D, texture);
        gl.glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, kSurfaceSide, kSurfaceSide);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        gl.glGenRenderbuffers(1, &depth);
        gl.glBindRenderbuffer(GL_RENDERBUFFER, depth);
        gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kSurfaceSide, kSurfaceSide);
        gl.glGenFramebuffers(1, &framebuffer);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        // One packed renderbuffer serves both the depth and the stencil attachment.
        gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
        benchmark::DoNotOptimize(gl.glCheckFramebufferStatus(GL_FRAMEBUFFER));
        // Unbound first, then deleted before its attachments, since GL keeps a deleted texture or
        // renderbuffer alive while a framebuffer still holds it.
        gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        gl.glDeleteFramebuffers(1, &framebuffer);
        gl.glDeleteRenderbuffers(1, &depth);
        gl.glDeleteTextures(1, &texture);
        gl.glFinish();
    }
}
BENCHMARK(BM_RenderTextureCreateActivateRelease512Peer_RawGL)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(100)
    ->Repetitions(5);

// Switching the target between two created 256 x 256 render textures (goal 1.5x or less beside
// handing the device the same two setups directly).
struct TwoTargets
{
    // Without a device the constructor returns early with both pointers null. Callers must
    // therefore check Ready before using the textures.
    TwoTargets(benchmark::State& state)
    {
        if (!device.Get())
        {
            state.SkipWithError("no OpenGL ES device");
            return;
        }
        // The loop variable is a reference to the pointer, so the assignment fills the array's
        // slots and not a copy.
        for (RenderTexture*& texture : textures)
        {
            texture = CreateObject<RenderTexture>(kMemBaseObject);
            texture->Reset();
            texture->SetWidth(256);
            texture->SetHeight(256);
            texture->AwakeFromLoad(kDefaultAwakeFromLoad);
            // Created here, so that the timed loops only switch targets.
            texture->Create();
        }
    }
    // A destructor's body runs before the members are destroyed, so the textures go while the
    // device and the environment still exist.
    ~TwoTargets() { DestroyAllLiveObjects(); }
    // The slots are filled in order, so a second pointer that is set means the first one is too.
    bool Ready() const { return textures[1] != nullptr; }

    // Member order matters: the environment is made first and destroyed last, around the device.
    // The null initialisers are in place before the constructor's body can return early.
    ObjectModelEnvironment environment{&RegisterTextureClasses};
    DeviceScope device;
    RenderTexture* textures[2] = {};
};

void BM_RenderTextureSetActiveBetweenTwo(benchmark::State& state)
{
    TwoTargets targets(state);
    if (!targets.Ready())
        return;
    for (auto _ : state)
    {
        // The two calls alternate, so each one changes the target; activating the same texture
        // twice would not measure a switch. The reported time covers two switches, as in the peer.
        RenderTexture::SetActive(targets.textures[0]);
        RenderTexture::SetActive(targets.textures[1]);
    }
}
BENCHMARK(BM_RenderTextureSetActiveBetweenTwo)->Iterations(20000)->Repetitions(5);

void BM_RenderTextureSetActiveBetweenTwoPeer_SetRenderTargets(benchmark::State& state)
{
    TwoTargets targets(state);
    if (!targets.Ready())
        return;
    // Both setups are filled before the loop, one colour surface and the depth surface each, so
    // only the device calls are timed.
    RenderTargetSet setups[2];
    for (int i = 0; i < 2; ++i)
    {
        setups[i].color[0] = targets.textures[i]->GetColorSurface();
        setups[i].colorCount = 1;
        setups[i].depth = targets.textures[i]->GetDepthSurface();
    }
    GfxDevice& gfx = GetGfxDevice();
    for (auto _ : state)
    {
        gfx.SetRenderTargets(setups[0]);
        gfx.SetRenderTargets(setups[1]);
    }
}
BENCHMARK(BM_RenderTextureSetActiveBetweenTwoPeer_SetRenderTargets)->Iterations(20000)->Repetitions(5);

void BM_CubemapUpload512(benchmark::State& state)
{
    ObjectModelEnvironment environment(&RegisterTextureClasses);
    DeviceScope device;
    if (!device.Get())
    {
        state.SkipWithError("no OpenGL ES device");
        return;
    }
    // Raises the limit to 512 if the device reported less and leaves a larger one alone.
    GetGraphicsCaps().maxTextureSize = std::max(GetGraphicsCaps().maxTextureSize, kSurfaceSide);
    Cubemap* cube = CreateObject<Cubemap>(kMemBaseObject);
    cube->Reset();
    cube->InitTexture(kSurfaceSide, kSurfaceSide, kTexFormatRGBA32, 0);
    auto& gl = device.Get()->GetGLWrapper().gl;
    // The first upload makes the storage; the measured ones replace the faces.
    cube->UploadTexture(false);
    // Waits for the first upload, so that its work does not spill into the first measured
    // iteration.
    gl.glFinish();
    for (auto _ : state)
    {
        cube->UploadTexture(false);
        gl.glFinish();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(cube->GetTextureData()->GetData().size()));
    DestroyAllLiveObjects();
}
BENCHMARK(BM_CubemapUpload512)->Unit(benchmark::kMillisecond)->Iterations(50)->Repetitions(5);

void BM_CubemapUpload512Peer_RawTexImage2D(benchmark::State& state)
{
    DeviceScope device;
    if (!device.Get())
    {
        state.SkipWithError("no OpenGL ES device");
        return;
    }
    auto& gl = device.Get()->GetGLWrapper().gl;
    // One face is 512 * 512 * 4 = 1,048,576 bytes, and the six lie one after another in 6,291,456
    // bytes.
    const size_t faceBytes = size_t(kSurfaceSide) * kSurfaceSide * 4;
    std::vector<uint8_t> pixels(faceBytes * 6, 0xCD);
    GLuint name = 0;
    gl.glGenTextures(1, &name);
    gl.glBindTexture(GL_TEXTURE_CUBE_MAP, name);
    auto uploadFaces = [&]() {
        // The six face targets are consecutive GL constants, so adding the index to the positive X
        // one reaches each: 1 is negative X, 2 is positive Y.
        for (int32_t face = 0; face < 6; ++face)
            gl.glTexImage2D(GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face), 0, GL_RGBA8, kSurfaceSide, kSurfaceSide, 0,
                            GL_RGBA, GL_UNSIGNED_BYTE, pixels.data() + size_t(face) * faceBytes);
        gl.glFinish();
    };
    // One upload before the loop, which ends in glFinish, keeps the first allocation out of the
    // timing, as in the cubemap row.
    uploadFaces();
    for (auto _ : state)
        uploadFaces();
    state.SetBytesProcessed(state.iterations() * int64_t(pixels.size()));
    // Deleted while the device, declared above, is still alive.
    gl.glDeleteTextures(1, &name);
}
BENCHMARK(BM_CubemapUpload512Peer_RawTexImage2D)->Unit(benchmark::kMillisecond)->Iterations(50)->Repetitions(5);
} // namespace
