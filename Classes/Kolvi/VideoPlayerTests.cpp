/*
 * Exercises the player on media descriptions registered under an address instead of real files. A
 * test loads one, turns the main run loop until the recording delegate has heard something, and
 * then checks the delegate's calls, the printed text or the textures. Playback time is moved by
 * hand, which makes the due frame predictable. The aspect test at the end needs neither a player
 * nor the fixture.
 */
#include "Classes/Kolvi/VideoPlayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/Kolvi/DisplayTestSupport.h"
#include "Classes/Kolvi/MainRunLoopTestSupport.h"
#include "Host/UIKit/RunLoop.h"

namespace
{
const char* const kMovie = "file:///movies/intro.mp4";

// Keeps every callback as a string in order of arrival, so one comparison covers which calls came,
// how often and in what sequence. An error without details is stored as plain "error".
class RecordingVideoDelegate : public VideoPlayerDelegate
{
public:
    void onPlayerReady() override { calls.push_back("ready"); }
    void onPlayerDidFinishPlayingVideo() override { calls.push_back("finished"); }
    void onPlayerError(const av::MediaError* error) override
    {
        calls.push_back(error ? "error: " + error->localizedDescription : "error");
    }
    std::vector<std::string> calls;
};

av::MediaDescription Movie()
{
    av::MediaDescription movie;
    movie.duration = av::MediaTime::Make(2, 1);
    movie.naturalWidth = 320;
    movie.naturalHeight = 240;
    // Deliberately unlike the natural 320x240, so a test can tell whether a size came from the
    // track or from a decoded frame.
    movie.frameWidth = 8;
    movie.frameHeight = 6;
    movie.audioTrackIDs = {2, 3};
    // 300/600 is half a second, so the frames lie at 0, 0.5, 1 and 1.5 s within a duration of 2 s.
    for (int frame = 0; frame < 4; ++frame)
        movie.frameTimes.push_back(av::MediaTime::Make(frame * 300, 600));
    return movie;
}

class VideoPlayerTest : public DisplayTestFixture
{
protected:
    void SetUp() override
    {
        DisplayTestFixture::SetUp();
        // Media and delegate are in place before any test loads, so the first callback is already
        // recorded.
        av::RegisterMediaForTests(kMovie, Movie());
        player->delegate = recorder;
    }
    void TearDown() override
    {
        // The player lets go before the media is cleared, and the run loop is then emptied so no
        // posted completion is left for the next test.
        player->unloadPlayer();
        av::ClearMediaForTests();
        uikit::RunLoop::Main().RunUntilIdle();
        DisplayTestFixture::TearDown();
    }

    // Loads the movie and runs the main loop until the delegate has heard back.
    void Load(const std::string& url)
    {
        // A fatal assertion here ends only this helper; the calling test carries on.
        ASSERT_TRUE(player->loadVideo(url));
        ASSERT_TRUE(RunMainLoopUntil([&] { return !recorder->calls.empty(); })) << "the delegate never heard back";
    }

    std::shared_ptr<VideoPlayer> player = VideoPlayer::Create();
    std::shared_ptr<RecordingVideoDelegate> recorder = std::make_shared<RecordingVideoDelegate>();
};
} // namespace

TEST_F(VideoPlayerTest, AMovieBecomesReadyWithItsSizeAndDuration)
{
    Load(kMovie);
    // Two events lead to readiness, yet the delegate may hear of it only once.
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"ready"}));
    EXPECT_TRUE(player->readyToPlay());
    EXPECT_EQ(player->videoSize(), (uikit::Size{320, 240}));
    EXPECT_EQ(player->durationSeconds(), 2.0f);
    EXPECT_FALSE(player->player()->allowsExternalPlayback);
    EXPECT_TRUE(player->setAudioVolume(0.25f));
    EXPECT_EQ(player->player()->GetCurrentItem()->GetAudioMixVolume(), 0.25f);
    EXPECT_EQ(player->player()->GetCurrentItem()->GetAudioMixTrackIDs(), (std::vector<int32_t>{2, 3}));

    VideoPlayerView view;
    EXPECT_TRUE(player->playToView(view));
    EXPECT_EQ(view.player(), player->player());
    EXPECT_TRUE(player->isPlaying());
    player->pause();
    EXPECT_FALSE(player->isPlaying());
    player->resume();
    // Five seconds run past the 2 s movie, which sets off the end notification.
    player->player()->AdvanceForTests(5.0);
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"ready", "finished"}));
}

