// The scripts' video component in the running engine over the real video plugin: clips encoded
// with libtheora's encoder, planes uploaded on an OpenGL ES context of Mesa by the updater's end of
// frame event, read back texel for texel.
#include "Game/Platform/Bridge/VideoTexturePlayer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Game/Platform/TestSupport/LogRecorder.h"
#include "Game/Platform/TestSupport/PlatformEngineTest.h"
#include "Game/Platform/Video/VideoTestSupport.h"
#include "Runtime/Core/Behaviours/ScriptMessages.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Textures/Texture.h"
#include "ScriptAPI/Application.h"
#include "Testing/FrameDriver.h"

namespace GamePlatform {
namespace {

using KolviEngine::Vector2;

// One engine frame is as long as one frame of the clips, 1 / 25 s, so at speed 1 each RunFrame
// moves the video on by one picture.
constexpr double kFrameSeconds = 0.04;
constexpr int32_t kClipFrames = 10; // 0.4 s at 25 frames a second
// A bound for loops that wait on playback, so a player that never stops fails its test instead of
// hanging it. 400 frames are 16 s of video time, against 0.4 s for one pass of a clip.
constexpr int32_t kFrameLimit = 400;

// The player's render event as the engine's device sends it to the registered plugin.
int32_t g_PluginEvents = 0;
// Counts the event before passing it on, which lets a test check how many uploads were asked for
// as well as what they drew. The count runs on through the whole process, so a test that reads it
// sets it to 0 first.
void SendToVideoPlugin(int32_t eventId)
{
    ++g_PluginEvents;
    OggPluginRenderEvent(eventId);
}

// Gives each test an engine with texture and shader classes, the video plugin bound to a GL
// context, and frames of a fixed length. Tests take players from NewPlayer, set them up, and step
// them with RunFrame; the destructor closes all players made that way, whether or not the test did
// so itself.
class VideoTexturePlayerTest : public PlatformEngineTest
{
protected:
    VideoTexturePlayerTest() : PlatformEngineTest(&RegisterWithTextures)
    {
        // Every time: other tests of this executable register the whole table again.
        sr::RegisterInternalCall("KolviEngine.GL::IssuePluginEvent", &SendToVideoPlugin);
        // Script time comes from g_FrameSeconds, not from a clock. It is a float, so times summed
        // from it differ slightly from multiples of the double 0.04, and the tests compare them
        // with a tolerance of 1e-6.
        sr::RegisterInternalCall("KolviEngine.Time::get_deltaTime", &ScriptApiTesting::FakeFrameSeconds);
        // Materials read their shaders' properties through these.
        InitializeFastPropertyNames();
        ShaderLang::InitializeShaderLang();
        ScriptApiTesting::g_FrameSeconds = float(kFrameSeconds);
        // The context has to be current before the plugin is told of its device on the next line.
        // The result is only kept here, since a constructor cannot hold a fatal assertion; the
        // test that reads texels back asserts it.
        m_HasContext = VideoTest::MakeCurrentGLES();
        OggPluginSetGraphicsDevice(0, kOggRendererOpenGLES2);
    }
    // This body runs before the members and the base class are torn down, so the players still
    // find a working engine and plugin. A test may have called OnDestroy on its player already, so
    // OnDestroy has to bear a second call.
    ~VideoTexturePlayerTest() override
    {
        // The players go before the engine's objects (and their textures) do.
        for (VideoTexturePlayer* video : m_Videos)
            video->OnDestroy();
        // Only after the players are closed does the plugin lose its device. Both this and the
        // frame length are process-wide and would otherwise leak into the next test.
        OggPluginSetGraphicsDevice(0, kOggRendererNone);
        ScriptApiTesting::g_FrameSeconds = 0;
    }
    // Static because its address goes to the base constructor, before this object's own part
    // exists.
    static void RegisterWithTextures(ClassRegistry& registry)
    {
        RegisterClasses(registry);
        RegisterTextureClasses(registry);
        RegisterShaderClasses(registry);
    }
    // The clips are encoded once for all the tests, which only read them. They differ in nothing
    // but their width, so going from one to the other forces planes of another size.
    static void SetUpTestSuite()
    {
        s_Clip = VideoTest::TemporaryClipPath("player_64x32");
        ASSERT_TRUE(VideoTest::EncodeClip(s_Clip, 64, 32, kClipFrames, 25));
        s_WideClip = VideoTest::TemporaryClipPath("player_128x32");
        ASSERT_TRUE(VideoTest::EncodeClip(s_WideClip, 128, 32, kClipFrames, 25));
    }
    static void TearDownTestSuite()
    {
        std::remove(s_Clip.c_str());
        std::remove(s_WideClip.c_str());
    }

