/*
 * A recording shell stands in for the real one, so these tests can check both the calls the glue
 * makes and their effect on real GL contexts. The fixture installs the glue and initialises the
 * device before each of its tests, which then look at start-up, thread ownership, the full-screen
 * copy and presenting. The last test does its own setup, because it needs a shell that offers no
 * contexts.
 */
#include "Runtime/Player/GLES/ContextGLES.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Player/GLES/ShellContextTestSupport.h"

namespace
{
// Filters the shell's record while keeping its order and repeats, so comparing the result checks
// sequence and count together. With A and B wanted, the record A, C, B, A gives A, B, A.
std::vector<std::string> CallsAmong(const std::vector<std::string>& wanted)
{
    std::vector<std::string> calls;
    for (const std::string& name : FakeShell::Get().GetCallNames())
        if (std::find(wanted.begin(), wanted.end(), name) != wanted.end())
            calls.push_back(name);
    return calls;
}

TEST_F(ShellContextTest, TheDeviceStartsOnTheMainDisplaysContextAndMakesNoneOfItsOwn)
{
    EXPECT_TRUE(Device().UsesPlatformContext());
    // Framebuffer 0 shows that the device made no back buffer of its own; on its own context the
    // number is not 0, as the last test expects.
    EXPECT_EQ(Device().GetBackBufferFramebuffer(), 0u);
    EXPECT_EQ(GetShellContextGLES(), FakeShell::Get().GetSelectionContext().get());
    EXPECT_EQ(EAGLContext::CurrentContext(), FakeShell::Get().GetMainContext());
    // The exact list also proves that the context is made current just once, after the main
    // display has been set up and asked for its context.
    EXPECT_EQ(CallsAmong({"ShellEAGLContext", "ShellInitMainDisplayRendering", "ShellMainContextGLES",
                          "SetCurrentEAGLContext"}),
              (std::vector<std::string>{"ShellEAGLContext", "ShellInitMainDisplayRendering", "ShellMainContextGLES",
                                        "SetCurrentEAGLContext"}));
    EXPECT_EQ(FakeShell::Get().GetLastCall("SetCurrentEAGLContext").context, FakeShell::Get().GetMainContext().get());
}

TEST_F(ShellContextTest, TheDeviceTakesAndGivesUpTheThreadThroughTheShellsContext)
{
    // Afterwards no context is current, so the acquire that follows must restore the stored one
    // for the next checks to hold.
    Device().ReleaseThreadOwnership();
    EXPECT_EQ(EAGLContext::CurrentContext(), nullptr);
    EXPECT_TRUE(Device().AcquireThreadOwnership());
    EXPECT_EQ(EAGLContext::CurrentContext(), FakeShell::Get().GetMainContext());
    EXPECT_EQ(CurrentContextGLES(), FakeShell::Get().GetMainContext().get());
    EXPECT_TRUE(Device().IsValidState());
    EXPECT_TRUE(Device().HandleInvalidState());
}

TEST_F(ShellContextTest, DestroyingTheDeviceDeletesTheCopyProgramOnTheRenderingContext)
{
    // The name is copied out because destroying the blitter empties the record that holds it.
    const GLuint program = PrepareBlitterGLES().GetProgram();
    ASSERT_NE(program, 0u);
    EXPECT_EQ(PrepareBlitterGLES().GetProgram(), program) << "built once";
    // The device gives the thread up before it goes; the destruction takes it back first.
    Device().ReleaseThreadOwnership();
    // The fixture's device pointer is not cleared by this, so Device() must not be used from here
    // on. TearDown destroys the device again, which has to work when there is none left.
    DestroyGfxDevice();
    // This also matters for the next check: glIsProgram can only answer for the context that is
    // current.
    EXPECT_EQ(EAGLContext::CurrentContext(), FakeShell::Get().GetMainContext());
    EXPECT_FALSE(glIsProgram(program));
}

// Here rather than with the device's tests: the driver stays loaded for the whole program (a
// driver unloaded after compiling a shader leaves its caches unreachable).
TEST_F(ShellContextTest, TheCopyDrawsATextureOverTheWholeTargetKeepingItsOrientation)
{
    // A 2x2 texture, one colour a quadrant: the copy keeps left and right, bottom and top.
    const uint8_t texels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    const GLuint texture = glestest::MakeTexture(2, 2, {0, 0, 0, 0});
    // GL takes the first row as the bottom one: red and green lie below, blue and white above. The
    // upload goes to the bound texture, so it relies on MakeTexture leaving its own bound.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    RenderSurfaceBase* source = Device().WrapSurface(nullptr, true, texture, 0, GL_RGBA8, {2, 2, 1});
    glestest::ShellFramebuffer shell(64, 64);
    RenderSurfaceBase* color = Device().WrapSurface(nullptr, true, 0, shell.renderbuffer, GL_RGBA8, {64, 64, 1});
    RenderSurfaceBase* depth = Device().CreatePlaceholderSurface(nullptr, false, {64, 64, 1});
    // Ties the colour and depth pair to the shell's framebuffer, so that setting the pair as
    // target below draws there.
    Device().RegisterSurfaceFramebuffer(color, depth, shell.framebuffer);

    BlitProgramGLES empty;
    // The refusals are tried in an order that leaves one thing missing at a time: first the
    // program, then the target, then the texture. The target case therefore has to come before
    // SetRenderTarget.
    EXPECT_FALSE(Device().BlitTexture(empty, source->textureID)) << "no program yet";
    EXPECT_FALSE(Device().BlitTexture(PrepareBlitterGLES(), source->textureID)) << "no target yet";
    ASSERT_TRUE(Device().SetRenderTarget(color, depth));
    BlitProgramGLES& blitter = PrepareBlitterGLES();
    EXPECT_FALSE(Device().BlitTexture(blitter, source->textureID + 1000)) << "unknown texture";
    ASSERT_TRUE(Device().BlitTexture(blitter, source->textureID));
    // Each sample lies two pixels in from a corner (61 = 63 - 2), well away from the quadrant
    // borders in the middle of the 64 pixel target.
    EXPECT_EQ(glestest::ReadPixel(2, 2), (glestest::Pixel{255, 0, 0, 255}));
    EXPECT_EQ(glestest::ReadPixel(61, 2), (glestest::Pixel{0, 255, 0, 255}));
    EXPECT_EQ(glestest::ReadPixel(2, 61), (glestest::Pixel{0, 0, 255, 255}));
    EXPECT_EQ(glestest::ReadPixel(61, 61), (glestest::Pixel{255, 255, 255, 255}));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    const GLuint program = blitter.GetProgram();
    DestroyBlitterGLES();
    EXPECT_FALSE(blitter.IsCreated());
    EXPECT_FALSE(glIsProgram(program));
    glDeleteTextures(1, &texture);
}

TEST_F(ShellContextTest, ThePresentHandsTheDevicesScreenToTheShell)
{
    // Drops the calls of the start-up, so a present found below can only come from this frame.
    FakeShell::Get().ClearCalls();
    Device().PresentFrame(nullptr);
    const FakeShellCall present = FakeShell::Get().GetLastCall("ShellPresent");
    ASSERT_EQ(present.name, "ShellPresent");
    EXPECT_EQ(present.stats.screenWidth, Device().GetFrameStats().screenWidth);
    EXPECT_EQ(present.stats.screenBytes, Device().GetFrameStats().screenBytes);
}

// Not on the fixture, whose setup provides contexts; the reset of shell and platform is therefore
// done by hand at both ends.
TEST(ContextGLESTests, AShellWithoutContextsLeavesTheDeviceOnItsOwn)
{
    FakeShell::Get().Reset();
    GetGfxDevicePlatform() = {};
    GetGfxDevicePlatform().selectedRenderingAPI = &KolviSelectedRenderingAPI;
    InstallContextGLES();
    ASSERT_TRUE(InitializeGfxDevice(0));
    ASSERT_NE(GetGfxDeviceGLES(), nullptr);
    EXPECT_FALSE(GetGfxDeviceGLES()->UsesPlatformContext());
    EXPECT_NE(GetGfxDeviceGLES()->GetBackBufferFramebuffer(), 0u);
    EXPECT_EQ(FakeShell::Get().CountCalls("ShellInitMainDisplayRendering"), 1u);
    // Asked once more, in case the main display's context came late.
    EXPECT_EQ(FakeShell::Get().CountCalls("ShellRenderContextGLES"), 1u);
    // Start-up overwrites the stored context even with null, so nothing remains from a test that
    // ran earlier.
    EXPECT_EQ(GetShellContextGLES(), nullptr);
    // Has to follow the count above: with no context stored, this call asks the shell twice more.
    EXPECT_FALSE(AcquireContextGLES());
    DestroyGfxDevice();
    GetGfxDevicePlatform() = {};
    FakeShell::Get().Reset();
}
} // namespace
