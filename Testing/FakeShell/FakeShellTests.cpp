#include "Testing/FakeShell/FakeShell.h"

#include <gtest/gtest.h>

namespace
{
class FakeShellTests : public ::testing::Test
{
protected:
    void SetUp() override { FakeShell::Get().Reset(); }
    void TearDown() override { FakeShell::Get().Reset(); }
};

TEST_F(FakeShellTests, RecordsCallsInOrderWithThePresentsStatistics)
{
    KolviFrameStats stats{};
    stats.drawCalls = 7;
    stats.fixedStepCount = 2;
    stats.screenWidth = 640;
    int screen = 0;

    ShellGfxInited();
    ShellStartFrameRendering();
    ShellPresent(&stats);
    EXPECT_TRUE(ShellDisplayAvailable(&screen));

    const std::vector<std::string> expected{"ShellGfxInited", "ShellStartFrameRendering", "ShellPresent",
                                            "ShellDisplayAvailable"};
    EXPECT_EQ(expected, FakeShell::Get().GetCallNames());
    const FakeShellCall present = FakeShell::Get().GetLastCall("ShellPresent");
    EXPECT_EQ(7u, present.stats.drawCalls);
    EXPECT_EQ(2, present.stats.fixedStepCount);
    EXPECT_EQ(640, present.stats.screenWidth);
    EXPECT_EQ(&screen, FakeShell::Get().GetLastCall("ShellDisplayAvailable").screen);
    EXPECT_TRUE(FakeShell::Get().GetLastCall("ShellQuit").name.empty());
}

TEST_F(FakeShellTests, AnswersDefaultsUntilSetAndResetRestoresThem)
{
    EXPECT_EQ(1, ShellDisplayCount());
    EXPECT_EQ(kKolviRenderingAPIOpenGLES3, KolviSelectedRenderingAPI());
    EXPECT_FLOAT_EQ(326.0f, ShellDeviceDpi());
    EXPECT_EQ(1, KolviCurrentOrientation());

    FakeShell& shell = FakeShell::Get();
    shell.SetDisplayCount(2);
    shell.SetDisplayAvailable(false);
    shell.SetSelectedRenderingAPI(kKolviRenderingAPIOpenGLES2);
    shell.SetDeviceDpi(163.0f);
    shell.SetCurrentOrientation(3);
    EXPECT_EQ(2, ShellDisplayCount());
    EXPECT_FALSE(ShellDisplayAvailable(nullptr));
    EXPECT_EQ(kKolviRenderingAPIOpenGLES2, KolviSelectedRenderingAPI());
    EXPECT_FLOAT_EQ(163.0f, ShellDeviceDpi());
    EXPECT_EQ(3, KolviCurrentOrientation());
    EXPECT_EQ(2u, shell.CountCalls("ShellDisplayCount"));

    shell.Reset();
    EXPECT_TRUE(shell.GetCalls().empty());
    EXPECT_EQ(1, ShellDisplayCount());
    EXPECT_TRUE(ShellDisplayAvailable(nullptr));
}

TEST_F(FakeShellTests, QuitAndDebugBreakRecordAndCallTheHandlersInsteadOfEndingTheProcess)
{
    ShellQuit();
    ShellDebugBreak();
    EXPECT_EQ(1u, FakeShell::Get().CountCalls("ShellQuit"));

    int quits = 0;
    int breaks = 0;
    FakeShell::Get().SetQuitHandler([&] {
        ++quits;
        // The handler may call back into the shell: it runs outside the lock.
        ShellStartSensors();
    });
    FakeShell::Get().SetDebugBreakHandler([&] { ++breaks; });
    ShellQuit();
    ShellDebugBreak();
    EXPECT_EQ(1, quits);
    EXPECT_EQ(1, breaks);
    const std::vector<std::string> expected{"ShellQuit", "ShellDebugBreak", "ShellQuit", "ShellStartSensors",
                                            "ShellDebugBreak"};
    EXPECT_EQ(expected, FakeShell::Get().GetCallNames());
}
} // namespace
