/*
 * Calls the application delegate's entries by hand and compares the engine calls they cause, in
 * order, with an expected list. The life-cycle tests share one fixture, whose controller records
 * its frame and second start stage instead of running them. Work that the delegate queues runs
 * when a test drives the main run loop, so a test chooses whether it comes before or after the
 * next event. Cases that end the process run as death tests in a child process, one of them with
 * the demo bundle and the real engine.
 */
#include "Classes/KolviAppController.h"

#include <gtest/gtest.h>

#include <any>
#include <cstdlib>
#include <optional>
#include <stdexcept>

#include "Classes/DemoRunTestSupport.h"
#include "Classes/RecordingEngine.h"
#include "Classes/ShellAssert.h"
#include "Classes/ShellState.h"
#include "Game/Platform/Pay/WeiXinPayManager.h"
#include "Host/Services/PaymentKits.h"
#include "Host/Services/ShareKit.h"
#include "Host/UIKit/Application.h"
#include "Host/UIKit/Bundle.h"
#include "Host/UIKit/RunLoop.h"
#include "Host/UIKit/NotificationCenter.h"
#include "Host/UIKit/View.h"
#include "Runtime/Player/Initialization/RuntimeInitialize.h"
#include "Runtime/Player/Input/InputManager.h"
#include "Runtime/Player/iOS/ShellFunctions.h"

namespace
{

// The delegate with a root view to show snapshots in; its frame and its second start stage are
// only recorded, so the life-cycle rules are seen on their own.
class LifeCycleController : public KolviAppController
{
public:
    LifeCycleController() { _rootView = std::make_shared<uikit::View>(uikit::Rect{{0, 0}, {100, 50}}); }
    // Recording the frame as a string lets a test check its place among the engine calls, for
    // example between "willPause" and "pause 1".
    void repaint() override { RecordingEngine::Record("repaint"); }
    void startKolvi() override { RecordingEngine::Record("startKolvi"); }
    const uikit::View* snapshotView() const { return _snapshotView.get(); }
};

class KolviAppControllerTest : public RecordingEngineTest
{
protected:
    // The engine has started and the application is active.
    void StartRunning()
    {
        // The flag must be set before the activation, which would otherwise schedule the start
        // stage. Clearing the calls afterwards keeps the activation's own ones out of the lists
        // that the tests compare.
        GetShellState().engineStarted = true;
        controller.DidBecomeActive(application);
        Calls().clear();
    }
    size_t RootSubviews() const { return controller.rootView()->Subviews().size(); }

    // The application has no delegate of its own here. It is only the argument for the entries
    // that the tests call directly on the controller.
    uikit::Application application{nullptr};
    LifeCycleController controller;
};

TEST_F(KolviAppControllerTest, ResigningWhileRunningPausesAndTheReturnResumes)
{
    StartRunning();
    controller.WillResignActive(application);
    // The whole list is compared, so the order counts too: focus goes first, and the one frame is
    // drawn after the pause is announced but before it takes effect.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"setPlayerFocus 0", "willPause", "repaint", "pause 1"}));
    EXPECT_TRUE(GetShellState().appInactive);
    // False records that the scripts had not paused the game themselves, and so the return below
    // may resume it.
    EXPECT_FALSE(GetShellState().pausedAtResign);

    // The snapshot is queued on the main queue and shown while still inactive.
    EXPECT_EQ(RootSubviews(), 0u);
    uikit::RunLoop::Main().RunUntilIdle();
    ASSERT_NE(controller.snapshotView(), nullptr);
    EXPECT_EQ(RootSubviews(), 1u);

    Calls().clear();
    controller.DidBecomeActive(application);
    // The return mirrors the resignation: the pause is lifted first and focus comes back last.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"willResume", "pause 0", "setPlayerFocus 1"}));
    EXPECT_EQ(controller.snapshotView(), nullptr);
    EXPECT_EQ(RootSubviews(), 0u);
    EXPECT_FALSE(GetShellState().appInactive);
}

TEST_F(KolviAppControllerTest, PausedByTheScriptsStaysPausedAfterTheReturn)
{
    StartRunning();
    // With the engine already paused, resigning takes away focus only: no announcement, no frame
    // and no second pause.
    RecordingEngine::Get().paused = true;
    controller.WillResignActive(application);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"setPlayerFocus 0"}));
    EXPECT_TRUE(GetShellState().pausedAtResign);

    controller.DidBecomeActive(application);
    // The calls were not cleared in between, so the list holds both halves. No "pause 0" appears,
    // because the pause belongs to the scripts and the return must not lift it.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"setPlayerFocus 0", "setPlayerFocus 1"}));
    EXPECT_TRUE(RecordingEngine::Get().paused);
}

