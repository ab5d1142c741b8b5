// The voice recorder in the running engine over recording engine sides of the audio and microphone
// calls; the default microphone is the sound kit's generated 440 Hz tone, and the upload hook keeps
// what it was given.
#include "Game/Platform/Sound/VoiceRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Game/Platform/Bridge/VoiceMessages.h"
#include "Game/Platform/Sound/SoundTestFixture.h"
#include "Game/Platform/TestSupport/LogRecorder.h"
#include "Game/Platform/Threads/RunGate.h"
#include "ScriptAPI/Audio/MicrophoneTestSupport.h"

namespace GamePlatform {
namespace {

// Drives the recorder component through start, stop, cancel and the automatic stop, on a clock
// that moves only when a test moves it. The fixture replaces the engine's authorization call,
// installs a recording microphone and hooks the recorder, so pauses, resumes, tips and uploads
// land in its members, where tests check both content and order. A test first builds its recorder,
// which counts microphones on creation, then starts it, advances time and stops it. The hooks are
// static and this list is global, so the fixture resets them around each test.
std::vector<int32_t> g_AuthorizationsAsked;

class VoiceRecorderTest : public SoundEngineTest
{
protected:
    VoiceRecorderTest()
    {
        // The replacement is a captureless lambda turned into a plain function pointer by the
        // unary plus, so it can't reach the fixture and writes to the global list instead.
        sr::RegisterInternalCall("KolviEngine.Application::RequestUserAuthorization",
                                 +[](KolviEngine::UserAuthorization mode) -> KolviEngine::AsyncOperation* {
                                     g_AuthorizationsAsked.push_back(int32_t(mode));
                                     return nullptr;
                                 });
        g_AuthorizationsAsked.clear();
        AudioTesting::InstallRecordingMicrophone();
        AudioTesting::g_Recordings.clear();
        soundkit::CaptureDevices::Shared().Clear();
        // These lambdas capture the fixture while the hooks are static, so the destructor has to
        // replace them before the fixture's members go away.
        VoiceRecorder::SetHooks({
            .pauseSounds = [this] { m_Events.push_back("pause"); },
            .resumeSounds = [this] { m_Events.push_back("resume"); },
            .showTip = [this](const std::u16string& text, bool a, bool b, bool c,
                              float seconds) { m_Tips.push_back({text, a, b, c, seconds}); },
            .upload =
                [this](std::span<const float> samples) {
                    // Logged in the same list as pause and resume, so a test can check the
                    // upload's place among them.
                    m_Events.push_back("upload");
                    m_Uploaded.assign(samples.begin(), samples.end());
                    // Builds the payload with the real encoder and compressor, which lets a test
                    // decompress what StopRecording returns and check its size.
                    return std::optional(VoiceZip::Compress(VoicePayload::Encode(samples)));
                },
            .realtimeSinceStartup = [] { return float(AudioTesting::g_Seconds); },
        });
    }
    ~VoiceRecorderTest() override
    {
        VoiceRecorder::SetHooks({});
        soundkit::CaptureDevices::Shared().Clear();
        AudioTesting::g_Recordings.clear();
    }

    VoiceRecorder* Recorder(bool withMicrophone = true)
    {
        // The tone has to be registered before the component is added: the devices are counted
        // while it is being created, and one added later would leave HasMicrophone false.
        if (withMicrophone)
            soundkit::CaptureDevices::Shared().Add(
                std::make_shared<soundkit::ToneSource>("tone", 440.0, VoiceConfig::SampleRate));
        return sr::Autorelease(NewGameObject("Voice")->AddComponent<VoiceRecorder>());
    }
    // Advances the clock and runs the recorder's update.
    static void After(VoiceRecorder* recorder, double seconds)
    {
        // The clock moves first, so the update already sees the new time and can stop the
        // recording within this call.
        AudioTesting::g_Seconds += seconds;
        recorder->Update();
    }

