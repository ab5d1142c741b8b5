/*
 * Drives the shell's surface entry points against a real GL context and reads the results back
 * from device state, bound framebuffers and pixels. Most tests wrap a renderbuffer and a
 * placeholder depth, register a framebuffer for the two, and then start a frame, announce a
 * recreated surface or copy into the pair. The fixture supplies the device and the fake shell,
 * whose recorded calls are compared too. The last test uses no fixture, because it needs the
 * absence of a device.
 */
#include "Runtime/Player/iOS/SurfaceEntryPoints.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Runtime/Player/GLES/DisplayBackBuffer.h"
#include "Runtime/Player/GLES/ShellContextTestSupport.h"
#include "Runtime/Player/Screen/ScreenManagerIPhone.h"
#include "Runtime/Player/iOS/EntryPoints.h"

namespace
{
using glestest::Pixel;
using glestest::ReadPixel;
using glestest::ShellFramebuffer;

RenderSurfaceGLES* AsGLES(RenderSurfaceBase* surface)
{
    return static_cast<RenderSurfaceGLES*>(surface);
}

// What a shell does for one displayable buffer: its renderbuffer wrapped as the colour surface, a
// placeholder depth surface, and the framebuffer registered for the pair.
struct SurfacePair
{
    RenderSurfaceBase* color;
    RenderSurfaceBase* depth;
};

// The framebuffer is registered last because the device ties it to the two surface records, which
// must exist by then. Texture 0 makes the colour wrap use the renderbuffer. Both surfaces take
// their size from the same description.
SurfacePair RegisterShellFramebuffer(const ShellFramebuffer& shell, const RenderSurfaceDesc& desc)
{
    SurfacePair pair{AppWrapGLESSurface(nullptr, true, 0, shell.renderbuffer, GL_RGBA8, &desc),
                     AppCreatePlaceholderSurface(nullptr, false, &desc)};
    AppRegisterSurfaceFramebuffer(pair.color, pair.depth, shell.framebuffer);
    return pair;
}

TEST_F(ShellContextTest, WrappedSurfacesComeBackAsTheSameRecordWithTheirNames)
{
    const RenderSurfaceDesc desc{48, 32, 1};
    // The test never creates a renderbuffer 7: wrapping records the name and the description, and
    // nothing is drawn here.
    RenderSurfaceBase* color = AppWrapGLESSurface(nullptr, true, 0, 7, GL_RGBA8, &desc);
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(AsGLES(color)->renderbuffer, 7u);
    EXPECT_EQ(color->width, 48);
    EXPECT_EQ(color->colorSurface, 1);

    // Rebuilt at another size over the same renderbuffer: the same record, updated.
    const RenderSurfaceDesc resized{96, 64, 4};
    // Pointer equality matters: a shell may hold the old pointer, so an update must not move the
    // record.
    EXPECT_EQ(AppWrapGLESSurface(color, true, 0, 7, GL_RGBA8, &resized), color);
    EXPECT_EQ(AsGLES(color)->renderbuffer, 7u);
    EXPECT_EQ(color->width, 96);
    EXPECT_EQ(color->samples, 4);

    // A texture surface keeps its engine identifier, which names the GL texture in the device.
    RenderSurfaceBase* target = AppWrapGLESSurface(nullptr, true, 12, 0, GL_RGBA8, &desc);
    const TextureID id = target->textureID;
    ASSERT_NE(Device().GetNativeTextureMap().Find(id), nullptr);
    // The second wrap must reuse the identifier from the first, or whatever refers to the texture
    // by it would lose the texture.
    EXPECT_EQ(AppWrapGLESSurface(target, true, 12, 0, GL_RGBA8, &resized), target);
    EXPECT_EQ(target->textureID, id);
    EXPECT_EQ(Device().GetNativeTextureMap().Find(id)->name, 12u);

    RenderSurfaceBase* depth = AppCreatePlaceholderSurface(nullptr, false, &desc);
    EXPECT_NE(depth->flags & kRenderSurfaceNoStorage, 0u);
    EXPECT_EQ(depth->colorSurface, 0);
    // Giving a placeholder a renderbuffer turns it into a stored surface in the same record, so
    // the no-storage flag has to go.
    RenderSurfaceBase* stored = AppWrapGLESSurface(depth, false, 0, 9, GL_DEPTH24_STENCIL8, &desc);
    EXPECT_EQ(stored, depth);
    EXPECT_EQ(depth->flags & kRenderSurfaceNoStorage, 0u);
    // The way back drops the renderbuffer name to 0. The description asks for 4 samples, yet the
    // placeholder reports 1, while the width of 96 is taken over.
    EXPECT_EQ(AppCreatePlaceholderSurface(depth, false, &resized), depth);
    EXPECT_EQ(AsGLES(depth)->renderbuffer, 0u);
    EXPECT_EQ(depth->width, 96);
    EXPECT_EQ(depth->samples, 1);

    AppReleaseSurface(target);
    EXPECT_EQ(Device().GetNativeTextureMap().Find(id), nullptr);
    // Releasing null with a device present must be harmless.
    AppReleaseSurface(nullptr);
    // No description: nothing to build.
    EXPECT_EQ(AppWrapGLESSurface(color, true, 0, 7, GL_RGBA8, nullptr), color);
    EXPECT_EQ(AppCreatePlaceholderSurface(nullptr, false, nullptr), nullptr);
}

TEST_F(ShellContextTest, TheFrameClearsTheFramebufferRegisteredForThePairItStartsWith)
{
    ShellFramebuffer shell(40, 24);
    const RenderSurfaceDesc desc{40, 24, 1};
    const auto [color, depth] = RegisterShellFramebuffer(shell, desc);
    // With framebuffer 0 bound here, finding the shell's framebuffer bound after BeginFrame shows
    // that starting the frame bound it.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    FakeShell::Get().ClearCalls();
    AppStartFrameRendering(color, depth);
    EXPECT_EQ(FakeShell::Get().GetCallNames(), std::vector<std::string>{"ShellStartFrameRendering"});
    Device().SetClearColor(1.0f, 1.0f, 0.0f, 1.0f);
    Device().BeginFrame();
    GLint bound = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(GLuint(bound), shell.framebuffer);
    EXPECT_EQ(ReadPixel(0, 0), (Pixel{255, 255, 0, 255}));
    // The last pixel of a 40x24 buffer is (39, 23), so the two reads cover opposite corners and
    // show that the clear reached the whole buffer.
    EXPECT_EQ(ReadPixel(39, 23), (Pixel{255, 255, 0, 255}));
    Device().EndFrame();

    // A pair without a framebuffer keeps the target.
    AppStartFrameRendering(nullptr, nullptr);
    // The null pair has no framebuffer, so the target is still the colour surface of the frame
    // before.
    EXPECT_EQ(Device().GetRenderTargetColor(), color);
}

TEST_F(ShellContextTest, ARecreatedSurfaceBecomesTheTargetAndTheRenderingSize)
{
    ShellFramebuffer shell(30, 20);
    const RenderSurfaceDesc desc{30, 20, 1};
    const auto [color, depth] = RegisterShellFramebuffer(shell, desc);
    AppSurfaceRecreated(color, depth);
    EXPECT_EQ(Device().GetRenderTargetColor(), color);
    EXPECT_EQ(Device().GetRenderTargetDepth(), depth);
    EXPECT_EQ(GetIPhoneScreenState().currentRenderingWidth, 30);
    EXPECT_EQ(GetIPhoneScreenState().currentRenderingHeight, 20);

    // Earlier calls are dropped so that the present found below belongs to this frame. Its
    // statistics must carry the 30x20 size set by the recreated surface.
    FakeShell::Get().ClearCalls();
    Device().BeginFrame();
    Device().EndFrame();
    Device().PresentFrame(nullptr);
    EXPECT_EQ(FakeShell::Get().GetLastCall("ShellPresent").stats.screenWidth, 30);
    EXPECT_EQ(FakeShell::Get().GetLastCall("ShellPresent").stats.screenHeight, 20);

    // A pair the device was not told about changes nothing.
    RenderSurfaceBase* stray = AppCreatePlaceholderSurface(nullptr, true, &desc);
    // The stray colour has no framebuffer registered with this depth, so the device refuses the
    // pair. The null pair after it already stops at the entry's own colour test.
    AppSurfaceRecreated(stray, depth);
    EXPECT_EQ(Device().GetRenderTargetColor(), color);
    AppSurfaceRecreated(nullptr, nullptr);
    EXPECT_EQ(GetIPhoneScreenState().currentRenderingWidth, 30);
}

TEST_F(ShellContextTest, TheBlitCopiesTheRenderedTextureIntoTheSystemFramebuffer)
{
    const Pixel orange{255, 128, 0, 255};
    // The 32x32 source is smaller than the 64x64 target, so an orange pixel at (63, 63) shows that
    // the copy stretches over the full target and not just its lower quarter.
    const GLuint texture = glestest::MakeTexture(32, 32, orange);
    ShellFramebuffer system(64, 64);
    const RenderSurfaceDesc renderedDesc{32, 32, 1};
    RenderSurfaceBase* rendered = AppWrapGLESSurface(nullptr, true, texture, 0, GL_RGBA8, &renderedDesc);
    const RenderSurfaceDesc systemDesc{64, 64, 1};
    const auto [systemColor, systemDepth] = RegisterShellFramebuffer(system, systemDesc);

    AppBlitToSystemBuffers(rendered, 32, 32, systemColor, systemDepth);
    EXPECT_EQ(Device().GetRenderTargetColor(), systemColor);
    GLint bound = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &bound);
    // The pixel reads below take from the framebuffer bound for reading, so they mean nothing
    // unless it is the system one; hence the assertion that stops the test.
    ASSERT_EQ(GLuint(bound), system.framebuffer);
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{63, 63}, std::pair{31, 40}})
        EXPECT_EQ(ReadPixel(x, y), orange) << x << "," << y;
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // The screen's back-buffer texture was pointed at the rendered texture first.
    const BackBufferTexture& backBuffer = GetBackBufferTexture();
    EXPECT_EQ(backBuffer.width, 32);
    EXPECT_FLOAT_EQ(backBuffer.texelSizeY, 1.0f / 32.0f);
    ASSERT_NE(Device().GetNativeTextureMap().Find(backBuffer.textureID), nullptr);
    EXPECT_EQ(Device().GetNativeTextureMap().Find(backBuffer.textureID)->name, texture);
    glDeleteTextures(1, &texture);
}

