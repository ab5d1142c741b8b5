/*
 * Checks how a layer sizes its drawable and how a context gives a renderbuffer that storage and
 * presents it back to the layer. MakeSurface builds the context, layer and framebuffer, a test
 * draws with plain GL and presents, and the assertions read the layer's presented image and
 * present count. GL rows count from the bottom and image rows from the top, so a row drawn at the
 * bottom must turn up last in the image. Storage is sized when it is requested, so a change to the
 * layer shows only after another RenderbufferStorageFromDrawable.
 */
#include "Host/EAGL/EAGLLayer.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <array>

#include "Host/EAGL/EAGLContext.h"
#include "Host/EAGL/EAGLTestEnvironment.h"

namespace
{
using Pixel = std::array<uint8_t, 4>;

// Rows are tightly packed at four bytes a pixel and y counts from the top: in an 8x6 image (7, 5)
// starts at byte (5 * 8 + 7) * 4 = 188, the last pixel of 192 bytes. Coordinates are not checked,
// so they must lie inside the image.
Pixel PixelAt(const EAGLPresentedImage& image, int32_t x, int32_t y)
{
    const size_t at = (static_cast<size_t>(y) * image.width + x) * 4;
    return {image.rgba[at], image.rgba[at + 1], image.rgba[at + 2], image.rgba[at + 3]};
}

// Asks about the renderbuffer bound in the current context; the value stays 0 when GL refuses the
// query.
GLint BoundRenderbufferParameter(GLenum name)
{
    GLint value = 0;
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, name, &value);
    return value;
}

TEST(EAGLLayerSizeTests, TheDrawableIsTheBoundsTimesTheScaleTruncated)
{
    struct Case
    {
        double width, height, scale;
        int32_t pixelWidth, pixelHeight;
    };
    // 100.5 and 10.9 are cut to 100 and 10, not rounded. A scale of 0 is replaced by 1, so 4x3
    // stays 4x3. A width of -5 is clamped to 0 while the height still scales, 2 * 3 = 6.
    for (const Case& c : {Case{568, 320, 2, 1136, 640}, Case{100.5, 10.9, 1, 100, 10}, Case{4, 3, 0, 4, 3},
                          Case{-5, 2, 3, 0, 6}})
    {
        SCOPED_TRACE(c.width);
        EAGLLayer layer;
        layer.SetBounds(c.width, c.height);
        layer.SetContentsScale(c.scale);
        EXPECT_EQ(layer.GetDrawableWidth(), c.pixelWidth);
        EXPECT_EQ(layer.GetDrawableHeight(), c.pixelHeight);
    }
}

// A context current on the test thread with a layer of 4x3 points at scale 2 (8x6 pixels) and a
// displayable framebuffer over one colour renderbuffer, as the shell builds it.
class EAGLLayerTests : public EAGLTestEnvironment
{
protected:
    // A second call starts over with a new layer and a context in a new sharegroup; the former
    // context loses its last fixture-side reference when the thread switches to the new one.
    void MakeSurface(EAGLRenderingAPI api)
    {
        m_Context = EAGLContext::Create(api);
        ASSERT_NE(m_Context, nullptr);
        ASSERT_TRUE(EAGLContext::SetCurrentContext(m_Context));
        m_Layer = std::make_shared<EAGLLayer>();
        m_Layer->SetOpaque(true);
        m_Layer->SetDrawableProperties({false, kEAGLColorFormatRGBA8});
        m_Layer->SetBounds(4, 3);
        m_Layer->SetContentsScale(2);
        // The layer's bounds, scale and format must be set before this call, which allocates the
        // storage from them.
        ASSERT_TRUE(MakeLayerFramebuffer(*m_Context, m_Layer, m_Renderbuffer, m_Framebuffer));
    }

    // Clears the drawable red with a green bottom row (OpenGL ES rows count from the bottom).
    void DrawRedWithGreenBottomRow()
    {
        glViewport(0, 0, m_Layer->GetDrawableWidth(), m_Layer->GetDrawableHeight());
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // glClear ignores the viewport, so the scissor box is what confines the second clear to GL
        // row 0. It is switched off again below because it would also confine the next full clear.
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, m_Layer->GetDrawableWidth(), 1);
        glClearColor(0, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    }

    // A test may end with another context current, so the fixture's own is made current again
    // before its objects are deleted. This has to precede the base TearDown, which leaves the
    // thread without a context. Names still 0 after a failed setup are ignored by the delete
    // calls.
    void TearDown() override
    {
        if (m_Context && EAGLContext::SetCurrentContext(m_Context))
        {
            glDeleteFramebuffers(1, &m_Framebuffer);
            glDeleteRenderbuffers(1, &m_Renderbuffer);
        }
        EAGLTestEnvironment::TearDown();
    }

    std::shared_ptr<EAGLContext> m_Context;
    // The sharegroup refers to the layer only weakly, so this reference is what keeps it alive for
    // presenting.
    std::shared_ptr<EAGLLayer> m_Layer;
    GLuint m_Renderbuffer = 0;
    GLuint m_Framebuffer = 0;
};