    // A material whose shader has the three plane properties.
    static sr::Ref<KolviEngine::Material> NewPlaneMaterial()
    {
        ::Shader* shader = CreateObject<::Shader>(kMemShader);
        // Only the property names matter: no test here draws with the material, so the program
        // texts are mere fillers. The names have to agree with the ones the player sets, or
        // reading a plane back from the material finds nothing.
        shader->SetText("Shader \"Test/Planes\" { Properties { _YTex (\"Y\", 2D) = \"white\" { } _CbTex (\"Cb\", 2D) "
                        "= \"white\" { } _CrTex (\"Cr\", 2D) = \"white\" { } } SubShader { Pass { Program \"vp\" { "
                        "SubProgram { \"code\" } } Program \"fp\" { SubProgram { \"\" } } } } }");
        ::Material* material = ::Material::CreateMaterial(shader, 0);
        return sr::Ref<KolviEngine::Material>(
            static_cast<KolviEngine::Material*>(reinterpret_cast<sr::Object*>(GetOrCreateScriptingObject(material))));
    }

    // A player of the clip (or the given file) on an object of its own, not yet started.
    VideoTexturePlayer& NewPlayer(const std::string& path = s_Clip)
    {
        // The component starts in the first frame that runs afterwards, so the path, materials and
        // any settings a test adds before RunFrame are in place when it opens the clip.
        const sr::Ref<VideoTexturePlayer> video = NewGameObject("video")->AddComponent<VideoTexturePlayer>();
        video->Path = sr::String::FromUtf8(path);
        video->PathIsAbsolute = true;
        video->Materials->Add(nullptr); // skipped
        video->Materials->Add(NewPlaneMaterial());
        // Registers the player for the destructor's OnDestroy; a player left out of this list
        // would keep its decoder after the test.
        m_Videos.push_back(video.Get());
        return *video;
    }
    // Index 1, since NewPlayer puts a null entry at index 0.
    static KolviEngine::Material& MaterialOf(VideoTexturePlayer& video) { return *(*video.Materials)[1]; }
    static OggVideo::PlaybackState* Native(const VideoTexturePlayer& video)
    {
        // The script side holds the decoder's address as an integer; 0 becomes a null pointer,
        // which RunFrame takes as "no decoder to wait for".
        return reinterpret_cast<OggVideo::PlaybackState*>(intptr_t(video.NativePlayer));
    }

    // One engine frame, and then the wait for the decoder to pause behind the new target.
    void RunFrame(const VideoTexturePlayer& video)
    {
        m_Frames.RunFrame(kFrameSeconds);
        if (OggVideo::PlaybackState* state = Native(video))
        {
            // Decoding goes on beside the engine's frames, so without this wait the picture ready
            // for the next frame would depend on the machine's speed. A failed assertion leaves
            // only this helper; the calling test goes on.
            ASSERT_TRUE(state->WaitForDecodePause(VideoTest::kGenerousLimit));
        }
    }
    // Frames until the player stopped; the number of times its time went back to the start (the
    // loops; a finished player's time only steps back to the end).
    int32_t PlayToTheEnd(VideoTexturePlayer& video)
    {
        // The first frame is run ahead of the loop so that the player has started before Stopped
        // is looked at, and so that there is a time to compare the next one with.
        int32_t loops = 0;
        RunFrame(video);
        double last = video.Time;
        for (int32_t frame = 0; frame < kFrameLimit && !video.Stopped; ++frame)
        {
            RunFrame(video);
            // Adds 1 when the time fell and landed within the first two frames, below 0.08 s. A
            // drop from 0.40 to 0.02 is a loop; a drop from 0.40 to 0.36 is the finished player
            // settling at its end and adds 0.
            loops += video.Time < last && video.Time < kFrameSeconds * 2;
            last = video.Time;
        }
        EXPECT_TRUE(video.Stopped) << "the clip ends within " << kFrameLimit << " frames";
        return loops;
    }