    struct Tip
    {
        std::u16string text;
        bool first, second, third;
        float seconds;
    };
    LogRecorder m_Lines;
    std::vector<std::string> m_Events;
    std::vector<Tip> m_Tips;
    std::vector<float> m_Uploaded;
};

TEST_F(VoiceRecorderTest, WithoutAMicrophoneTheStartIsRefusedWithTheTip)
{
    VoiceRecorder* recorder = Recorder(false);
    EXPECT_FALSE(recorder->HasMicrophone());
    // Nothing has been called on the recorder but a getter, so this line and the authorization
    // request come from its creation.
    EXPECT_EQ(m_Lines.CountContaining("there is no microphone"), 1u);
    EXPECT_EQ(g_AuthorizationsAsked, (std::vector<int32_t>{VoiceRecorder::kMicrophoneAuthorization}));
    EXPECT_FALSE(recorder->StartRecording(nullptr));
    EXPECT_FALSE(recorder->IsRecording());
    ASSERT_EQ(m_Tips.size(), 1u);
    EXPECT_EQ(m_Tips[0].text, VoiceRecorder::kNoMicrophoneTip);
    EXPECT_FALSE(m_Tips[0].first);
    EXPECT_TRUE(m_Tips[0].second);
    EXPECT_FALSE(m_Tips[0].third);
    EXPECT_EQ(m_Tips[0].seconds, 3.0f);
    EXPECT_EQ(recorder->GetLevel(), 0.0f);
    // A refused start must not pause the game's sounds, since no stop would follow to resume them.
    EXPECT_TRUE(m_Events.empty());
}

TEST_F(VoiceRecorderTest, OneSecondOfToneIsTrimmedToItsSamplesAndUploaded)
{
    VoiceRecorder* recorder = Recorder();
    ASSERT_TRUE(recorder->HasMicrophone());
    ASSERT_TRUE(recorder->StartRecording(nullptr));
    EXPECT_TRUE(recorder->IsRecording());
    After(recorder, 1.0);
    const std::optional<std::vector<uint8_t>> payload = recorder->StopRecording();
    ASSERT_TRUE(payload);
    EXPECT_FALSE(recorder->IsRecording());
    // The sounds resume before the upload begins, so the game is not kept silent by the sending.
    EXPECT_EQ(m_Events, (std::vector<std::string>{"pause", "resume", "upload"}));

    ASSERT_EQ(m_Uploaded.size(), size_t(VoiceConfig::SampleRate));
    // At 44100 samples a second a 440 Hz period is about 100 samples: index 0 is a zero crossing,
    // 25 is near the crest, and 44099 is the last sample of the second.
    for (size_t i : {size_t(0), size_t(25), size_t(1000), size_t(44099)})
        EXPECT_NEAR(m_Uploaded[i], std::sin(2 * M_PI * 440.0 * double(i) / VoiceConfig::SampleRate), 1e-4) << i;
    const std::optional<std::vector<uint8_t>> bytes = VoiceZip::Decompress(*payload);
    ASSERT_TRUE(bytes);
    // Each float sample is encoded in two bytes, so one second gives 88200 bytes.
    EXPECT_EQ(bytes->size(), 2u * VoiceConfig::SampleRate);

    KolviEngine::AudioClip* trimmed = recorder->get_TrimmedClip();
    ASSERT_TRUE(trimmed);
    EXPECT_EQ(trimmed->get_samples(), VoiceConfig::SampleRate);
    EXPECT_EQ(trimmed->get_name()->ToUtf8(), VoiceRecorder::kTrimmedClipName);
    sr::Ref<sr::Array<float>> back = sr::Array<float>::New(4);
    // Reads four samples from offset 1000, so the first of them must equal the uploaded sample
    // 1000.
    ASSERT_TRUE(trimmed->GetData(back.Get(), 1000));
    EXPECT_EQ((*back)[0], m_Uploaded[1000]);
}

TEST_F(VoiceRecorderTest, AStopBeforeTheFirstSampleTakesTheWholeTwentySecondClip)
{
    VoiceRecorder* recorder = Recorder();
    ASSERT_TRUE(recorder->StartRecording(nullptr));
    // The clock has not moved, so nothing is captured yet; the full 20 * 44100 = 882000 samples
    // are uploaded.
    ASSERT_TRUE(recorder->StopRecording());
    EXPECT_EQ(m_Uploaded.size(), size_t(VoiceConfig::MaxRecordSeconds) * VoiceConfig::SampleRate);
}

TEST_F(VoiceRecorderTest, ReachingTwentySecondsCallsTheCallbackOnceThenStopsAndUploads)
{
    VoiceRecorder* recorder = Recorder();
    int callbacks = 0;
    ASSERT_TRUE(recorder->StartRecording([&] {
        ++callbacks;
        EXPECT_TRUE(m_Uploaded.empty()) << "the callback comes before the stop";
    }));
    After(recorder, 19.5);
    EXPECT_TRUE(recorder->IsRecording());
    EXPECT_EQ(callbacks, 0);
    // 19.5 + 0.5 makes exactly 20 seconds, so reaching the limit is enough and it need not be
    // passed.
    After(recorder, 0.5);
    EXPECT_EQ(callbacks, 1);
    EXPECT_FALSE(recorder->IsRecording());
    EXPECT_EQ(m_Uploaded.size(), size_t(VoiceConfig::MaxRecordSeconds) * VoiceConfig::SampleRate);
    // A further update past the limit finds no recording running and must not call back again.
    After(recorder, 1.0);
    EXPECT_EQ(callbacks, 1);
}

TEST_F(VoiceRecorderTest, TheLevelIsZeroInTheFirstSecondThenTheLargestRecentSample)
{
    VoiceRecorder* recorder = Recorder();
    ASSERT_TRUE(recorder->StartRecording(nullptr));
    After(recorder, 0.9);
    EXPECT_EQ(recorder->GetLevel(), 0.0f);
    // 1.5 seconds in total, past the first second in which the level is held at zero.
    After(recorder, 0.6);
    // 128 samples span more than a quarter of the tone's period (100 samples), so a crest is in them.
    EXPECT_GT(recorder->GetLevel(), 0.9f);
    EXPECT_LE(recorder->GetLevel(), 1.0f);
}

TEST_F(VoiceRecorderTest, ASecondStartIsRefusedAndACancelSendsNothing)
{
    VoiceRecorder* recorder = Recorder();
    EXPECT_FALSE(recorder->StopRecording()) << "not recording";
    ASSERT_TRUE(recorder->StartRecording(nullptr));
    EXPECT_FALSE(recorder->StartRecording(nullptr));
    After(recorder, 2.0);
    recorder->CancelRecording();
    EXPECT_FALSE(recorder->IsRecording());
    EXPECT_FALSE(KolviEngine::Microphone::IsRecording(nullptr));
    // The single pause shows that the refused second start did not pause again, and two captured
    // seconds were dropped without an upload.
    EXPECT_EQ(m_Events, (std::vector<std::string>{"pause", "resume"}));
    EXPECT_FALSE(recorder->StopRecording());
}

// Without overrides: the engine's time drives the automatic stop, and the game's sounds, the tip
// and the upload go through the shared voice service (here another device's, without an address,
// so the upload is refused with its log line).
TEST_F(VoiceRecorderTest, TheDefaultsAreTheEnginesTimeAndTheSharedVoiceService)
{
    sr::RegisterInternalCall("KolviEngine.Time::get_realtimeSinceStartup",
                             +[] { return float(AudioTesting::g_Seconds); });
    // Drops the fixture's hooks, so the "game" events below can only come through the shared
    // service.
    VoiceRecorder::SetHooks({});
    VoiceService::Hooks game;
    game.pauseSounds = [this] { m_Events.push_back("game pause"); };
    game.resumeSounds = [this] { m_Events.push_back("game resume"); };
    game.showTip = [this](const std::u16string& text, bool a, bool b, bool c, float seconds) {
        m_Tips.push_back({text, a, b, c, seconds});
    };
    RunGate gate;
    MainThreadDispatcher dispatcher(gate, [] { return 0.0f; });
    VoiceService service(game, dispatcher);
    VoiceService::Install(&service);

    // This recorder counted no devices; the next one is created after the tone is added and counts
    // for itself.
    EXPECT_FALSE(Recorder(false)->StartRecording(nullptr));
    ASSERT_EQ(m_Tips.size(), 1u);
    EXPECT_EQ(m_Tips[0].text, VoiceRecorder::kNoMicrophoneTip);

    VoiceRecorder* recorder = Recorder();
    int callbacks = 0;
    ASSERT_TRUE(recorder->StartRecording([&] { ++callbacks; }));
    After(recorder, 19.5);
    EXPECT_TRUE(recorder->IsRecording());
    After(recorder, 0.5);
    EXPECT_EQ(callbacks, 1) << "stopped by the engine's clock";
    EXPECT_FALSE(recorder->IsRecording());
    EXPECT_EQ(m_Events, (std::vector<std::string>{"game pause", "game resume"}));
    // The stop did reach the service's upload, which refused it.
    EXPECT_EQ(m_Lines.CountContaining("no voice address to upload to"), 1u);
    // The installed service is a local of this test, so the shared pointer is cleared before it is
    // destroyed.
    VoiceService::Install(nullptr);
}

} // namespace
} // namespace GamePlatform
