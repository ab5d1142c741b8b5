// The state a draw sets through the OpenGL ES wrapper (program, texture, two vertex attributes,
// blending, depth test, culling, framebuffer): unchanged from the draw before, every setter is a
// cache hit and no GL call is made ("glCallsPerDraw" reports the count); alternating between two
// states, every setter reaches the driver.
#include <benchmark/benchmark.h>

#include "Runtime/GfxDevice/GLES/GLCallCounterGLES.h"
#include "Runtime/GfxDevice/GLES/GLContextDataGLES.h"
#include "Runtime/GfxDevice/GLES/GLESTestSupport.h"
#include "Runtime/GfxDevice/GLES/GLWrapperGLES.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NativeTextureMap.h"
#include "Testing/LogCapture.h"

namespace
{
void ApplyState(GLWrapperGLES& api, uint32_t texture, uint32_t buffer, int32_t cullMode, bool blend)
{
    api.UseProgram(0);
    api.BindTextureOnUnit(0, texture, kTexDim2D);
    api.SetVertexAttrib(0, buffer, kVertexAttribFloat, 3, 0, 24, 0);
    api.SetVertexAttrib(1, buffer, kVertexAttribFloat, 3, 0, 24, 12);
    blend ? api.Enable(kCapBlend) : api.Disable(kCapBlend);
    api.Enable(kCapDepthTest);
    api.SetCullMode(cullMode);
    api.BindFramebuffer(kFramebufferBindingDraw, 0);
}

void RunDraws(benchmark::State& state, bool alternate)
{
    glestest::CurrentContext context;
    if (!context.IsCurrent())
    {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    LogCapture quiet;
    GraphicsCaps caps;
    GLWrapperGLES api;
    api.Init(kGLApiES30, caps);
    NativeTextureMap textureIds;
    GLContextDataGLES contextData(api, textureIds);
    api.ResetState(contextData);
    const uint32_t textures[2] = {api.GenTexture(), api.GenTexture()};
    GLuint buffers[2] = {};
    api.gl.glGenBuffers(2, buffers);
    ApplyState(api, textures[0], buffers[0], kCullBack, true);

    GLCallCounterGLES counter(api);
    uint32_t draw = 0;
    for (auto _ : state)
    {
        const uint32_t pick = alternate ? (++draw & 1u) : 0u;
        ApplyState(api, textures[pick], buffers[pick], pick ? kCullFront : kCullBack, pick == 0);
    }
    state.counters["glCallsPerDraw"] = double(counter.Total()) / double(state.iterations());
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void BM_UnchangedDrawState(benchmark::State& state) { RunDraws(state, false); }
BENCHMARK(BM_UnchangedDrawState);

void BM_AlternatingDrawState(benchmark::State& state) { RunDraws(state, true); }
BENCHMARK(BM_AlternatingDrawState);
}  // namespace
