/*
 * Checks the application's life cycle by comparing a shared text log with the exact sequence of
 * delegate calls expected. Recording delegates append to the log, registered names select which of
 * them an application gets, and the fixture empties the log before each test. Two tests run
 * ApplicationMain itself, one with a delegate that stops the main run loop and one with a name
 * nobody registered.
 */
#include "Host/UIKit/Application.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Host/UIKit/NotificationCenter.h"
#include "Host/UIKit/RunLoop.h"

namespace uikit
{
namespace
{

// The log lives outside the delegates, because the factories take no arguments to hand one in and
// ApplicationMain destroys its delegate before the test reads the calls.
std::vector<std::string>& CallLog()
{
    static std::vector<std::string> log;
    return log;
}

// Records every life-cycle call; its subclass below stands in for a plugin's replacement.
class RecordingDelegate : public ApplicationDelegate
{
public:
    bool WillFinishLaunching(Application&, const LaunchOptions&) override { return Log("willFinishLaunching"); }
    bool DidFinishLaunching(Application&, const LaunchOptions&) override { return Log("didFinishLaunching"); }
    void DidBecomeActive(Application&) override { Log("didBecomeActive"); }
    void WillResignActive(Application&) override { Log("willResignActive"); }
    void DidEnterBackground(Application&) override { Log("didEnterBackground"); }
    void WillEnterForeground(Application&) override { Log("willEnterForeground"); }
    void WillTerminate(Application&) override { Log("willTerminate"); }
    bool OpenURL(Application&, const std::string& url, const std::string& source, const std::string&) override
    {
        return Log("openURL " + url + " from " + source);
    }
    void DidReceiveLocalNotification(Application&, const LocalNotification& notification) override
    {
        Log("localNotification " + notification.alertBody);
    }
    // Only the number of payload entries is logged, which is enough to tell the deliveries in a
    // test apart: one entry gives "remoteNotification 1".
    void DidReceiveRemoteNotification(Application&, const UserInfo& payload) override
    {
        Log("remoteNotification " + std::to_string(payload.size()));
    }
    void DidRegisterForRemoteNotifications(Application&, const std::vector<uint8_t>& token) override
    {
        Log("registered " + std::to_string(token.size()));
    }
    void DidFailToRegisterForRemoteNotifications(Application&, const std::string& error) override
    {
        Log("registrationFailed " + error);
    }

protected:
    // Called by Log for the prefix, so a subclass changes the entries it records by overriding
    // this alone: "base willTerminate" becomes "replacement willTerminate".
    virtual std::string Name() const { return "base"; }
    bool Log(const std::string& call)
    {
        CallLog().push_back(Name() + " " + call);
        return true;
    }
};

class ReplacingDelegate : public RecordingDelegate
{
protected:
    std::string Name() const override { return "replacement"; }
};

// Stops the main run loop once active, so ApplicationMain returns.
class StoppingDelegate : public RecordingDelegate
{
public:
    void DidBecomeActive(Application& application) override
    {
        RecordingDelegate::DidBecomeActive(application);
        // Holds under ApplicationMain, which publishes the application before launching it; an
        // application made by the fixture is not shared.
        EXPECT_EQ(Application::Shared(), &application);
        // This callback runs inside Launch, before ApplicationMain enters Run, so the stop is
        // posted as work for the loop to carry out once it is running.
        RunLoop::Main().Post([] { RunLoop::Main().Stop(); });
    }
};

// These run during static initialisation, before a test asks for a name. The macro builds a
// constant's name from the class, so a class can be registered this way just once in this
// namespace.
KOLVI_REGISTER_APPLICATION_DELEGATE(RecordingDelegate, "TestAppController");
KOLVI_REGISTER_APPLICATION_DELEGATE(ReplacingDelegate, "TestPluginAppController");
KOLVI_REGISTER_APPLICATION_DELEGATE(StoppingDelegate, "TestStoppingAppController");

class ApplicationTest : public ::testing::Test
{
protected:
    // The log is static and would otherwise carry calls over from an earlier test in the same
    // process.
    void SetUp() override { CallLog().clear(); }

