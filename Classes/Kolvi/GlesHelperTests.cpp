/*
 * Builds a display's OpenGL ES surface with different parameters on a running graphics device,
 * then checks its buffers, the pixels that come out and the calls made around a present. The
 * fixture sets up the display, the GL context and the device in that order and undoes them in
 * reverse. A test rebuilds the main surface with recreateSurface, looks at it through
 * mainSurface(), and makes its own GL calls with the surface's context current. Pixels are read at
 * two places, from the system framebuffer and from the image the layer presented, so a lost copy
 * can be told from a lost present.
 */
#include "Classes/Kolvi/GlesHelper.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Classes/Kolvi/DisplayTestSupport.h"
#include "Classes/RenderPluginDelegate.h"
#include "Classes/ShellAssert.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Player/GLES/ContextGLES.h"
#include "Runtime/Player/GLES/DisplayBackBuffer.h"

namespace
{

// The engine's OpenGL ES device runs on the main display's context, as after the engine's
// graphics start: it wraps the surfaces and makes the copy to the displayable buffer.
class GlesSurfaceTest : public DisplayTestFixture
{
protected:
    void SetUp() override
    {
        DisplayTestFixture::SetUp();
        GfxDevicePlatform& platform = GetGfxDevicePlatform();
        // Platform hooks are global, so they start from defaults here and are reset again in
        // TearDown; otherwise one test's hooks would reach the next. The API hook has to be in
        // place before the device is initialised below.
        platform = GfxDevicePlatform{};
        platform.selectedRenderingAPI = &KolviSelectedRenderingAPI;
        InstallContextGLES();
        ASSERT_TRUE(InitializeGfxDevice(0));
    }

    void TearDown() override
    {
        // The engine surfaces go back to the device before it goes.
        if (KolviDisplaySurfaceGLES* surface = main->surfaceGLES())
            DestroyEngineSurfacesGLES(surface);
        // The device goes before the base fixture takes away the display whose context it runs on.
        DestroyGfxDevice();
        GetGfxDevicePlatform() = GfxDevicePlatform{};
        DisplayTestFixture::TearDown();
    }
};

// Four bytes in the order GL_RGBA with GL_UNSIGNED_BYTE writes them, so glReadPixels can fill the
// struct directly.
struct Rgba
{
    uint8_t r, g, b, a;
    bool operator==(const Rgba&) const = default;
};

// Binds go through the device so that its cached bindings stay right.
void BindFramebuffer(uint32_t framebuffer)
{
    GfxBindFramebufferForShell(0, framebuffer);
    GfxBindFramebufferForShell(1, framebuffer);
}

// Leaves the framebuffer bound, so a caller that renders afterwards must bind its own target
// again.
Rgba ReadPixel(uint32_t framebuffer, int32_t x, int32_t y)
{
    BindFramebuffer(framebuffer);
    Rgba pixel{};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &pixel);
    return pixel;
}

// The image is tightly packed, four bytes a pixel, row after row. In a 64 by 48 image the pixel
// (63, 47) starts at (47 * 64 + 63) * 4 = 12284, the last four of 12288 bytes. Coordinates are not
// checked, so the caller confirms the image size first.
Rgba PresentedPixel(const EAGLPresentedImage& image, int32_t x, int32_t y)
{
    const size_t offset = (static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4;
    return {image.rgba[offset], image.rgba[offset + 1], image.rgba[offset + 2], image.rgba[offset + 3]};
}

// Like ReadPixel, this changes the current binding and does not put it back.
GLenum FramebufferStatus(uint32_t framebuffer)
{
    BindFramebuffer(framebuffer);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER);
}

