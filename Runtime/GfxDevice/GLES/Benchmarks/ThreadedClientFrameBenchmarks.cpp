// Frames of 1,000 small draws on llvmpipe: the OpenGL ES device called directly (the peer)
// against the same device behind a threaded client, whose render thread makes the GL calls.
// A frame ends once it is drawn: its calls finished on the device (llvmpipe rasterises on its own
// threads after the calls return), the threaded client's once its render thread replayed them and
// waited the same, so both rows time recording, replay and drawing. Real time gives frames per
// second; CPU time is the calling (main) thread's alone.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Runtime/GfxDevice/GLES/GLESTestSupport.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"

namespace
{
constexpr int32_t kDrawsPerFrame = 1000;

void RunFrames(benchmark::State& state, uint32_t creationFlags)
{
    GetGfxDevicePlatform() = {};
    RegisterGfxDeviceGLES();
    std::unique_ptr<GfxDevice> created(CreateClientGfxDevice(kGfxRendererOpenGLES3x, creationFlags));
    if (!created)
    {
        state.SkipWithError("no OpenGL ES device");
        return;
    }
    auto& device = static_cast<GfxThreadableDevice&>(*created);
    GpuProgramOutput output;
    GpuProgram* program = device.CreateGlslGpuProgram(4, glestest::kMvpColourShader, output);
    if (!program || !program->IsSupported())
    {
        state.SkipWithError("the colour program does not build");
        return;
    }
    VertexChannelsLayout layout;
    layout.channels[kVertexChannelPosition] = {0, 0, 0, 3};
    const VertexDeclaration* declaration = device.GetVertexDeclaration(layout);
    const float vertices[] = {0.0f, 0.0f, 0.0f, 0.0f, 0.05f, 0.0f, 0.05f, 0.0f, 0.0f};
    VertexBuffer* buffer = device.CreateVertexBuffer();
    device.UpdateBuffer(buffer, kGfxBufferStatic, 1, sizeof(vertices), vertices);
    device.SetProjectionMatrix(Matrix4x4f::identity);
    device.SetViewMatrix(Matrix4x4f::identity);
    std::vector<uint8_t> values;
    bool texturesNeedResolve = false;
    output.parameters->PrepareValues(nullptr, nullptr, device.GetBuiltinValues(), values, 0, nullptr,
                                     texturesNeedResolve);
    GpuProgram* programs[6] = {};
    const GpuProgramParameters* parameters[6] = {};
    const uint8_t* stageValues[6] = {};
    programs[kShaderStageVertex] = program;
    parameters[kShaderStageVertex] = output.parameters.get();
    stageValues[kShaderStageVertex] = values.data();
    const VertexStream stream{buffer, 3 * sizeof(float)};
    DrawBuffersRange range;
    range.vertexCount = 3;
    const float clearColor[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    for (auto _ : state)
    {
        device.BeginFrame();
        device.Clear(kGfxClearAll, clearColor, 1.0f, 0);
        device.SetShadersThreadable(programs, parameters, stageValues);
        for (int32_t draw = 0; draw < kDrawsPerFrame; ++draw)
        {
            Matrix4x4f world = Matrix4x4f::identity;
            world.SetPosition(Vector3f(float(draw % 40) * 0.05f - 1.0f, float(draw / 40) * 0.08f - 1.0f, 0.0f));
            device.SetWorldMatrix(world);
            device.DrawBuffers(nullptr, &stream, 1, &range, 1, declaration, *output.channels);
        }
        device.EndFrame();
        device.PresentBackBuffer();
        // The threaded client replays the frame and waits for its render thread's finish.
        device.FinishRendering();
    }
    device.DeleteBuffer(buffer);
    device.DestroyGpuProgram(program);
    state.SetItemsProcessed(state.iterations() * kDrawsPerFrame);
}

void BM_DirectDeviceFrameOf1000Draws(benchmark::State& state)
{
    RunFrames(state, kGfxClientDirect);
}
BENCHMARK(BM_DirectDeviceFrameOf1000Draws)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ThreadedClientFrameOf1000Draws(benchmark::State& state)
{
    RunFrames(state, kGfxClientThreaded);
}
BENCHMARK(BM_ThreadedClientFrameOf1000Draws)->UseRealTime()->Unit(benchmark::kMillisecond);
}  // namespace