    // Gives an application that is not yet launched, so the log is still empty and the test
    // decides when the first callback happens.
    std::unique_ptr<Application> Make(const std::string& className = "TestAppController")
    {
        std::string error;
        auto application = Application::CreateWithDelegateClass(className, error);
        EXPECT_TRUE(application) << error;
        return application;
    }
};

TEST_F(ApplicationTest, DelegateIsMadeFromItsRegisteredClassName)
{
    auto application = Make();
    application->Launch();
    EXPECT_EQ(CallLog().front(), "base willFinishLaunching");
}

TEST_F(ApplicationTest, ASubclassRegisteredUnderAnotherNameReplacesTheDelegate)
{
    auto application = Make("TestPluginAppController");
    application->Launch();
    EXPECT_NE(dynamic_cast<RecordingDelegate*>(&application->Delegate()), nullptr);
    EXPECT_EQ(CallLog().front(), "replacement willFinishLaunching");
}

TEST_F(ApplicationTest, UnknownDelegateClassGivesAnErrorText)
{
    std::string error;
    EXPECT_EQ(Application::CreateWithDelegateClass("NoSuchController", error), nullptr);
    EXPECT_EQ(error, "Application delegate class \"NoSuchController\" is not registered");
}

TEST_F(ApplicationTest, LifeCycleFollowsThePlatformOrder)
{
    auto application = Make();
    EXPECT_TRUE(application->Launch());
    EXPECT_EQ(application->State(), ApplicationState::Active);
    EXPECT_TRUE(application->ResignActive());
    EXPECT_EQ(application->State(), ApplicationState::Inactive);
    EXPECT_TRUE(application->BecomeActive());
    EXPECT_TRUE(application->EnterBackground()); // resigns first
    EXPECT_EQ(application->State(), ApplicationState::Background);
    EXPECT_TRUE(application->EnterForeground());
    EXPECT_EQ(application->State(), ApplicationState::Active);
    EXPECT_TRUE(application->Terminate()); // resigns first
    // Launch adds three entries, and the later resign and activation one each. Backgrounding and
    // foregrounding from Active add two each, as does Terminate, for eleven in all.
    EXPECT_EQ(CallLog(), (std::vector<std::string>{
                             "base willFinishLaunching", "base didFinishLaunching", "base didBecomeActive",
                             "base willResignActive", "base didBecomeActive", "base willResignActive",
                             "base didEnterBackground", "base willEnterForeground", "base didBecomeActive",
                             "base willResignActive", "base willTerminate"}));
}

TEST_F(ApplicationTest, EveryTransitionIsPostedAfterTheDelegateHeardIt)
{
    auto application = Make();
    const char* const names[] = {
        kApplicationDidFinishLaunchingNotification, kApplicationDidBecomeActiveNotification,
        kApplicationWillResignActiveNotification,   kApplicationDidEnterBackgroundNotification,
        kApplicationWillEnterForegroundNotification, kApplicationWillTerminateNotification,
    };
    // Its address alone identifies the six registrations, so one RemoveObserver call ends them;
    // the value is unused. That call is needed because the default centre lives on after the test.
    int observer = 0;
    for (const char* name : names)
        NotificationCenter::Default().AddObserver(&observer, name, application.get(), [](const Notification& posted) {
            CallLog().push_back("posted " + posted.name);
        });
    application->Launch();
    application->EnterBackground();
    application->EnterForeground();
    application->Terminate();
    NotificationCenter::Default().RemoveObserver(&observer);
    // Nine delegate calls and eight posts: WillFinishLaunching has no notification of its own, and
    // the finish-launching post comes before the activation.
    EXPECT_EQ(CallLog(), (std::vector<std::string>{
                             "base willFinishLaunching", "base didFinishLaunching",
                             "posted UIApplicationDidFinishLaunchingNotification", "base didBecomeActive",
                             "posted UIApplicationDidBecomeActiveNotification", "base willResignActive",
                             "posted UIApplicationWillResignActiveNotification", "base didEnterBackground",
                             "posted UIApplicationDidEnterBackgroundNotification", "base willEnterForeground",
                             "posted UIApplicationWillEnterForegroundNotification", "base didBecomeActive",
                             "posted UIApplicationDidBecomeActiveNotification", "base willResignActive",
                             "posted UIApplicationWillResignActiveNotification", "base willTerminate",
                             "posted UIApplicationWillTerminateNotification"}));
}

TEST_F(ApplicationTest, TransitionsThatDoNotApplyCallNothing)
{
    auto application = Make();
    struct Case
    {
        const char* what;
        // The transitions listed below take no arguments and return bool, so one member pointer
        // type covers them; Launch takes options and is checked separately.
        bool (Application::*transition)();
    };
    // Before launch nothing but the launch applies.
    for (const Case& step : {Case{"become active", &Application::BecomeActive}, Case{"resign", &Application::ResignActive},
                             Case{"background", &Application::EnterBackground}, Case{"terminate", &Application::Terminate}})
        EXPECT_FALSE(((*application).*step.transition)()) << step.what;
    EXPECT_TRUE(CallLog().empty());

    application->Launch();
    CallLog().clear();
    EXPECT_FALSE(application->Launch());
    EXPECT_FALSE(application->BecomeActive());
    // The application is Active, so the move from Background is refused and the && in
    // EnterForeground keeps BecomeActive from being tried.
    EXPECT_FALSE(application->EnterForeground());
    application->EnterBackground();
    CallLog().clear();
    // Already in the background, so both the inner resign and the move from Inactive are refused.
    EXPECT_FALSE(application->EnterBackground());
    EXPECT_FALSE(application->ResignActive());
    EXPECT_TRUE(CallLog().empty());

    EXPECT_TRUE(application->Terminate()); // from the background: no resign
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"base willTerminate"}));
    // State() still says Background here, so it is the terminated flag that refuses this move.
    EXPECT_FALSE(application->EnterForeground());
    EXPECT_FALSE(application->Terminate());
}

