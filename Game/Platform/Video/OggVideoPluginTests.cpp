/*
 * Drives video players through the C interface against a short clip that is encoded once for the
 * whole suite. The fixture records the players it creates, so those a test leaves behind are
 * destroyed after it. Decoding runs on its own thread, so tests wait for a pause before they rely
 * on a decoded time, and raise render events themselves to move frames into textures. Tests that
 * read textures first need a current OpenGL ES context and a renderer kind.
 */
#include <vector>

#include "Game/Platform/Video/VideoTestSupport.h"
#include "Testing/ThreadCreationRefused.h"

using OggVideo::PlaybackState;

namespace {

class OggVideoPluginTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_Clip = VideoTest::TemporaryClipPath("clip_640x480");
        ASSERT_TRUE(VideoTest::EncodeClip(s_Clip, 640, 480, 10, 25));
    }
    static void TearDownTestSuite() { std::remove(s_Clip.c_str()); }

    void TearDown() override
    {
        // Destroying a player joins its decode thread, so none is still reading the clip when the
        // suite removes the file.
        for (PlaybackState* player : m_Players)
            OggPlayerDestroy(player);
        OggPluginSetGraphicsDevice(0, kOggRendererNone);
    }

    PlaybackState* Create()
    {
        // Only a player that was really created is recorded; a null from a full table is handed
        // back for the test to judge.
        PlaybackState* player = OggPlayerCreate();
        if (player)
            m_Players.push_back(player);
        return player;
    }

    PlaybackState* OpenClip(bool powerOfTwo = false, bool scan = false)
    {
        PlaybackState* player = Create();
        // EXPECT rather than ASSERT, because the fatal form can only be used in a function that
        // returns void.
        EXPECT_TRUE(OggPlayerOpen(player, s_Clip.c_str(), 0, 0, powerOfTwo, scan, 16));
        return player;
    }

    static inline std::string s_Clip;
    // Players that TearDown destroys. A test that destroys one itself must also take it out of
    // here, or it is destroyed twice.
    std::vector<PlaybackState*> m_Players;
};

TEST_F(OggVideoPluginTest, A640By480ClipGivesPitchWideTexturesOrPowersOfTwo)
{
    PlaybackState* player = OpenClip();
    EXPECT_EQ(OggPlayerGetPictureWidth(player), 640);
    EXPECT_EQ(OggPlayerGetPictureHeight(player), 480);
    EXPECT_EQ(OggPlayerGetPictureX(player), 0);
    // The luma width is the frame width plus 32, so 640 gives 672. Chroma halves that to 336,
    // already a multiple of 16, and halves the height of 480 to 240.
    EXPECT_EQ(OggPlayerGetLumaTextureWidth(player), 672);
    EXPECT_EQ(OggPlayerGetLumaTextureHeight(player), 480);
    EXPECT_EQ(OggPlayerGetChromaTextureWidth(player), 336);
    EXPECT_EQ(OggPlayerGetChromaTextureHeight(player), 240);
    EXPECT_DOUBLE_EQ(OggPlayerGetFrameRate(player), 25.0);
    EXPECT_FLOAT_EQ(OggPlayerGetAspectRatio(player), 640.0f / 480.0f);
    EXPECT_DOUBLE_EQ(OggPlayerGetDuration(player), 0.0) << "no scan asked for";

    // Each size is rounded up on its own: 672 to 1024, 480 to 512, 336 to 512 and 240 to 256.
    PlaybackState* square = OpenClip(true, true);
    EXPECT_EQ(OggPlayerGetLumaTextureWidth(square), 1024);
    EXPECT_EQ(OggPlayerGetLumaTextureHeight(square), 512);
    EXPECT_EQ(OggPlayerGetChromaTextureWidth(square), 512);
    EXPECT_EQ(OggPlayerGetChromaTextureHeight(square), 256);
    // Ten frames at 25 per second last 0.4 seconds. The tolerance is just over one frame of 0.04,
    // so the start or the end of the last frame both pass.
    EXPECT_NEAR(OggPlayerGetDuration(square), 0.4, 0.041);
}