TEST_F(EAGLLayerTests, StorageHasTheLayerSizeAndPresentShowsWhatWasDrawn)
{
    for (EAGLRenderingAPI api : {kEAGLRenderingAPIOpenGLES3, kEAGLRenderingAPIOpenGLES2})
    {
        SCOPED_TRACE(api);
        MakeSurface(api);
        EXPECT_EQ(BoundRenderbufferParameter(GL_RENDERBUFFER_WIDTH), 8);
        EXPECT_EQ(BoundRenderbufferParameter(GL_RENDERBUFFER_HEIGHT), 6);
        EXPECT_EQ(BoundRenderbufferParameter(GL_RENDERBUFFER_INTERNAL_FORMAT), GL_RGBA8);
        // Allocating storage does not count as a present; the layer is new in each pass, so the
        // count starts from 0 both times.
        EXPECT_EQ(m_Layer->GetPresentCount(), 0u);

        DrawRedWithGreenBottomRow();
        ASSERT_TRUE(m_Context->PresentRenderbuffer(GL_RENDERBUFFER));

        EXPECT_EQ(m_Layer->GetPresentCount(), 1u);
        const EAGLPresentedImage image = m_Layer->GetPresentedImage();
        ASSERT_EQ(image.width, 8);
        ASSERT_EQ(image.height, 6);
        ASSERT_EQ(image.rgba.size(), 8u * 6u * 4u);
        // The presented image runs from the top of the screen down.
        EXPECT_EQ(PixelAt(image, 0, 0), (Pixel{255, 0, 0, 255}));
        // Row 4 is the last red one and row 5 the green one, since GL row 0 of 6 lands at 6 - 1 -
        // 0 = 5. Looking at both ends of the rows also covers the full width.
        EXPECT_EQ(PixelAt(image, 7, 4), (Pixel{255, 0, 0, 255}));
        EXPECT_EQ(PixelAt(image, 0, 5), (Pixel{0, 255, 0, 255}));
        EXPECT_EQ(PixelAt(image, 7, 5), (Pixel{0, 255, 0, 255}));
        // The caller's framebuffer stays bound.
        GLint boundFramebuffer = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &boundFramebuffer);
        EXPECT_EQ(static_cast<GLuint>(boundFramebuffer), m_Framebuffer);
    }
}

TEST_F(EAGLLayerTests, NewStorageAfterAResizeTakesTheNewSize)
{
    MakeSurface(kEAGLRenderingAPIOpenGLES3);
    m_Layer->SetBounds(2, 5);
    // The same renderbuffer gets new storage and stays attached to the framebuffer, so drawing
    // needs no new attachment. Bounds of 2x5 at scale 2 give 4x10 pixels, with the green row at y
    // = 9.
    ASSERT_TRUE(m_Context->RenderbufferStorageFromDrawable(GL_RENDERBUFFER, m_Layer));
    EXPECT_EQ(BoundRenderbufferParameter(GL_RENDERBUFFER_WIDTH), 4);
    EXPECT_EQ(BoundRenderbufferParameter(GL_RENDERBUFFER_HEIGHT), 10);

    DrawRedWithGreenBottomRow();
    ASSERT_TRUE(m_Context->PresentRenderbuffer(GL_RENDERBUFFER));
    const EAGLPresentedImage image = m_Layer->GetPresentedImage();
    EXPECT_EQ(image.width, 4);
    EXPECT_EQ(image.height, 10);
    EXPECT_EQ(PixelAt(image, 3, 9), (Pixel{0, 255, 0, 255}));
}

TEST_F(EAGLLayerTests, EachColourFormatGetsItsRenderbufferFormat)
{
    MakeSurface(kEAGLRenderingAPIOpenGLES3);
    struct Case
    {
        EAGLColorFormat format;
        GLenum internalFormat;
    };
    // MakeSurface already allocated RGBA8, so that format comes last: each case then has to change
    // the format the previous one left.
    for (const Case& c : {Case{kEAGLColorFormatRGB565, GL_RGB565}, Case{kEAGLColorFormatSRGBA8, GL_SRGB8_ALPHA8},
                          Case{kEAGLColorFormatRGBA8, GL_RGBA8}})
    {
        SCOPED_TRACE(c.format);
        m_Layer->SetDrawableProperties({true, c.format});
        ASSERT_TRUE(m_Context->RenderbufferStorageFromDrawable(GL_RENDERBUFFER, m_Layer));
        EXPECT_EQ(static_cast<GLenum>(BoundRenderbufferParameter(GL_RENDERBUFFER_INTERNAL_FORMAT)), c.internalFormat);
        EXPECT_EQ(BoundRenderbufferParameter(GL_RENDERBUFFER_WIDTH), 8);
    }
}

