// The context map: one set of context data per platform context, the master context, and
// surfaces destroyed in one context purged from the others when they are next made current.
#include <EGL/egl.h>
#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GLES/ContextsGLES.h"
#include "Runtime/GfxDevice/GLES/GLWrapperTestFixture.h"

namespace
{
using ContextsTest = glestest::WrapperTest;

// Walks one map through five activations. 0x1000 and 0x2000 each add an entry, key 1 then resolves
// to 0x1000 and leaves the count at 2, and the last two steps find existing data again.
TEST_F(ContextsTest, EachKeyGetsItsDataOnceAndKeyOneSelectsTheFirstContext)
{
    GLContextMapGLES contexts(m_Textures);
    EXPECT_EQ(contexts.GetCurrent(), nullptr);
    EXPECT_EQ(contexts.GetCurrentFramebufferManager(), nullptr);
    // The key asked for, the key expected to be current afterwards, and the expected number of
    // contexts. The first two differ just for key 1.
    struct Step
    {
        uintptr_t key;
        uintptr_t current;
        size_t count;
    };
    // Key 1 before any context exists makes a context of its own, which becomes the first.
    GLContextMapGLES fresh(m_Textures);
    fresh.MakeCurrent(Api(), GLContextMapGLES::kMasterContextKey);
    EXPECT_EQ(fresh.GetFirstKey(), GLContextMapGLES::kMasterContextKey);

    // Remembers the data of 0x1000 from the first step, so that the later steps can prove it is
    // the same object and not a new one under the same key.
    GLContextDataGLES* first = nullptr;
    for (const Step& step : {Step{0x1000, 0x1000, 1}, Step{0x2000, 0x2000, 2}, Step{1, 0x1000, 2},
                             Step{0x2000, 0x2000, 2}, Step{0x1000, 0x1000, 2}})
    {
        SCOPED_TRACE(step.key);
        GLContextDataGLES& data = contexts.MakeCurrent(Api(), step.key);
        EXPECT_EQ(contexts.GetCurrent(), &data);
        EXPECT_EQ(contexts.GetCurrentKey(), step.current);
        EXPECT_EQ(contexts.GetContextCount(), step.count);
        EXPECT_EQ(contexts.GetFirstKey(), 0x1000u);
        if (step.current == 0x1000)
        {
            if (!first)
                first = &data;
            EXPECT_EQ(&data, first) << "the same data every time";
        }
    }
}

// A colour renderbuffer surface both contexts share (one sharegroup), rendered into by each.
class ContextsPurgeTest : public glestest::WrapperTest
{
protected:
    // The base fixture leaves a context current, which becomes the first one. The second is
    // created with it as share context, so the renderbuffer's name is valid in both, while
    // framebuffer objects are not shared between GL contexts.
    void SetUp() override
    {
        glestest::WrapperTest::SetUp();
        m_Display = SharedEGLDisplay::Acquire();
        m_First = {eglGetCurrentContext(), eglGetCurrentSurface(EGL_DRAW)};
        m_Second = CreateEGLContext(m_Display, 3, m_First.context);
        ASSERT_NE(m_Second.context, nullptr);
        m_Surface.width = 8;
        m_Surface.height = 8;
        m_Surface.format = GL_RGBA8;
        m_Surface.renderbuffer = Api().CreateRenderbuffer(1, kGLFormatRGBA8, 8, 8);
    }
    // A test may end with the second context current, so the first is made current again before
    // the renderbuffer is deleted and the second context destroyed.
    void TearDown() override
    {
        MakeEGLContextCurrent(m_Display, m_First);
        Api().DeleteRenderbuffer(m_Surface.renderbuffer);
        DestroyEGLContext(m_Display, m_Second);
    }
    // Makes the GL context current and then its data.
    FramebufferManagerGLES& Switch(GLContextMapGLES& contexts, const EGLContextHandles& context)
    {
        // The GL context has to come first, since MakeCurrent resets the wrapper for whatever
        // context is current. The returned manager stays valid after later switches, which the
        // tests rely on when they inspect the context that is not current.
        EXPECT_TRUE(MakeEGLContextCurrent(m_Display, context));
        return contexts.MakeCurrent(Api(), reinterpret_cast<uintptr_t>(context.context)).GetFramebufferManager();
    }

    SharedEGLDisplay m_Display;
    EGLContextHandles m_First;
    EGLContextHandles m_Second;
    RenderSurfaceGLES m_Surface;
};

// Both contexts build a framebuffer around the shared surface, then the second destroys it. The
// second must lose its framebuffer at once, the first just its pointers, with the GL deletion left
// until it is current again.
TEST_F(ContextsPurgeTest, ASurfaceDestroyedInOneContextLeavesTheOthersAtTheirNextActivation)
{
    GLContextMapGLES contexts(m_Textures);
    FramebufferManagerGLES& first = Switch(contexts, m_First);
    const uint32_t firstFramebuffer = first.GetColorFramebuffer(&m_Surface);
    // Activating and applying puts the surface in both the active and the current set of the first
    // manager. The set has the same key as the framebuffer made above, so the count stays 1.
    first.ActivateSet(RenderTargetSetGLES::Of(&m_Surface, nullptr));
    first.ApplyPending();
    ASSERT_EQ(first.GetFramebufferCount(), 1u);

    FramebufferManagerGLES& second = Switch(contexts, m_Second);
    second.GetColorFramebuffer(&m_Surface);
    ASSERT_EQ(second.GetFramebufferCount(), 1u);
    // Passing the map is what carries the purge to the first context.
    second.DestroySurface(m_Surface, &contexts);
    EXPECT_EQ(second.GetFramebufferCount(), 0u) << "deleted at once in the current context";
    EXPECT_EQ(first.GetFramebufferCount(), 1u) << "the other context is not current: nothing deleted there yet";
    EXPECT_EQ(first.GetPendingPurgeCount(), 1u);
    EXPECT_EQ(first.GetActiveSet().colorCount, 0u) << "the surface left the other context's targets";

    // Selecting the data does not run the purge; the framebuffer is still there until
    // OnContextMadeCurrent processes the queue.
    Switch(contexts, m_First);
    EXPECT_TRUE(glIsFramebuffer(firstFramebuffer));
    first.OnContextMadeCurrent();
    EXPECT_EQ(first.GetFramebufferCount(), 0u);
    EXPECT_EQ(first.GetPendingPurgeCount(), 0u);
    EXPECT_FALSE(glIsFramebuffer(firstFramebuffer));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(ContextsPurgeTest, ForgettingAllDropsTheFramebuffersWithoutDeletingThem)
{
    GLContextMapGLES contexts(m_Textures);
    FramebufferManagerGLES& first = Switch(contexts, m_First);
    const uint32_t framebuffer = first.GetColorFramebuffer(&m_Surface);
    Switch(contexts, m_Second).GetColorFramebuffer(&m_Surface);
    // The first context is current again so that glIsFramebuffer asks the context that owns the
    // name.
    Switch(contexts, m_First);

    contexts.ForgetAll();
    EXPECT_EQ(contexts.GetCurrent(), nullptr);
    EXPECT_EQ(first.GetFramebufferCount(), 0u);
    EXPECT_TRUE(glIsFramebuffer(framebuffer)) << "the lost context's objects are not touched";
    // The manager has no record of the framebuffer any more, so the test deletes it.
    GLuint name = framebuffer;
    glDeleteFramebuffers(1, &name);
}
} // namespace
