/*
 * Checks both full-screen players against the simulated UIKit and AVFoundation host, with an
 * engine that records its pause calls. Each test starts a movie and turns the main run loop by
 * hand, then posts notifications, sends touches or moves playback forward. It then looks at the
 * views, the current playback and the recorded calls. The framework's availability, the remembered
 * player class and the current playbacks are global, so the fixture puts them back after each
 * test.
 */
#include "Classes/Kolvi/FullScreenVideoPlayer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "Classes/KolviAppController.h"
#include "Classes/RecordingEngine.h"
#include "Host/UIKit/NotificationCenter.h"
#include "Classes/Kolvi/MainRunLoopTestSupport.h"
#include "Host/UIKit/RunLoop.h"
#include "Host/UIKit/Window.h"

namespace
{
const char* const kMovieUrl = "file:///movies/logo.mp4";

// An application delegate with a root view and a root controller, as the shell has after it
// created its interface.
class MovieHostController : public KolviAppController
{
public:
    // Builds the window, root controller and root view directly. The view's bounds are set
    // explicitly because the players size their views from them.
    explicit MovieHostController(uikit::Size size)
    {
        _window = std::make_shared<uikit::Window>(uikit::Rect{{}, size});
        _rootController = std::make_shared<uikit::ViewController>();
        _window->SetRootViewController(_rootController);
        _rootView = _rootController->GetView();
        _rootView->SetBounds({{}, size});
    }
    // Changes the bounds and nothing else; a test that wants the movie to follow has to trigger
    // the layout callbacks itself.
    void resize(uikit::Size size) { _rootView->SetBounds({{}, size}); }
};

// Looks at direct children only and compares by identity, so a view nested one level deeper does
// not count.
bool HasSubview(const uikit::View& parent, const uikit::View* child)
{
    const auto& subviews = parent.Subviews();
    return std::any_of(subviews.begin(), subviews.end(), [&](const auto& view) { return view.get() == child; });
}

class FullScreenMovieTest : public RecordingEngineTest
{
protected:
    void SetUp() override
    {
        av::MediaDescription movie;
        movie.naturalWidth = 1280;
        movie.naturalHeight = 720;
        // Three seconds: a value of 3 at a time scale of 1. Moving playback 10 seconds forward
        // therefore passes the end.
        movie.duration = av::MediaTime::Make(3, 1);
        av::RegisterMediaForTests(kMovieUrl, movie);
    }
    void TearDown() override
    {
        // Dropping a playback can run its finish, which calls the engine, so this comes before the
        // base class is torn down.
        CurrentMPVideoPlayback().reset();
        CurrentAVKitVideoPlayback().reset();
        av::ClearMediaForTests();
        av::SetAVKitAvailableForTests(true);
        // Without this the class found by one test would hide the framework setting of the next.
        AVKitVideoPlayback::ForgetClassForTests();
        RecordingEngineTest::TearDown();
    }
    void Post(const char* name, const void* object)
    {
        uikit::NotificationCenter::Default().Post(name, object);
    }
    // The same 16:9 shape as the registered movie, so aspect fit turns into aspect fill unless a
    // test resizes the view or uses another movie.
    MovieHostController app{{1280, 720}};
};
} // namespace

