/*
 * Drives the platform's screen manager as the shell and scripts would, with screen reports,
 * requests and queries, and compares the stored state with worked values. Most tests use a
 * subclass that records the calls the base class makes to its virtuals, on a state owned by the
 * fixture. The idle timer, the size handler and the single instance are process-wide, so the tests
 * that touch them put them back.
 */
#include "Runtime/Player/Screen/ScreenManager.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Player/Screen/ScreenManagerIPhone.h"
#include "Runtime/Player/iOS/PlatformQueries.h"
#include "Testing/FakeShell/FakeShell.h"
#include "Testing/LogCapture.h"

namespace
{
// The arguments of one SetResolutionImmediate call; the defaulted equality lets a test compare a
// whole vector of them.
struct AppliedResolution
{
    int32_t width;
    int32_t height;
    bool fullscreen;
    int32_t refreshRate;
    bool operator==(const AppliedResolution&) const = default;
};

// Records what the base class hands to the platform.
class RecordingScreenManager : public ScreenManagerIPhone
{
public:
    using ScreenManagerIPhone::ScreenManagerIPhone;

    // The platform's own version just returns true, so without this override the completed values
    // could not be checked.
    bool SetResolutionImmediate(int32_t width, int32_t height, bool fullscreen, int32_t refreshRate) override
    {
        applied.push_back({width, height, fullscreen, refreshRate});
        return true;
    }
    void ApplyCursorLock(bool locked) override { cursorLocks.push_back(locked); }
    void ApplyCursorHidden(bool hidden) override { cursorHidden.push_back(hidden); }
    // Lets a test pick the mode that SetMouseInsideWindow reads through the virtual.
    int32_t GetCursorLockMode() const override { return cursorLockMode; }

    std::vector<AppliedResolution> applied;
    std::vector<bool> cursorLocks;
    std::vector<bool> cursorHidden;
    int32_t cursorLockMode = 0;
};

class ScreenManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { FakeShell::Get().Reset(); }
    // The timer flag is not part of the fixture's state, so a test that disabled it would
    // otherwise affect later ones.
    void TearDown() override { SetIdleTimerEnabled(true); }

    // Declared before the manager, which holds a reference to it: members are built in this order
    // and destroyed in reverse.
    IPhoneScreenState m_State;
    RecordingScreenManager m_Screen{m_State};
};
} // namespace

TEST_F(ScreenManagerTest, ScreenSizeCorrectsAnOrientationThatContradictsIt)
{
    struct Case
    {
        int32_t width, height, orientation, expected;
    };
    // The first four rows contradict their size and are turned; the others are kept, among them a
    // square screen and code 5, which is neither portrait nor landscape.
    const Case cases[] = {
        {1136, 640, 1, 3}, {1136, 640, 2, 4}, {640, 1136, 3, 2}, {640, 1136, 4, 1},
        {640, 1136, 1, 1}, {1136, 640, 4, 4}, {640, 640, 1, 1},  {640, 1136, 5, 5},
    };
    for (const Case& c : cases)
    {
        // A fresh state for each row, since a requested orientation of 5 left by one row would
        // change the outcome of the next.
        IPhoneScreenState state;
        ScreenManagerIPhone screen(state);
        EXPECT_EQ(screen.SetScreenSizeAndOrientation(c.width, c.height, c.orientation), c.expected)
            << c.width << "x" << c.height << " " << c.orientation;
        EXPECT_EQ(screen.GetScreenOrientation(), c.expected);
        // The request started at 0, not 5, so it takes the corrected code.
        EXPECT_EQ(state.requestedOrientation, c.expected);
    }
}

TEST_F(ScreenManagerTest, WithoutARequestTheRenderingSizeFollowsTheScreen)
{
    EXPECT_EQ(m_Screen.SetScreenSizeAndOrientation(1136, 640, 3), 3);
    EXPECT_EQ(m_Screen.GetWidth(), 1136);
    EXPECT_EQ(m_Screen.GetHeight(), 640);
    // The refresh rate is the platform's fixed 60; the shell's report carries none.
    EXPECT_EQ(m_Screen.GetCurrentResolution(), (ScreenResolution{1136, 640, 60}));
}

