// A layer shown on a screen that has a desktop window: what it presents is on the window, pixel
// for pixel what the layer's read-back holds, on the test's own virtual display.
#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include "Host/EAGL/EAGLContext.h"
#include "Host/EAGL/EAGLLayer.h"
#include "Host/EAGL/EAGLTestEnvironment.h"
#include "Host/UIKit/DesktopTestSupport.h"
#include "Host/UIKit/DesktopWindow.h"
#include "Host/UIKit/Screen.h"

namespace
{
using namespace desktoptest;

// Four quadrants of distinct colours, so a flip, a mirror or an offset shows; OpenGL ES counts
// rows from the bottom, so the first two are the top of the screen.
struct Quadrant
{
    int32_t x, y; // 0 or 1, from the top left
    float r, g, b;
};
constexpr Quadrant kQuadrants[] = {
    {0, 0, 1.0f, 0.0f, 0.0f},
    {1, 0, 0.0f, 1.0f, 0.0f},
    {0, 1, 0.0f, 0.0f, 1.0f},
    {1, 1, 1.0f, 1.0f, 0.0f},
};

class EAGLLayerDesktopTests : public EAGLTestEnvironment
{
protected:
    void TearDown() override
    {
        m_Desktop.reset();
        if (m_Context)
        {
            glDeleteFramebuffers(1, &m_Framebuffer);
            glDeleteRenderbuffers(1, &m_Renderbuffer);
        }
        EAGLTestEnvironment::TearDown();
    }

    void MakeSurfaceOn(const uikit::Screen& screen)
    {
        m_Context = EAGLContext::Create(kEAGLRenderingAPIOpenGLES3);
        ASSERT_NE(m_Context, nullptr);
        ASSERT_TRUE(EAGLContext::SetCurrentContext(m_Context));
        m_Layer = std::make_shared<EAGLLayer>();
        m_Layer->SetBounds(screen.Bounds().size.width, screen.Bounds().size.height);
        m_Layer->SetContentsScale(screen.Scale());
        m_Layer->SetScreen(&screen);
        ASSERT_TRUE(MakeLayerFramebuffer(*m_Context, m_Layer, m_Renderbuffer, m_Framebuffer));
    }

    void DrawQuadrants()
    {
        const int32_t width = m_Layer->GetDrawableWidth();
        const int32_t height = m_Layer->GetDrawableHeight();
        glEnable(GL_SCISSOR_TEST);
        for (const Quadrant& q : kQuadrants)
        {
            glScissor(q.x * width / 2, (1 - q.y) * height / 2, width / 2, height / 2);
            glClearColor(q.r, q.g, q.b, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        glDisable(GL_SCISSOR_TEST);
    }

    std::string Title() const { return "kolvi-layer-test-" + std::to_string(getpid()); }

    std::optional<VirtualDisplay> m_Display;
    std::unique_ptr<uikit::DesktopWindow> m_Desktop;
    std::shared_ptr<EAGLContext> m_Context;
    std::shared_ptr<EAGLLayer> m_Layer;
    GLuint m_Renderbuffer = 0;
    GLuint m_Framebuffer = 0;
};

TEST_F(EAGLLayerDesktopTests, APresentShowsTheLayersImageOnTheWindowPixelForPixel)
{
    KOLVI_START_VIRTUAL_DISPLAY(m_Display);
    const uikit::Screen screen({160, 120}, 2);
    std::string error;
    m_Desktop = uikit::DesktopWindow::Open(screen, Title(), error);
    ASSERT_TRUE(m_Desktop) << error;
    ASSERT_FALSE(FindWindow(Title()).empty());
    MakeSurfaceOn(screen);
    DrawQuadrants();
    ASSERT_TRUE(m_Context->PresentRenderbuffer(GL_RENDERBUFFER));
    ASSERT_TRUE(m_Desktop->WaitUntilShown(1, 60));

    const EAGLPresentedImage image = m_Layer->GetPresentedImage();
    ASSERT_EQ(image.width, 320);
    ASSERT_EQ(image.height, 240);
    const std::optional<ScreenImage> shot = CaptureWindow(Title(), error);
    ASSERT_TRUE(shot) << error;
    ASSERT_EQ(shot->width, image.width);
    ASSERT_EQ(shot->height, image.height);
    size_t differing = 0;
    for (size_t pixel = 0; pixel < size_t(image.width) * image.height; ++pixel)
        for (size_t channel = 0; channel < 3; ++channel)
            differing += shot->rgb[pixel * 3 + channel] != image.rgba[pixel * 4 + channel];
    EXPECT_EQ(differing, 0u);
    // And the image is the pattern, top rows first.
    for (const Quadrant& q : kQuadrants)
    {
        const size_t at = (size_t(q.y * 120 + 60) * 320 + size_t(q.x * 160 + 80)) * 3;
        EXPECT_EQ(shot->rgb[at], uint8_t(q.r * 255)) << q.x << "," << q.y;
        EXPECT_EQ(shot->rgb[at + 1], uint8_t(q.g * 255)) << q.x << "," << q.y;
        EXPECT_EQ(shot->rgb[at + 2], uint8_t(q.b * 255)) << q.x << "," << q.y;
    }
}

TEST_F(EAGLLayerDesktopTests, OnlyALayerOfTheWindowsScreenReachesIt)
{
    KOLVI_START_VIRTUAL_DISPLAY(m_Display);
    const uikit::Screen shown({16, 12}, 1);
    const uikit::Screen external({16, 12}, 1);
    std::string error;
    m_Desktop = uikit::DesktopWindow::Open(shown, Title(), error);
    ASSERT_TRUE(m_Desktop) << error;
    MakeSurfaceOn(external);
    DrawQuadrants();
    ASSERT_TRUE(m_Context->PresentRenderbuffer(GL_RENDERBUFFER));
    // Nothing was handed to the window, so nothing is on its way either.
    EXPECT_EQ(m_Desktop->ShownFrames() + m_Desktop->DroppedFrames(), 0u);
    EXPECT_EQ(m_Layer->GetPresentCount(), 1u);
    m_Layer->SetScreen(&shown);
    ASSERT_TRUE(m_Context->PresentRenderbuffer(GL_RENDERBUFFER));
    EXPECT_TRUE(m_Desktop->WaitUntilShown(1, 60));
}

} // namespace