// Follows one movie player playback from Play through the deferred start, a scaling change and a
// route change to the touch that ends it.
TEST_F(FullScreenMovieTest, AMovieStartsOnTheNextTurnOverTheRootViewAndATouchEndsIt)
{
    const uikit::Color black{0, 0, 0, 1};
    std::shared_ptr<MPVideoPlayback> playback = MPVideoPlayback::Play(kMovieUrl, black, 2, 1, true);
    // The pause is recorded inside Play itself, before the run loop has turned.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"pause 1"}));
    EXPECT_EQ(playback->moviePlayer, nullptr) << "started on the next turn of the run loop";
    uikit::RunLoop::Main().RunUntilIdle();
    ASSERT_NE(playback->moviePlayer, nullptr);
    // Keeps the player after finish has cleared the member, so that its stopped state can still be
    // checked.
    const std::shared_ptr<av::MoviePlayerController> movie = playback->moviePlayer;
    EXPECT_TRUE(movie->IsPrepared());
    EXPECT_EQ(movie->GetPlayCount(), 0) << "it starts by itself once prepared";
    EXPECT_EQ(movie->controlStyle, 2);
    EXPECT_EQ(movie->backgroundColor, black);
    ASSERT_NE(playback->cancelOnTouchView, nullptr);
    // Held here as well, so the view outlives the touch that makes the playback let go of it.
    const std::shared_ptr<CancelOnTouchView> touchView = playback->cancelOnTouchView;
    EXPECT_TRUE(HasSubview(*app.rootView(), touchView.get()));
    EXPECT_TRUE(HasSubview(*touchView, movie->GetView().get()));
    EXPECT_EQ(movie->GetView()->Frame(), app.rootView()->Bounds());

    // A movie of the screen's shape in aspect-fit mode fills it.
    Post(av::kMovieNaturalSizeAvailableNotification, movie.get());
    EXPECT_EQ(movie->scalingMode, 2);
    // Sent without a sender, as this observer is registered without one; the play count goes from
    // 0 to 1.
    Post(av::kAudioSessionRouteChangeNotification, nullptr);
    EXPECT_EQ(movie->GetPlayCount(), 1);

    touchView->TouchesCancelled({}, uikit::Event());
    EXPECT_EQ(CurrentMPVideoPlayback(), playback) << "a cancelled touch does not end it";
    touchView->TouchesEnded({}, uikit::Event());
    EXPECT_EQ(CurrentMPVideoPlayback(), nullptr);
    EXPECT_TRUE(movie->IsStopped());
    EXPECT_FALSE(HasSubview(*app.rootView(), touchView.get()));
    // The test's own reference keeps the playback readable although it is no longer the current
    // one.
    EXPECT_EQ(playback->moviePlayer, nullptr);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"pause 1", "pause 0"}));

    // Finished again: nothing to remove, and the engine is no longer paused.
    playback->finish();
    EXPECT_EQ(Calls().size(), 2u);
}

// The first loop posts each notification twice, once for a usable movie and once for an unusable
// one, because the handlers judge the player's state and not the notification. The second loop
// covers the two notifications that end the playback unconditionally.
TEST_F(FullScreenMovieTest, AnUnusableSourceOrAMovieWithoutMediaFinishes)
{
    for (const char* notification : {av::kMovieSourceTypeAvailableNotification, av::kMovieMediaTypesAvailableNotification})
    {
        std::shared_ptr<MPVideoPlayback> playback = MPVideoPlayback::Play(kMovieUrl, {}, 0, 1, false);
        uikit::RunLoop::Main().RunUntilIdle();
        ASSERT_NE(playback->moviePlayer, nullptr);
        // Without cancel-on-touch there is no touch view, and the movie's view sits directly in
        // the root.
        EXPECT_TRUE(HasSubview(*app.rootView(), playback->moviePlayer->GetView().get()));
        const std::shared_ptr<av::MoviePlayerController> movie = playback->moviePlayer;
        Post(notification, movie.get());
        EXPECT_EQ(CurrentMPVideoPlayback(), playback) << notification << ": the movie is usable";
        // Each handler reads only one of these two fields; setting both lets the same body serve
        // both notifications.
        movie->sourceType = av::MovieSourceType::Unknown;
        movie->mediaTypes = 0;
        Post(notification, movie.get());
        EXPECT_EQ(CurrentMPVideoPlayback(), nullptr) << notification;
        EXPECT_FALSE(RecordingEngine::Get().paused);
    }
    for (const char* notification :
         {av::kMoviePlayerPlaybackDidFinishNotification, av::kMoviePlayerDidExitFullscreenNotification})
    {
        std::shared_ptr<MPVideoPlayback> playback = MPVideoPlayback::Play(kMovieUrl, {}, 0, 1, false);
        uikit::RunLoop::Main().RunUntilIdle();
        ASSERT_NE(playback->moviePlayer, nullptr);
        Post(notification, playback->moviePlayer.get());
        EXPECT_EQ(CurrentMPVideoPlayback(), nullptr) << notification;
        EXPECT_FALSE(RecordingEngine::Get().paused);
    }
}