TEST_F(ScreenManagerTest, UnknownOrientationStoresTheScreenAndLeavesTheRenderingSize)
{
    m_Screen.SetScreenSizeAndOrientation(1136, 640, 3);
    EXPECT_EQ(m_Screen.SetScreenSizeAndOrientation(2048, 1536, 0), 0);
    EXPECT_EQ(m_State.screenWidth, 2048);
    EXPECT_EQ(m_State.currentOrientation, 0);
    // The early return for code 0 comes before the request is updated, so the 3 of the first
    // report remains.
    EXPECT_EQ(m_State.requestedOrientation, 3);
    EXPECT_EQ(m_Screen.GetWidth(), 1136);
    EXPECT_EQ(m_Screen.GetHeight(), 640);
}

TEST_F(ScreenManagerTest, RequestedRenderingSizeTurnsWithTheOrientation)
{
    m_Screen.SetScreenSizeAndOrientation(1136, 640, 3);
    // The first report made 3 the requested orientation, so this portrait size is turned at once.
    m_Screen.RequestResolution(640, 1136, 1, -1);
    EXPECT_EQ(m_State.requestedRenderingWidth, 1136);
    EXPECT_EQ(m_State.requestedRenderingHeight, 640);
    // The pending request keeps what the script asked for.
    EXPECT_EQ(m_Screen.GetRequestedWidth(), 640);

    // Turns the requested size only; the size in use stays 1136x640 until the next screen report.
    m_Screen.RequestOrientation(1);
    EXPECT_EQ(m_State.requestedRenderingWidth, 640);
    EXPECT_EQ(m_State.requestedRenderingHeight, 1136);
    m_Screen.SetScreenSizeAndOrientation(640, 1136, 1);
    EXPECT_EQ(m_Screen.GetWidth(), 640);
    EXPECT_EQ(m_Screen.GetHeight(), 1136);

    // Under automatic rotation the size follows the current orientation.
    m_Screen.RequestOrientation(5);
    // The stored 640x1136 is turned for code 4 before it becomes current, and the request for code
    // 5 outlives the report.
    m_Screen.SetScreenSizeAndOrientation(1136, 640, 4);
    EXPECT_EQ(m_State.requestedOrientation, 5);
    EXPECT_EQ(m_Screen.GetWidth(), 1136);
    EXPECT_EQ(m_Screen.GetHeight(), 640);
}

TEST_F(ScreenManagerTest, TheShellReadsTheRequestsWithTheirFallbacks)
{
    m_Screen.SetScreenSizeAndOrientation(1136, 640, 3);
    int32_t width = 0, height = 0;
    m_State.GetRequestedRenderingSize(width, height);
    EXPECT_EQ(width, 1136);
    EXPECT_EQ(height, 640);
    // The height of -1 is stored as missing, so the query fills it with the current 640.
    m_Screen.RequestResolution(568, -1, 1, -1);
    m_State.GetRequestedRenderingSize(width, height);
    EXPECT_EQ(width, 568);
    EXPECT_EQ(height, 640);

    EXPECT_FALSE(m_State.IsAutorotationRequested());
    m_Screen.RequestOrientation(5);
    EXPECT_TRUE(m_State.IsAutorotationRequested());
    // Code 5 names no direction, so the answer is the current orientation, 3.
    EXPECT_EQ(m_State.GetRequestedOrientation(), 3);
    m_Screen.RequestOrientation(2);
    EXPECT_EQ(m_State.GetRequestedOrientation(), 2);
}

