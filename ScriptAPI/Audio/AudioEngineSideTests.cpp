// The script side of the audio classes over the audio module's engine side (the recording
// stand-ins switched off): a clip made by script code with its callbacks, played through a source
// until it ends, and the microphone recording a generated tone into a clip.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "Runtime/Audio/AudioTestFixture.h"
#include "ScriptAPI/Audio/Audio.h"
#include "ScriptAPI/Audio/Microphone.h"
#include "ScriptAPI/Audio/MicrophoneTestSupport.h"

namespace {

namespace Script = KolviEngine;

class AudioOverEngineTest : public AudioTesting::AudioModuleTest
{
protected:
    AudioOverEngineTest()
    {
        AudioTesting::InstallRecordingAudio();
        AudioTesting::InstallRecordingMicrophone();
        // The log is shared by the whole process, so entries left by earlier tests would fail the
        // check in the destructor.
        AudioTesting::g_Calls.clear();
    }
    // A destructor's body runs before its members are destroyed, so the switch is still on while
    // the log is checked.
    ~AudioOverEngineTest() override { EXPECT_EQ(AudioTesting::g_Calls, std::vector<std::string>{}) << "a stand-in ran"; }

    AudioTesting::UseEngineAudio m_EngineAudio;
};

TEST_F(AudioOverEngineTest, AScriptClipKeepsItsCallbacksAndSamplesAndPlaysForItsLength)
{
    int reads = 0;
    sr::Ref<Script::PCMReaderCallback> reader =
        Script::PCMReaderCallback::FromLambda([&](sr::Ref<sr::Array<float>>) { ++reads; });
    // 500 frames of 2 channels at 1,000 a second: 0.5 seconds, or 1,000 floats.
    sr::Ref<Script::AudioClip> clip = Script::AudioClip::Create(Text("tick"), 500, 2, 1000, false, reader.Get(), nullptr);
    ASSERT_TRUE(clip);
    EXPECT_FLOAT_EQ(clip->get_length(), 0.5f);
    EXPECT_EQ(clip->get_samples(), 500);
    ASSERT_TRUE(clip->m_PCMReaderCallback);
    EXPECT_EQ(reads, 1) << "a sample clip is read once as it is made";
    // Calls the reader the way the engine does, which makes this the second read.
    clip->InvokePCMReaderCallback_Internal(sr::Autorelease(sr::Array<float>::New(2)));
    EXPECT_EQ(reads, 2);

    // Four floats are two stereo frames: indexes 0 and 1 go to frame 499, indexes 2 and 3 to frame
    // 0. The -0.25 at index 3 therefore lands in the second channel of frame 0.
    sr::Ref<sr::Array<float>> samples = sr::Array<float>::New(4);
    (*samples)[0] = 0.5f;
    (*samples)[3] = -0.25f;
    EXPECT_TRUE(clip->SetData(samples.Get(), 499)); // two frames: the second wraps to frame 0
    sr::Ref<sr::Array<float>> frameZero = sr::Array<float>::New(2);
    EXPECT_TRUE(clip->GetData(frameZero.Get(), 0));
    EXPECT_EQ((*frameZero)[1], -0.25f);

    Script::AudioSource* source = Source();
    source->set_clip(clip.Get());
    source->Play();
    // This first step does not count towards the position: after steps of 0.1 and 0.3 the source
    // reports 0.3.
    Advance(0.1);
    Advance(0.3);
    EXPECT_TRUE(source->get_isPlaying());
    EXPECT_FLOAT_EQ(source->get_time(), 0.3f);
    // The position would now be 0.6, past the clip's 0.5 seconds, so the source has ended by
    // itself.
    Advance(0.3);
    EXPECT_FALSE(source->get_isPlaying());
}

TEST_F(AudioOverEngineTest, TheMicrophoneRecordsTheDefaultDeviceIntoAClip)
{
    AddTone("Built-in", 440.0, 8000);
    sr::Ref<sr::Array<sr::Ref<sr::String>>> devices = Script::Microphone::get_devices();
    ASSERT_EQ(devices->Length(), 1u);
    EXPECT_EQ((*devices)[0]->ToUtf8(), "Built-in");

    // A null name picks the default device, here the only one added.
    sr::Ref<Script::AudioClip> clip = Script::Microphone::Start(nullptr, false, 2, 8000);
    ASSERT_TRUE(clip);
    Advance(0.25);
    EXPECT_TRUE(Script::Microphone::IsRecording(nullptr));
    // 0.25 seconds at 8,000 samples a second is 2,000 samples.
    EXPECT_EQ(Script::Microphone::GetPosition(nullptr), 2000);
    sr::Ref<sr::Array<float>> samples = sr::Array<float>::New(2000);
    EXPECT_TRUE(clip->GetData(samples.Get(), 0));
    // Sample n of the tone is sin(2π · 440 · n / 8000). Checking n = 5 shows that the recording
    // began at phase zero with no samples lost; the tolerance covers float rounding.
    EXPECT_NEAR((*samples)[5], std::sin(2.0 * std::numbers::pi * 440.0 * 5.0 / 8000.0), 1e-5);
    // Ending by name stops the recording that was started with null, since both mean the same
    // device.
    Script::Microphone::End(Text("Built-in"));
    EXPECT_FALSE(Script::Microphone::IsRecording(nullptr));
    // A length of 0 returns null and logs one message instead of raising.
    EXPECT_EQ(Script::Microphone::Start(Text("Built-in"), false, 0, 8000).Get(), nullptr);
    EXPECT_EQ(Logged("Length of the recording must be greater than zero (0)"), 1u);
}

} // namespace