TEST_F(KolviAppControllerTest, BackgroundBehavioursOtherThanZeroAndOneKeepRunningButLoseFocus)
{
    for (const int32_t behaviour : {2, 3, -1})
    {
        // Clears the calls on each pass, so the two expected entries belong to the current
        // behaviour alone. The activation that ends each pass leaves the application active for
        // the next one.
        StartRunning();
        RecordingEngine::Get().backgroundBehavior = behaviour;
        controller.WillResignActive(application);
        uikit::RunLoop::Main().RunUntilIdle();
        controller.DidBecomeActive(application);
        EXPECT_EQ(Calls(), (std::vector<std::string>{"setPlayerFocus 0", "setPlayerFocus 1"})) << behaviour;
        EXPECT_EQ(RootSubviews(), 0u) << behaviour;
    }
    StartRunning();
    // Behaviour 1 takes the pausing path, with the same four calls as an ordinary resignation.
    RecordingEngine::Get().backgroundBehavior = 1;
    controller.WillResignActive(application);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"setPlayerFocus 0", "willPause", "repaint", "pause 1"}));
}

TEST_F(KolviAppControllerTest, SnapshotTaskAfterBecomingActiveAddsNothing)
{
    StartRunning();
    controller.WillResignActive(application);
    // The return comes before the run loop has turned, so the snapshot task is still queued and
    // there is no snapshot to remove yet. When the task runs, the application is active again and
    // it must add nothing, or a still picture would stay over the game.
    controller.DidBecomeActive(application);
    uikit::RunLoop::Main().RunUntilIdle();
    EXPECT_EQ(controller.snapshotView(), nullptr);
    EXPECT_EQ(RootSubviews(), 0u);
}

TEST_F(KolviAppControllerTest, BeforeTheStartOnlyTheFirstActivationSchedulesIt)
{
    // The engine has not started here, so resigning and returning make no pause or focus calls.
    // Two activations still lead to a single start.
    controller.DidBecomeActive(application);
    controller.WillResignActive(application);
    controller.DidBecomeActive(application);
    // Scheduled, not run inside the handler.
    EXPECT_TRUE(Calls().empty());
    EXPECT_TRUE(GetShellState().startScheduled);
    uikit::RunLoop::Main().RunUntilIdle();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"startKolvi"}));
    // The recorded start does not mark the engine as started, so a further activation also shows
    // that a start is scheduled no more than once.
    controller.DidBecomeActive(application);
    uikit::RunLoop::Main().RunUntilIdle();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"startKolvi"}));
}

TEST_F(KolviAppControllerTest, StartingAgainAfterTheStartAssertsAndDoesNothing)
{
    // A plain controller is needed because the fixture's one overrides startKolvi with a
    // recording.
    KolviAppController plain;
    GetShellState().engineStarted = true;
    ShellAssertionRecorder recorder;
    plain.startKolvi();
    EXPECT_EQ(recorder.Messages(),
              (std::vector<std::string>{"[KolviAppController startKolvi:] called after Kolvi has been initialized"}));
    EXPECT_TRUE(Calls().empty());
}

