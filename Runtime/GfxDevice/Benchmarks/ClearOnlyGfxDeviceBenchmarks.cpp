// The cost of one frame of the clear-only OpenGL ES device as the player loop drives it:
// BeginFrame (bind and clear the back buffer), EndFrame and PresentFrame (glFinish and the
// platform present), at the default back-buffer size and at a screen-like size.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "Runtime/GfxDevice/GLES/ClearOnlyGfxDeviceGLES.h"

namespace
{
void BM_ClearOnlyFrame(benchmark::State& state)
{
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    const auto side = int32_t(state.range(0));
    ClearOnlyGfxDeviceGLES device(kGfxRendererOpenGLES3x, side, side);
    if (!device.Initialize())
    {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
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
BENCHMARK(BM_ClearOnlyFrame)->Arg(ClearOnlyGfxDeviceGLES::kDefaultBackBufferSize)->Arg(1024);
}  // namespace
