// The interstitial wrapper's life: it loads at once, presents from its controller, reloads after
// a failure always and after an unload or a finished advertisement only when it reloads
// automatically (the latter on the main run loop's next pass), and a reload queued before the
// wrapper goes away does nothing. While shown it pauses the engine when the game view disappears
// and resumes it when the view returns, and its delegate raises the script events and prints
// failures.
#include "Classes/KolviInterstitialAd.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Host/UIKit/NotificationCenter.h"
#include "Host/UIKit/RunLoop.h"
#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Player/Initialization/PlayerPause.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Player/Settings/PlayerManagerClasses.h"
#include "Runtime/Player/iOS/PlatformCallbacks.h"
#include "Runtime/Player/iOS/ShellFunctions.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Testing/ScriptMessageBridgeDouble.h"
#include "Testing/ScriptingTwinDouble.h"

namespace
{
// Names of the script methods called so far, in call order. The bodies registered in the fixture
// append to it, and both the fixture's constructor and DeliverFrame empty it, so a test sees only
// its own events.
std::vector<std::string> g_Fired;

// An engine that can pause (its build settings exist) and the script class that receives the
// interstitial events.
class InterstitialEngineTest : public ::testing::Test
{
protected:
    InterstitialEngineTest()
    {
        // Drains event flags an earlier test may have left raised. The clear comes after it,
        // because the delivery itself could still add names to the list.
        DeliverPlatformCallbacks();
        g_Fired.clear();
        m_BuildSettings = CreateObject<BuildSettings>(kMemBaseObject);
        SetManagerAt(kBuildSettingsSlot, m_BuildSettings);
        SetPlayerPauseStateDirectly(kPlayerRunning);
        ScriptMessageBridgeDouble::Class& ad =
            m_Bridge.AddClass(kEngineScriptAssembly, "KolviEngine.iOS", "ADInterstitialAd", nullptr);
        // Each body captures only the pointer to its name. That stays valid after the loop because
        // the names are string literals, which live as long as the program.
        for (const char* name : {"FireInterstitialWasLoaded", "FireInterstitialWasViewed"})
        {
            ScriptMessageBridgeDouble::Method& method = ad.methods.emplace_back();
            method.name = name;
            method.parameterCount = 0;
            method.body = [name] { g_Fired.push_back(name); };
        }
    }
    ~InterstitialEngineTest() override
    {
        // Puts the shared player state back for the next test. The slot is emptied before the
        // settings are destroyed, so it never points at a dead object; the environment still
        // exists here, since members are destroyed only after this body.
        SetPlayerPauseStateDirectly(kPlayerRunning);
        SetManagerAt(kBuildSettingsSlot, nullptr);
        Object::DestroySingle(m_BuildSettings);
    }
    // Plays the part of one frame's delivery and hands over what it fired. The exchange leaves the
    // list empty, so a second call right after reports only what was raised in between.
    static std::vector<std::string> DeliverFrame()
    {
        DeliverPlatformCallbacks();
        return std::exchange(g_Fired, {});
    }
    // The tests check the pause state straight after posting, so they rely on the observers having
    // run by the time Post returns.
    static void Post(const char* notification) { uikit::NotificationCenter::Default().Post(notification, nullptr); }