// The surface table: what the engine renders into for each set of parameters, and that a
// clear of it reaches the displayable buffer and the layer after the present.
TEST_F(GlesSurfaceTest, SurfacesRenderAndPresent)
{
    // Where the engine's drawing lands first: straight in the displayable framebuffer, in an
    // off-screen texture, or in a multisampled framebuffer that has to be resolved.
    enum class Into
    {
        System,
        Target,
        Multisampled,
    };
    struct Case
    {
        const char* name;
        RenderingSurfaceParams params;
        Into into;
        // Whether real depth storage is expected; false goes with the row whose fifth parameter is
        // 1.
        bool depth;
    };
    // The first parameter is the sample count and the next two the render size, where -1 keeps the
    // system size of 64 by 48.
    const Case cases[] = {
        {"system size, no multisampling", {0, -1, -1, 0, 0, 0}, Into::System, true},
        {"smaller render size", {0, 32, 24, 0, 0, 0}, Into::Target, true},
        {"multisampling 4", {4, -1, -1, 0, 0, 0}, Into::Multisampled, true},
        {"multisampling 4 at a smaller size", {4, 32, 24, 0, 0, 0}, Into::Multisampled, true},
        {"no depth and stencil", {0, -1, -1, 0, 1, 0}, Into::System, false},
    };
    const Rgba clearColor{255, 0, 255, 255};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The test framework has already run SetUp once, so a round first takes down what stands
        // and then builds afresh. The last round's set-up is left for the framework's own
        // TearDown.
        TearDown();
        SetUp();
        main->recreateSurface(c.params);
        KolviDisplaySurfaceGLES& surface = mainSurface();
        // The checks below call GL directly and need the surface's context to be current until the
        // round ends.
        EAGLContextScope scope(&surface);

        switch (c.into)
        {
        case Into::System:
            // Rendering goes directly to the displayable buffer, so there is no second pair of
            // engine surfaces to copy into.
            EXPECT_EQ(renderFramebuffer(surface), surface.systemFramebuffer);
            EXPECT_EQ(surface.systemColorBuffer, nullptr);
            EXPECT_EQ(surface.systemDepthBuffer, nullptr);
            break;
        case Into::Target:
            EXPECT_NE(surface.targetColorRT, 0u);
            EXPECT_EQ(renderFramebuffer(surface), surface.targetFramebuffer);
            EXPECT_NE(surface.systemColorBuffer, nullptr);
            EXPECT_NE(surface.systemDepthBuffer, nullptr);
            break;
        case Into::Multisampled:
            EXPECT_EQ(renderFramebuffer(surface), surface.msaaFramebuffer);
            // Multisampling needs an off-screen texture as well only when the sizes differ: at 64
            // wide there is none, at 32 against 64 there is one.
            EXPECT_EQ(surface.targetFramebuffer != 0, surface.renderWidth != surface.systemWidth);
            break;
        }
        // A separate resolved surface is needed only between a multisampled buffer and an
        // off-screen target, which of these rows is just the 32 by 24 one with 4 samples.
        EXPECT_EQ(surface.resolvedColorBuffer != nullptr, surface.msaaFramebuffer && surface.targetFramebuffer);
        EXPECT_EQ(surface.depthRenderbuffer != 0, c.depth);
        ASSERT_NE(surface.renderColorBuffer, nullptr);
        ASSERT_NE(surface.renderDepthBuffer, nullptr);
        // The engine gets a depth surface even when no depth was asked for; the flag marks that
        // nothing is stored behind it.
        EXPECT_EQ((surface.renderDepthBuffer->flags & kRenderSurfaceNoStorage) != 0, !c.depth);
        EXPECT_EQ(surface.renderColorBuffer->width, static_cast<int32_t>(surface.renderWidth));
        for (uint32_t framebuffer : {renderFramebuffer(surface), surface.systemFramebuffer})
            EXPECT_EQ(FramebufferStatus(framebuffer), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));

        // The status loop ended with the system framebuffer bound. Without this bind the clear
        // would land there directly and the test would pass even if the copy did nothing.
        BindFramebuffer(renderFramebuffer(surface));
        glViewport(0, 0, static_cast<GLsizei>(surface.renderWidth), static_cast<GLsizei>(surface.renderHeight));
        glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        main->present();

        EXPECT_EQ(ReadPixel(surface.systemFramebuffer, 0, 0), clearColor);
        // The opposite corner shows that a smaller picture is stretched: 32 by 24 pixels copied
        // without scaling would end at (31, 23) and leave (63, 47) untouched.
        EXPECT_EQ(ReadPixel(surface.systemFramebuffer, 63, 47), clearColor);
        const EAGLPresentedImage image = surface.layer->GetPresentedImage();
        ASSERT_EQ(image.width, 64);
        ASSERT_EQ(image.height, 48);
        EXPECT_EQ(PresentedPixel(image, 0, 0), clearColor);
        EXPECT_EQ(PresentedPixel(image, 63, 47), clearColor);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

        // Unchanged parameters rebuild nothing.
        const SurfaceNames built = SurfaceNames::Of(surface);
        RenderSurfaceBase* const engineColor = surface.renderColorBuffer;
        main->recreateSurface(c.params);
        EXPECT_EQ(SurfaceNames::Of(surface), built);
        EXPECT_EQ(surface.renderColorBuffer, engineColor);
    }
}

// Counts the frames it hears are resolved.
class FrameResolvedCounter : public RenderPluginDelegate
{
public:
    void onFrameResolved() override { ++resolved; }
    int resolved = 0;
};