TEST_F(OggVideoPluginTest, TheTableHoldsSixtyFourPlayers)
{
    for (int32_t slot = 0; slot < kOggPlayerSlots; ++slot)
        ASSERT_NE(Create(), nullptr) << slot;
    EXPECT_EQ(OggPlayerCreate(), nullptr);
    // Freeing one slot must be enough for the next creation to succeed. The entry leaves the list
    // too, as TearDown destroys what remains there.
    OggPlayerDestroy(m_Players.back());
    m_Players.pop_back();
    EXPECT_NE(Create(), nullptr);
}

TEST_F(OggVideoPluginTest, RenderEventSevenFillsThePlanesWithTheTopImageRowFirst)
{
    ASSERT_TRUE(VideoTest::MakeCurrentGLES());
    OggPluginSetGraphicsDevice(0, kOggRendererOpenGLES2);
    PlaybackState* player = OpenClip();
    // The player keeps milliseconds and the interface gives seconds, so the starting values of -3
    // and -2 read as -0.003 and -0.002.
    EXPECT_DOUBLE_EQ(OggPlayerGetUploadedTime(player), -0.003);
    EXPECT_DOUBLE_EQ(OggPlayerGetTargetTime(player), -0.002);
    ASSERT_TRUE(player->WaitForDecodePause(VideoTest::kGenerousLimit));
    // With the target behind, the decoder pauses after the first frame, whose time is 0.
    ASSERT_DOUBLE_EQ(OggPlayerGetDecodedTime(player), 0.0);
    OggPluginRenderEvent(kOggUploadEvent);
    EXPECT_DOUBLE_EQ(OggPlayerGetUploadedTime(player), -0.003) << "a frame at time 0 is not uploaded";
    EXPECT_EQ(OggPlayerGetTextureSet(player), nullptr);
    EXPECT_DOUBLE_EQ(OggPlayerGetDecodedTime(player), 0.0) << "and the paused decoder stays at it";
    // Three tries bound the loop: an upload is skipped whenever the decoder holds the mutex, so
    // one call may not be enough.
    for (int32_t frame = 0; frame < 3 && OggPlayerGetUploadedTime(player) <= 0.0; ++frame)
        VideoTest::PlayFrame(player, 0.04 * (frame + 1));
    OggPluginRenderEvent(kOggUploadEvent);
    ASSERT_GT(OggPlayerGetUploadedTime(player), 0.0);
    const void* set = OggPlayerGetTextureSet(player);
    ASSERT_NE(set, nullptr);

    const std::vector<uint8_t> luma = VideoTest::ReadAlphaTexture(GLuint(OggPlayerGetTextureHandle(player, 0)), 672, 480);
    // Rows are 672 texels apart although the picture has 640: row 240, column 320 is at 240 * 672
    // + 320 = 161600. Columns from 640 on are border, so 639 is the last one checked.
    const auto at = [&](int row, int column) { return int(luma[size_t(row) * 672 + size_t(column)]); };
    for (int column : {0, 100, 320, 639})
    {
        EXPECT_GT(at(0, column), 200) << "texture row 0 is the white top row, column " << column;
        EXPECT_LT(at(240, column), 60) << column;
        EXPECT_LT(at(479, column), 60) << column;
    }
    // The chroma planes: row 0 is their own top row, the rows below it neutral.
    const struct
    {
        int32_t plane;
        uint8_t top;
    } chromaPlanes[] = {{1, VideoTest::kTopCb}, {2, VideoTest::kTopCr}};
    for (const auto& chroma : chromaPlanes)
    {
        const std::vector<uint8_t> texels =
            VideoTest::ReadAlphaTexture(GLuint(OggPlayerGetTextureHandle(player, chroma.plane)), 336, 240);
        const auto texel = [&](int row, int column) { return int(texels[size_t(row) * 336 + size_t(column)]); };
        // Half of 640 is 320, so column 319 is the last of the chroma picture and 320 to 335 are
        // border.
        for (int column : {0, 50, 160, 319})
        {
            EXPECT_NEAR(texel(0, column), chroma.top, 24) << "plane " << chroma.plane << " row 0, column " << column;
            EXPECT_NEAR(texel(120, column), VideoTest::kNeutralChroma, 8) << "plane " << chroma.plane << ", " << column;
            EXPECT_NEAR(texel(239, column), VideoTest::kNeutralChroma, 8) << "plane " << chroma.plane << ", " << column;
        }
    }

    // Another frame uploads into the same set.
    VideoTest::PlayFrame(player, 0.2);
    OggPluginRenderEvent(kOggUploadEvent);
    // The sizes have not changed, so the set must be kept; a new one would have a different
    // address.
    EXPECT_EQ(OggPlayerGetTextureSet(player), set);
    const double uploaded = OggPlayerGetUploadedTime(player);
    VideoTest::PlayFrame(player, 0.3);
    OggPluginRenderEvent(5);
    EXPECT_DOUBLE_EQ(OggPlayerGetUploadedTime(player), uploaded) << "only event 7 uploads";
    // Uploads bind to whichever texture unit is active, so they must leave unit 0 selected for the
    // rendering code around them.
    GLint unit = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    EXPECT_EQ(unit, GL_TEXTURE0);
}