TEST_F(FullScreenMovieTest, TheScreensShapeDecidesTheScalingAndRotationResizesTheViews)
{
    // 667 / 375 is about 1.779 and 1280 / 720 about 1.778, so this shows that the shapes need to
    // match only nearly.
    app.resize({667, 375});
    std::shared_ptr<MPVideoPlayback> playback = MPVideoPlayback::Play(kMovieUrl, {}, 0, 1, true);
    uikit::RunLoop::Main().RunUntilIdle();
    ASSERT_NE(playback->moviePlayer, nullptr);
    Post(av::kMovieNaturalSizeAvailableNotification, playback->moviePlayer.get());
    EXPECT_EQ(playback->moviePlayer->scalingMode, 2);

    app.resize({375, 667});
    // Reaches the playback through its registration as a view controller listener and resizes the
    // movie's view.
    Post(kKolviViewDidLayoutSubviews, nullptr);
    EXPECT_EQ(playback->moviePlayer->GetView()->Frame(), (uikit::Rect{{}, {375, 667}}));
    // The touch view has a layout callback of its own, called directly here.
    playback->cancelOnTouchView->onKolviUpdateViewLayout();
    EXPECT_EQ(playback->cancelOnTouchView->Frame(), (uikit::Rect{{}, {375, 667}}));

    // Resumed by someone else first: the finish leaves the engine alone.
    RecordingEngine::Get().paused = false;
    playback->finish();
    // No resume is recorded, because finish found the engine already running.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"pause 1"}));
}

// 960 / 720 is 1.33 against 1.78 for the root view. Filling would cut off much of the picture, so
// mode 1 has to survive the natural size notification.
TEST_F(FullScreenMovieTest, AFourByThreeMovieStaysAspectFit)
{
    av::MediaDescription square;
    square.naturalWidth = 960;
    square.naturalHeight = 720;
    av::RegisterMediaForTests("file:///movies/square.mp4", square);
    std::shared_ptr<MPVideoPlayback> playback = MPVideoPlayback::Play("file:///movies/square.mp4", {}, 0, 1, false);
    uikit::RunLoop::Main().RunUntilIdle();
    ASSERT_NE(playback->moviePlayer, nullptr);
    Post(av::kMovieNaturalSizeAvailableNotification, playback->moviePlayer.get());
    EXPECT_EQ(playback->moviePlayer->scalingMode, 1);
    playback->finish();
}

// Covers the class lookup with and without the framework, then a presented movie that the user
// closes.
TEST_F(FullScreenMovieTest, ThePlayerViewControllerIsPresentedWhenReadyAndEndsWhenTheUserClosesIt)
{
    av::SetAVKitAvailableForTests(false);
    // The counter is global, so only its growth is compared: two failed lookups add two loads.
    const int loads = av::FrameworkLoadCountForTests();
    EXPECT_FALSE(AVKitVideoPlayback::IsSupported());
    EXPECT_FALSE(AVKitVideoPlayback::IsSupported());
    EXPECT_EQ(av::FrameworkLoadCountForTests(), loads + 2) << "every call tries again while the class is unknown";
    av::SetAVKitAvailableForTests(true);
    ASSERT_TRUE(AVKitVideoPlayback::IsSupported());

    std::shared_ptr<AVKitVideoPlayback> playback =
        AVKitVideoPlayback::Play(kMovieUrl, {}, false, av::kLayerVideoGravityResizeAspect, true);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"pause 1"}));
    // Presentation waits until the video has loaded, which takes an unknown number of run loop
    // turns.
    ASSERT_TRUE(RunMainLoopUntil([&] { return app.rootViewController()->PresentedViewController() != nullptr; }));
    const std::shared_ptr<av::PlayerViewController> controller = playback->videoViewController;
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(app.rootViewController()->PresentedViewController(), controller.get());
    EXPECT_FALSE(controller->showsPlaybackControls);
    // Asked for as aspect fit, but changed to fill before presentation because movie and root view
    // have the same shape.
    EXPECT_EQ(controller->videoGravity, av::kLayerVideoGravityResizeAspectFill);
    ASSERT_NE(controller->player, nullptr);
    EXPECT_NE(controller->player->GetRate(), 0.0f);
    // The player takes its orientations from the root controller through the callback installed by
    // InitClass.
    EXPECT_EQ(controller->SupportedInterfaceOrientations(), app.rootViewController()->SupportedInterfaceOrientations());

    // The dismissal reaches the playback through its transitioning delegate, which calls finish.
    controller->DismissByUserForTests();
    EXPECT_EQ(CurrentAVKitVideoPlayback(), nullptr);
    EXPECT_EQ(app.rootViewController()->PresentedViewController(), nullptr);
    EXPECT_EQ(playback->videoPlayer, nullptr);
    // One resume only, although the controller was already closing when finish ran.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"pause 1", "pause 0"}));
}

