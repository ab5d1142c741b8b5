// The microphone tester in the running engine over recording audio and microphone calls; the
// default microphone is the sound kit's generated tone.
#include "Game/Platform/Sound/MicrophoneTester.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "Game/Platform/Sound/SoundTestFixture.h"
#include "Game/Platform/TestSupport/LogRecorder.h"
#include "ScriptAPI/Audio/MicrophoneTestSupport.h"

namespace GamePlatform {
namespace {

using CallLog = std::vector<std::string>;

// The capture devices and the recordings are shared by the whole process, so they are cleared
// before and after each test; a microphone left over would change the count in the next one.
class MicrophoneTesterTest : public SoundEngineTest
{
protected:
    MicrophoneTesterTest()
    {
        AudioTesting::InstallRecordingMicrophone();
        AudioTesting::g_Recordings.clear();
        soundkit::CaptureDevices::Shared().Clear();
    }
    ~MicrophoneTesterTest() override
    {
        soundkit::CaptureDevices::Shared().Clear();
        AudioTesting::g_Recordings.clear();
    }
    MicrophoneTester* Tester(bool withMicrophone)
    {
        // The device must be there before the frame below, since Start counts the microphones once
        // and keeps the number.
        if (withMicrophone)
            soundkit::CaptureDevices::Shared().Add(std::make_shared<soundkit::ToneSource>("tone", 440.0, 44100));
        MicrophoneTester* tester = sr::Autorelease(NewGameObject("Tester")->AddComponent<MicrophoneTester>());
        RunFrames(1); // Start
        // Throws away the calls made during setup, so each test's expectations begin with its own
        // first call.
        TakenCalls();
        return tester;
    }

    LogRecorder m_Lines;
};

TEST_F(MicrophoneTesterTest, ARecordingPlaysMutedOnceSamplesArriveAndPlaysBackUnmutedAfterTheStop)
{
    MicrophoneTester* tester = Tester(true);
    ASSERT_EQ(tester->get_MicrophoneCount(), 1);
    tester->Record();
    // The source is stopped and muted before it gets the new clip. The clip's length follows from
    // 10 s times 44100 Hz, which is 441000 samples on one channel.
    EXPECT_EQ(TakenCalls(), (CallLog{"Stop()", "set_loop(false)", "set_mute(true)",
                                     "Microphone.Start(null, false, 10, 44100)", "Construct_Internal()",
                                     "Init_Internal(\"Microphone\", 441000, 1, 44100, false)", "set_clip(clip)"}));
    // One frame brings 50 ms, or 2205 samples, so the position is above 0 and the waiting routine
    // goes on to play.
    RunFrames(1); // 50 ms recorded: the source plays
    EXPECT_EQ(TakenCalls(), CallLog{"Play(0)"});

    tester->PlayBack();
    EXPECT_EQ(TakenCalls(), CallLog{}) << "no play back while recording";
    tester->StopRecording();
    // The recording is ended before the source stops. From here on the microphone no longer
    // records, which is what lets the next PlayBack through.
    EXPECT_EQ(TakenCalls(), (CallLog{"Microphone.End(null)", "Stop()"}));
    tester->PlayBack();
    EXPECT_EQ(TakenCalls(), (CallLog{"set_mute(false)", "set_loop(false)", "Play(0)"}));
    // Two bytes for each of the clip's 441000 samples, although only a fraction of the 10 s was
    // recorded.
    EXPECT_EQ(tester->RecordedByteCount(), 2 * 441000);
}

// Record is never called, so the source has no clip: PlayBack returns before it touches the
// source, and the byte count is 0 without any encoding.
TEST_F(MicrophoneTesterTest, WithoutAMicrophoneItSaysSoAndHasNothingToPlayBack)
{
    MicrophoneTester* tester = Tester(false);
    EXPECT_EQ(tester->get_MicrophoneCount(), 0);
    EXPECT_EQ(m_Lines.CountContaining("there is no microphone"), 1u);
    tester->PlayBack();
    EXPECT_EQ(TakenCalls(), CallLog{});
    EXPECT_EQ(tester->RecordedByteCount(), 0);
}

// Over the audio module's engine side: the default microphone's tone arrives in the clip with the
// audio updates, and the source plays what was recorded.
class MicrophoneTesterOverEngineTest : public SoundEngineTest
{
protected:
    MicrophoneTesterOverEngineTest() : SoundEngineTest({kPlatformAssembly}, Audio::Engine)
    {
        AudioTesting::InstallRecordingMicrophone();
        soundkit::CaptureDevices::Shared().Clear();
        soundkit::CaptureDevices::Shared().Add(std::make_shared<soundkit::ToneSource>("tone", 440.0, 44100));
    }
    ~MicrophoneTesterOverEngineTest() override { soundkit::CaptureDevices::Shared().Clear(); }
};

TEST_F(MicrophoneTesterOverEngineTest, TheRecordingPlaysOnceSamplesArriveAndHoldsTheTone)
{
    MicrophoneTester* tester = sr::Autorelease(NewGameObject("Tester")->AddComponent<MicrophoneTester>());
    RunFrames(1); // Start
    ASSERT_EQ(tester->get_MicrophoneCount(), 1);
    KolviEngine::AudioSource* source =
        sr::Autorelease(tester->get_gameObject()->GetComponent<KolviEngine::AudioSource>());
    tester->Record();
    // In this frame the routine still finds position 0, because the samples come in after it has
    // looked; it can play in the next frame at the earliest.
    RunFrames(1); // the first 50 ms arrive after the frame's behaviours
    EXPECT_FALSE(source->get_isPlaying());
    RunFrames(2);
    EXPECT_TRUE(source->get_isPlaying()) << "played once the position moved";
    EXPECT_TRUE(KolviEngine::Microphone::IsRecording(nullptr));

    tester->StopRecording();
    EXPECT_FALSE(KolviEngine::Microphone::IsRecording(nullptr));
    EXPECT_FALSE(source->get_isPlaying());
    tester->PlayBack();
    EXPECT_TRUE(source->get_isPlaying());
    EXPECT_EQ(tester->RecordedByteCount(), 2 * 441000);

    const sr::Ref<KolviEngine::AudioClip> clip = source->get_clip();
    // Three frames have run since Record, each bringing 2205 samples, so these 6615 samples are
    // the part of the clip known to be filled.
    const sr::Ref<sr::Array<float>> samples = sr::Array<float>::New(3 * 2205);
    ASSERT_TRUE(clip->GetData(samples.Get(), 0));
    // Sample 3000 lies in the second frame's share (2205 to 4409), so a gap or a restarted tone
    // between two shares would show here.
    EXPECT_NEAR((*samples)[3000], std::sin(2.0 * std::numbers::pi * 440.0 * 3000.0 / 44100.0), 1e-5);
    EXPECT_EQ(AudioTesting::g_Calls, std::vector<std::string>{}) << "no stand-in ran";
}

} // namespace
} // namespace GamePlatform