TEST_F(ScreenManagerTest, PendingResolutionIsAppliedOnceWithTheMissingValuesFilledIn)
{
    m_Screen.SetScreenSizeAndOrientation(1136, 640, 3);
    EXPECT_FALSE(m_Screen.ApplyPendingResolution());

    // Only the width is given: the height comes from the 640 in use, fullscreen from its initial
    // false, and the rate from the platform's 60.
    m_Screen.RequestResolution(800, -1, -1, -1);
    EXPECT_TRUE(m_Screen.ApplyPendingResolution());
    EXPECT_EQ(m_Screen.applied, (std::vector<AppliedResolution>{{800, 640, false, 60}}));
    EXPECT_EQ(m_Screen.GetRequestedWidth(), -1);
    EXPECT_EQ(m_Screen.GetRequestedHeight(), -1);
    EXPECT_EQ(m_Screen.GetRequestedFullscreen(), -1);
    EXPECT_EQ(m_Screen.GetRequestedRefreshRate(), -1);
    // All four values are back at -1, so a second call hands nothing to the platform.
    EXPECT_FALSE(m_Screen.ApplyPendingResolution());
    EXPECT_EQ(m_Screen.applied.size(), 1u);
}

TEST_F(ScreenManagerTest, ReapplyingARequestFillsItAndLeavesItPending)
{
    m_Screen.SetScreenSizeAndOrientation(1136, 640, 3);
    // Completed to 1136, 320, 0 and 30: the width and the fullscreen flag come from the current
    // state.
    m_Screen.RequestResolution(-1, 320, -1, 30);
    m_Screen.ReapplyResolutionRequest();
    EXPECT_EQ(m_Screen.GetRequestedWidth(), 1136);
    EXPECT_EQ(m_Screen.GetRequestedHeight(), 320);
    EXPECT_EQ(m_Screen.GetRequestedFullscreen(), 0);
    EXPECT_EQ(m_Screen.GetRequestedRefreshRate(), 30);
    // Reapplying only stores the request; the platform is not called until ApplyPendingResolution.
    EXPECT_TRUE(m_Screen.applied.empty());
    EXPECT_TRUE(m_Screen.ApplyPendingResolution());
}

TEST_F(ScreenManagerTest, SleepTimeoutIsTheIdleTimer)
{
    struct Case
    {
        int32_t timeout;
        bool idleTimerEnabled;
        int32_t reported;
    };
    // The rows with -1 switch the timer off again, so 0 and 300 are each seen to switch it on. The
    // row with -2 shows that other negative values do not disable it.
    const Case cases[] = {{-1, false, -1}, {0, true, 15}, {-1, false, -1}, {300, true, 15}, {-2, true, 15}};
    for (const Case& c : cases)
    {
        m_Screen.SetSleepTimeout(c.timeout);
        EXPECT_EQ(IsIdleTimerEnabled(), c.idleTimerEnabled) << c.timeout;
        EXPECT_EQ(m_Screen.GetSleepTimeout(), c.reported) << c.timeout;
    }
}

TEST_F(ScreenManagerTest, SettingTheOrientationDirectlyIsRefusedWithOneLine)
{
    m_Screen.SetScreenSizeAndOrientation(1136, 640, 3);
    LogCapture capture;
    m_Screen.SetScreenOrientation(1);
    EXPECT_EQ(m_Screen.GetScreenOrientation(), 3);
    const std::vector<CapturedConsoleLine> lines = capture.GetConsoleLines();
    // Asserted, not expected, because the next line reads the first element.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n");
}