TEST_F(ApplicationTest, OpenedURLsAreRecordedAndIncomingURLsReachTheDelegate)
{
    auto application = Make();
    // OpenURL records the request without asking whether the application is running, so it works
    // before launch, unlike DeliverOpenURL below.
    EXPECT_TRUE(application->OpenURL("https://example.invalid/pay"));
    EXPECT_EQ(application->OpenedURLs(), (std::vector<std::string>{"https://example.invalid/pay"}));

    EXPECT_FALSE(application->DeliverOpenURL("game://a", "", "")); // not launched yet
    application->Launch();
    EXPECT_TRUE(application->DeliverOpenURL("game://a", "com.example.wallet", ""));
    EXPECT_EQ(CallLog().back(), "base openURL game://a from com.example.wallet");
}

TEST_F(ApplicationTest, NotificationsReachTheDelegateWhileRunning)
{
    auto application = Make();
    EXPECT_FALSE(application->DeliverLocalNotification({"early", {}}));
    application->Launch();
    CallLog().clear();
    EXPECT_TRUE(application->DeliverLocalNotification({"Your table is ready", {}}));
    EXPECT_TRUE(application->DeliverRemoteNotification({{"aps", std::string("x")}}));
    std::vector<BackgroundFetchResult> results;
    // A completion selects the fetch callback, which RecordingDelegate does not override. The
    // inherited one forwards the two-entry payload, giving "remoteNotification 2", and then calls
    // the completion with NoData.
    EXPECT_TRUE(application->DeliverRemoteNotification(
        {{"aps", std::string("x")}, {"badge", 2}}, [&results](BackgroundFetchResult result) { results.push_back(result); }));
    EXPECT_TRUE(application->DeliverRemoteNotificationRegistration({1, 2, 3}));
    EXPECT_TRUE(application->DeliverRemoteNotificationRegistrationFailure("no network"));
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"base localNotification Your table is ready", "base remoteNotification 1",
                                                   "base remoteNotification 2", "base registered 3",
                                                   "base registrationFailed no network"}));
    // A delegate without its own fetch handling ends the fetch with no new data.
    EXPECT_EQ(results, (std::vector<BackgroundFetchResult>{BackgroundFetchResult::NoData}));
}

TEST_F(ApplicationTest, ApplicationMainLaunchesRunsTheMainLoopThenBackgroundsAndTerminates)
{
    EXPECT_EQ(ApplicationMain("TestStoppingAppController"), 0);
    // There is one resign only, because Terminate finds the application already in the background.
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"base willFinishLaunching", "base didFinishLaunching",
                                                   "base didBecomeActive", "base willResignActive",
                                                   "base didEnterBackground", "base willTerminate"}));
    EXPECT_EQ(Application::Shared(), nullptr);
}

TEST_F(ApplicationTest, ApplicationMainWithAnUnknownDelegateReturnsOne)
{
    ::testing::internal::CaptureStderr();
    // ApplicationMain returns before setting the shared pointer or entering the run loop, so
    // nothing has to stop it. The newline in the printed text is added by ApplicationMain and is
    // not part of the error.
    EXPECT_EQ(ApplicationMain("NoSuchController"), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Application delegate class \"NoSuchController\" is not registered\n");
    EXPECT_TRUE(CallLog().empty());
}

} // namespace
} // namespace uikit
