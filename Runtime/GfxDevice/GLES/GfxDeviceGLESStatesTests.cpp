// The render states of the OpenGL ES device as GL applies them: drawn quads are read back.
#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>

#include "Runtime/GfxDevice/GLES/GLCallCounterGLES.h"
#include "Runtime/GfxDevice/GLES/GLESTestSupport.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GLES/QuadDrawerTestSupport.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Testing/LogCapture.h"

namespace
{
using glestest::Pixel;
using glestest::ReadPixel;
using glestest::QuadDrawer;
using glestest::ExpectPixelNear;

constexpr int32_t kTargetSize = 16;

// The software driver (Debian's multiarch path), pinned for the program: the last display
// user's terminate unloads it, and what its shader compiler keeps for the process would then be
// unreachable to the leak checker. Where the file is elsewhere nothing is pinned.
const bool kSoftwareDriverPinned = [] {
    return dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE | RTLD_GLOBAL) != nullptr;
}();

// A colour and depth framebuffer of the shell's kind, registered with the device as its target.
class StatesTarget
{
public:
    explicit StatesTarget(GfxDeviceGLES& device)
    {
        glGenRenderbuffers(2, m_Renderbuffers);
        glBindRenderbuffer(GL_RENDERBUFFER, m_Renderbuffers[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kTargetSize, kTargetSize);
        glBindRenderbuffer(GL_RENDERBUFFER, m_Renderbuffers[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kTargetSize, kTargetSize);
        glGenFramebuffers(1, &m_Framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_Renderbuffers[0]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_Renderbuffers[1]);
        const RenderSurfaceDesc desc{kTargetSize, kTargetSize, 1};
        RenderSurfaceBase* color = device.WrapSurface(nullptr, true, 0, m_Renderbuffers[0], GL_RGBA8, desc);
        RenderSurfaceBase* depth = device.WrapSurface(nullptr, false, 0, m_Renderbuffers[1], GL_DEPTH_COMPONENT24, desc);
        device.RegisterSurfaceFramebuffer(color, depth, m_Framebuffer);
        // Bound behind the device's back above.
        device.InvalidateState();
        EXPECT_TRUE(device.SetRenderTarget(color, depth));
    }
    ~StatesTarget()
    {
        glDeleteFramebuffers(1, &m_Framebuffer);
        glDeleteRenderbuffers(2, m_Renderbuffers);
    }
    StatesTarget(const StatesTarget&) = delete;
    StatesTarget& operator=(const StatesTarget&) = delete;

private:
    GLuint m_Framebuffer = 0;
    GLuint m_Renderbuffers[2] = {};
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