TEST_F(GlesSurfaceTest, EveryPresentTellsTheRenderDelegate)
{
    // The test keeps its own reference so that it can read the count after the presents.
    auto counter = std::make_shared<FrameResolvedCounter>();
    controller.setRenderDelegate(counter);
    // A size below the system's puts an off-screen target in use, so these presents include a
    // copy.
    main->recreateSurface({0, 32, 24, 0, 0, 0});
    main->present();
    main->present();
    EXPECT_EQ(counter->resolved, 2);
    EXPECT_EQ(mainSurface().layer->GetPresentCount(), 2u);
    controller.setRenderDelegate(nullptr);
}

TEST_F(GlesSurfaceTest, DestroyingTheSystemPartOfADirectSurfaceTakesItsDepthBuffer)
{
    // With no off-screen target the depth buffer belongs to the framebuffer that is displayed,
    // which is why destroying the system part must clear its name too.
    main->recreateSurface({0, -1, -1, 0, 0, 0});
    ASSERT_NE(mainSurface().depthRenderbuffer, 0u);
    DestroySystemSurfaceGLES(&mainSurface());
    EXPECT_EQ(mainSurface().depthRenderbuffer, 0u);
    EXPECT_EQ(mainSurface().systemFramebuffer, 0u);
    EXPECT_EQ(mainSurface().systemColorRenderbuffer, 0u);
}

TEST_F(GlesSurfaceTest, OpenGLES3SetsEveryFlagAndTheFormats)
{
    EXPECT_TRUE(GlesDiscardSupported());
    EXPECT_TRUE(GlesPackedDepthStencil());
    EXPECT_TRUE(GetShellState().msaaSupported);
    main->recreateSurface({0, -1, -1, 0, 0, 0});
    EXPECT_EQ(mainSurface().colorFormat, 0x8058u);
    EXPECT_EQ(mainSurface().depthFormat, 0x88F0u);
    EXPECT_TRUE(mainSurface().layer->IsOpaque());
    EXPECT_FALSE(mainSurface().layer->GetDrawableProperties().retainedBacking);
}

TEST_F(GlesSurfaceTest, ContextScopeRestoresThePreviousContext)
{
    // OpenGL ES 2 is asked for, yet the checks expect version 3 and the same sharegroup: the new
    // context follows the one it shares with.
    std::shared_ptr<EAGLContext> other = CreateSharedEAGLContext(ShellMainContextGLES(), kEAGLRenderingAPIOpenGLES2);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->GetAPI(), kEAGLRenderingAPIOpenGLES3);
    EXPECT_EQ(other->GetSharegroup(), ShellMainContextGLES()->GetSharegroup());
    SetCurrentEAGLContext(other.get());
    {
        EAGLContextScope scope(&mainSurface());
        EXPECT_EQ(CurrentEAGLContext(), ShellMainContextGLES());
        {
            // A scope for the context that is already current must change nothing, neither on
            // entry nor on exit; the outer scope still has to return to the other context.
            EAGLContextScope same(ShellMainContextGLES());
            EXPECT_EQ(CurrentEAGLContext(), ShellMainContextGLES());
        }
        EXPECT_EQ(CurrentEAGLContext(), ShellMainContextGLES());
    }
    EXPECT_EQ(CurrentEAGLContext(), other.get());
    KolviDisplaySurfaceMTL metal;
    {
        // A Metal surface has no GL context, so the scope leaves the current one alone.
        EAGLContextScope nothing(&metal);
        EXPECT_EQ(CurrentEAGLContext(), other.get());
    }
    // The other context dies with this test and must not stay current.
    SetCurrentEAGLContext(nullptr);
    EXPECT_EQ(CurrentEAGLContext(), nullptr);
}

TEST_F(GlesSurfaceTest, GLErrorsArePrintedWithSourceAndLine)
{
    EAGLContextScope scope(&mainSurface());
    glBindTexture(0x1234, 1); // not a texture target: GL_INVALID_ENUM
    testing::internal::CaptureStdout();
    CheckGLError("Classes/Kolvi/GlesHelper", 42);
    CheckGLError("Classes/Kolvi/GlesHelper", 43); // the error state was cleared
    // Comparing the whole output also proves that the second call printed nothing.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "OpenGLES error 0x0500 in Classes/Kolvi/GlesHelper:42\n");
}

// Uses no fixture, because the point is a state in which no rendering API is selected. The
// recorder collects the failed assertion's text so that the test can go on and compare it.
TEST(InitRenderingGLESTest, AssertsWithoutOpenGLES)
{
    ResetRenderingSelection();
    ShellAssertionRecorder recorder;
    InitRenderingGLES();
    EXPECT_EQ(recorder.Messages(), std::vector<std::string>{"api == apiOpenGLES2 || api == apiOpenGLES3"});
}

} // namespace