TEST_F(OggVideoPluginTest, PlayingToTheEndFinishesAndAKeyFrameSeekPlaysAgain)
{
    ASSERT_TRUE(VideoTest::MakeCurrentGLES());
    OggPluginSetGraphicsDevice(0, kOggRendererOpenGLES3);
    PlaybackState* player = OpenClip();
    // A target of 10 seconds lies far past the clip, so the decoder never catches up with it and
    // runs to the end. The count of 40 only keeps a failure from looping forever.
    for (int32_t frame = 0; frame < 40 && !OggPlayerIsFinished(player); ++frame)
        VideoTest::PlayFrame(player, 10.0);
    ASSERT_TRUE(OggPlayerIsFinished(player));
    EXPECT_NEAR(OggPlayerGetDecodedTime(player), 0.4, 0.041);

    // The decode thread has ended by now. The seek resets the times and the finished flag, and the
    // next target time starts a new thread.
    const double reached = OggPlayerSeek(player, true, 0.0);
    EXPECT_GE(reached, 0.0);
    EXPECT_FALSE(OggPlayerIsFinished(player));
    EXPECT_DOUBLE_EQ(OggPlayerGetDecodedTime(player), -0.001);
    EXPECT_DOUBLE_EQ(OggPlayerGetUploadedTime(player), -0.003);
    VideoTest::PlayFrame(player, 0.1);
    EXPECT_GE(OggPlayerGetDecodedTime(player), 0.0);
    EXPECT_LE(OggPlayerGetDecodedTime(player), 0.2);
    for (int32_t frame = 0; frame < 40 && OggPlayerGetUploadedTime(player) <= 0.0; ++frame)
        VideoTest::PlayFrame(player, 0.1 + 0.04 * frame);
    EXPECT_GT(OggPlayerGetUploadedTime(player), 0.0);
}

TEST_F(OggVideoPluginTest, AKeyFrameSeekDecodesWithoutPausingUpToTheNextKeyFrame)
{
    // No renderer kind is set here, so no textures are made, yet a render event must still wake
    // the decoder.
    PlaybackState* player = OpenClip();
    ASSERT_TRUE(player->WaitForDecodePause(VideoTest::kGenerousLimit));
    // From the start, with the target behind, every frame pauses; skipping to a key frame runs
    // on past frames 1 to 4 to the key frame 5 before it pauses.
    OggPlayerSeek(player, true, 0.04);
    // The seek put the decoded time at -1 ms. A target of -1000 ms is not ahead of that, so the
    // upload calls that follow leave the decoder paused.
    OggPlayerSetTargetTime(player, -1.0);
    OggPluginRenderEvent(kOggUploadEvent);
    player->TryUpload();
    OggPlayerSetTargetTime(player, 0.0);
    // The decoder is woken by a render event only while behind the target: put it ahead once.
    OggPlayerSetTargetTime(player, 0.001);
    OggPluginRenderEvent(kOggUploadEvent);
    // The wake-up cleared the pause flag under the mutex, so this waits for a new pause and cannot
    // return on the old one.
    ASSERT_TRUE(player->WaitForDecodePause(VideoTest::kGenerousLimit));
    // Key frame 5 starts at 5 * 0.04 = 0.2 seconds; one millisecond is allowed for rounding.
    EXPECT_GE(OggPlayerGetDecodedTime(player), 0.2 - 0.001) << "paused first at the key frame";
}