    // Filled in by SetUpTestSuite. NewPlayer's default argument is evaluated at each call, so it
    // picks up the path set there and not the empty initial text.
    static inline std::string s_Clip;
    static inline std::string s_WideClip;
    FrameDriver m_Frames;
    bool m_HasContext = false;
    // Plain pointers that own nothing; they serve the destructor's OnDestroy calls.
    std::vector<VideoTexturePlayer*> m_Videos;
};

TEST_F(VideoTexturePlayerTest, OnThePhoneTheClipOpensAtTheStartWithThePlanesSizes)
{
    EXPECT_EQ(KolviEngine::Application::get_platform(), 8);
    VideoTexturePlayer& video = NewPlayer();
    EXPECT_FALSE(video.Created);
    RunFrame(video);
    ASSERT_TRUE(video.Created);
    EXPECT_FALSE(video.Stopped);
    EXPECT_TRUE(video.IsPlaying());
    EXPECT_EQ(video.PictureWidth, 64);
    EXPECT_EQ(video.PictureHeight, 32);
    EXPECT_EQ(video.PictureX, 0);
    EXPECT_EQ(video.PictureY, 0);
    EXPECT_EQ(video.LumaWidth, 96) << "the frame's width and its 32-texel border";
    EXPECT_EQ(video.LumaHeight, 32);
    // Each chroma plane has half the luma plane's size in both directions, border included: 96 / 2
    // = 48 and 32 / 2 = 16.
    EXPECT_EQ(video.ChromaWidth, 48);
    EXPECT_EQ(video.ChromaHeight, 16);
    EXPECT_DOUBLE_EQ(video.GetFrameRate(), 25.0);
    // Times count from 0, so the tenth frame stands at 9 * 0.04 = 0.36 s and not at the clip's
    // full 0.4 s.
    EXPECT_NEAR(video.GetDuration(), 0.36, 1e-9) << "the open scanned the clip: the last frame's time";
    EXPECT_NE(VideoTextureUpdater::get_Instance(), nullptr) << "the open made the updater";
}

TEST_F(VideoTexturePlayerTest, TextureTransformsCropThePictureOutOfThePlanes)
{
    struct Case
    {
        const char* name;
        int32_t width, height, x, y, lumaWidth, lumaHeight, chromaWidth, chromaHeight;
        Vector2 lumaScale, lumaOffset, chromaScale, chromaOffset;
    };
    // Luma is the same in all the cases: the scale is 64 / 128 and -32 / 64, the minus turning the
    // picture over, and the offset is 8 / 128 = 0.0625 and (4 + 32) / 64 = 0.5625, the picture's
    // far edge. For chroma planes of 48x16 the picture is halved first, to 32x16 at (4, 2), which
    // gives 32 / 48, -16 / 16, 4 / 48 and (2 + 16) / 16.
    const Case cases[] = {
        {"equal planes", 64, 32, 8, 4, 128, 64, 128, 64, {0.5f, -0.5f}, {0.0625f, 0.5625f}, {0.5f, -0.5f},
         {0.0625f, 0.5625f}},
        {"halves", 64, 32, 8, 4, 128, 64, 64, 32, {0.5f, -0.5f}, {0.0625f, 0.5625f}, {0.5f, -0.5f}, {0.0625f, 0.5625f}},
        {"chroma of other sizes", 64, 32, 8, 4, 128, 64, 48, 16, {0.5f, -0.5f}, {0.0625f, 0.5625f},
         {32.0f / 48.0f, -1.0f}, {4.0f / 48.0f, 18.0f / 16.0f}},
        {"widths only", 64, 32, 8, 4, 128, 64, 64, 64, {0.5f, -0.5f}, {0.0625f, 0.5625f}, {0.5f, -0.5f},
         {0.0625f, 0.5625f}},
        {"heights only", 64, 32, 8, 4, 128, 64, 128, 16, {0.5f, -0.5f}, {0.0625f, 0.5625f}, {0.5f, -1.0f},
         {4.0f / 128.0f, 18.0f / 16.0f}},
    };
    // No frame is run and no clip opened in this test, so the fields set below are the only input
    // of the computation.
    const sr::Ref<VideoTexturePlayer> video = NewGameObject("transforms")->AddComponent<VideoTexturePlayer>();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        video->PictureWidth = c.width;
        video->PictureHeight = c.height;
        video->PictureX = c.x;
        video->PictureY = c.y;
        video->LumaWidth = c.lumaWidth;
        video->LumaHeight = c.lumaHeight;
        video->ChromaWidth = c.chromaWidth;
        video->ChromaHeight = c.chromaHeight;
        video->ComputeTextureTransforms();
        EXPECT_FLOAT_EQ(video->LumaScale.x, c.lumaScale.x);
        EXPECT_FLOAT_EQ(video->LumaScale.y, c.lumaScale.y);
        EXPECT_FLOAT_EQ(video->LumaOffset.x, c.lumaOffset.x);
        EXPECT_FLOAT_EQ(video->LumaOffset.y, c.lumaOffset.y);
        EXPECT_FLOAT_EQ(video->ChromaScale.x, c.chromaScale.x);
        EXPECT_FLOAT_EQ(video->ChromaScale.y, c.chromaScale.y);
        EXPECT_FLOAT_EQ(video->ChromaOffset.x, c.chromaOffset.x);
        EXPECT_FLOAT_EQ(video->ChromaOffset.y, c.chromaOffset.y);
    }
}

// A loop count is the number of passes: 2 goes back to the start once, 1 never does, and 0 behaves
// like 1.
TEST_F(VideoTexturePlayerTest, TheLastOfTheLoopsRaisesFinishedOnceAndZeroLoopsPlaysOnce)
{
    struct Case
    {
        int32_t loopCount;
        int32_t wraps;
    };
    for (const Case c : {Case{2, 1}, Case{0, 0}, Case{1, 0}})
    {
        SCOPED_TRACE(c.loopCount);
        VideoTexturePlayer& video = NewPlayer();
        video.LoopCount = c.loopCount;
        int32_t finished = 0;
        // The handler refers to locals of this iteration, so the event must not be raised once the
        // iteration is over; the player is closed at its end.
        video.add_Finished(VideoFinishedHandler::FromLambda([&finished, &video](sr::Ref<VideoTexturePlayer> sender) {
            EXPECT_EQ(sender.Get(), &video);
            ++finished;
        }));
        EXPECT_EQ(PlayToTheEnd(video), c.wraps);
        // Further frames after the end show that the event is not raised again and that the time
        // stays where it is.
        for (int32_t frame = 0; frame < 5; ++frame)
            RunFrame(video);
        EXPECT_EQ(finished, 1);
        EXPECT_TRUE(video.Stopped);
        EXPECT_FALSE(video.IsPlaying());
        EXPECT_DOUBLE_EQ(video.Time, video.GetEndTime()) << "a finished player shows the end";
        // Closes the player now, not in the destructor, so the cases do not hold decoders side by
        // side.
        video.OnDestroy();
    }
}

// LoopCount is left at its default, which plays without end.
TEST_F(VideoTexturePlayerTest, AnEndlessPlayerLoopsBackWithoutFinishing)
{
    VideoTexturePlayer& video = NewPlayer();
    int32_t finished = 0;
    video.add_Finished(VideoFinishedHandler::FromLambda([&finished](sr::Ref<VideoTexturePlayer>) { ++finished; }));
    int32_t wraps = 0;
    double last = 0;
    for (int32_t frame = 0; frame < kFrameLimit && wraps < 2; ++frame)
    {
        RunFrame(video);
        // Any drop counts as a loop here, because a player that does not finish has no step back
        // to its end. With `last` at 0 the first frame cannot count.
        wraps += video.Time < last;
        last = video.Time;
        // The time may run past the end before the loop takes it back, but by less than one frame.
        EXPECT_LT(video.Time, video.GetEndTime() + kFrameSeconds);
    }
    EXPECT_EQ(wraps, 2);
    EXPECT_EQ(finished, 0);
    EXPECT_FALSE(video.Stopped);
}

// Freezing through the speed and pausing both hold the time, but only pausing changes what
// IsPlaying answers.
TEST_F(VideoTexturePlayerTest, ANegativeSpeedFreezesTheTimeAndPausingStopsIt)
{
    VideoTexturePlayer& video = NewPlayer();
    video.Speed = -1.0f;
    for (int32_t frame = 0; frame < 5; ++frame)
        RunFrame(video);
    // Compared as exactly 0: a negative speed adds nothing at all, rather than running backwards
    // into a clamp.
    EXPECT_DOUBLE_EQ(video.Time, 0.0);
    EXPECT_TRUE(video.IsPlaying());

    video.Speed = 2.0f;
    RunFrame(video);
    // One frame at speed 2 from a time of 0: 2 * 0.04 = 0.08 s. The paused frame further down must
    // leave the same value.
    EXPECT_NEAR(video.Time, 2 * kFrameSeconds, 1e-6);
    video.SetPaused(true);
    EXPECT_TRUE(video.IsPaused());
    EXPECT_FALSE(video.IsPlaying());
    RunFrame(video);
    EXPECT_NEAR(video.Time, 2 * kFrameSeconds, 1e-6);
}

TEST_F(VideoTexturePlayerTest, WithEveryPluginSlotTakenThePlayerHasNoDecoderAndAnswersDefaults)
{
    std::vector<OggVideo::PlaybackState*> taken;
    // Takes slots until the plugin returns null, so the count also proves that earlier tests gave
    // all of theirs back.
    for (OggVideo::PlaybackState* state = OggPlayerCreate(); state; state = OggPlayerCreate())
        taken.push_back(state);
    EXPECT_EQ(taken.size(), size_t(kOggPlayerSlots));
    {
        LogRecorder log;
        VideoTexturePlayer& video = NewPlayer();
        // Without an open at the start, the single log line expected below belongs to the failed
        // creation alone; the failed open is provoked separately by the call to Open.
        video.PlayOnStart = false;
        RunFrame(video);
        EXPECT_EQ(log.Lines().size(), 1u) << "one line";
        EXPECT_FALSE(video.Created);
        EXPECT_EQ(Native(video), nullptr);
        EXPECT_FLOAT_EQ(video.GetAspectRatio(), 1.0f);
        EXPECT_DOUBLE_EQ(video.GetFrameRate(), 1.0);
        EXPECT_DOUBLE_EQ(video.GetDuration(), 0.0);
        video.Seek(0.2);
        EXPECT_DOUBLE_EQ(video.Time, 0.0);
        EXPECT_FALSE(video.IsPlaying());
        video.Open();
        RunFrame(video);
        // The message prints the decoder's address as a number, and 0 is the null one.
        EXPECT_EQ(log.CountContaining("could not be opened by the decoder 0"), 1u);
        EXPECT_EQ(video.PictureWidth, 0);
    }
    // The slots belong to the whole process, so later players would find none if these were kept.
    // That is why the checks above are EXPECTs: a fatal one in the test body would leave before
    // this loop.
    for (OggVideo::PlaybackState* state : taken)
        OggPlayerDestroy(state);
}

TEST_F(VideoTexturePlayerTest, AMissingFileLogsALineWithTheDecoderAndMakesNoTextures)
{
    LogRecorder log;
    VideoTexturePlayer& video = NewPlayer(testing::TempDir() + "kolvi_no_such_clip.ogv");
    for (int32_t frame = 0; frame < 5; ++frame)
        RunFrame(video);
    // Unlike a player without a slot, this one has its decoder; only the open fails.
    ASSERT_TRUE(video.Created);
    // Five frames give one line, so the failed open is not repeated each frame.
    EXPECT_EQ(log.CountContaining("could not be opened by the decoder " + std::to_string(intptr_t(video.NativePlayer))),
              1u);
    for (int32_t plane = 0; plane < 3; ++plane)
        EXPECT_EQ(video.PlaneTexture(plane), nullptr);
    EXPECT_EQ(MaterialOf(video).GetTexture(sr::Autorelease(sr::String::FromUtf8(VideoTexturePlayer::kLumaProperty))),
              nullptr);
    EXPECT_EQ(video.PictureWidth, 0);
}

TEST_F(VideoTexturePlayerTest, TheEndOfFrameEventFillsTheLumaPlaneThatTheMaterialShows)
{
    ASSERT_TRUE(m_HasContext);
    VideoTexturePlayer& video = NewPlayer();
    // Earlier tests have raised the process-wide count.
    g_PluginEvents = 0;
    for (int32_t frame = 0; frame < 4; ++frame)
        RunFrame(video);
    KolviEngine::Texture2D* luma = video.PlaneTexture(0);
    ASSERT_NE(luma, nullptr) << "the uploaded set was wrapped";
    EXPECT_EQ(g_PluginEvents, 4) << "one upload event at the end of every frame";
    EXPECT_EQ(luma->get_width(), video.LumaWidth);
    EXPECT_EQ(luma->get_height(), video.LumaHeight);
    EXPECT_EQ(int32_t(luma->get_format()), VideoTexturePlayer::kPlaneFormat);
    ASSERT_NE(video.PlaneTexture(2), nullptr);
    EXPECT_EQ(video.PlaneTexture(2)->get_width(), video.ChromaWidth);
    EXPECT_EQ(video.PlaneTexture(2)->get_height(), video.ChromaHeight);

    KolviEngine::Material& material = MaterialOf(video);
    const auto name = [](const char* text) { return sr::Autorelease(sr::String::FromUtf8(text)); };
    EXPECT_EQ(material.GetTexture(name(VideoTexturePlayer::kLumaProperty)).Get(), luma);
    EXPECT_EQ(material.GetTexture(name(VideoTexturePlayer::kCrProperty)).Get(), video.PlaneTexture(2));
    const Vector2 scale = material.GetTextureScale(name(VideoTexturePlayer::kLumaProperty));
    // The picture's share of the plane's width, leaving out the border: 64 of 96 texels. The
    // height has no border, so its scale is just the flip, -32 / 32.
    EXPECT_FLOAT_EQ(scale.x, 64.0f / 96.0f);
    EXPECT_FLOAT_EQ(scale.y, -1.0f);
    EXPECT_FLOAT_EQ(material.GetTextureOffset(name(VideoTexturePlayer::kCbProperty)).y, video.ChromaOffset.y);

    // Reads the plugin's own GL texture, not the engine's wrapper, so this checks the upload
    // itself; the material was checked above.
    const auto texels = VideoTest::ReadAlphaTexture(GLuint(OggPlayerGetTextureHandle(Native(video), 0)),
                                                    video.LumaWidth, video.LumaHeight);
    for (int32_t x = 0; x < video.PictureWidth; ++x)
    {
        EXPECT_NEAR(texels[size_t(x)], VideoTest::kWhite, 12) << "top row, x " << x;
        // Rows are LumaWidth texels apart, border included: row 2 starts at 2 * 96 = 192. Stepping
        // by the picture's 64 would land in other rows. The tolerance of 12 is there because
        // Theora is lossy.
        EXPECT_NEAR(texels[size_t(video.LumaWidth) * 2 + size_t(x)], VideoTest::kBlack, 12) << "row 2, x " << x;
    }

    // The counter is a running total, so only its growth across OnDestroy tells what the player
    // destroyed.
    const int32_t destroyed = ScriptApiTesting::g_DestroyCalls;
    video.OnDestroy();
    EXPECT_EQ(ScriptApiTesting::g_DestroyCalls - destroyed, 3) << "the three plane textures";
    EXPECT_EQ(material.GetTexture(name(VideoTexturePlayer::kLumaProperty)).Get(), nullptr);
    EXPECT_EQ(Native(video), nullptr);
}

TEST_F(VideoTexturePlayerTest, NewPlaneTexturesOfTheSameDecoderReachTheMaterialsInTheNextUpdate)
{
    VideoTexturePlayer& video = NewPlayer();
    for (int32_t frame = 0; frame < 3; ++frame)
        RunFrame(video);
    ASSERT_NE(video.PlaneTexture(0), nullptr);
    // The set's number is how a change of textures is noticed: it has to differ once the plugin
    // has made new ones for the wider clip.
    const sr::IntPtr firstSet = video.NativeTextureSet;
    EXPECT_EQ(video.PlaneTexture(0)->get_width(), 96);

    // Close and Open on the same component, with only the path changed between them, in place of a
    // new player.
    video.Close();
    video.Path = sr::String::FromUtf8(s_WideClip);
    video.Open();
    sr::String* const lumaName = sr::Autorelease(sr::String::FromUtf8(VideoTexturePlayer::kLumaProperty));
    // Stops at the first frame that shows the new set, so the checks below prove that the wrapper,
    // the material's texture and its scale were all renewed in that very update.
    for (int32_t frame = 0; frame < 4 && video.NativeTextureSet == firstSet; ++frame)
        RunFrame(video);
    EXPECT_NE(video.NativeTextureSet, firstSet) << "the plugin made textures of the new size";
    ASSERT_NE(video.PlaneTexture(0), nullptr);
    // 128 texels of picture and 32 of border.
    EXPECT_EQ(video.PlaneTexture(0)->get_width(), 160) << "the wider frame and its border";
    EXPECT_EQ(MaterialOf(video).GetTexture(lumaName).Get(), video.PlaneTexture(0));
    EXPECT_FLOAT_EQ(MaterialOf(video).GetTextureScale(lumaName).x, 128.0f / 160.0f);
}

TEST_F(VideoTexturePlayerTest, OpeningAgainAfterACloseStartsAtZero)
{
    VideoTexturePlayer& video = NewPlayer();
    for (int32_t frame = 0; frame < 6; ++frame)
        RunFrame(video);
    // Six frames are 0.24 s at most; 0.15 leaves room for a frame spent on starting.
    EXPECT_GT(video.Time, 0.15);
    // Close stops the player but keeps its time; it is Open that sets the time to 0, at once and
    // not with the next frame.
    video.Close();
    EXPECT_TRUE(video.Stopped);
    RunFrame(video);
    EXPECT_GT(video.Time, 0.15) << "a closed player does not move";

    video.Open();
    EXPECT_DOUBLE_EQ(video.Time, 0.0);
    EXPECT_FALSE(video.Stopped);
    RunFrame(video);
    EXPECT_NEAR(video.Time, kFrameSeconds, 1e-6);
    RunFrame(video);
    // Two frames after opening, the target is 0.08 s, and the decoder may be one frame ahead, at
    // 0.12 s. Had it gone on from the old position, it would stand beyond 0.15 s.
    EXPECT_LE(OggPlayerGetDecodedTime(Native(video)), 3 * kFrameSeconds) << "decoding started again from 0";
}

} // namespace
} // namespace GamePlatform
