/*
 * Drives the app controller's launch, rendering interface selection and frame loop against a
 * recording engine, then compares the engine calls, platform requests and assertions with expected
 * lists. The selection tests swap in a platform that logs each request and can pretend that Metal
 * is missing or has no device. The frame tests repaint or tick the display link by hand. Much of
 * the state involved is process-wide (the selection, the shell state, the shared services, the
 * present counters), so tests reset it, or compare differences, to stay independent of the order
 * they run in.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Classes/Kolvi/DisplayManager.h"
#include "Classes/KolviAppController.h"
#include "Classes/RecordingEngine.h"
#include "Classes/RenderingPlatform.h"
#include "Classes/ShellAssert.h"
#include "Host/Metal/Metal.h"
#include "Classes/iPhone_Sensors.h"
#include "Game/Platform/Pay/PaymentSettings.h"
#include "Game/Platform/Public/IosPlatformUtil.h"
#include "Game/Platform/Public/NativeServices.h"
#include "Host/Services/ShareKit.h"
#include "Host/Services/StoreKit.h"
#include "Runtime/Files/ApplicationFolders.h"
#include "Host/EAGL/DisplayLink.h"
#include "Host/UIKit/RunLoop.h"
#include "Host/EAGL/EAGLTestEnvironment.h"
#include "Runtime/Player/iOS/PlatformQueries.h"
#include "Runtime/Player/iOS/ShellFunctions.h"

namespace
{

// Real OpenGL ES contexts, and a Metal framework that may or may not be there and may or may not
// give a device; every request is recorded.
class FakeRenderingPlatform : public RenderingPlatform
{
public:
    std::shared_ptr<EAGLContext> CreateContext(EAGLRenderingAPI api) override
    {
        contextRequests.push_back(api);
        return RenderingPlatform::CreateContext(api);
    }
    void* LoadFramework(const char* path) override
    {
        // Recorded before the outcome is known, so a failed load counts too: with the framework
        // absent the table below expects one load and no unload.
        loadedPaths.push_back(path);
        // The member's address serves as the handle, which lets UnloadFramework check that it gets
        // back exactly what was handed out.
        return metalFrameworkPresent ? &framework : nullptr;
    }
    void UnloadFramework(void* unloaded) override
    {
        EXPECT_EQ(unloaded, &framework);
        ++unloads;
    }
    void* FindFunction(const char* name) override
    {
        foundNames.push_back(name);
        // A function is found in both cases. The missing device shows only when the function is
        // called and returns null, so the selection has to check the call's result and not just
        // the lookup.
        return metalDeviceAvailable ? reinterpret_cast<void*>(&CreateDevice) : reinterpret_cast<void*>(&CreateNoDevice);
    }

    bool metalFrameworkPresent = false;
    bool metalDeviceAvailable = false;
    std::vector<EAGLRenderingAPI> contextRequests;
    std::vector<std::string> loadedPaths;
    std::vector<std::string> foundNames;
    int unloads = 0;

private:
    static void* CreateDevice()
    {
        // Static because the caller receives the address of the reference itself, which must stay
        // valid after this function returns.
        static mtl::DeviceRef device = std::make_shared<mtl::Device>();
        return &device;
    }
    static void* CreateNoDevice() { return nullptr; }
    int framework = 0;
};

class RenderingSelectionTest : public EAGLTestEnvironment
{
protected:
    RenderingSelectionTest() : m_Engine(RecordingEngine::Entries())
    {
        // Starts from an empty call list. The launch test checks calls by index from 0, so entries
        // left by an earlier test would shift them.
        RecordingEngine::Get() = RecordingEngine();
        // The selection outlives a controller, and selecting while one is already made asserts
        // instead of choosing.
        ResetRenderingSelection();
        RenderingPlatform::Set(&platform);
    }
    ~RenderingSelectionTest() override
    {
        // Must happen while the platform member still exists: members are destroyed after this
        // body, and the registered pointer would then dangle.
        RenderingPlatform::Set(nullptr);
        ResetRenderingSelection();
    }

    FakeRenderingPlatform platform;
    // Its constructor makes it the controller that KolviAppController::Shared() returns, and its
    // destructor withdraws it.
    KolviAppController controller;

private:
    ScopedShellEngineEntries m_Engine;
};

TEST_F(RenderingSelectionTest, LaunchHandsTheLaunchOptionsNotificationsToTheEngineFirst)
{
    RecordingEngine::Get().renderingAPIs = {2};
    // The recording engine has no orientation for the UI built after the engine's start.
    ShellAssertionRecorder assertions;
    uikit::Application application(nullptr);
    const uikit::LaunchOptions options{
        {uikit::kLaunchOptionsLocalNotificationKey, uikit::LocalNotification{"Your table is ready", {}}},
        {uikit::kLaunchOptionsRemoteNotificationKey, uikit::UserInfo{{"aps", uikit::UserInfo{}}, {"room", 5}}}};
    EXPECT_TRUE(controller.DidFinishLaunching(application, options));
    // The launch initializes the display manager, which is not owned by the controller and so has
    // to be removed separately.
    DisplayManager::DestroyForTests();
    const std::vector<std::string>& calls = RecordingEngine::Get().calls;
    // Stops the test here if calls are missing, as the indexing below would read past the end.
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[0], "receivedLocalNotification Your table is ready");
    EXPECT_EQ(calls[1], "receivedRemoteNotification 2");
    // A prefix test: rfind from position 0 can match only at the start. The rest of the line is
    // left open because the launch passes the bundle's path to this call.
    EXPECT_EQ(calls[2].rfind("initNoGraphics", 0), 0u);
}

TEST_F(RenderingSelectionTest, LaunchEndsByStartingTheNativeServicesFromTheSandboxsSettings)
{
    RecordingEngine::Get().renderingAPIs = {2};
    ShellAssertionRecorder assertions;
    const std::string library = testing::TempDir() + "/shell_services_home/Library";
    // Clears what an earlier run may have left, so the settings written below are the only ones in
    // the folder.
    std::filesystem::remove_all(library);
    std::filesystem::create_directories(library);
    const std::string previousLibrary = GetLibraryFolderPath();
    SetLibraryFolderPath(library);
    // The temporary stream is closed at the end of this statement, so the settings are on disk
    // before the launch reads them.
    std::ofstream(NativeGlue::ServiceSettingsPath()) << "wechatAppId = wx0123456789abcdef\nshare.appKey = 1a2b\n";
    services::share::ShareKit::Shared().Reset();
    services::storekit::Store::Shared().Reset();
    // Queued before the launch with no observer registered by this test. T1 can be finished only
    // if the launch itself registers one, which the check on the finished identifiers relies on.
    services::storekit::Store::Shared().UpdateTransactions(
        {{"T1", "com.kolvi.coins6", services::storekit::TransactionState::Restored, 0}});

    uikit::Application application(nullptr);
    EXPECT_TRUE(controller.DidFinishLaunching(application, {}));
    DisplayManager::DestroyForTests();
    // Restored before the checks, because a failing ASSERT leaves the test at once and would skip
    // it.
    SetLibraryFolderPath(previousLibrary);

    EXPECT_EQ(NativeGlue::PaymentSettings::Current().wechatAppId, "wx0123456789abcdef");
    const auto registrations = services::share::ShareKit::Shared().Registrations();
    ASSERT_EQ(registrations.size(), 1u);
    EXPECT_EQ(registrations[0].appKey, "1a2b");
    EXPECT_EQ(registrations[0].wechatAppId, "wx0123456789abcdef");
    EXPECT_EQ(NativeGlue::IosPlatformUtil::sharedInstance().RootViewController(), controller.rootViewController());
    EXPECT_EQ(services::storekit::Store::Shared().FinishedTransactionIdentifiers(), (std::vector<std::string>{"T1"}))
        << "the store's observer is registered during launch";
    services::share::ShareKit::Shared().Reset();
    services::storekit::Store::Shared().Reset();
    NativeGlue::PaymentSettings::Set({});
}

// One row of the selection table: the engine's allowed codes in order of preference and the
// simulated system come first, then the expected choice and the requests made on the way to it.
struct SelectionCase
{
    const char* name;
    std::vector<int32_t> allowed;
    const char* systemVersion;
    bool metalFrameworkPresent;
    bool metalDeviceAvailable;
    int32_t selected;
    std::vector<EAGLRenderingAPI> contextRequests;
    // How often the Metal framework is expected to be requested, whether or not it loads.
    size_t metalLoads;
    int unloads;
};

TEST_F(RenderingSelectionTest, TakesTheFirstAllowedInterfaceThatWorks)
{
    // For example, the row with codes 4 and 2 on 9.1, with the framework but no device: Metal is
    // loaded once, its device function returns null, the framework is unloaded once, and code 2
    // then succeeds with a single OpenGL ES 2 context request.
    const SelectionCase cases[] = {
        {"OpenGL ES 3 first", {3, 2}, "9.1", false, false, 3, {kEAGLRenderingAPIOpenGLES3}, 0, 0},
        {"OpenGL ES 3 below 7.0 is skipped without a context", {3, 2}, "6.1", false, false, 2,
         {kEAGLRenderingAPIOpenGLES2}, 0, 0},
        {"Metal without a device unloads the framework", {4, 2}, "9.1", true, false, 2, {kEAGLRenderingAPIOpenGLES2},
         1, 1},
        {"Metal without the framework", {4, 2}, "9.1", false, false, 2, {kEAGLRenderingAPIOpenGLES2}, 1, 0},
        {"Metal below 8.0 is not looked for", {4, 2}, "7.1", true, true, 2, {kEAGLRenderingAPIOpenGLES2}, 0, 0},
        {"Metal with a device", {4, 2}, "9.1", true, true, 4, {}, 1, 0},
        {"unknown codes are skipped", {7, 2}, "9.1", false, false, 2, {kEAGLRenderingAPIOpenGLES2}, 0, 0},
    };
    for (const SelectionCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ResetRenderingSelection();
        // Assigning in place clears the records and counters while the object keeps its address,
        // so the pointer registered in the fixture's constructor stays valid.
        platform = FakeRenderingPlatform();
        platform.metalFrameworkPresent = c.metalFrameworkPresent;
        platform.metalDeviceAvailable = c.metalDeviceAvailable;
        RecordingEngine::Get().renderingAPIs = c.allowed;
        SetOSVersionFlags(c.systemVersion);

        controller.selectRenderingAPI();
        EXPECT_EQ(controller.renderingAPI(), c.selected);
        EXPECT_EQ(KolviSelectedRenderingAPI(), c.selected);
        EXPECT_EQ(platform.contextRequests, c.contextRequests);
        // The vector holds metalLoads copies of the path, so a count of 0 expects an empty list.
        EXPECT_EQ(platform.loadedPaths,
                  std::vector<std::string>(c.metalLoads, "/System/Library/Frameworks/Metal.framework"));
        // The device function is looked for only in a framework that loaded.
        EXPECT_EQ(platform.foundNames, std::vector<std::string>(c.metalLoads && c.metalFrameworkPresent ? 1 : 0,
                                                                "MTLCreateSystemDefaultDevice"));
        EXPECT_EQ(platform.unloads, c.unloads);
        // The context of the interface that worked is kept for the engine.
        EXPECT_EQ(ShellEAGLContext() != nullptr, c.selected != kKolviRenderingAPIMetal);
    }
    // The engine is asked with room for three.
    EXPECT_EQ(RecordingEngine::Get().calls.back(), "getRenderingAPIs 3");
}

TEST_F(RenderingSelectionTest, SelectingTwiceAssertsAndKeepsTheFirstChoice)
{
    SetOSVersionFlags("9.1");
    RecordingEngine::Get().renderingAPIs = {2};
    controller.selectRenderingAPI();
    // Created after the first selection, so it collects only what the second one raises.
    ShellAssertionRecorder recorder;
    // A selection that really ran again would now pick OpenGL ES 3 and request a second context.
    // The checks below would notice both.
    RecordingEngine::Get().renderingAPIs = {3};
    controller.selectRenderingAPI();
    EXPECT_EQ(recorder.Messages(), (std::vector<std::string>{"[KolviAppController selectRenderingApi] called twice"}));
    EXPECT_EQ(controller.renderingAPI(), kKolviRenderingAPIOpenGLES2);
    EXPECT_EQ(platform.contextRequests.size(), 1u);
}

TEST_F(RenderingSelectionTest, AskingBeforeSelectingOrWhenNothingWorkedAsserts)
{
    ShellAssertionRecorder recorder;
    EXPECT_EQ(controller.renderingAPI(), kKolviRenderingAPINone);
    // Too old for either code: as the table above shows, OpenGL ES 3 needs 7.0 and Metal 8.0.
    // Nothing is left to try, so no context is requested.
    SetOSVersionFlags("6.0");
    RecordingEngine::Get().renderingAPIs = {3, 4};
    controller.selectRenderingAPI();
    EXPECT_EQ(controller.renderingAPI(), kKolviRenderingAPINone);
    EXPECT_TRUE(platform.contextRequests.empty());
    // One message for each of the two renderingAPI() calls. The failed selection adds none of its
    // own.
    EXPECT_EQ(recorder.Messages(),
              (std::vector<std::string>(
                  2, "[KolviAppController renderingAPI] called before [KolviAppController selectRenderingApi]")));
}

TEST(FrameInterval, FollowsTheTargetFrameRate)
{
    // The target frame rate as the engine hands it to the display link, and the interval.
    const std::pair<int32_t, int32_t> cases[] = {{-1, 2}, {0, 2},  {120, 1}, {60, 1}, {45, 1},
                                                 {30, 2}, {25, 2}, {20, 3},  {1, 60}};
    // The expected values fit 60 divided by the target, rounded down: 45 gives 1, 25 gives 2, 20
    // gives 3. A target of 120 gives 1 rather than 0, and -1 and 0 give the same interval as 30.
    for (const auto& [target, interval] : cases)
        EXPECT_EQ(FrameIntervalForFrameRate(ClampDisplayLinkFrameRate(target)), interval) << target;
    // Below one frame per second the link fires at every refresh.
    EXPECT_EQ(FrameIntervalForFrameRate(0), 1);
    EXPECT_EQ(FrameIntervalForFrameRate(-5), 1);
    // Above 60 the division would give 0, so the interval is held at 1.
    EXPECT_EQ(FrameIntervalForFrameRate(240), 1);
}

class FrameLoopTest : public RecordingEngineTest
{
protected:
    // The link's timer on the main run loop must not fire once the test is over.
    void TearDown() override
    {
        // Null in tests that never create a link.
        if (controller.displayLink())
            controller.displayLink()->Invalidate();
        RecordingEngineTest::TearDown();
        DisplayManager::DestroyForTests();
    }

    KolviAppController controller;
};

TEST_F(FrameLoopTest, DisplayLinkTakesTheEnginesTargetFrameRate)
{
    // Set before the link is created, since the interval is checked right after creation: 30
    // frames per second gives 2.
    RecordingEngine::Get().targetFrameRate = 30;
    controller.createDisplayLink();
    ASSERT_NE(controller.displayLink(), nullptr);
    EXPECT_EQ(controller.displayLink()->GetFrameInterval(), 2);
    EXPECT_FALSE(controller.displayLink()->IsPaused());
}

TEST_F(FrameLoopTest, FrameRunsTheEngineInOrder)
{
    RepaintFrame();
    EXPECT_EQ(Calls(),
              (std::vector<std::string>{"inputProcess", "startFrameRendering", "playerLoop", "endFrameRendering"}));
}

TEST_F(FrameLoopTest, EveryRefreshOnSeveralProcessorsHandlesPendingInputAtTheFrameEnd)
{
    ResetRenderingSelection();
    struct Case
    {
        int32_t framesPerSecond;
        bool accepts;
    };
    // One processor never accepts input between frames.
    const bool severalProcessors = ShellProcessorCount() > 1;
    // With several processors, 60 and 0 accept input at the end of a frame and 30 does not. With
    // one processor all three rows expect false.
    for (const Case c : {Case{60, severalProcessors}, Case{0, severalProcessors}, Case{30, false}})
    {
        SCOPED_TRACE(c.framesPerSecond);
        controller.callbackFramerateChange(c.framesPerSecond);
        EXPECT_EQ(AcceptsInputEachFrame(), c.accepts);
        bool handled = false;
        // The event refers to a local of this iteration, so it has to run before the iteration
        // ends. The RunUntilIdle below ensures that, and also shows that input not accepted in the
        // frame is delayed, not lost.
        uikit::RunLoop::Main().PostInputEvent([&handled] { handled = true; });
        RepaintFrame();
        EXPECT_EQ(handled, c.accepts);
        uikit::RunLoop::Main().RunUntilIdle();
        EXPECT_TRUE(handled);
    }
    ResetRenderingSelection();
}

TEST_F(FrameLoopTest, FirstFrameDateIsTakenOnceAtTheEndOfTheFirstFrame)
{
    // Also clears the first frame's date, which the next check depends on.
    ResetRenderingSelection();
    EXPECT_FALSE(FirstFrameDate());
    // Taken from the main run loop's clock, as is the upper bound below, so the date must lie
    // between two readings of the same clock.
    const double before = uikit::RunLoop::Main().Now();
    RepaintFrame();
    const std::optional<double> first = FirstFrameDate();
    ASSERT_TRUE(first);
    EXPECT_GE(*first, before);
    EXPECT_LE(*first, uikit::RunLoop::Main().Now());
    RepaintFrame();
    EXPECT_EQ(FirstFrameDate(), first);
    ResetRenderingSelection();
}

TEST_F(FrameLoopTest, DisplayLinkTickWhileInactiveDrawsNothingButReports)
{
    std::vector<DisplayLinkFrameReport> reports;
    SetDisplayLinkFrameObserver([&reports](const DisplayLinkFrameReport& report) { reports.push_back(report); });
    controller.createDisplayLink();
    GetShellState().appInactive = true;
    EXPECT_TRUE(controller.displayLink()->Tick(1.0));
    // Removed before the checks: the observer refers to a local vector, and a failing ASSERT would
    // otherwise leave it registered after that vector is gone.
    SetDisplayLinkFrameObserver(nullptr);
    EXPECT_TRUE(Calls().empty());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].frame, 1u);
    EXPECT_EQ(reports[0].frameInterval, 2);
    EXPECT_FALSE(reports[0].drawn);
    // Resumed after the frame.
    EXPECT_FALSE(controller.displayLink()->IsPaused());
}

TEST_F(FrameLoopTest, PresentIsSkippedWhileTheShellRendersItsOwnFrameOrIsInactive)
{
    // The counters keep running across tests, so only the differences are compared.
    const PresentCounts before = GetPresentCounts();
    GetShellState().suppressPresent = true;
    ShellPresent(nullptr);
    // Cleared so that the next request is skipped for inactivity alone. Each of the two reasons
    // must suffice by itself.
    GetShellState().suppressPresent = false;
    GetShellState().appInactive = true;
    ShellPresent(nullptr);
    GetShellState().appInactive = false;
    ShellPresent(nullptr);
    const PresentCounts after = GetPresentCounts();
    // Skipped requests are counted as requests too: three made, two of them skipped.
    EXPECT_EQ(after.requests - before.requests, 3u);
    EXPECT_EQ(after.skipped - before.skipped, 2u);
    // The first request that presented keeps its number.
    EXPECT_EQ(after.firstPresented, before.firstPresented ? before.firstPresented : before.requests + 3);
}

} // namespace