TEST_F(FullScreenMovieTest, TheEndOfTheMovieOrAnErrorFinishesThePlayerViewController)
{
    std::shared_ptr<AVKitVideoPlayback> playback =
        AVKitVideoPlayback::Play(kMovieUrl, {}, true, av::kLayerVideoGravityResizeAspect, false);
    ASSERT_TRUE(RunMainLoopUntil([&] { return app.rootViewController()->PresentedViewController() != nullptr; }));
    // This playback was started without cancel-on-touch, so even an ended gesture is ignored.
    playback->handleTap(true);
    EXPECT_EQ(CurrentAVKitVideoPlayback(), playback) << "taps end it only with cancel-on-touch";
    // Ten seconds take the three-second movie past its end, and the player's delegate finishes the
    // playback.
    playback->videoViewController->player->AdvanceForTests(10.0);
    EXPECT_EQ(CurrentAVKitVideoPlayback(), nullptr);
    EXPECT_EQ(app.rootViewController()->PresentedViewController(), nullptr);
    EXPECT_FALSE(RecordingEngine::Get().paused);

    // A movie that cannot be played reports its error, and the error finishes the playback.
    testing::internal::CaptureStdout();
    // No media is registered under this address, so loading fails and the error arrives through
    // the delegate.
    std::shared_ptr<AVKitVideoPlayback> broken =
        AVKitVideoPlayback::Play("file:///movies/missing.mp4", {}, true, av::kLayerVideoGravityResizeAspect, false);
    ASSERT_TRUE(RunMainLoopUntil([&] { return CurrentAVKitVideoPlayback() == nullptr; }));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[prepareAsset]Error: Item cannot be played\n");
    EXPECT_FALSE(RecordingEngine::Get().paused);
}

// The entry picks the player view controller whenever its framework loads and hands it the
// nearest controls flag and gravity; without the framework the movie player controller gets the
// modes as they are.
TEST_F(FullScreenMovieTest, TheEntryPicksThePlayerAndMapsTheModes)
{
    // One row gives the modes passed in and what the AVKit playback should store. In the row
    // without the framework the last two fields are not read.
    struct Case
    {
        bool avKit;
        int64_t controlMode;
        int64_t scalingMode;
        bool showControls;
        const char* gravity;
    };
    const Case cases[] = {
        {true, 0, 0, false, av::kLayerVideoGravityResizeAspect},
        {true, 2, 1, true, av::kLayerVideoGravityResizeAspect},
        {true, 1, 2, true, av::kLayerVideoGravityResizeAspectFill},
        {true, 0, 3, false, av::kLayerVideoGravityResize},
        {false, 2, 3, false, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "framework " << c.avKit << ", modes " << c.controlMode << "/" << c.scalingMode);
        // Forces a new lookup, so that each row sees its own framework setting and not the class
        // found by an earlier row.
        AVKitVideoPlayback::ForgetClassForTests();
        av::SetAVKitAvailableForTests(c.avKit);
        // The run loop is not turned in this test, so no movie starts; the stored settings alone
        // show which player was picked and how the modes were mapped.
        PlayFullScreenMovie(kMovieUrl, {}, c.controlMode, c.scalingMode, true);
        EXPECT_TRUE(RecordingEngine::Get().paused);
        if (c.avKit)
        {
            ASSERT_NE(CurrentAVKitVideoPlayback(), nullptr);
            EXPECT_EQ(CurrentMPVideoPlayback(), nullptr);
            EXPECT_EQ(CurrentAVKitVideoPlayback()->showControls, c.showControls);
            // Scaling 3 gives plain resize, for example, while 0 and 1 both give resize-aspect.
            EXPECT_EQ(CurrentAVKitVideoPlayback()->videoGravity, c.gravity);
            CurrentAVKitVideoPlayback()->finish();
        }
        else
        {
            ASSERT_NE(CurrentMPVideoPlayback(), nullptr);
            EXPECT_EQ(CurrentAVKitVideoPlayback(), nullptr);
            // The movie player controller receives 2 and 3 unchanged, with no mapping to a flag or
            // a gravity.
            EXPECT_EQ(CurrentMPVideoPlayback()->controlMode, c.controlMode);
            EXPECT_EQ(CurrentMPVideoPlayback()->scalingMode, c.scalingMode);
            CurrentMPVideoPlayback()->finish();
        }
        // Finishing a playback whose movie never started must still resume the engine.
        EXPECT_FALSE(RecordingEngine::Get().paused);
    }
}