TEST_F(VideoPlayerTest, FailuresArePrintedAndGivenToTheDelegate)
{
    struct Case
    {
        std::string url;
        av::MediaDescription movie;
        std::string printed;
        std::string delegateCall;
    };
    av::MediaDescription unplayable = Movie();
    unplayable.playable = false;
    av::MediaDescription tracksFail = Movie();
    tracksFail.tracksLoadError = av::MediaError{"The file is damaged.", "No track could be read."};
    av::MediaDescription itemFails = Movie();
    itemFails.itemError = av::MediaError{"Cannot decode.", ""};
    // Each case fails at a different stage: the playable check, the loading of the tracks, and the
    // item's own status. Only the second has a failure reason, hence its extra printed line, and
    // the first has no error object to pass on.
    const Case cases[] = {
        {"file:///unplayable.mp4", unplayable, "[prepareAsset]Error: Item cannot be played\n", "error"},
        {"file:///damaged.mp4", tracksFail, "[prepareAsset]Error: The file is damaged.\nNo track could be read.\n",
         "error: The file is damaged."},
        {"file:///undecodable.mp4", itemFails, "[prepareAsset]Error: Cannot decode.\n", "error: Cannot decode."},
    };
    for (const Case& c : cases)
    {
        av::RegisterMediaForTests(c.url, c.movie);
        // A new recorder is needed for each case: Load stops waiting as soon as any call is
        // recorded, so an old entry would end the wait too early.
        player = VideoPlayer::Create();
        recorder = std::make_shared<RecordingVideoDelegate>();
        player->delegate = recorder;
        testing::internal::CaptureStdout();
        Load(c.url);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed) << c.url;
        EXPECT_EQ(recorder->calls, (std::vector<std::string>{c.delegateCall})) << c.url;
        EXPECT_FALSE(player->readyToPlay());
    }
}

TEST_F(VideoPlayerTest, ANetworkMovieCannotPlayToATexture)
{
    const std::string url = "https://cdn.example.invalid/intro.mp4";
    av::RegisterMediaForTests(url, Movie());
    // A network movie loads and becomes ready like any other; only the asset reader behind texture
    // playback is refused.
    Load(url);
    ASSERT_TRUE(player->readyToPlay());
    EXPECT_FALSE(VideoPlayer::CanPlayToTexture(url));
    EXPECT_TRUE(VideoPlayer::CanPlayToTexture(kMovie));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(player->playToTexture());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[prepareReader]Error: non-file url. no video to texture.\n");
    EXPECT_EQ(recorder->calls.back(), "error");
    // The refusal comes before a reader is made, and without one there is no texture.
    EXPECT_EQ(player->curFrameTexture(), 0u);
}

TEST_F(VideoPlayerTest, SeeksLandOnWholeSeconds)
{
    Load(kMovie);
    for (const auto& [seconds, expected] : {std::pair{2.4f, 2}, std::pair{2.6f, 3}, std::pair{0.4f, 0}})
    {
        player->seekTo(seconds);
        EXPECT_EQ(player->player()->GetCurrentTime().Seconds(), double(expected)) << seconds;
    }
}

TEST_F(VideoPlayerTest, TheTextureIsTheFirstFrameLaterThanThePlayersTime)
{
    // Frames at 0, 0.5, 1 and 1.5 s.
    Load(kMovie);
    ASSERT_TRUE(player->playToTexture());
    const uintptr_t atStart = player->curFrameTexture();
    EXPECT_NE(atStart, 0u) << "the frame at 0.5 s is the first later than 0";
    EXPECT_EQ(player->videoSize(), (uikit::Size{8, 6})) << "the decoded frame's size";
    EXPECT_EQ(player->curFrameTexture(), atStart) << "the same player time reads nothing";

    // The clock is at 0.1 s and the last frame read is at 0.5 s, already later, so nothing more is
    // read.
    player->player()->AdvanceForTests(0.1);
    EXPECT_EQ(player->curFrameTexture(), atStart) << "the 0.5 s frame is still the one due";

    // At 0.6 s the 0.5 s frame has passed, so the next one is read and becomes the texture.
    player->player()->AdvanceForTests(0.5);
    EXPECT_NE(player->curFrameTexture(), 0u) << "the 1 s frame";
    EXPECT_EQ(player->player()->GetRate(), 1.0f);

    // At 1.55 s the frame after the last one is missing: 0, and the cache is released.
    player->player()->AdvanceForTests(0.95);
    // The 1.5 s frame is read but is not later than 1.55 s, so another is requested and the track
    // has run out.
    EXPECT_EQ(player->curFrameTexture(), 0u);
    EXPECT_EQ(player->curFrameTexture(), 0u) << "the reader has completed";
}

TEST(VideoAspectTest, AspectFillOnlyForTheScreensShape)
{
    struct Case
    {
        uikit::Size video, screen;
        bool fill;
    };
    // 667x375 is not exactly 16:9 but still has to count as filled by 1280x720; the last case has
    // the same two numbers turned to portrait and must not.
    const Case cases[] = {
        {{1280, 720}, {1280, 720}, true},
        {{1280, 720}, {667, 375}, true},
        {{960, 720}, {1280, 720}, false},
        {{960, 720}, {667, 375}, false},
        {{1280, 720}, {720, 1280}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VideoPlayer::CheckScalingModeAspectFill(c.video, c.screen), c.fill)
            << c.video.width << "x" << c.video.height << " on " << c.screen.width << "x" << c.screen.height;
}
