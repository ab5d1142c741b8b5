// The render states of the OpenGL ES device as GL applies them: drawn quads are read back.
#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GLES/GLCallCounterGLES.h"
#include "Runtime/GfxDevice/GLES/GLESDrawTestSupport.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GLES/QuadDrawerTestSupport.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Testing/LogCapture.h"

namespace
{
using glesdrawtest::ExpectPixelNear;
using glesdrawtest::Pixel;
using glesdrawtest::ReadPixel;
using glestest::QuadDrawer;
using StatesTarget = glesdrawtest::DrawTarget;

// Each test runs inside one open frame: SetUp builds a fresh device on the suite's shared context
// and begins the frame, the test sets states, draws quads and reads pixels, and TearDown ends the
// frame.
class GfxDeviceGLESStatesTests : public glestest::PlatformContextSuite<>
{
protected:
    static glestest::PlatformContext& SharedContext() { return *s_Context; }

    void SetUp() override
    {
        // Cleared first so that hooks left by an earlier test are gone before the shared context
        // installs its own. Installing has to come before Initialize, which looks for a platform
        // context.
        GetGfxDevicePlatform() = {};
        ASSERT_TRUE(SharedContext().IsValid());
        SharedContext().Install(GetGfxDevicePlatform());
        ASSERT_TRUE(m_Device.Initialize());
        ASSERT_TRUE(m_Device.UsesPlatformContext());
        m_Target = std::make_unique<StatesTarget>(m_Device);
        m_Drawer = std::make_unique<QuadDrawer>(m_Device.GetGLWrapper());
        // Opaque black is the background the tests compare with: a pixel no quad reached reads 0,
        // 0, 0, 255.
        m_Device.SetClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        m_Device.BeginFrame();
    }
    void TearDown() override
    {
        m_Device.EndFrame();
        GetGfxDevicePlatform() = {};
    }

    // Members are destroyed in reverse order, so the drawer and the target go before the device
    // they were built from, and the log capture outlives all three.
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
    // The alpha channel takes the same factors as the colour, so destination alpha is blended too
    // instead of being added up to 1.
    alphaBlend.srcBlend = alphaBlend.srcBlendAlpha = kBlendSrcAlpha;
    alphaBlend.dstBlend = alphaBlend.dstBlendAlpha = kBlendOneMinusSrcAlpha;
    m_Device.SetBlendState(m_Device.CreateBlendState(alphaBlend));
    // Nearer: blends half green over the red of the left half.
    m_Drawer->Draw(-1.0f, 0.0f, -0.5f, {0.0f, 1.0f, 0.0f, 0.5f});
    // Farther than the red: fails the depth test everywhere.
    m_Drawer->Draw(-1.0f, 1.0f, 0.5f, {0.0f, 0.0f, 1.0f, 1.0f});

    // Green at alpha 0.5 over opaque red: red 1 * 0.5 and green 1 * 0.5 both give 128, alpha is
    // 0.5 * 0.5 + 1 * 0.5 = 0.75, or 191.
    ExpectPixelNear(ReadPixel(4, 8), Pixel{128, 128, 0, 191});
    ExpectPixelNear(ReadPixel(12, 8), Pixel{255, 0, 0, 255});

    // Depth off again: the blue quad now covers everything, still blended by its alpha of 1.
    m_Device.SetDepthState(m_Device.CreateDepthState(GfxDepthState{0, kFuncDisabled}));
    m_Drawer->Draw(-1.0f, 1.0f, 0.5f, {0.0f, 0.0f, 1.0f, 1.0f});
    // Alpha 1 makes the source factor 1 and the destination factor 0, so nothing of the earlier
    // 128, 128, 0, 191 remains.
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

    // The forced mode overrides the raster state's kCullBack. The red quad faces front, so it is
    // dropped and the right half stays green.
    m_Device.SetForceCullMode(kCullFront);
    m_Drawer->Draw(-1.0f, 1.0f, 0.0f, {1.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_EQ(ReadPixel(12, 8), (Pixel{0, 255, 0, 255}));

    // kCullUnknown means that no mode is forced. No raster state is set again here, so the device
    // itself has to bring back kCullBack.
    m_Device.SetForceCullMode(kCullUnknown);
    m_Drawer->Draw(-1.0f, 1.0f, 0.0f, {1.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_EQ(ReadPixel(12, 8), (Pixel{255, 0, 0, 255}));
}

TEST_F(GfxDeviceGLESStatesTests, ABlendStateWritingNoColourDrawsNothingAndRepeatsCostNoCall)
{
    // Blend factors are asked for together with an empty write mask, to show that the mask
    // decides.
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

    // Counting starts after the first round of sets, so only the repeats below are measured.
    GLCallCounterGLES counter(m_Device.GetGLWrapper());
    // An equal description yields the same pointer, and the zero total below covers this creation
    // as well.
    EXPECT_EQ(m_Device.CreateBlendState(GfxBlendState{}), blend);
    m_Device.SetBlendState(blend);
    m_Device.SetDepthState(depth);
    m_Device.SetStencilState(stencil, 3);
    m_Device.SetRasterState(raster);
    EXPECT_EQ(counter.Total(), 0u);
    // A new reference alone reaches GL.
    m_Device.SetStencilState(stencil, 4);
    EXPECT_GT(counter.Total(), 0u);

    // The default blend state writes colour, so the white quad that left this pixel black before
    // now shows. The skipped calls have therefore not left GL in the colour-off state.
    m_Drawer->Draw(-1.0f, 1.0f, 0.0f, {1.0f, 1.0f, 1.0f, 1.0f});
    EXPECT_EQ(ReadPixel(8, 8), (Pixel{255, 255, 255, 255}));
}
}  // namespace
