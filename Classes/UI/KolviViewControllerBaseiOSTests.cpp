/*
 * Checks which orientations the view controllers allow, how the status bar settings are read, and
 * how rotations and view events reach the code that asked for them. The orientation tests write
 * the engine's screen state and read a mask back from a controller. The rotation test installs
 * handlers for a system version, turns a window and compares a global log with the expected calls.
 * Version flags, handler table and log are shared state, so each row sets the version before
 * installing and clears the log before turning.
 */
#include "Classes/UI/KolviViewControllerBaseiOS.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "Classes/ShellAssert.h"
#include "Classes/UI/ShellViewTestSupport.h"
#include "Host/UIKit/PropertyList.h"
#include "Host/UIKit/Window.h"

using namespace viewtest;
using uikit::InterfaceOrientation;

namespace
{
class ViewControllerTest : public ::testing::Test
{
protected:
    // Enables exactly the given engine orientations (1-4).
    static void EnableOrientations(std::initializer_list<int32_t> orientations)
    {
        ScreenManager& screen = GetScreenManager();
        // Engine orientation n is bit n - 1 here, so 3 becomes 1 << 2 = 4. The four bits are
        // cleared first because the loop only adds to what is enabled.
        screen.SetOrientationEnabled(0xF, false);
        for (int32_t orientation : orientations)
            screen.SetOrientationEnabled(1 << (orientation - 1), true);
    }

