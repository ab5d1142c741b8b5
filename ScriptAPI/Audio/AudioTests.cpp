// The script side of the audio classes against recording engine sides (the audio module does not
// exist yet): what each wrapper passes to its call, the clip creation's checks and callbacks, the
// positional one-shot and the audio settings' event.
#include "ScriptAPI/Audio/Audio.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "ScriptAPI/Audio/AudioTestSupport.h"
#include "ScriptAPI/EngineTestFixture.h"

namespace {

using KolviEngine::AudioClip;
using KolviEngine::AudioSettings;
using KolviEngine::AudioSource;
using KolviEngine::GameObject;
using KolviEngine::PCMReaderCallback;
using KolviEngine::PCMSetPositionCallback;
using KolviEngine::Vector3;
using CallLog = std::vector<std::string>;

// A global because the lambda registered below captures nothing and has to read the value from
// somewhere a test can change.
float g_TimeScale = 1.0f;

class AudioClassesTest : public ScriptApiTesting::EngineTest
{
protected:
    AudioClassesTest() : EngineTest(&RegisterClasses, {})
    {
        AudioTesting::InstallRecordingAudio();
        sr::RegisterInternalCall("KolviEngine.Time::get_timeScale", +[] { return g_TimeScale; });
        AudioTesting::g_Calls.clear();
        AudioTesting::g_Seconds = 0;
        g_TimeScale = 1.0f;
        // -1 stands for no delayed destroy, a value that clip length times time scale can't
        // produce.
        ScriptApiTesting::g_LastDestroyDelay = -1;
    }
    // The event outlives the test, and its handlers capture the test's locals by reference, so
    // none may be left for a later test to fire.
    ~AudioClassesTest() override { AudioSettings::OnAudioConfigurationChanged.Clear(); }

