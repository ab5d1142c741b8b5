// Render targets of the OpenGL ES device against the same GL work issued directly:
// - switching between two 16 x 16 render textures with a clear of each, through SetRenderTargets
//   (the lazy bind of the framebuffer manager) and through glBindFramebuffer and glViewport;
// - reading a 640 x 960 target back, into packed RGBA rows and into rows of another length.
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/GfxDevice/GLES/GLESTestSupport.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

namespace
{
constexpr int32_t kSwitchedTextureSize = 16;
constexpr int32_t kRenderTextureRGBA = 0;

// Only colour slot 0 and the count are written; the rest of the set keeps its defaults. The set
// holds the pointer it is given, so the surface has to outlive it.
RenderTargetSet ColorTarget(RenderSurfaceBase* color)
{
    RenderTargetSet set;
    set.color[0] = color;
    set.colorCount = 1;
    return set;
}

void BM_SwitchRenderTexturesThroughTheDevice(benchmark::State& state)
{
    GfxDeviceGLES device(kGfxRendererOpenGLES3x);
    if (!device.Initialize())
    {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    RenderSurfaceBase* surfaces[2];
    for (RenderSurfaceBase*& surface : surfaces)
        surface = device.CreateRenderColorSurface(device.CreateTextureID(), kSwitchedTextureSize,
                                                  kSwitchedTextureSize, 1, 1, kRenderSurfaceDimension2D,
                                                  kRenderTextureRGBA, 0);
    FramebufferManagerGLES& framebuffers = *device.GetCurrentFramebufferManager();
    // Both sets are built ahead of the loop, so the timing covers the switch and the clear alone.
    const RenderTargetSet targets[2] = {ColorTarget(surfaces[0]), ColorTarget(surfaces[1])};
    // The targets alternate 0, 1, 0, 1 across iterations too, so no switch repeats the target
    // before it. The bind is lazy, so it is the clear that makes each switch reach GL.
    for (auto _ : state)
        for (const RenderTargetSet& target : targets)
        {
            device.SetRenderTargets(target);
            framebuffers.Clear(kGfxClearColor, {0.0f, 0.5f, 1.0f, 1.0f}, 1.0f, 0);
        }
    // The timer has stopped when the loop ends, so this wait is not measured; it lets the queued
    // clears complete before the surfaces go.
    glFinish();
    state.SetItemsProcessed(int64_t(state.iterations()) * 2);
    for (RenderSurfaceBase*& surface : surfaces)
        device.DestroyRenderSurface(surface);
}
BENCHMARK(BM_SwitchRenderTexturesThroughTheDevice);

void BM_SwitchRenderTexturesDirectly(benchmark::State& state)
{
    glestest::CurrentContext context;
    if (!context.IsCurrent())
    {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    GLuint textures[2] = {};
    GLuint framebuffers[2] = {};
    glGenTextures(2, textures);
    glGenFramebuffers(2, framebuffers);
    for (int i = 0; i < 2; ++i)
    {
        glBindTexture(GL_TEXTURE_2D, textures[i]);
        glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, kSwitchedTextureSize, kSwitchedTextureSize);
        // The attachment goes to whichever framebuffer is bound, so the bind has to come first.
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffers[i]);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textures[i], 0);
    }
    // The clear colour is context state, not framebuffer state, so setting it once serves both
    // framebuffers.
    glClearColor(0.0f, 0.5f, 1.0f, 1.0f);
    for (auto _ : state)
        for (GLuint framebuffer : framebuffers)
        {
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
            // The viewport is not stored in a framebuffer object and glClear ignores it; the call
            // is here as part of the work of a switch.
            glViewport(0, 0, kSwitchedTextureSize, kSwitchedTextureSize);
            glClear(GL_COLOR_BUFFER_BIT);
        }
    glFinish();
    state.SetItemsProcessed(int64_t(state.iterations()) * 2);
    glDeleteFramebuffers(2, framebuffers);
    glDeleteTextures(2, textures);
}
BENCHMARK(BM_SwitchRenderTexturesDirectly);

// Argument: bytes of padding after each row of the image (0: packed rows, read straight in).
void BM_ReadBackAScreen(benchmark::State& state)
{
    constexpr int32_t kWidth = 640;
    constexpr int32_t kHeight = 960;
    GfxDeviceGLES device(kGfxRendererOpenGLES3x, kWidth, kHeight);
    if (!device.Initialize())
    {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    device.SetClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    // The target is drawn once, before the loop; every iteration reads the same image.
    device.BeginFrame();
    // With no padding a row is 640 * 4 = 2560 bytes; with 64 bytes it is 2624, which makes the
    // buffer 2624 * 960 = 2,519,040 bytes.
    const int32_t rowBytes = kWidth * 4 + int32_t(state.range(0));
    std::vector<uint8_t> pixels(size_t(rowBytes) * kHeight);
    // The image points into the vector's storage, so the vector must not be resized while the
    // image is in use.
    const ImageReference image{kTexFormatRGBA32, kWidth, kHeight, rowBytes, pixels.data()};
    for (auto _ : state)
    {
        if (!device.ReadbackImage(image, 0, 0, kWidth, kHeight, 0, 0))
        {
            state.SkipWithError("the read-back failed");
            return;
        }
        benchmark::DoNotOptimize(pixels.data());
    }
    // Padding is left out: both arguments count 2,457,600 bytes per iteration, so their rates
    // compare directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 4);
}
BENCHMARK(BM_ReadBackAScreen)->Arg(0)->Arg(64);
} // namespace
