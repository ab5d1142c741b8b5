// The render states of the OpenGL ES device as GL applies them: drawn quads are read back.
#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GLES/GLCallCounterGLES.h"
#include "Runtime/GfxDevice/GLES/GLESDrawTestSupport.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Testing/LogCapture.h"

namespace
{
using glesdrawtest::ExpectPixelNear;
using glesdrawtest::Pixel;
using glesdrawtest::ReadPixel;
using StatesTarget = glesdrawtest::DrawTarget;

// Draws flat-coloured quads through the device's wrapper, wound clockwise (the device's front
// faces) unless asked otherwise.
class QuadDrawer
{
public:
    explicit QuadDrawer(GLWrapperGLES& api) : m_Api(api)
    {
        uint32_t vertex = api.CompileShader(0, "attribute vec3 position;\n"
                                               "void main() { gl_Position = vec4(position, 1.0); }\n");
        uint32_t fragment = api.CompileShader(4, "precision mediump float;\nuniform vec4 colour;\n"
                                                 "void main() { gl_FragColor = colour; }\n");
        EXPECT_TRUE(api.CheckShaderCompile(vertex) && api.CheckShaderCompile(fragment));
        m_Program = api.CreateProgram(vertex, 0, 0, 0, fragment);
        api.gl.glBindAttribLocation(m_Program, 0, "position");
        api.LinkProgram(m_Program);
        EXPECT_TRUE(api.CheckProgramLink(m_Program));
        api.DeleteShader(vertex);
        api.DeleteShader(fragment);
        m_ColourLocation = api.gl.glGetUniformLocation(m_Program, "colour");
        m_Buffer = api.CreateBuffer(kBufferTargetArray, 12 * sizeof(float), nullptr, GL_DYNAMIC_DRAW);
    }
    ~QuadDrawer()
    {
        m_Api.DeleteProgram(m_Program);
        m_Api.DeleteBuffer(m_Buffer);
    }

    // Covers x0..x1 of the whole height at depth z (normalised device coordinates).
    void Draw(float x0, float x1, float z, const std::array<float, 4>& colour, bool clockwise = true)
    {
        const float top = clockwise ? 1.0f : -1.0f;
        const float bottom = -top;
        const float vertices[] = {x0, bottom, z, x0, top, z, x1, bottom, z, x1, top, z};
        m_Api.BufferSubData(m_Buffer, kBufferTargetArray, 0, sizeof(vertices), vertices);
        m_Api.UseProgram(m_Program);
        m_Api.gl.glUniform4fv(m_ColourLocation, 1, colour.data());
        m_Api.SetVertexAttrib(0, m_Buffer, kVertexAttribFloat, 3, 0, 3 * sizeof(float), 0);
        m_Api.DrawArrays(1, 0, 4, 1);
    }

private:
    GLWrapperGLES& m_Api;
    uint32_t m_Program = 0;
    int32_t m_ColourLocation = -1;
    uint32_t m_Buffer = 0;
};

class GfxDeviceGLESStatesTests : public testing::Test
{
protected:
    // The device renders on one platform context for the whole suite.
    static void SetUpTestSuite() { s_Context = new glestest::PlatformContext(); }
    static void TearDownTestSuite()
    {
        delete s_Context;
        s_Context = nullptr;
    }
    static glestest::PlatformContext& SharedContext() { return *s_Context; }
    static inline glestest::PlatformContext* s_Context = nullptr;

    void SetUp() override
    {
        GetGfxDevicePlatform() = {};
        ASSERT_TRUE(SharedContext().IsValid());
        SharedContext().Install(GetGfxDevicePlatform());
        ASSERT_TRUE(m_Device.Initialize());
        ASSERT_TRUE(m_Device.UsesPlatformContext());
        m_Target = std::make_unique<StatesTarget>(m_Device);
        m_Drawer = std::make_unique<QuadDrawer>(m_Device.GetGLWrapper());
        m_Device.SetClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        m_Device.BeginFrame();
    }
    void TearDown() override
    {
        m_Device.EndFrame();
        GetGfxDevicePlatform() = {};
    }