// Out of threads, a clip cannot decode: its open fails and the player is finished without a frame
// (the caller's end of the video, never an exception); with threads again the clip opens and decodes.
TEST_F(OggVideoPluginTest, AClipWhoseDecodeThreadCannotStartFailsToOpenAndIsFinished)
{
    PlaybackState* player = Create();
    {
        // The refusal lasts only for this block, so the second open below can start its thread.
        ThreadCreationRefused refused;
        EXPECT_FALSE(OggPlayerOpen(player, s_Clip.c_str(), 0, 0, false, false, 16));
    }
    EXPECT_TRUE(OggPlayerIsFinished(player));
    EXPECT_DOUBLE_EQ(OggPlayerGetDecodedTime(player), -0.001) << "nothing decoded";

    // Opening again first closes what the failed attempt left, and clears the finished flag.
    ASSERT_TRUE(OggPlayerOpen(player, s_Clip.c_str(), 0, 0, false, false, 16));
    EXPECT_FALSE(OggPlayerIsFinished(player));
    OggPlayerSetTargetTime(player, 0.1);
    ASSERT_TRUE(player->WaitForDecodePause(VideoTest::kGenerousLimit));
    // The thread may have paused at the frame at 0 before the target arrived, or run on to the
    // first frame at or past 0.1; both satisfy this.
    EXPECT_GE(OggPlayerGetDecodedTime(player), 0.0);
}

TEST_F(OggVideoPluginTest, APlayerThatIsNotOpenFinishesAtOnceAndNullPlayersReadZero)
{
    PlaybackState* player = Create();
    // Setting a target starts the decode thread even without a reader. It finds nothing to read,
    // marks the player finished and ends, which also releases the wait.
    OggPlayerSetTargetTime(player, 1.0);
    ASSERT_TRUE(player->WaitForDecodePause(VideoTest::kGenerousLimit));
    EXPECT_TRUE(OggPlayerIsFinished(player));
    EXPECT_FALSE(OggPlayerOpen(player, "/no/such/clip.ogv", 0, 0, false, false, 16));
    const std::string notVideo = VideoTest::TemporaryClipPath("not_video");
    std::FILE* file = std::fopen(notVideo.c_str(), "wb");
    std::fputs("not an ogg stream at all", file);
    std::fclose(file);
    // The file opens, but no Theora headers turn up before its end, so the open must fail, even
    // with the duration scan run first.
    EXPECT_FALSE(OggPlayerOpen(player, notVideo.c_str(), 0, 0, false, true, 16));
    std::remove(notVideo.c_str());

    // A null player reads as zero or false, except for the aspect ratio, which is 1 so that it can
    // still be used as a scale.
    EXPECT_EQ(OggPlayerGetPictureWidth(nullptr), 0);
    EXPECT_EQ(OggPlayerGetLumaTextureWidth(nullptr), 0);
    EXPECT_FALSE(OggPlayerIsFinished(nullptr));
    EXPECT_DOUBLE_EQ(OggPlayerGetDecodedTime(nullptr), 0.0);
    EXPECT_DOUBLE_EQ(OggPlayerGetFrameRate(nullptr), 0.0);
    EXPECT_FLOAT_EQ(OggPlayerGetAspectRatio(nullptr), 1.0f);
    EXPECT_DOUBLE_EQ(OggPlayerSeek(nullptr, true, 1.0), 0.0);
    EXPECT_EQ(OggPlayerGetTextureHandle(nullptr, 0), 0u);
    EXPECT_EQ(OggPlayerGetTextureSet(nullptr), nullptr);
    EXPECT_FALSE(OggPlayerOpen(nullptr, s_Clip.c_str(), 0, 0, false, false, 16));
    OggPlayerClose(nullptr);
    OggPlayerDestroy(nullptr);
}

} // namespace
