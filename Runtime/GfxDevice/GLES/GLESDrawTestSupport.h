#pragma once
// What the tests of the OpenGL ES device's programs and draws share: a device on one platform
// context for the whole suite drawing into a colour and depth target of the shell's kind, a
// property-name resolver for the names the tests' shaders use, a property sheet, and the steps
// of a draw (a program with its prepared values, a vertex buffer with its declaration).
#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GLES/GLESTestSupport.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Testing/LogCapture.h"
#include "Testing/RecordingGfxDevice/MapPropertySheet.h"

namespace glesdrawtest
{
using glestest::Pixel;
using glestest::ReadPixel;
using glestest::ExpectPixelNear;

constexpr int32_t kTargetSize = 16;

// The software driver pinned for the program (see GfxDeviceGLESStatesTests.cpp).
inline const bool kDriverPinned = [] {
    return dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE | RTLD_GLOBAL) != nullptr;
}();

// Built-in names as the engine resolves them; every other name gets the next identifier.
inline int32_t ResolveTestPropertyName(const char* name)
{
    static std::map<std::string, int32_t> names;
    InitializeBuiltinShaderParamNames();
    int32_t identifier = -1;
    if (FindBuiltinShaderProperty(name, identifier))
        return identifier;
    const auto found = names.emplace(name, int32_t(names.size()) + 1).first;
    return found->second;
}

// Values set by property name.
class PropertySheet final : public MapPropertySheet
{
public:
    void SetVector(const char* name, Vector4Values value) { vectors[ResolveTestPropertyName(name)] = value; }
    void SetFloat(const char* name, float value) { floats[ResolveTestPropertyName(name)] = value; }
};

// A program built through the device with the values of a sheet prepared for it.
struct TestProgram
{
    GpuProgramOutput output;
    GpuProgram* program = nullptr;
    std::vector<uint8_t> values;

    void Prepare(GfxDevice& device, const ShaderPropertyValues& sheet)
    {
        values.clear();
        bool texturesNeedResolve = false;
        output.parameters->PrepareValues(&sheet, nullptr, device.GetBuiltinValues(), values, 0, nullptr,
                                         texturesNeedResolve);
    }
    // Binds it as the vertex-stage program with its values.
    void Apply(GfxDeviceGLES& device)
    {
        GpuProgram* programs[kShaderStageCountGLES] = {};
        const GpuProgramParameters* parameters[kShaderStageCountGLES] = {};
        const uint8_t* stageValues[kShaderStageCountGLES] = {};
        programs[kShaderStageVertex] = program;
        parameters[kShaderStageVertex] = output.parameters.get();
        stageValues[kShaderStageVertex] = values.data();
        device.SetShadersThreadable(programs, parameters, stageValues);
    }
};

// A layout of float positions (3) at offset 0 in stream 0, and optionally more channels.
inline VertexChannelsLayout PositionLayout()
{
    VertexChannelsLayout layout;
    layout.channels[kVertexChannelPosition] = {0, 0, 0, 3};
    return layout;
}

// A vertex buffer of the device holding the floats (static).
struct TestVertexBuffer
{
    GfxDeviceGLES& device;
    VertexBuffer* buffer;
    TestVertexBuffer(GfxDeviceGLES& owner, const std::vector<float>& floats, GfxBufferUsage usage = kGfxBufferStatic)
        : device(owner), buffer(owner.CreateVertexBuffer())
    {
        owner.UpdateBuffer(buffer, usage, 1, uint32_t(floats.size() * sizeof(float)), floats.data());
    }
    ~TestVertexBuffer() { device.DeleteBuffer(buffer); }
    TestVertexBuffer(const TestVertexBuffer&) = delete;
    TestVertexBuffer& operator=(const TestVertexBuffer&) = delete;
};

// A square colour and depth target of the shell's kind, registered with the device as its target.
class DrawTarget
{
public:
    explicit DrawTarget(GfxDeviceGLES& device, int32_t size = kTargetSize)
    {
        glGenRenderbuffers(2, m_Renderbuffers);
        glBindRenderbuffer(GL_RENDERBUFFER, m_Renderbuffers[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size, size);
        glBindRenderbuffer(GL_RENDERBUFFER, m_Renderbuffers[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size, size);
        glGenFramebuffers(1, &m_Framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_Renderbuffers[0]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_Renderbuffers[1]);
        const RenderSurfaceDesc desc{size, size, 1};
        RenderSurfaceBase* color = device.WrapSurface(nullptr, true, 0, m_Renderbuffers[0], GL_RGBA8, desc);
        RenderSurfaceBase* depth = device.WrapSurface(nullptr, false, 0, m_Renderbuffers[1], GL_DEPTH_COMPONENT24, desc);
        device.RegisterSurfaceFramebuffer(color, depth, m_Framebuffer);
        device.InvalidateState();
        EXPECT_TRUE(device.SetRenderTarget(color, depth));
    }
    ~DrawTarget()
    {
        glDeleteFramebuffers(1, &m_Framebuffer);
        glDeleteRenderbuffers(2, m_Renderbuffers);
    }
    DrawTarget(const DrawTarget&) = delete;
    DrawTarget& operator=(const DrawTarget&) = delete;

private:
    GLuint m_Framebuffer = 0;
    GLuint m_Renderbuffers[2] = {};
};

// The device on one platform context for the whole suite, a fresh device per test, drawing
// into a cleared colour and depth target.
class DeviceDrawTest : public glestest::PlatformContextSuite<>
{
protected:
    void SetUp() override
    {
        SetShaderPropertyNameResolver(&ResolveTestPropertyName);
        GetGfxDevicePlatform() = {};
        ASSERT_TRUE(s_Context->IsValid());
        s_Context->Install(GetGfxDevicePlatform());
        m_Device = std::make_unique<GfxDeviceGLES>(kGfxRendererOpenGLES3x);
        ASSERT_TRUE(m_Device->Initialize());
        m_Target = std::make_unique<DrawTarget>(*m_Device);
        m_Device->SetClearColor(0.25f, 0.5f, 0.75f, 1.0f);
        m_Device->BeginFrame();
    }
    void TearDown() override
    {
        if (m_Device)
            m_Device->EndFrame();
        m_Target.reset();
        m_Device.reset();
        GetGfxDevicePlatform() = {};
        SetShaderPropertyNameResolver(nullptr);
    }

    // A program of the source built by the device, its values from the sheet.
    std::unique_ptr<TestProgram> Build(const std::string& source, const ShaderPropertyValues& sheet)
    {
        auto program = std::make_unique<TestProgram>();
        program->output.shaderName = "test";
        program->program = m_Device->CreateGlslGpuProgram(4, source.c_str(), program->output);
        program->Prepare(*m_Device, sheet);
        return program;
    }
    void Destroy(std::unique_ptr<TestProgram>& program)
    {
        m_Device->DestroyGpuProgram(program->program);
        program.reset();
    }

    LogCapture m_Log;
    std::unique_ptr<GfxDeviceGLES> m_Device;
    std::unique_ptr<DrawTarget> m_Target;
};
}  // namespace glesdrawtest