    LogCapture m_Log;
    GfxDeviceGLES m_Device{kGfxRendererOpenGLES3x};
    std::unique_ptr<StatesTarget> m_Target;
    std::unique_ptr<QuadDrawer> m_Drawer;
};

TEST_F(GfxDeviceGLESStatesTests, DepthTestAndAlphaBlendingCombineAsGLDrawsThem)
{
    m_Device.SetDepthState(m_Device.CreateDepthState(GfxDepthState{1, kFuncLessEqual}));
    m_Device.SetBlendState(m_Device.CreateBlendState(GfxBlendState{}));
    m_Drawer->Draw(-1.0f, 1.0f, 0.0f, {1.0f, 0.0f, 0.0f, 1.0f});

    GfxBlendState alphaBlend;
    alphaBlend.srcBlend = alphaBlend.srcBlendAlpha = kBlendSrcAlpha;
    alphaBlend.dstBlend = alphaBlend.dstBlendAlpha = kBlendOneMinusSrcAlpha;
    m_Device.SetBlendState(m_Device.CreateBlendState(alphaBlend));
    // Nearer: blends half green over the red of the left half.
    m_Drawer->Draw(-1.0f, 0.0f, -0.5f, {0.0f, 1.0f, 0.0f, 0.5f});
    // Farther than the red: fails the depth test everywhere.
    m_Drawer->Draw(-1.0f, 1.0f, 0.5f, {0.0f, 0.0f, 1.0f, 1.0f});

    ExpectPixelNear(ReadPixel(4, 8), Pixel{128, 128, 0, 191});
    ExpectPixelNear(ReadPixel(12, 8), Pixel{255, 0, 0, 255});

    // Depth off again: the blue quad now covers everything, still blended by its alpha of 1.
    m_Device.SetDepthState(m_Device.CreateDepthState(GfxDepthState{0, kFuncDisabled}));
    m_Drawer->Draw(-1.0f, 1.0f, 0.5f, {0.0f, 0.0f, 1.0f, 1.0f});
    ExpectPixelNear(ReadPixel(4, 8), Pixel{0, 0, 255, 255});
}

TEST_F(GfxDeviceGLESStatesTests, AForcedCullModeCullsFrontFacesUntilLifted)
{
    m_Device.SetRasterState(m_Device.CreateRasterState(GfxRasterState{kCullBack, 0, 0.0f}));
    // Back faces are culled, front faces drawn.
    m_Drawer->Draw(-1.0f, 0.0f, 0.0f, {0.0f, 1.0f, 0.0f, 1.0f}, false);
    m_Drawer->Draw(0.0f, 1.0f, 0.0f, {0.0f, 1.0f, 0.0f, 1.0f});
    EXPECT_EQ(ReadPixel(4, 8), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(ReadPixel(12, 8), (Pixel{0, 255, 0, 255}));

    m_Device.SetForceCullMode(kCullFront);
    m_Drawer->Draw(-1.0f, 1.0f, 0.0f, {1.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_EQ(ReadPixel(12, 8), (Pixel{0, 255, 0, 255}));

    m_Device.SetForceCullMode(kCullUnknown);
    m_Drawer->Draw(-1.0f, 1.0f, 0.0f, {1.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_EQ(ReadPixel(12, 8), (Pixel{255, 0, 0, 255}));
}

TEST_F(GfxDeviceGLESStatesTests, ABlendStateWritingNoColourDrawsNothingAndRepeatsCostNoCall)
{
    GfxBlendState noColour;
    noColour.renderTargetWriteMask = 0;
    noColour.srcBlend = kBlendSrcAlpha;
    noColour.dstBlend = kBlendOneMinusSrcAlpha;
    m_Device.SetBlendState(m_Device.CreateBlendState(noColour));
    // Applied as the colour-off state: no blending whatever was asked.
    EXPECT_FALSE(m_Device.GetGLWrapper().IsEnabled(kCapBlend));
    m_Drawer->Draw(-1.0f, 1.0f, 0.0f, {1.0f, 1.0f, 1.0f, 1.0f});
    EXPECT_EQ(ReadPixel(8, 8), (Pixel{0, 0, 0, 255}));

    const DeviceBlendState* blend = m_Device.CreateBlendState(GfxBlendState{});
    const DeviceDepthState* depth = m_Device.CreateDepthState(GfxDepthState{1, kFuncLess});
    const DeviceStencilState* stencil = m_Device.CreateStencilState(GfxStencilState{});
    const DeviceRasterState* raster = m_Device.CreateRasterState(GfxRasterState{kCullOff, 1, 0.5f});
    m_Device.SetBlendState(blend);
    m_Device.SetDepthState(depth);
    m_Device.SetStencilState(stencil, 3);
    m_Device.SetRasterState(raster);

    GLCallCounterGLES counter(m_Device.GetGLWrapper());
    EXPECT_EQ(m_Device.CreateBlendState(GfxBlendState{}), blend);
    m_Device.SetBlendState(blend);
    m_Device.SetDepthState(depth);
    m_Device.SetStencilState(stencil, 3);
    m_Device.SetRasterState(raster);
    EXPECT_EQ(counter.Total(), 0u);
    // A new reference alone reaches GL.
    m_Device.SetStencilState(stencil, 4);
    EXPECT_GT(counter.Total(), 0u);

    m_Drawer->Draw(-1.0f, 1.0f, 0.0f, {1.0f, 1.0f, 1.0f, 1.0f});
    EXPECT_EQ(ReadPixel(8, 8), (Pixel{255, 255, 255, 255}));
}
}  // namespace