    // The declaration order matters: the bridge is built on the twins, so they must come before
    // it. Destruction runs in reverse, and the environment goes last.
    ObjectModelEnvironment m_Environment{&RegisterPlayerManagerClasses};
    ScriptingTwinDouble m_Twins;
    ScriptMessageBridgeDouble m_Bridge{m_Twins};
    BuildSettings* m_BuildSettings = nullptr;
};

TEST_F(InterstitialEngineTest, TheEngineIsPausedWhileTheAdvertisementCoversTheGameView)
{
    KolviInterstitialAd ad(std::make_shared<uikit::ViewController>(), true);
    Post(kKolviViewDidDisappear);
    EXPECT_EQ(GetPlayerPause(), kPlayerRunning) << "not listening before it is shown";

    ad.show();
    Post(kKolviViewDidDisappear);
    EXPECT_EQ(GetPlayerPause(), kPlayerPausedByApplication);
    Post(kKolviViewWillAppear);
    EXPECT_EQ(GetPlayerPause(), kPlayerRunning);
    // The game view is back: the wrapper listens no more.
    Post(kKolviViewDidDisappear);
    EXPECT_EQ(GetPlayerPause(), kPlayerRunning);

    // Shown again, it listens again.
    ad.show();
    Post(kKolviViewDidDisappear);
    EXPECT_EQ(GetPlayerPause(), kPlayerPausedByApplication);
    Post(kKolviViewWillAppear);
    EXPECT_EQ(GetPlayerPause(), kPlayerRunning);
}

TEST_F(InterstitialEngineTest, TheDelegateRaisesTheLoadedAndViewedEventsForTheNextFrame)
{
    KolviInterstitialAd ad(std::make_shared<uikit::ViewController>(), false);
    // The delegate methods are called by hand, standing in for the platform, with the wrapper's
    // own interstitial as the argument.
    ad.interstitialAdDidLoad(*ad.interstitial());
    EXPECT_TRUE(g_Fired.empty()) << "delivered by the frame, not inside the delegate";
    EXPECT_EQ(DeliverFrame(), std::vector<std::string>{"FireInterstitialWasLoaded"});

    ad.show();
    EXPECT_TRUE(ad.interstitialAdActionShouldBegin(*ad.interstitial(), true)) << "the action is always allowed";
    EXPECT_TRUE(ad.interstitialAdActionShouldBegin(*ad.interstitial(), false));
    // The event is a raised flag and not a count, so two actions before one delivery give one
    // call. The delivery also lowers the flag, which is why the next frame fires nothing.
    EXPECT_EQ(DeliverFrame(), std::vector<std::string>{"FireInterstitialWasViewed"}) << "twice in a frame: once";
    EXPECT_TRUE(DeliverFrame().empty());
    Post(kKolviViewWillAppear);
}

TEST_F(InterstitialEngineTest, AFailureIsPrintedWithItsDescriptionAndRaisesNoEvent)
{
    KolviInterstitialAd ad(std::make_shared<uikit::ViewController>(), false);
    ad.show();
    // The capture spans just the failure call, so the comparison below can demand the exact
    // output, line end included.
    testing::internal::CaptureStdout();
    ad.interstitialAdDidFail(*ad.interstitial(), "The operation couldn't be completed. (no fill)");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ADInterstitialAd error: The operation couldn't be completed. (no fill)\n");
    ASSERT_NE(ad.interstitial(), nullptr);
    // The old interstitial was presented by show(), so an empty presentedFrom proves a
    // replacement. Comparing addresses would not, since a new object may reuse the old one's
    // memory.
    EXPECT_EQ(ad.interstitial()->presentedFrom, nullptr) << "a new interstitial, not yet shown";
    EXPECT_TRUE(DeliverFrame().empty());
    Post(kKolviViewWillAppear);
}

// The tests from here on use no fixture: they have no build settings and no script class, and
// check only the wrapper, its interstitial and the run loop.
TEST(KolviInterstitialAd, LoadsAtOnceAndPresentsFromItsController)
{
    auto controller = std::make_shared<uikit::ViewController>();
    KolviInterstitialAd ad(controller, true);
    ASSERT_NE(ad.interstitial(), nullptr);
    EXPECT_EQ(ad.interstitial()->delegate, &ad);
    ad.show();
    EXPECT_EQ(ad.interstitial()->presentedFrom, controller.get());
}

TEST(KolviInterstitialAd, ReloadsByItsAutoReloadSetting)
{
    struct ReloadCase
    {
        const char* name;
        bool autoReload;
        // A plain function pointer, so the lambdas in the table capture nothing. They get the
        // wrapper as an argument because the loop builds a fresh one for each row.
        void (*event)(KolviInterstitialAd& ad);
        bool loadedAfter;
    };
    // The two unload rows differ only in autoReload, so their opposite results come from that
    // setting alone. The failure row has it off and still expects a new interstitial.
    const ReloadCase cases[] = {
        {"a failure reloads even without auto-reload", false,
         [](KolviInterstitialAd& ad) { ad.interstitialAdDidFail(*ad.interstitial(), "no fill"); }, true},
        {"an unload reloads with auto-reload", true,
         [](KolviInterstitialAd& ad) { ad.interstitialAdDidUnload(*ad.interstitial()); }, true},
        {"an unload without auto-reload leaves none", false,
         [](KolviInterstitialAd& ad) { ad.interstitialAdDidUnload(*ad.interstitial()); }, false},
    };
    for (const ReloadCase& reload : cases)
    {
        SCOPED_TRACE(reload.name);
        KolviInterstitialAd ad(std::make_shared<uikit::ViewController>(), reload.autoReload);
        // Shown first so that the old interstitial has a presenting controller, which the check
        // for a new one below depends on.
        ad.show();
        reload.event(ad);
        // An assertion and not an expectation: it leaves the test when a wanted interstitial is
        // missing, before the dereference below.
        ASSERT_EQ(ad.interstitial() != nullptr, reload.loadedAfter);
        if (reload.loadedAfter)
        {
            EXPECT_EQ(ad.interstitial()->presentedFrom, nullptr) << "a new interstitial, not yet shown";
        }
    }
}

TEST(KolviInterstitialAd, AFinishedAdvertisementReloadsOnTheNextPass)
{
    // Runs whatever earlier tests left on the shared main run loop, so the pass counts expected
    // below, 0 and then 1, cover this test's work alone.
    uikit::RunLoop::Main().RunUntilIdle();
    KolviInterstitialAd ad(std::make_shared<uikit::ViewController>(), true);
    ad.interstitialAdActionDidFinish(*ad.interstitial());
    EXPECT_EQ(uikit::RunLoop::Main().RunUntilIdle(), 0u) << "nothing queued before it was shown";

    ad.show();
    ad.interstitialAdActionDidFinish(*ad.interstitial());
    EXPECT_NE(ad.interstitial()->presentedFrom, nullptr) << "not yet: the reload waits for the run loop";
    uikit::RunLoop::Main().RunUntilIdle();
    ASSERT_NE(ad.interstitial(), nullptr);
    EXPECT_EQ(ad.interstitial()->presentedFrom, nullptr) << "a new interstitial";

    // Held by a raw pointer because ShellDestroyInterstitial ends its life, while its reload is
    // still queued.
    auto* leaving = new KolviInterstitialAd(std::make_shared<uikit::ViewController>(), true);
    leaving->show();
    leaving->interstitialAdActionDidFinish(*leaving->interstitial());
    ShellDestroyInterstitial(leaving);
    // The count of 1 shows the queued reload was not withdrawn. It still runs after the wrapper is
    // gone, and the shared m_Alive flag, cleared by the destructor, is what stops it from touching
    // the destroyed object.
    EXPECT_EQ(uikit::RunLoop::Main().RunUntilIdle(), 1u) << "the queued reload runs and does nothing";
}
} // namespace