    ShellViewEnvironment environment;
};

TEST_F(ViewControllerTest, TheDefaultControllerAllowsTheOrientationsTheEngineEnables)
{
    GetIPhoneScreenState().requestedOrientation = kAutoRotation;
    const struct
    {
        std::initializer_list<int32_t> enabled;
        // The mask has bit 1 << n for interface orientation n, not n - 1 as on the engine's side:
        // engine 1 alone gives 2, and 3 with 4 gives 8 + 16 = 24.
        uikit::InterfaceOrientationMask expected;
    } cases[] = {{{3, 4}, 24}, {{1}, 2}, {{2}, 4}, {{1, 2, 3, 4}, 30}, {{}, 0}};
    // One controller serves all rows, so the mask has to be worked out at each query and not kept
    // from construction.
    KolviDefaultViewController controller;
    for (const auto& entry : cases)
    {
        EnableOrientations(entry.enabled);
        EXPECT_EQ(controller.SupportedInterfaceOrientations(), entry.expected);
    }
}

TEST_F(ViewControllerTest, TheDefaultControllerIsOnlyForAnAutorotatingEngine)
{
    GetIPhoneScreenState().requestedOrientation = 1;
    ShellAssertionRecorder assertions;
    KolviDefaultViewController controller;
    controller.SupportedInterfaceOrientations();
    EXPECT_EQ(assertions.Messages(),
              (std::vector<std::string>{"KolviDefaultViewController should be used only if kolvi is set to autorotate"}));
}

TEST_F(ViewControllerTest, LockedControllersAllowTheirOneOrientation)
{
    EXPECT_EQ(KolviPortraitOnlyViewController().SupportedInterfaceOrientations(), 2u);
    EXPECT_EQ(KolviPortraitUpsideDownOnlyViewController().SupportedInterfaceOrientations(), 4u);
    // Left has the higher bit: LandscapeRight is interface orientation 3, hence 1 << 3 = 8, and
    // LandscapeLeft is 4, hence 16.
    EXPECT_EQ(KolviLandscapeLeftOnlyViewController().SupportedInterfaceOrientations(), 16u);
    EXPECT_EQ(KolviLandscapeRightOnlyViewController().SupportedInterfaceOrientations(), 8u);
    EXPECT_TRUE(KolviPortraitOnlyViewController().ShouldAutorotate());
}

TEST(StatusBarSettingsTest, ThePropertyListDecidesHiddenAndStyle)
{
    const struct
    {
        // In these rows only NO shows the bar: a list that gives just a style, or a value such as
        // sometimes, leaves it hidden. Both black styles read as 1.
        const char* text;
        bool hidden;
        int32_t style;
    } cases[] = {
        {"", true, 0},
        {"UIStatusBarHidden = NO", false, 0},
        {"UIStatusBarHidden = YES\nUIStatusBarStyle = UIStatusBarStyleBlackOpaque", true, 1},
        {"UIStatusBarStyle = UIStatusBarStyleBlackTranslucent", true, 1},
        {"UIStatusBarStyle = UIStatusBarStyleDefault", true, 0},
        {"UIStatusBarHidden = sometimes", true, 0},
    };
    for (const auto& entry : cases)
    {
        std::string error;
        const auto info = uikit::PropertyList::Parse(entry.text, "Info.plist", error);
        // A list that fails to parse must stop the test here, since the next line dereferences it.
        ASSERT_TRUE(info) << error;
        const StatusBarSettings settings = ReadStatusBarSettings(&*info);
        EXPECT_EQ(settings.hidden, entry.hidden) << entry.text;
        EXPECT_EQ(settings.style, entry.style) << entry.text;
    }
    EXPECT_TRUE(ReadStatusBarSettings(nullptr).hidden);
}

// Handlers that note what reached them.
std::vector<std::string> g_HandlerLog;
void LogWillRotate(KolviViewControllerBase&, InterfaceOrientation to, double)
{
    g_HandlerLog.push_back("will " + std::to_string(int(to)));
}
void LogDidRotate(KolviViewControllerBase&, InterfaceOrientation from)
{
    g_HandlerLog.push_back("did " + std::to_string(int(from)));
}
void LogWillTransition(KolviViewControllerBase&, uikit::Size size, uikit::TransitionCoordinator* coordinator)
{
    g_HandlerLog.push_back("transition " + std::to_string(int(size.width)) + (coordinator ? " coordinated" : ""));
}

// A controller class with handlers of its own.
class OwnHandlersController : public KolviViewControllerBase
{
public:
    // One table serves the whole class and lives from the first call until the program ends, so
    // the test can fill it before a controller exists and the controllers then find it through
    // classRotationHandlers.
    static RotationHandlers& Handlers()
    {
        static RotationHandlers handlers;
        return handlers;
    }
    uikit::InterfaceOrientationMask SupportedInterfaceOrientations() const override { return uikit::kOrientationMaskAll; }

protected:
    RotationHandlers& classRotationHandlers() const override { return Handlers(); }
};

TEST_F(ViewControllerTest, OneRotationPathIsInstalledByTheSystemVersion)
{
    const struct
    {
        const char* systemVersion;
        bool withTransition;
        uikit::Window::RotationPath path;
        // Empty where the window uses the path that wasn't installed. The last row has a newer
        // system but no transition handler, so the will and did pair is installed instead.
        std::vector<std::string> expected;
    } cases[] = {
        {"8.0", true, uikit::Window::RotationPath::SizeTransition, {"transition 480 coordinated"}},
        {"8.0", true, uikit::Window::RotationPath::WillDidRotate, {}},
        {"7.1", true, uikit::Window::RotationPath::WillDidRotate, {"will 3", "did 1"}},
        {"7.1", true, uikit::Window::RotationPath::SizeTransition, {}},
        {"9.1", false, uikit::Window::RotationPath::WillDidRotate, {"will 3", "did 1"}},
    };
    for (const auto& entry : cases)
    {
        SetOSVersionFlags(entry.systemVersion);
        // The table is the same in every row, so an install has to clear what the last one left:
        // the fourth row expects silence although the first one put a transition handler in.
        InstallRotationHandlers(OwnHandlersController::Handlers(), &LogWillRotate, &LogDidRotate,
                                entry.withTransition ? &LogWillTransition : nullptr);
        uikit::Window window{{{}, kScreenPoints}};
        window.SetRotationPath(entry.path);
        window.SetRootViewController(std::make_shared<OwnHandlersController>());
        g_HandlerLog.clear();
        EXPECT_TRUE(window.RotateToInterfaceOrientation(InterfaceOrientation::LandscapeRight));
        EXPECT_EQ(g_HandlerLog, entry.expected) << entry.systemVersion;
    }
}

// Notes every notification it hears, by handler.
class RecordingListener : public KolviViewControllerListener
{
public:
    // The label comes from the method and the name from the notification, so one delivered to the
    // wrong method shows up as a mismatched pair.
    void viewDidLayoutSubviews(const uikit::Notification& n) override { heard.push_back("didLayout " + n.name); }
    void viewDidDisappear(const uikit::Notification& n) override { heard.push_back("didDisappear " + n.name); }
    void viewWillDisappear(const uikit::Notification& n) override { heard.push_back("willDisappear " + n.name); }
    void viewDidAppear(const uikit::Notification& n) override { heard.push_back("didAppear " + n.name); }
    void viewWillAppear(const uikit::Notification& n) override { heard.push_back("willAppear " + n.name); }
    void interfaceWillChangeOrientation(const uikit::Notification& n) override { heard.push_back("willChange " + n.name); }
    void interfaceDidChangeOrientation(const uikit::Notification& n) override { heard.push_back("didChange " + n.name); }
    std::vector<std::string> heard;
};

constexpr const char* kViewControllerNotifications[] = {
    kKolviViewDidLayoutSubviews, kKolviViewDidDisappear, kKolviViewWillDisappear, kKolviViewDidAppear,
    kKolviViewWillAppear, kKolviInterfaceWillChangeOrientation, kKolviInterfaceDidChangeOrientation,
};

void PostAll(const void* sender)
{
    for (const char* name : kViewControllerNotifications)
        uikit::NotificationCenter::Default().Post(name, sender);
}

TEST(ViewControllerListenerTest, ARegisteredListenerHearsTheSevenFromAnySenderUntilUnregistered)
{
    RecordingListener listener;
    RecordingListener staying;
    RegisterViewControllerListener(&listener);
    RegisterViewControllerListener(&staying);
    // Only the address is used, as a sender unlike null; the value is never read.
    int sender = 0;
    PostAll(&sender);
    PostAll(nullptr);
    const std::vector<std::string> once = {
        "didLayout kKolviViewDidLayoutSubviews",    "didDisappear kKolviViewDidDisappear",
        "willDisappear kKolviViewWillDisappear",    "didAppear kKolviViewDidAppear",
        "willAppear kKolviViewWillAppear",          "willChange kKolviInterfaceWillChangeOrientation",
        "didChange kKolviInterfaceDidChangeOrientation",
    };
    std::vector<std::string> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(listener.heard, twice);

    // The second listener is still registered here, which shows that only the given one is
    // removed.
    UnregisterViewControllerListener(&listener);
    listener.heard.clear();
    staying.heard.clear();
    PostAll(&sender);
    EXPECT_TRUE(listener.heard.empty());
    EXPECT_EQ(staying.heard, once);
    // Registration took the address of a local object, so it has to end before this function
    // returns.
    UnregisterViewControllerListener(&staying);
}
} // namespace
