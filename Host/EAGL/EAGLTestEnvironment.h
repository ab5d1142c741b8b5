#pragma once
// The fixture of the tests that render: the OpenGL ES tests' driver settings (Mesa's software
// rasteriser on the surfaceless platform, no shader cache, no rasteriser threads), and no
// context left current after a test.
// The display stays open for the whole run, as it does for the player, whose contexts live as
// long as the process: terminating it unloads the driver, which costs a start-up per test and
// leaves the driver's caches unreachable at exit.
#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <memory>

#include "Host/EAGL/EAGLContext.h"
#include "Host/EAGL/EAGLLayer.h"
#include "Runtime/GfxDevice/GLES/GLESTestSupport.h"

class EAGLTestEnvironment : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(glestest::kSoftwareRenderingForTests);
        static SharedEGLDisplay* const s_OpenForTheRun = new SharedEGLDisplay(SharedEGLDisplay::Acquire());
        ASSERT_TRUE(s_OpenForTheRun->IsValid());
    }

    void TearDown() override { EXPECT_TRUE(EAGLContext::SetCurrentContext(nullptr)); }
};

// A displayable framebuffer as the shell builds it: a new renderbuffer with the layer's storage
// (from the context current on this thread) as the colour of a new framebuffer, both left bound.
// False when the storage or the framebuffer is refused.
inline bool MakeLayerFramebuffer(EAGLContext& context, const std::shared_ptr<EAGLLayer>& layer, GLuint& renderbuffer,
                                 GLuint& framebuffer)
{
    glGenRenderbuffers(1, &renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    if (!context.RenderbufferStorageFromDrawable(GL_RENDERBUFFER, layer))
        return false;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE);
}