TEST_F(KolviAppControllerTest, LifeCycleLinesAndTermination)
{
    testing::internal::CaptureStdout();
    controller.DidEnterBackground(application);
    controller.WillEnterForeground(application);
    controller.DidReceiveMemoryWarning(application);
    controller.WillTerminate(application);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "-> applicationDidEnterBackground()\n-> applicationWillEnterForeground()\n"
              "WARNING -> applicationDidReceiveMemoryWarning()\n-> applicationWillTerminate()\n");
    // Of the four entries only termination reaches the engine.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"cleanup"}));
    // 30 is 2 + 4 + 8 + 16, the mask bits 1 to 4, one for each of the four interface orientations.
    EXPECT_EQ(controller.SupportedInterfaceOrientations(application, nullptr), 30u);
}

TEST_F(KolviAppControllerTest, PausedPropertyIsTheEnginesPause)
{
    controller.setPaused(true);
    EXPECT_TRUE(controller.paused());
    controller.setPaused(false);
    EXPECT_FALSE(controller.paused());
    // Reading the property adds no entry; each write reaches the engine as one pause call.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"pause 1", "pause 0"}));
}

TEST_F(KolviAppControllerTest, OpenedURLIsPostedWithThePresentValuesOnly)
{
    std::vector<uikit::Notification> posted;
    // The callback holds a reference to the local vector, so the observer has to be removed before
    // the test returns.
    const auto observer = uikit::NotificationCenter::Default().AddObserver(
        nullptr, "kKolviOnOpenURL", nullptr, [&posted](const uikit::Notification& note) { posted.push_back(note); });
    EXPECT_TRUE(controller.OpenURL(application, "game://pay?ok", "", "note"));
    EXPECT_TRUE(controller.OpenURL(application, "game://x", "com.example.wallet", ""));
    uikit::NotificationCenter::Default().RemoveObserver(observer);

    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].object, &controller);
    // The empty source application is left out rather than posted as an empty string, so two
    // entries remain: "url" and "annotation".
    EXPECT_EQ(posted[0].userInfo.size(), 2u);
    // any_cast throws when the stored type differs, so this also fixes that the value is posted as
    // a std::string and not as a character pointer.
    EXPECT_EQ(std::any_cast<std::string>(posted[0].userInfo.at("url")), "game://pay?ok");
    EXPECT_EQ(std::any_cast<std::string>(posted[0].userInfo.at("annotation")), "note");
    EXPECT_EQ(posted[1].userInfo.count("annotation"), 0u);
    EXPECT_EQ(std::any_cast<std::string>(posted[1].userInfo.at("sourceApplication")), "com.example.wallet");
}

TEST_F(KolviAppControllerTest, OpenedURLsGoToTheWalletWhenItsHostIsSafepayAndAlwaysToWeChatAndTheShareKit)
{
    // The kits are shared by the whole process. They are reset before and after, so that URLs from
    // other tests are not counted here and these are not counted there.
    services::payments::WalletKit::Shared().Reset();
    services::payments::WeChatKit::Shared().Reset();
    services::share::ShareKit::Shared().Reset();
    EXPECT_TRUE(controller.OpenURL(application, "alisdkdemo://safepay/?r", "com.example.wallet", ""));
    EXPECT_TRUE(controller.OpenURL(application, "wx0123456789abcdef://pay/?ret=0", "", ""));

    // Only the first URL has the host "safepay". The second has the host "pay", so the wallet
    // never sees it, while the other two kits get both.
    EXPECT_EQ(services::payments::WalletKit::Shared().ProcessedURLs(),
              (std::vector<std::string>{"alisdkdemo://safepay/?r"}));
    const auto weChat = services::payments::WeChatKit::Shared().HandledURLs();
    ASSERT_EQ(weChat.size(), 2u);
    EXPECT_EQ(weChat[1].url, "wx0123456789abcdef://pay/?ret=0");
    EXPECT_EQ(weChat[0].delegate, &NativeGlue::WeiXinPayManager::sharedInstance());
    EXPECT_EQ(services::share::ShareKit::Shared().HandledURLs(),
              (std::vector<std::string>{"alisdkdemo://safepay/?r", "wx0123456789abcdef://pay/?ret=0"}));
    services::payments::WalletKit::Shared().Reset();
    services::payments::WeChatKit::Shared().Reset();
    services::share::ShareKit::Shared().Reset();
}

