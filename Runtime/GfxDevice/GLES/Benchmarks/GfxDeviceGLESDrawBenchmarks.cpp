// The OpenGL ES device's overhead on a draw: one small mesh (a triangle over a few pixels)
// drawn again and again with unchanged state through GfxDevice::DrawBuffers, against the GL
// calls such a draw makes (the combined matrix upload and the draw) issued directly through the
// wrapper's function table. The ratio of the two times is the device's cost per draw.
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GLES/GLESTestSupport.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"

namespace
{
// Draws between flushes, so that the driver's queue of commands stays small for both forms.
constexpr int64_t kDrawsPerFlush = 256;

// A device on its own context with the small mesh's program applied and its buffer filled.
class SmallMeshScene
{
public:
    SmallMeshScene()
    {
        if (!m_Device.Initialize())
            return;
        m_Program = m_Device.CreateGlslGpuProgram(4, glestest::kMvpColourShader, m_Output);
        if (!m_Program || !m_Program->IsSupported())
            return;
        VertexChannelsLayout layout;
        layout.channels[kVertexChannelPosition] = {0, 0, 0, 3};
        m_Declaration = m_Device.GetVertexDeclaration(layout);
        // A clockwise triangle a few pixels wide.
        const float vertices[] = {0.0f, 0.0f, 0.0f, 0.0f, 0.05f, 0.0f, 0.05f, 0.0f, 0.0f};
        m_Vertices = m_Device.CreateVertexBuffer();
        m_Device.UpdateBuffer(m_Vertices, kGfxBufferStatic, 1, sizeof(vertices), vertices);
        m_Device.SetProjectionMatrix(Matrix4x4f::identity);
        m_Device.SetViewMatrix(Matrix4x4f::identity);
        bool texturesNeedResolve = false;
        m_Output.parameters->PrepareValues(nullptr, nullptr, m_Device.GetBuiltinValues(), m_Values, 0, nullptr,
                                           texturesNeedResolve);
        GpuProgram* programs[kShaderStageCountGLES] = {};
        const GpuProgramParameters* parameters[kShaderStageCountGLES] = {};
        const uint8_t* values[kShaderStageCountGLES] = {};
        programs[kShaderStageVertex] = m_Program;
        parameters[kShaderStageVertex] = m_Output.parameters.get();
        values[kShaderStageVertex] = m_Values.data();
        m_Device.SetShadersThreadable(programs, parameters, values);
        m_Device.BeginFrame();
        // The first draw binds everything and has the driver compile its code for the state.
        Draw();
        m_Device.GetGLWrapper().gl.glFinish();
        m_Ready = true;
    }
    ~SmallMeshScene()
    {
        if (m_Vertices)
            m_Device.DeleteBuffer(m_Vertices);
        m_Device.DestroyGpuProgram(m_Program);
    }

    bool IsReady() const { return m_Ready; }
    GfxDeviceGLES& GetDevice() { return m_Device; }
    void Draw()
    {
        const VertexStream stream{m_Vertices, 3 * sizeof(float)};
        DrawBuffersRange range;
        range.vertexCount = 3;
        m_Device.DrawBuffers(nullptr, &stream, 1, &range, 1, m_Declaration, *m_Output.channels);
    }
    int32_t GetMatrixLocation() const { return m_Output.parameters->GetInstanceMatrixBindings()[0].registerIndex; }

private:
    GfxDeviceGLES m_Device{kGfxRendererOpenGLES3x};
    GpuProgramOutput m_Output;
    GpuProgram* m_Program = nullptr;
    VertexDeclaration* m_Declaration = nullptr;
    VertexBuffer* m_Vertices = nullptr;
    std::vector<uint8_t> m_Values;
    bool m_Ready = false;
};

void BM_DeviceDrawUnchangedState(benchmark::State& state)
{
    GetGfxDevicePlatform() = {};
    SmallMeshScene scene;
    if (!scene.IsReady())
    {
        state.SkipWithError("no OpenGL ES device with the small mesh's program");
        return;
    }
    GLWrapperGLES& api = scene.GetDevice().GetGLWrapper();
    int64_t draws = 0;
    for (auto _ : state)
    {
        scene.Draw();
        if (++draws % kDrawsPerFlush == 0)
            api.gl.glFlush();
    }
    api.gl.glFinish();
    state.SetItemsProcessed(draws);
}
BENCHMARK(BM_DeviceDrawUnchangedState);

void BM_DirectGLDrawUnchangedState(benchmark::State& state)
{
    GetGfxDevicePlatform() = {};
    SmallMeshScene scene;
    if (!scene.IsReady())
    {
        state.SkipWithError("no OpenGL ES device with the small mesh's program");
        return;
    }
    // The scene's first draw bound everything; the loop repeats what the device sends per draw.
    GLWrapperGLES& api = scene.GetDevice().GetGLWrapper();
    const int32_t location = scene.GetMatrixLocation();
    Matrix4x4f matrix = Matrix4x4f::identity;
    int64_t draws = 0;
    for (auto _ : state)
    {
        api.gl.glUniformMatrix4fv(location, 1, GL_FALSE, reinterpret_cast<const float*>(&matrix));
        api.gl.glDrawArrays(GL_TRIANGLES, 0, 3);
        if (++draws % kDrawsPerFlush == 0)
            api.gl.glFlush();
    }
    api.gl.glFinish();
    state.SetItemsProcessed(draws);
}
BENCHMARK(BM_DirectGLDrawUnchangedState);
}  // namespace