    static void RegisterClasses(ClassRegistry& registry)
    {
        RegisterScriptingClasses(registry);
        AudioTesting::RegisterAudioStandIns(registry);
    }
    // A clip of the length at 1,000 samples a second; the calls that made it are forgotten.
    static AudioClip* Clip(float seconds)
    {
        // Clip(2.0f) makes 2,000 mono samples. The raw pointer is handed to autorelease, so the
        // test does not own it.
        AudioClip* clip = sr::Autorelease(AudioClip::Create(Text("clip"), int32_t(seconds * 1000), 1, 1000, false));
        AudioTesting::g_Calls.clear();
        return clip;
    }
    AudioSource* Source()
    {
        // Added as a component so that it gets an engine object; one made with sr::New alone would
        // raise on its first call.
        AudioSource* source = sr::Autorelease(NewGameObject("Speaker")->AddComponent<AudioSource>());
        AudioTesting::g_Calls.clear();
        return source;
    }
    static CallLog Taken()
    {
        CallLog taken = std::move(AudioTesting::g_Calls);
        // A moved-from vector has no guaranteed content, so it is emptied explicitly before the
        // next calls are logged.
        AudioTesting::g_Calls.clear();
        return taken;
    }
};

TEST_F(AudioClassesTest, CreateReportsTheFirstBadArgumentInOrderAndMakesNothing)
{
    struct Case
    {
        const char* name;
        int32_t samples, channels, frequency;
        const char* raised;
        const char* message;
    };
    // The rows with several bad values prove the order: three zeros report the length, and a good
    // length with two zeros reports the channels.
    const Case cases[] = {
        {nullptr, 10, 1, 1000, "System.NullReferenceException", nullptr},
        {"a", 0, 0, 0, "System.ArgumentException", "Length of created clip must be larger than 0"},
        {"a", -1, 1, 1000, "System.ArgumentException", "Length of created clip must be larger than 0"},
        {"a", 1, 0, 0, "System.ArgumentException", "Number of channels in created clip must be greater than 0"},
        {"a", 1, 1, 0, "System.ArgumentException", "Frequency in created clip must be greater than 0"},
        {"a", 1, 1, -44100, "System.ArgumentException", "Frequency in created clip must be greater than 0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.samples << " " << c.channels << " " << c.frequency);
        std::string message;
        EXPECT_EQ(sr::RaisedClassName(
                      [&] {
                          AudioClip::Create(c.name ? Text(c.name) : nullptr, c.samples, c.channels, c.frequency, true);
                      },
                      &message),
                  c.raised);
        // A null message in a row means that only the exception's class is compared.
        if (c.message)
        {
            EXPECT_EQ(message, c.message);
        }
        // An empty log shows that the check came before the engine clip was constructed.
        EXPECT_EQ(Taken(), CallLog{});
    }
}

TEST_F(AudioClassesTest, CreateMakesTheEngineClipThenInitialisesItWithTheArguments)
{
    sr::Ref<AudioClip> clip = AudioClip::Create(Text("beep"), 4410, 2, 44100, true);
    ASSERT_TRUE(clip);
    EXPECT_EQ(Taken(), (CallLog{"Construct_Internal()", "Init_Internal(\"beep\", 4410, 2, 44100, true)"}));
    // 4,410 / 44,100 is 0.1; the two channels do not double it.
    EXPECT_FLOAT_EQ(clip->get_length(), 0.1f);
    EXPECT_EQ(clip->get_samples(), 4410);
    EXPECT_FALSE(clip->m_PCMReaderCallback);
    EXPECT_FALSE(clip->m_PCMSetPositionCallback);

    sr::Ref<sr::Array<float>> samples = sr::Array<float>::New(8);
    (*samples)[7] = 0.5f;
    // Offset 5 in stereo starts at float 10, so the array's last value goes to float 17 of the
    // clip.
    EXPECT_TRUE(clip->SetData(samples.Get(), 5));
    (*samples)[7] = 0.0f;
    // The array's last value was set back to 0 first, so finding 0.5 again proves that it came
    // from the clip.
    EXPECT_TRUE(clip->GetData(samples.Get(), 5));
    EXPECT_EQ((*samples)[7], 0.5f);
    EXPECT_EQ(Taken(), (CallLog{"get_length()", "get_samples()", "SetData(float[8], 5)", "GetData(float[8], 5)"}));
}

TEST_F(AudioClassesTest, TheEnginesRequestsReachTheCallbacksAndAreIgnoredWithoutThem)
{
    std::vector<std::string> heard;
    sr::Ref<PCMReaderCallback> reader = PCMReaderCallback::FromLambda([&](sr::Ref<sr::Array<float>> data) {
        heard.push_back("read " + std::to_string(data->Length()));
        (*data)[0] = 0.5f;
    });
    sr::Ref<PCMSetPositionCallback> setter =
        PCMSetPositionCallback::FromLambda([&](int32_t position) { heard.push_back("seek " + std::to_string(position)); });
    sr::Ref<AudioClip> streamed = AudioClip::Create(Text("stream"), 100, 1, 1000, true, reader.Get(), setter.Get());
    sr::Ref<AudioClip> plain = AudioClip::Create(Text("plain"), 100, 1, 1000, false);

    sr::Ref<sr::Array<float>> samples = sr::Array<float>::New(4);
    streamed->InvokePCMReaderCallback_Internal(samples.Get());
    streamed->InvokePCMSetPositionCallback_Internal(77);
    plain->InvokePCMReaderCallback_Internal(samples.Get());
    plain->InvokePCMSetPositionCallback_Internal(12);
    // Only the streamed clip's two requests appear; those to the plain clip passed without effect.
    EXPECT_EQ(heard, (std::vector<std::string>{"read 4", "seek 77"}));
    // The callback wrote into the very array the caller passed in.
    EXPECT_EQ((*samples)[0], 0.5f);

    // The engine finds them by name.
    EXPECT_NE(sr::FindMethod(&AudioClip::Class(), "InvokePCMReaderCallback_Internal", 1, 0), nullptr);
    EXPECT_NE(sr::FindMethod(&AudioClip::Class(), "InvokePCMSetPositionCallback_Internal", 1, 0), nullptr);
}

TEST_F(AudioClassesTest, TheSourcesWrappersPassTheirArgumentsAndTheDefaults)
{
    AudioSource* source = Source();
    // Source and Clip each empty the log, so both come before the calls under test.
    AudioClip* clip = Clip(2.0f);
    source->set_clip(clip);
    source->set_volume(0.25f);
    source->set_pitch(1.5f);
    source->set_loop(true);
    source->set_mute(true);
    source->set_playOnAwake(false);
    source->set_spatialBlend(0.5f);
    source->Play();
    source->Play(88200);
    source->PlayOneShot(clip);
    source->PlayOneShot(clip, 0.3f);
    source->Pause();
    source->Stop();
    // The call without a delay shows as Play(0), and the one-shot without a scale shows 1, which
    // pins down both defaults.
    EXPECT_EQ(Taken(), (CallLog{"set_clip(clip)", "set_volume(0.25)", "set_pitch(1.5)", "set_loop(true)",
                              "set_mute(true)", "set_playOnAwake(false)", "set_spatialBlend(0.5)", "Play(0)",
                              "Play(88200)", "PlayOneShot(clip, 1)", "PlayOneShot(clip, 0.3)", "Pause()", "Stop()"}));
    EXPECT_EQ(source->get_clip().Get(), clip);
    EXPECT_FLOAT_EQ(source->get_volume(), 0.25f);
    EXPECT_FLOAT_EQ(source->get_pitch(), 1.5f);
}

TEST_F(AudioClassesTest, ANullOrDestroyedSourceRaisesFromTheEngineSide)
{
    sr::Ref<AudioSource> unbound = sr::New<AudioSource>();
    EXPECT_EQ(sr::RaisedClassName([&] { unbound->Play(); }), "System.NullReferenceException");
    EXPECT_EQ(sr::RaisedClassName([&] { unbound->get_isPlaying(); }), "System.NullReferenceException");
}

TEST_F(AudioClassesTest, PlayClipAtPointPlaysFullyPositionalAndDestroysAfterTheScaledLength)
{
    struct Case
    {
        float timeScale;
        float destroyDelay;
    };
    // A time scale below 0.01 counts as 0.01.
    const Case cases[] = {{1.0f, 2.0f}, {2.0f, 4.0f}, {0.5f, 1.0f}, {0.0f, 0.02f}, {0.001f, 0.02f}, {0.01f, 0.02f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.timeScale);
        g_TimeScale = c.timeScale;
        AudioClip* clip = Clip(2.0f);
        AudioSource::PlayClipAtPoint(clip, Vector3{1, 2, 3}, 0.75f);
        // The settings come before Play, and the length is read last, for the destroy delay alone.
        EXPECT_EQ(Taken(), (CallLog{"set_clip(clip)", "set_spatialBlend(1)", "set_volume(0.75)", "Play(0)",
                                  "get_length()"}));
        EXPECT_FLOAT_EQ(ScriptApiTesting::g_LastDestroyDelay, c.destroyDelay);

        // The object can still be found because its destruction is only due later.
        sr::Ref<GameObject> made = GameObject::Find(Text(AudioSource::kOneShotObjectName));
        ASSERT_TRUE(made);
        EXPECT_EQ(made->get_transform()->get_position(), (Vector3{1, 2, 3}));
        sr::Ref<AudioSource> source = made->GetComponent<AudioSource>();
        ASSERT_TRUE(source);
        // The test clock has not moved since Play, so the clip of 2 seconds is still at its start.
        EXPECT_TRUE(source->get_isPlaying());
        // Removed at once so that the next round's search by name finds its own object and not
        // this one.
        KolviEngine::Object::DestroyImmediate(made.Get());
    }
}

TEST_F(AudioClassesTest, PlayClipAtPointWithANullClipRaisesAfterTheSourceStarted)
{
    EXPECT_EQ(sr::RaisedClassName([] { AudioSource::PlayClipAtPoint(nullptr, Vector3{}, 1.0f); }),
              "System.NullReferenceException");
    // get_length is missing from the list: the null check raises before the delay is worked out.
    EXPECT_EQ(Taken(), (CallLog{"set_clip(null)", "set_spatialBlend(1)", "set_volume(1)", "Play(0)"}));
    // Still the fixture's starting value, so no delayed destroy was asked for.
    EXPECT_EQ(ScriptApiTesting::g_LastDestroyDelay, -1);
}

TEST_F(AudioClassesTest, TheConfigurationEventRunsItsHandlersInOrderWithTheFlag)
{
    AudioSettings::InvokeOnAudioConfigurationChanged(true); // none registered: nothing happens
    std::vector<std::string> heard;
    using Handler = KolviEngine::AudioConfigurationChangeHandler;
    AudioSettings::OnAudioConfigurationChanged.Add(
        Handler::FromLambda([&](bool changed) { heard.push_back(changed ? "first true" : "first false"); }));
    AudioSettings::OnAudioConfigurationChanged.Add(
        Handler::FromLambda([&](bool changed) { heard.push_back(changed ? "second true" : "second false"); }));
    // Each firing runs both handlers before the next begins, so the four entries come in pairs.
    AudioSettings::InvokeOnAudioConfigurationChanged(true);
    AudioSettings::InvokeOnAudioConfigurationChanged(false);
    EXPECT_EQ(heard, (std::vector<std::string>{"first true", "second true", "first false", "second false"}));
    // The engine reaches this method by name too, so its row in the reflection list has to stay.
    EXPECT_NE(sr::FindMethod(&AudioSettings::Class(), "InvokeOnAudioConfigurationChanged", 1, 0), nullptr);
}

} // namespace