TEST_F(ScreenManagerTest, EnablingOrientationsUpdatesTheMaskAndAsksTheShellToRotate)
{
    // The mask goes from 1 + 8 = 9 to 13 with landscape left, then to 12 without portrait.
    m_Screen.SetOrientationEnabled(kAutorotateToPortrait | kAutorotateToLandscapeRight, true);
    m_Screen.SetOrientationEnabled(kAutorotateToLandscapeLeft, true);
    m_Screen.SetOrientationEnabled(kAutorotateToPortrait, false);
    EXPECT_EQ(m_Screen.GetEnabledOrientations(), kAutorotateToLandscapeLeft | kAutorotateToLandscapeRight);
    // Indexed by orientation code. 0 and 5 lie outside the four codes that own a bit, so they are
    // false whatever the mask holds.
    const bool expected[] = {false, false, false, true, true, false};
    for (int32_t orientation = 0; orientation <= 5; ++orientation)
        EXPECT_EQ(m_Screen.IsOrientationEnabled(orientation), expected[orientation]) << orientation;
    // One call for each change, whether it sets or clears bits.
    EXPECT_EQ(FakeShell::Get().CountCalls("ShellAttemptAutorotation"), 3u);
}

TEST_F(ScreenManagerTest, DpiComesFromTheShell)
{
    FakeShell::Get().SetDeviceDpi(401.0f);
    // The value passes through without arithmetic, so exact equality holds.
    EXPECT_EQ(m_Screen.GetDPI(), 401.0f);
}

TEST_F(ScreenManagerTest, CursorStateFollowsTheWindowAndTheHideRule)
{
    m_Screen.SetMouseInsideWindow(true);
    EXPECT_TRUE(m_Screen.GetMouseInsideWindow());
    m_Screen.cursorLockMode = 1;
    m_Screen.SetMouseInsideWindow(false);
    EXPECT_FALSE(m_Screen.GetMouseInsideWindow());
    // The first call ran with mode 0 and locked; the second ran with mode 1 and unlocked.
    EXPECT_EQ(m_Screen.cursorLocks, (std::vector<bool>{true, false}));

    m_Screen.SetAllowCursorHide(true);
    m_Screen.SetAllowCursorHide(false);
    EXPECT_FALSE(m_Screen.GetAllowCursorHide());
    // Only the refusal reaches the platform; allowing the cursor to hide changes the flag and
    // nothing else.
    EXPECT_EQ(m_Screen.cursorHidden, (std::vector<bool>{false}));
}

namespace
{
// At namespace scope because the handler is a plain function pointer, which a lambda with captures
// cannot become.
std::vector<std::pair<int32_t, int32_t>> g_RenderingSizes;
}

TEST_F(ScreenManagerTest, NewRenderingSurfaceSizeReachesItsListener)
{
    g_RenderingSizes.clear();
    // Sent before the handler is installed, so this size must be missing from the list checked
    // below.
    m_Screen.SetCurrentRenderingSize(320, 480);
    SetRenderingSizeChangedHandler([](int32_t width, int32_t height) { g_RenderingSizes.emplace_back(width, height); });
    m_Screen.SetCurrentRenderingSize(1136, 640);
    // The handler is process-wide and would otherwise go on recording sizes from later tests.
    SetRenderingSizeChangedHandler(nullptr);
    EXPECT_EQ(m_Screen.GetWidth(), 1136);
    EXPECT_EQ(m_Screen.GetHeight(), 640);
    EXPECT_EQ(g_RenderingSizes, (std::vector<std::pair<int32_t, int32_t>>{{1136, 640}}));
}

TEST(ScreenManagerInstance, ExistsBetweenCreateAndDestroy)
{
    EXPECT_EQ(GetScreenManagerPtr(), nullptr);
    // Without an instance this has to return quietly.
    ReapplyScreenResolutionRequest();
    CreateScreenManager();
    ASSERT_NE(GetScreenManagerPtr(), nullptr);
    EXPECT_NE(dynamic_cast<ScreenManagerIPhone*>(&GetScreenManager()), nullptr);
    ReapplyScreenResolutionRequest();
    // Nothing was requested, so the current width became the request. Even a width of 0 differs
    // from -1 and counts as requested.
    EXPECT_NE(GetScreenManager().GetRequestedWidth(), -1);
    DestroyScreenManager();
    EXPECT_EQ(GetScreenManagerPtr(), nullptr);
}