TEST_F(ShellContextTest, ARenderbufferCannotBeCopiedFromAndNothingIsDrawn)
{
    ShellFramebuffer system(8, 8);
    const RenderSurfaceDesc desc{8, 8, 1};
    RenderSurfaceBase* renderbufferColor = AppWrapGLESSurface(nullptr, true, 0, 3, GL_RGBA8, &desc);
    const auto [systemColor, systemDepth] = RegisterShellFramebuffer(system, desc);
    glBindFramebuffer(GL_FRAMEBUFFER, system.framebuffer);
    // Blue is painted with direct GL calls as a marker: if it is still there at the end, neither
    // copy drew anything.
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // This call ends where the surface's texture is looked up and not found, the next one at the
    // null test; both return before the render target is set.
    AppBlitToSystemBuffers(renderbufferColor, 8, 8, systemColor, systemDepth);
    AppBlitToSystemBuffers(nullptr, 8, 8, systemColor, systemDepth);
    glBindFramebuffer(GL_FRAMEBUFFER, system.framebuffer);
    EXPECT_EQ(ReadPixel(4, 4), (Pixel{0, 0, 255, 255}));
}

TEST_F(ShellContextTest, ExtensionsAreThoseTheDeviceReports)
{
    const std::string extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // The extension string is separated by spaces, so the text up to the first space is one whole
    // name. Taking it from the running context avoids relying on a particular extension.
    const std::string first = extensions.substr(0, extensions.find(' '));
    EXPECT_TRUE(AppGLESHasExtension(first.c_str()));
    EXPECT_FALSE(AppGLESHasExtension("GL_KOLVI_no_such_extension"));
    // The name was copied into a std::string, so it stays valid after the device is gone.
    DestroyGfxDevice();
    EXPECT_FALSE(AppGLESHasExtension(first.c_str())) << "no device, no extensions";
}

TEST(SurfaceEntryPointsTests, WithoutADeviceTheEntriesChangeNothing)
{
    ASSERT_FALSE(IsGfxDevice());
    const RenderSurfaceDesc desc{8, 8, 1};
    // The surface lives on the stack, so the release below may not free it; without a device the
    // entry does not reach a deallocation.
    RenderSurfaceGLES surface;
    EXPECT_EQ(AppWrapGLESSurface(&surface, true, 1, 0, GL_RGBA8, &desc), &surface);
    EXPECT_EQ(AppCreatePlaceholderSurface(nullptr, false, &desc), nullptr);
    AppRegisterSurfaceFramebuffer(&surface, nullptr, 1);
    AppSurfaceRecreated(&surface, nullptr);
    AppBlitToSystemBuffers(&surface, 8, 8, &surface, nullptr);
    AppDetachCamerasFromSurfaces(&surface, nullptr);
    AppReleaseSurface(&surface);
    // The fields still hold their defaults, although the wrap was given an 8x8 description and a
    // texture.
    EXPECT_EQ(surface.width, 0);
    EXPECT_EQ(surface.textureID, 0);
}
} // namespace