TEST_F(EAGLLayerTests, DetachedStoragePresentsNothing)
{
    MakeSurface(kEAGLRenderingAPIOpenGLES3);
    // The renderbuffer stays bound, so the refused present below comes from the missing layer
    // storage and not from an empty binding.
    ASSERT_TRUE(m_Context->RenderbufferStorageFromDrawable(GL_RENDERBUFFER, nullptr));
    EXPECT_EQ(BoundRenderbufferParameter(GL_RENDERBUFFER_WIDTH), 0);
    EXPECT_FALSE(m_Context->PresentRenderbuffer(GL_RENDERBUFFER));
    EXPECT_EQ(m_Layer->GetPresentCount(), 0u);
}

TEST_F(EAGLLayerTests, ALayerPresentsOnlyFromItsLatestRenderbuffer)
{
    MakeSurface(kEAGLRenderingAPIOpenGLES3);
    GLuint replacement = 0;
    glGenRenderbuffers(1, &replacement);
    glBindRenderbuffer(GL_RENDERBUFFER, replacement);
    // Giving the layer's storage to a second renderbuffer ends the first one's link to it. Nothing
    // is drawn into the replacement, so its pixels are undefined and only the results and the
    // count are checked.
    ASSERT_TRUE(m_Context->RenderbufferStorageFromDrawable(GL_RENDERBUFFER, m_Layer));
    EXPECT_TRUE(m_Context->PresentRenderbuffer(GL_RENDERBUFFER));

    glBindRenderbuffer(GL_RENDERBUFFER, m_Renderbuffer);
    EXPECT_FALSE(m_Context->PresentRenderbuffer(GL_RENDERBUFFER));
    EXPECT_EQ(m_Layer->GetPresentCount(), 1u);
    glDeleteRenderbuffers(1, &replacement);
}

TEST_F(EAGLLayerTests, StorageAndPresentRefuseWhatTheyCannotServe)
{
    MakeSurface(kEAGLRenderingAPIOpenGLES3);
    // Another target than the renderbuffer target.
    EXPECT_FALSE(m_Context->RenderbufferStorageFromDrawable(GL_FRAMEBUFFER, m_Layer));
    EXPECT_FALSE(m_Context->PresentRenderbuffer(GL_FRAMEBUFFER));

    // Larger than the largest renderbuffer: the old storage stays.
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    auto huge = std::make_shared<EAGLLayer>();
    // One pixel over the limit in width only, at the default scale of 1: a limit of 16384 would
    // give 16385x1.
    huge->SetBounds(static_cast<double>(maxSize) + 1, 1);
    EXPECT_FALSE(m_Context->RenderbufferStorageFromDrawable(GL_RENDERBUFFER, huge));
    EXPECT_EQ(BoundRenderbufferParameter(GL_RENDERBUFFER_WIDTH), 8);

    // Nothing bound.
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    EXPECT_FALSE(m_Context->RenderbufferStorageFromDrawable(GL_RENDERBUFFER, m_Layer));
    EXPECT_FALSE(m_Context->PresentRenderbuffer(GL_RENDERBUFFER));

    // A context that is not current on this thread.
    glBindRenderbuffer(GL_RENDERBUFFER, m_Renderbuffer);
    // Creating a context does not make it current, so GL calls here still reach m_Context, which
    // has a linked renderbuffer bound. Without a check of its own currency, the new context would
    // act on that binding.
    std::shared_ptr<EAGLContext> other = EAGLContext::Create(kEAGLRenderingAPIOpenGLES3, m_Context->GetSharegroup());
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(other->RenderbufferStorageFromDrawable(GL_RENDERBUFFER, m_Layer));
    EXPECT_FALSE(other->PresentRenderbuffer(GL_RENDERBUFFER));
    EXPECT_EQ(m_Layer->GetPresentCount(), 0u);
}

TEST_F(EAGLLayerTests, AnotherContextOfTheSharegroupPresentsTheSharedRenderbuffer)
{
    MakeSurface(kEAGLRenderingAPIOpenGLES3);
    DrawRedWithGreenBottomRow();
    // The drawing must be complete before another context reads the shared renderbuffer.
    glFinish();
    std::shared_ptr<EAGLContext> other = EAGLContext::Create(kEAGLRenderingAPIOpenGLES3, m_Context->GetSharegroup());
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(EAGLContext::SetCurrentContext(other));
    // Bindings belong to each context even though the names are shared, so this one binds the
    // renderbuffer itself. It never asked for storage: the present finds the layer through the
    // link kept in the sharegroup.
    glBindRenderbuffer(GL_RENDERBUFFER, m_Renderbuffer);
    ASSERT_TRUE(other->PresentRenderbuffer(GL_RENDERBUFFER));
    EXPECT_EQ(PixelAt(m_Layer->GetPresentedImage(), 0, 5), (Pixel{0, 255, 0, 255}));
    // Unbound before the owner deletes it: the driver never frees a renderbuffer deleted while
    // another context of the group still has it bound.
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
}
}  // namespace