TEST_F(KolviAppControllerTest, NotificationsAreRepostedWithTheDelegateAsObject)
{
    std::vector<uikit::Notification> posted;
    // The delegate as object selects the posts, so one observer collects all five in the order
    // they were sent.
    const auto observer = uikit::NotificationCenter::Default().AddObserver(
        nullptr, "", &controller, [&posted](const uikit::Notification& note) { posted.push_back(note); });
    controller.DidReceiveLocalNotification(application, {"Your table is ready", {}});
    const uikit::UserInfo payload{{"aps", std::string("alert")}};
    controller.DidReceiveRemoteNotification(application, payload);
    std::vector<uikit::BackgroundFetchResult> results;
    // The fetch variant posts the same name as the plain one, which is why the remote notification
    // appears twice in the expected names.
    controller.DidReceiveRemoteNotificationWithFetchCompletion(
        application, payload, [&results](uikit::BackgroundFetchResult r) { results.push_back(r); });
    controller.DidRegisterForRemoteNotifications(application, {0xAB, 0xCD});
    controller.DidFailToRegisterForRemoteNotifications(application, "not allowed");
    uikit::NotificationCenter::Default().RemoveObserver(observer);

    std::vector<std::string> names;
    for (const uikit::Notification& note : posted)
        names.push_back(note.name);
    EXPECT_EQ(names, (std::vector<std::string>{"kKolviDidReceiveLocalNotification", "kKolviDidReceiveRemoteNotification",
                                               "kKolviDidReceiveRemoteNotification",
                                               "kKolviDidRegisterForRemoteNotificationsWithDeviceToken",
                                               "kKolviDidFailToRegisterForRemoteNotificationsWithError"}));
    // A fatal check, because the lines below index up to posted[4].
    ASSERT_EQ(posted.size(), 5u);
    EXPECT_EQ(std::any_cast<uikit::LocalNotification>(posted[0].userInfo.at("notification")).alertBody,
              "Your table is ready");
    EXPECT_EQ(std::any_cast<std::string>(posted[1].userInfo.at("aps")), "alert");
    EXPECT_EQ(std::any_cast<std::vector<uint8_t>>(posted[3].userInfo.at("deviceToken")),
              (std::vector<uint8_t>{0xAB, 0xCD}));
    EXPECT_EQ(std::any_cast<std::string>(posted[4].userInfo.at("error")), "not allowed");
    // The fetch ends with no new data.
    EXPECT_EQ(results, (std::vector<uikit::BackgroundFetchResult>{uikit::BackgroundFetchResult::NoData}));
    // Each is handed to the engine after it was posted.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"receivedLocalNotification Your table is ready",
                                                 "receivedRemoteNotification 1", "receivedRemoteNotification 1",
                                                 "registeredForRemoteNotifications 2",
                                                 "failedToRegisterForRemoteNotifications not allowed"}));
}

TEST_F(KolviAppControllerTest, QuitCallsTheQuitHandlerWhenOneIsSet)
{
    int quits = 0;
    controller.setQuitHandler([&quits] { ++quits; });
    // Execution continues after this call: with a handler set, ending the process is left to the
    // handler.
    ShellQuit();
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(GetShellState().appInactive);
}

TEST(KolviAppControllerDeathTest, QuitWithoutAHandlerEndsTheProcessWithStatusZero)
{
    // No controller exists in this test, so there is no handler to call and the process exits by
    // itself.
    EXPECT_EXIT(ShellQuit(), testing::ExitedWithCode(0), "");
}

