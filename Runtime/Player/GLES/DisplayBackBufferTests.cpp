/*
 * These tests compare what the device believes is bound with what GL reports, and check the record
 * kept for the screen's texture. Framebuffer binds go through the device's cache while a device
 * exists and straight to GL otherwise, so both routes are run. The texture test covers the
 * rendering interfaces in a table, then the shared back-buffer object.
 */
#include "Runtime/Player/GLES/DisplayBackBuffer.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include "Runtime/Player/GLES/ShellContextTestSupport.h"
#include "Runtime/Player/iOS/ShellFunctions.h"

namespace
{
// Asks GL itself rather than the device's cache, which is what lets a skipped or a stray bind show
// up.
GLuint Bound(GLenum binding)
{
    GLint name = 0;
    glGetIntegerv(binding, &name);
    return GLuint(name);
}

TEST_F(ShellContextTest, BindingWhatTheDeviceAlreadyHoldsMakesNoGLCall)
{
    glestest::ShellFramebuffer shell(4, 4);
    // Settles any target still waiting to be bound, so the pending state seen below is caused by
    // the shell's bind alone.
    Device().GetCurrentFramebufferManager()->ApplyPending();
    GfxBindFramebufferForShell(0, shell.framebuffer);
    EXPECT_EQ(Bound(GL_DRAW_FRAMEBUFFER_BINDING), shell.framebuffer);
    EXPECT_TRUE(Device().GetCurrentFramebufferManager()->IsPending()) << "the device binds its target back";
    // Changed behind the device's back, so a call that reached GL would show.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    GfxBindFramebufferForShell(0, shell.framebuffer);
    EXPECT_EQ(Bound(GL_DRAW_FRAMEBUFFER_BINDING), 0u) << "skipped: the device state holds it";
    // The read binding is separate.
    GfxBindFramebufferForShell(1, shell.framebuffer);
    EXPECT_EQ(Bound(GL_READ_FRAMEBUFFER_BINDING), shell.framebuffer);
    // GL and the cache disagree after the bind made behind the device's back. Binding 0 changes
    // the cached value, so the next bind of the shell's framebuffer is no longer skipped and
    // reaches GL.
    GfxBindFramebufferForShell(0, 0);
    GfxBindFramebufferForShell(0, shell.framebuffer);
    EXPECT_EQ(Bound(GL_DRAW_FRAMEBUFFER_BINDING), shell.framebuffer);
    // Unknown targets bind nothing.
    GfxBindFramebufferForShell(2, 0);
    // Targets above 1 return before any bind; had 0 been bound, one of the checks below would see
    // it.
    GfxBindFramebufferForShell(7, 0);
    EXPECT_EQ(Bound(GL_DRAW_FRAMEBUFFER_BINDING), shell.framebuffer);
    EXPECT_EQ(Bound(GL_READ_FRAMEBUFFER_BINDING), shell.framebuffer);
}

TEST_F(ShellContextTest, WithoutADeviceTheShellsBindsGoStraightToGL)
{
    DestroyGfxDevice();
    // The calls below go directly to GL and need a current context, which no device provides any
    // more.
    ASSERT_TRUE(EAGLContext::SetCurrentContext(FakeShell::Get().GetMainContext()));
    glestest::ShellFramebuffer shell(4, 4);
    // GL_FRAMEBUFFER clears the draw and read bindings together, so the checks show that target 1
    // sets the read binding alone.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GfxBindFramebufferForShell(1, shell.framebuffer);
    EXPECT_EQ(Bound(GL_READ_FRAMEBUFFER_BINDING), shell.framebuffer);
    EXPECT_EQ(Bound(GL_DRAW_FRAMEBUFFER_BINDING), 0u);
}

TEST_F(ShellContextTest, TheBackBufferTextureTakesItsSizeAndTheTextureBehindItsIdentifier)
{
    struct Case
    {
        int32_t api;
        float texelY;
        bool registered;
    };
    // For a height of 1136 the vertical step is -1/1136 under Metal and +1/1136 under OpenGL ES;
    // only the latter enters the texture in the device's map.
    for (const Case& c : {Case{kKolviRenderingAPIMetal, -1.0f / 1136.0f, false},
                          Case{kKolviRenderingAPIOpenGLES3, 1.0f / 1136.0f, true},
                          Case{kKolviRenderingAPIOpenGLES2, 1.0f / 1136.0f, true}})
    {
        SCOPED_TRACE(c.api);
        // Empties the map so that a record found under identifier 41 was made by the current case.
        Device().GetNativeTextureMap().Clear();
        BackBufferTexture texture;
        texture.textureID = 41;
        SetBackBufferTexture(texture, c.api, 17, 640, 1136);
        EXPECT_EQ(texture.width, 640);
        EXPECT_EQ(texture.height, 1136);
        EXPECT_FLOAT_EQ(texture.texelSizeX, 1.0f / 640.0f);
        EXPECT_FLOAT_EQ(texture.texelSizeY, c.texelY);
        const NativeTextureRecord* record = Device().GetNativeTextureMap().Find(41);
        ASSERT_EQ(record != nullptr, c.registered);
        if (record)
        {
            EXPECT_EQ(record->name, 17u);
        }
    }
    // Pointed at another texture, the same identifier is updated.
    BackBufferTexture& screen = GetBackBufferTexture();
    // An identifier of 0 means none has been taken yet, so the first access must have replaced it.
    EXPECT_GT(screen.textureID, 0);
    SetBackBufferTexture(screen, kKolviRenderingAPIOpenGLES3, 5, 32, 32);
    SetBackBufferTexture(screen, kKolviRenderingAPIOpenGLES3, 6, 32, 32);
    ASSERT_NE(Device().GetNativeTextureMap().Find(screen.textureID), nullptr);
    // Texture 5 was set first and 6 second: the later call replaces the record under the unchanged
    // identifier.
    EXPECT_EQ(Device().GetNativeTextureMap().Find(screen.textureID)->name, 6u);
    // A zero size gives no texel step rather than an infinite one.
    SetBackBufferTexture(screen, kKolviRenderingAPIOpenGLES3, 6, 0, 0);
    EXPECT_EQ(screen.texelSizeX, 0.0f);
    EXPECT_EQ(screen.texelSizeY, 0.0f);
}
} // namespace
