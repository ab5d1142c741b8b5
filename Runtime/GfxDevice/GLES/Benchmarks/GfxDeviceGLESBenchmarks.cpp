// The cost of one frame of the OpenGL ES device as the player loop drives it: BeginFrame (bind
// and clear the target), EndFrame and PresentFrame (glFlush and the platform present).
// - on its own context and back buffer, at the default size and at a screen-like size;
// - on a context the platform layer provides, rendering into a framebuffer the platform
//   registered for a surface pair (the shell's way), at 64x64.
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GLES/GLESTestSupport.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

namespace
{
void RunFrames(benchmark::State& state, GfxDeviceGLES& device)
{
    float shade = 0.0f;
    for (auto _ : state)
    {
        // A different colour every frame, so no clear can be skipped as redundant.
        shade = shade >= 1.0f ? 0.0f : shade + 1.0f / 256.0f;
        device.SetClearColor(shade, 0.5f, 1.0f - shade, 1.0f);
        device.BeginFrame();
        device.EndFrame();
        device.PresentFrame(nullptr);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void BM_OwnContextFrame(benchmark::State& state)
{
    const auto side = int32_t(state.range(0));
    GfxDeviceGLES device(kGfxRendererOpenGLES3x, side, side);
    if (!device.Initialize())
    {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    RunFrames(state, device);
}
BENCHMARK(BM_OwnContextFrame)->Arg(GfxDeviceGLES::kDefaultBackBufferSize)->Arg(1024);

void BM_PlatformContextFrame(benchmark::State& state)
{
    glestest::PlatformContext platformContext;
    if (!platformContext.IsValid())
    {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    GfxDevicePlatform& platform = GetGfxDevicePlatform();
    platform = {};
    platformContext.Install(platform);
    {
        GfxDeviceGLES device(kGfxRendererOpenGLES3x);
        if (!device.Initialize() || !device.UsesPlatformContext())
        {
            state.SkipWithError("the device did not start on the platform's context");
            return;
        }
        constexpr int32_t kSide = 64;
        glestest::ShellFramebuffer shell(kSide, kSide);
        RenderSurfaceBase* color =
            device.WrapSurface(nullptr, true, 0, shell.renderbuffer, GL_RGBA8, {kSide, kSide, 1});
        RenderSurfaceBase* depth = device.CreatePlaceholderSurface(nullptr, false, {kSide, kSide, 1});
        device.RegisterSurfaceFramebuffer(color, depth, shell.framebuffer);
        device.SetBackBufferSurfaces(color, depth);
        RunFrames(state, device);
    }
    platform = {};
}
BENCHMARK(BM_PlatformContextFrame);
} // namespace