// The demo bundle through the real shell and engine: after a few frames the scripts' quit
// request ends the engine, the quit handler stops the run loop, and the application still
// resigns, goes to the background and terminates without touching the stopped engine.
[[noreturn]] void RunDemoUntilTheScriptsQuit()
{
    uint64_t frames = 0;
    SetDisplayLinkFrameObserver([&frames](const DisplayLinkFrameReport& report) {
        // The counter moves only for drawn frames, since the first condition short-circuits. The
        // third drawn frame triggers the quit, and later ones do not repeat it.
        if (!report.drawn || ++frames != 3)
            return;
        // Set from inside a frame because the delegate exists only once the application has been
        // made. It must come before the quit request, as a quit without a handler would end the
        // process before the rest of the life cycle runs.
        KolviAppController::Shared()->setQuitHandler([] { uikit::RunLoop::Main().Stop(); });
        GetInputManager().SetShouldQuit(true);
    });
    const std::optional<int> status = RunDemoBundleInProcess();
    if (!status)
        std::_Exit(2);
    // The exit status tells the outcomes apart: 2 when the demo run gave no status, 3 when the
    // runtime is still initialized afterwards, otherwise the run's own status.
    std::exit(IsRuntimeInitialized() ? 3 : *status);
}

TEST(KolviAppControllerDeathTest, AfterTheScriptsQuitTheRestOfTheLifeCycleLeavesTheEngineAlone)
{
    EXPECT_EXIT(RunDemoUntilTheScriptsQuit(), testing::ExitedWithCode(0), "");
}

TEST(KolviAppControllerDeathTest, UncaughtExceptionIsLoggedWithItsTypeAndText)
{
    // What the runtime does with an exception that leaves a thread's function.
    const auto leaveUncaught = [] {
        ShellInit();
        try
        {
            throw std::runtime_error("the table is gone");
        }
        catch (...)
        {
            // Terminating inside the catch block keeps the exception current, so the handler
            // installed by ShellInit can still read its type and text.
            std::terminate();
        }
    };
    EXPECT_DEATH(leaveUncaught(), "Uncaught exception: std::runtime_error: the table is gone");
}

TEST(KolviAppControllerDeathTest, DebugBreakEndsTheProcessAtOnce)
{
    // EXPECT_DEATH accepts a signal or a non-zero exit status, so the test does not depend on how
    // the platform reports the break.
    EXPECT_DEATH(ShellDebugBreak(), "");
}

TEST(KolviAppController, MediaAuthorizationWithoutTheStatusQueryCountsAsAuthorized)
{
    // Each pair is a kind and its expected status. Kinds 1 and 2 give 1 (authorized); 0, -1 and 3,
    // just outside that range, give 2.
    const std::pair<int32_t, int32_t> cases[] = {{1, 1}, {2, 1}, {3, 2}, {0, 2}, {-1, 2}};
    for (const auto& [kind, status] : cases)
        EXPECT_EQ(ShellMediaAuthorizationStatus(kind), status) << kind;
}

class PluginAppController : public KolviAppController
{
};
// The registered name differs from the class name; the application finds the delegate by this
// string.
KOLVI_REGISTER_APPLICATION_DELEGATE(PluginAppController, "TestVideoPluginAppController");

TEST(KolviAppController, ARegisteredSubclassNamedAtLoadTimeBecomesTheDelegate)
{
    std::string error;
    auto usual = uikit::Application::CreateWithDelegateClass(g_AppControllerClassName, error);
    ASSERT_NE(usual, nullptr) << error;
    const auto& delegate = usual->Delegate();
    // typeid on the reference gives the delegate's exact type, where a dynamic_cast would also
    // accept a subclass.
    EXPECT_EQ(typeid(delegate), typeid(KolviAppController));
    EXPECT_EQ(KolviAppController::Shared(), &usual->Delegate());
    usual.reset();
    EXPECT_EQ(KolviAppController::Shared(), nullptr);

    // What a plugin's load-time hook does before process entry.
    const char* const usualName = g_AppControllerClassName;
    // The usual name is put back before the assertion below, so a failure there cannot leave the
    // plugin's name in place for later tests.
    g_AppControllerClassName = "TestVideoPluginAppController";
    auto replaced = uikit::Application::CreateWithDelegateClass(g_AppControllerClassName, error);
    g_AppControllerClassName = usualName;
    ASSERT_NE(replaced, nullptr) << error;
    EXPECT_NE(dynamic_cast<PluginAppController*>(&replaced->Delegate()), nullptr);
}

} // namespace
