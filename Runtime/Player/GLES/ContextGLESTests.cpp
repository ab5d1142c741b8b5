#include "Runtime/Player/GLES/ContextGLES.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/Player/GLES/ShellContextTestSupport.h"

namespace
{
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
    EXPECT_EQ(Device().GetBackBufferFramebuffer(), 0u);
    EXPECT_EQ(GetShellContextGLES(), FakeShell::Get().GetSelectionContext().get());
    EXPECT_EQ(EAGLContext::CurrentContext(), FakeShell::Get().GetMainContext());
    EXPECT_EQ(CallsAmong({"ShellEAGLContext", "ShellInitMainDisplayRendering", "ShellMainContextGLES",
                          "SetCurrentEAGLContext"}),
              (std::vector<std::string>{"ShellEAGLContext", "ShellInitMainDisplayRendering", "ShellMainContextGLES",
                                        "SetCurrentEAGLContext"}));
    EXPECT_EQ(FakeShell::Get().GetLastCall("SetCurrentEAGLContext").context, FakeShell::Get().GetMainContext().get());
}

TEST_F(ShellContextTest, TheDeviceTakesAndGivesUpTheThreadThroughTheShellsContext)
{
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
    const GLuint program = PrepareBlitterGLES().program;
    ASSERT_NE(program, 0u);
    EXPECT_EQ(PrepareBlitterGLES().program, program) << "built once";
    // The device gives the thread up before it goes; the destruction takes it back first.
    Device().ReleaseThreadOwnership();
    DestroyGfxDevice();
    EXPECT_EQ(EAGLContext::CurrentContext(), FakeShell::Get().GetMainContext());
    EXPECT_FALSE(glIsProgram(program));
}

TEST_F(ShellContextTest, ThePresentHandsTheDevicesScreenToTheShell)
{
    FakeShell::Get().ClearCalls();
    Device().PresentFrame(nullptr);
    const FakeShellCall present = FakeShell::Get().GetLastCall("ShellPresent");
    ASSERT_EQ(present.name, "ShellPresent");
    EXPECT_EQ(present.stats.screenWidth, Device().GetFrameStats().screenWidth);
    EXPECT_EQ(present.stats.screenBytes, Device().GetFrameStats().screenBytes);
}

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
    EXPECT_EQ(GetShellContextGLES(), nullptr);
    EXPECT_FALSE(AcquireContextGLES());
    DestroyGfxDevice();
    GetGfxDevicePlatform() = {};
    FakeShell::Get().Reset();
}
} // namespace
