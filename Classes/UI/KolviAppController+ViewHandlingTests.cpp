/*
 * Drives the application delegate's view handling on a real window and main view, with a recording
 * host in place of the display's surface. A test sets the orientation the engine asks for, shows
 * the root controller, then causes a change through an orientation request, a direct call or a
 * rotation of the window. The outcome is read from the delegate, the view and the window, and from
 * a listener that notes the notifications. The requested orientation is state outside the
 * delegate, so it has to be set before the controller is created or checked. Listeners are
 * registered by address and must be unregistered before they go out of scope.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Classes/KolviAppController.h"
#include "Classes/ShellAssert.h"
#include "Classes/UI/KolviView.h"
#include "Classes/UI/KolviViewControllerBaseiOS.h"
#include "Classes/UI/OrientationSupport.h"
#include "Classes/UI/ShellViewTestSupport.h"
#include "Classes/UI/SplashScreen.h"
#include "Host/UIKit/Bundle.h"
#include "Host/UIKit/Window.h"

using namespace viewtest;
using uikit::InterfaceOrientation;

namespace
{
// The delegate with its window and main view, without the engine: the tests drive the view
// handling directly.
class ViewHandlingController : public KolviAppController
{
public:
    using KolviAppController::_curOrientation;
    using KolviAppController::_kolviView;
    using KolviAppController::_rootController;
    using KolviAppController::_rootView;
    using KolviAppController::_viewControllerForOrientation;
    using KolviAppController::_window;

    // The launch's window and main view; the main view's surface is a recording stand-in.
    void MakeWindowAndView(KolviViewSurfaceHost& host)
    {
        _window = std::make_shared<uikit::Window>(uikit::Screen::Main().Bounds());
        _kolviView = createKolviView();
        // Replaces the main display's host that createKolviView installed. The view gets only the
        // address, so the host must outlive it.
        _kolviView->setSurfaceHost(&host);
    }
    // createUI's controller steps and showGameUI's window steps, without the splash and frames.
    void ShowRootController()
    {
        _rootController = createRootViewController();
        willStartWithViewController(_rootController);
        _window->MakeKeyAndVisible();
        _window->AddSubview(_rootView);
        _window->SetRootViewController(_rootController);
    }
};

// Notes the notifications with the object they came with.
class ObjectRecordingListener : public KolviViewControllerListener
{
public:
    void viewWillAppear(const uikit::Notification& n) override { Note(n); }
    void viewDidAppear(const uikit::Notification& n) override { Note(n); }
    void viewWillDisappear(const uikit::Notification& n) override { Note(n); }
    void viewDidDisappear(const uikit::Notification& n) override { Note(n); }
    void interfaceWillChangeOrientation(const uikit::Notification& n) override { Note(n); }
    void interfaceDidChangeOrientation(const uikit::Notification& n) override { Note(n); }
    // Layout passes are counted apart: they come with every change of the window.
    void viewDidLayoutSubviews(const uikit::Notification&) override { ++layouts; }
    // Kept out of heard, so that the exact sequences compared there do not depend on how many
    // layout passes a window change brings.
    int layouts = 0;
    struct Heard
    {
        std::string name;
        // Only an address to compare with the root controller; it is not dereferenced.
        const void* object;
    };
    std::vector<Heard> heard;
    // Drops the objects, so a whole sequence can be compared with one list of names.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const Heard& entry : heard)
            names.push_back(entry.name);
        return names;
    }

private:
    void Note(const uikit::Notification& n) { heard.push_back({n.name, n.object}); }
};

class ViewHandlingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // One bit for each orientation, the lowest for portrait: orientation n has bit n - 1, so
        // 0xF enables all four and landscape right, 3, is 1 << 2.
        GetScreenManager().SetOrientationEnabled(0xF, true);
        MakeController();
    }
    // One delegate at a time, as in the process.
    void MakeController()
    {
        // The old delegate has to go first. Assigning the new one directly would construct it
        // while the old one still lived, and two would exist for a moment.
        m_App.reset();
        m_App = std::make_unique<ViewHandlingController>();
        m_App->MakeWindowAndView(host);
    }
    // Changes only what the engine reports. The interface follows when a root controller is
    // created or checkOrientationRequest runs.
    void RequestOrientation(int32_t orientation) { GetIPhoneScreenState().requestedOrientation = orientation; }
    // Null when the root is the autorotating controller or when there is no root, so a test can
    // use it to tell the two kinds apart.
    const KolviLockedViewController* LockedRoot() const
    {
        return dynamic_cast<const KolviLockedViewController*>(app().rootViewController());
    }
    ViewHandlingController& app() { return *m_App; }
    const ViewHandlingController& app() const { return *m_App; }

    // Members are destroyed in reverse order: the delegate and its view go first, then the host
    // the view points to, then the environment.
    ShellViewEnvironment environment;
    RecordingSurfaceHost host;
    std::unique_ptr<ViewHandlingController> m_App;
};

TEST_F(ViewHandlingTest, AnAutorotatingEngineStartsWithTheAutorotatingControllerInTheStatusBarsOrientation)
{
    RequestOrientation(kAutoRotation);
    app().ShowRootController();
    ASSERT_TRUE(app()._viewControllerForOrientation[0]);
    EXPECT_EQ(app().rootViewController(), app()._viewControllerForOrientation[0].get());
    EXPECT_EQ(app().window()->RootViewController(), app().rootViewController());
    EXPECT_EQ(app().rootView(), app().kolviView());
    // The delegate started at 0, so createRootViewController took this orientation from the
    // controller and passed it on to the view's content.
    EXPECT_EQ(app().interfaceOrientation(), 1);
    EXPECT_EQ(app().kolviView()->contentOrientation(), 1);
    // The sum of UIKit's flexible width, 2, and flexible height, 16.
    EXPECT_EQ(app().kolviView()->GetAutoresizingMask(), 18u);
    EXPECT_TRUE(app().rootViewController()->WantsFullScreenLayout());
}

TEST_F(ViewHandlingTest, ALockedStartTakesItsOrientationWhenItAppears)
{
    RequestOrientation(3);
    app().ShowRootController();
    ASSERT_TRUE(LockedRoot());
    EXPECT_EQ(LockedRoot()->lockedOrientation(), InterfaceOrientation::LandscapeRight);
    EXPECT_EQ(app().interfaceOrientation(), 3);
    EXPECT_EQ(app().kolviView()->contentOrientation(), 3);
    // The window turned the view to landscape and the engine heard of it.
    EXPECT_EQ(app().kolviView()->Bounds().size, (uikit::Size{480.0, 320.0}));
    // The engine counts in pixels: 960 is twice the view's 480 points.
    EXPECT_EQ(GetIPhoneScreenState().screenWidth, 960);
}

TEST_F(ViewHandlingTest, OrientationRequestsSwitchRootControllersOnlyWhenTheyMust)
{
    // Each case starts in one request and then makes another. In the case of 7 the clamped value
    // is 1, which is already the current orientation, yet the root changes because it was the
    // autorotating one.
    const struct
    {
        const char* name;
        int32_t atStart;
        int32_t requested;
        bool switches;
        int32_t lockedTo; // 0: the autorotating controller
    } cases[] = {
        {"autorotation with the autorotating root", kAutoRotation, kAutoRotation, false, 0},
        {"the current orientation with a locked root", 1, 1, false, 1},
        {"the current orientation with the autorotating root", kAutoRotation, 1, true, 1},
        {"another orientation", 1, 4, true, 4},
        {"7 counts as portrait", kAutoRotation, 7, true, 1},
        {"autorotation with a locked root", 3, kAutoRotation, true, 0},
    };
    for (const auto& entry : cases)
    {
        // A fresh delegate has an empty controller cache and no orientation, so no case depends on
        // the one before.
        MakeController();
        ViewHandlingController& fresh = app();
        RequestOrientation(entry.atStart);
        fresh.ShowRootController();
        // The delegate's cache keeps the old root alive after a switch, so a new controller cannot
        // turn up at the same address and spoil the comparison.
        const uikit::ViewController* before = fresh.rootViewController();
        ObjectRecordingListener listener;
        // Registered after the first appearance, so only what the request causes is heard.
        RegisterViewControllerListener(&listener);

        RequestOrientation(entry.requested);
        fresh.checkOrientationRequest();
        UnregisterViewControllerListener(&listener);

        uikit::ViewController* after = fresh.rootViewController();
        EXPECT_EQ(after != before, entry.switches) << entry.name;
        EXPECT_EQ(fresh.window()->RootViewController(), after) << entry.name;
        const auto* locked = dynamic_cast<const KolviLockedViewController*>(after);
        // Zero stands for a root that is not locked, matching the table.
        EXPECT_EQ(locked ? int32_t(locked->lockedOrientation()) : 0, entry.lockedTo) << entry.name;
        if (!entry.switches)
        {
            // A request that needs no switch must leave the window alone altogether: no
            // appearance, no orientation change and not even a layout pass.
            EXPECT_TRUE(listener.heard.empty()) << entry.name;
            EXPECT_EQ(listener.layouts, 0) << entry.name;
        }
        // Only a locked root fixes the orientation in advance, so the case that ends with
        // autorotation is not checked here.
        if (entry.lockedTo != 0)
        {
            EXPECT_EQ(fresh.interfaceOrientation(), entry.lockedTo) << entry.name;
            EXPECT_EQ(fresh.kolviView()->contentOrientation(), entry.lockedTo) << entry.name;
        }
        // The main view moved to the new root.
        EXPECT_EQ(after->GetView().get(), fresh.kolviView()) << entry.name;
    }
}

TEST_F(ViewHandlingTest, LockedControllersAreMadeOnceAndKept)
{
    RequestOrientation(1);
    app().ShowRootController();
    const uikit::ViewController* portrait = app().rootViewController();
    RequestOrientation(3);
    app().checkOrientationRequest();
    RequestOrientation(1);
    app().checkOrientationRequest();
    // Going from 1 to 3 and back to 1 must find the first portrait controller in its slot, not
    // make a second one.
    EXPECT_EQ(app().rootViewController(), portrait);
    // The landscape controller stays cached although it is no longer the root.
    EXPECT_EQ(app()._viewControllerForOrientation[3] != nullptr, true);
}

TEST_F(ViewHandlingTest, ASizeTransitionToAnUnsupportedOrientationChangesNothing)
{
    RequestOrientation(1);
    app().ShowRootController();
    // Animations start off, so a transition that switched them back on at its end would be noticed
    // below.
    uikit::View::SetAnimationsEnabled(false);
    ObjectRecordingListener listener;
    RegisterViewControllerListener(&listener);

    // The root is locked to portrait, so this quarter turn to landscape right is one it does not
    // support.
    uikit::TransitionCoordinator coordinator(
        uikit::RotationBetweenOrientations(InterfaceOrientation::Portrait, InterfaceOrientation::LandscapeRight));
    app().rootViewController()->ViewWillTransitionToSize({480.0, 320.0}, coordinator);
    // The transition is also completed, so that work left for its end would show in the checks.
    coordinator.Complete();
    UnregisterViewControllerListener(&listener);

    EXPECT_FALSE(uikit::View::AreAnimationsEnabled());
    EXPECT_EQ(app().interfaceOrientation(), 1);
    EXPECT_EQ(app().kolviView()->contentOrientation(), 1);
    EXPECT_TRUE(listener.heard.empty());
}

TEST_F(ViewHandlingTest, ASizeTransitionTurnsTheApplicationAndTheContentWithoutNotifications)
{
    RequestOrientation(kAutoRotation);
    app().ShowRootController();
    ObjectRecordingListener listener;
    RegisterViewControllerListener(&listener);
    // No rotation path is chosen here, so the window turns by a size transition. The delegate and
    // the content follow from 1 to 3, but neither orientation notification is posted; the next
    // test takes the other path.
    EXPECT_TRUE(app().window()->RotateToInterfaceOrientation(InterfaceOrientation::LandscapeRight));
    UnregisterViewControllerListener(&listener);
    EXPECT_EQ(app().interfaceOrientation(), 3);
    EXPECT_EQ(app().kolviView()->contentOrientation(), 3);
    EXPECT_TRUE(uikit::View::AreAnimationsEnabled());
    EXPECT_TRUE(listener.heard.empty());
}

TEST_F(ViewHandlingTest, TheWillDidRotatePathTurnsTheApplicationAndPostsBothChanges)
{
    SetOSVersionFlags("7.1");
    RequestOrientation(kAutoRotation);
    app().ShowRootController();
    // The window now turns through the older pair of will and did rotate calls, which do post the
    // notifications.
    app().window()->SetRotationPath(uikit::Window::RotationPath::WillDidRotate);
    ObjectRecordingListener listener;
    RegisterViewControllerListener(&listener);
    EXPECT_TRUE(app().window()->RotateToInterfaceOrientation(InterfaceOrientation::LandscapeLeft));
    UnregisterViewControllerListener(&listener);
    EXPECT_EQ(app().interfaceOrientation(), 4);
    EXPECT_EQ(app().kolviView()->contentOrientation(), 4);
    // The order counts: the will change comes before the did change, and each is posted once.
    EXPECT_EQ(listener.Names(), (std::vector<std::string>{kKolviInterfaceWillChangeOrientation,
                                                          kKolviInterfaceDidChangeOrientation}));
    for (const auto& entry : listener.heard)
        EXPECT_EQ(entry.object, app().rootViewController());
}

TEST_F(ViewHandlingTest, EnablingOrientationsTurnsOnlyAnAutorotatingInterfaceToTheDevice)
{
    RequestOrientation(kAutoRotation);
    ScreenManager& screen = GetScreenManager();
    // All orientations are cleared first and only portrait is put back, so the device's landscape
    // orientation is not yet allowed when it is set below.
    screen.SetOrientationEnabled(0xF, false);
    screen.SetOrientationEnabled(1 << 0, true);
    app().ShowRootController();
    ASSERT_EQ(app().interfaceOrientation(), 1);

    // Turning the device does not turn the interface here; enabling the matching orientation on
    // the next line does.
    uikit::Device::Current().orientation = InterfaceOrientation::LandscapeRight;
    screen.SetOrientationEnabled(1 << 2, true);
    EXPECT_EQ(app().interfaceOrientation(), 3);
    EXPECT_EQ(app().kolviView()->contentOrientation(), 3);

    // The scripts asked for a fixed orientation; until the next repaint switches controllers the
    // autorotating root stays and is not asked to turn.
    ShellAssertionRecorder assertions;
    // From here the engine no longer autorotates, but checkOrientationRequest has not run, so the
    // root is still the controller in slot 0.
    RequestOrientation(1);
    uikit::Device::Current().orientation = InterfaceOrientation::LandscapeLeft;
    screen.SetOrientationEnabled(1 << 3, true);
    // Enabling landscape left would match the device, yet the interface has to stay at 3 and no
    // assertion may be raised.
    EXPECT_TRUE(assertions.Messages().empty());
    EXPECT_EQ(app().interfaceOrientation(), 3);
    // The current device is shared by the tests, so it is put back to portrait.
    uikit::Device::Current().orientation = InterfaceOrientation::Portrait;
}

TEST_F(ViewHandlingTest, AppearanceIsPostedWithTheRootControllerAsObject)
{
    RequestOrientation(kAutoRotation);
    ObjectRecordingListener listener;
    // Registered before the controller is shown, so that its first appearance is heard.
    RegisterViewControllerListener(&listener);
    app().ShowRootController();
    EXPECT_EQ(listener.Names(), (std::vector<std::string>{kKolviViewWillAppear, kKolviViewDidAppear}));
    // At least one pass is asked for, since the exact number is not part of what is tested.
    EXPECT_GE(listener.layouts, 1);

    // Switching to a locked controller: the old root disappears, the new one appears.
    listener.heard.clear();
    listener.layouts = 0;
    // Called directly, without changing the engine's request. No orientation notification is
    // expected either: the list below holds only the four appearance steps.
    app().orientInterface(3);
    UnregisterViewControllerListener(&listener);
    // The two controllers interleave: both will steps come before both did steps, and in each pair
    // the old root is first.
    EXPECT_EQ(listener.Names(), (std::vector<std::string>{kKolviViewWillDisappear, kKolviViewWillAppear,
                                                          kKolviViewDidDisappear, kKolviViewDidAppear}));
    EXPECT_GE(listener.layouts, 1);
    // This holds for the two disappearances as well. transitionToViewController stores the new
    // root before it gives it to the window.
    for (const auto& entry : listener.heard)
        EXPECT_EQ(entry.object, app().rootViewController());
}

TEST_F(ViewHandlingTest, BadOrientationsRaiseTheirAssertionsAndGiveNoController)
{
    ShellAssertionRecorder assertions;
    EXPECT_EQ(app().createKolviViewControllerForOrientation(5), nullptr);
    EXPECT_EQ(app().createRootViewControllerForOrientation(0), nullptr);
    // The two messages differ only in their first letter, which shows which method raised each.
    // The value 5 reached the default case; 0 was stopped before any slot of the cache was read.
    EXPECT_EQ(assertions.Messages(),
              (std::vector<std::string>{"bad UIInterfaceOrientation provided", "Bad UIInterfaceOrientation provided"}));
}

TEST_F(ViewHandlingTest, CreateUIWithoutAMainViewRaisesTheAssertionAndBuildsNothing)
{
    ShellAssertionRecorder assertions;
    // The window is left in place, so exactly one assertion is expected, and createUI must return
    // before it makes a root controller.
    app()._kolviView.reset();
    app().createUI();
    EXPECT_EQ(assertions.Messages(), (std::vector<std::string>{"_kolviView should be inited at this point"}));
    EXPECT_EQ(app().rootViewController(), nullptr);
}

// A bundle folder whose property list is `info`, the main bundle while the object lives.
class MainBundleFolder
{
public:
    // The process id in the folder name keeps test processes running at the same time from sharing
    // a folder.
    explicit MainBundleFolder(const std::string& info)
        : m_Folder(std::filesystem::temp_directory_path() / ("kolvi-views-" + std::to_string(getpid())))
    {
        std::filesystem::create_directories(m_Folder);
        // The stream is a temporary that closes at the end of this statement, so the file is fully
        // written before the bundle is opened.
        std::ofstream(m_Folder / uikit::Bundle::kInfoFileName) << info << "\n";
        std::string error;
        uikit::Bundle::SetMain(uikit::Bundle::Open(m_Folder.string(), error));
    }
    ~MainBundleFolder()
    {
        // The main bundle is unset before its folder is deleted.
        uikit::Bundle::SetMain(std::nullopt);
        std::filesystem::remove_all(m_Folder);
    }

private:
    std::filesystem::path m_Folder;
};

TEST_F(ViewHandlingTest, CreateUIShowsTheWindowTheSplashAndTheSpinnerOfThePropertyListsStyle)
{
    // A list without the key and one that says -1 must end the same way, with no spinner.
    const struct
    {
        const char* info;
        int32_t spinnerStyle; // -1: none
    } cases[] = {{"Kolvi_LoadingActivityIndicatorStyle = 1", 1}, {"# no spinner style", -1},
                 {"Kolvi_LoadingActivityIndicatorStyle = -1", -1}};
    for (const auto& entry : cases)
    {
        MakeController();
        // Has to exist before createUI, which reads the style from the main bundle, and lasts
        // until the end of this pass of the loop.
        MainBundleFolder bundle(entry.info);
        RequestOrientation(1);
        app().createUI();
        EXPECT_TRUE(app().window()->IsKeyWindow());
        EXPECT_FALSE(app().window()->IsHidden());
        // createUI leaves animations off; turning them on again is left to showGameUI.
        EXPECT_FALSE(uikit::View::AreAnimationsEnabled());
        ASSERT_TRUE(LockedRoot());
        EXPECT_EQ(LockedRoot()->lockedOrientation(), InterfaceOrientation::Portrait);
        EXPECT_EQ(app().rootView(), app().kolviView());
        EXPECT_NE(SplashScreen::Instance(), nullptr);
        const ActivityIndicator* spinner = CurrentActivityIndicator();
        EXPECT_EQ(spinner ? spinner->style() : -1, entry.spinnerStyle) << entry.info;
        // The spinner and the splash screen are not owned by the delegate, so a new one would not
        // clear them. They are taken down here so the next case starts without them.
        HideActivityIndicator();
        HideSplashScreen();
    }
}

TEST_F(ViewHandlingTest, SnapshotsComeFromSystemEightOnAndTheTopmostControllerIsThePresentedOne)
{
    RequestOrientation(1);
    app().ShowRootController();
    const auto snapshot = app().createSnapshotView();
    ASSERT_TRUE(snapshot);
    // The snapshot covers the whole root view, so the sizes agree.
    EXPECT_EQ(snapshot->Bounds().size, app().rootView()->Bounds().size);
    // Below version 8 the method returns null even though the root view exists.
    SetOSVersionFlags("7.1");
    EXPECT_EQ(app().createSnapshotView(), nullptr);

    // With nothing presented the walk ends at the root; after the presentation it goes one step
    // further, to the modal controller.
    EXPECT_EQ(app().topMostController(), app().rootViewController());
    auto modal = std::make_shared<uikit::ViewController>();
    app().rootViewController()->PresentViewController(modal);
    EXPECT_EQ(app().topMostController(), modal.get());
}
} // namespace
