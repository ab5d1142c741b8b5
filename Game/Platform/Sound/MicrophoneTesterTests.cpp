// The microphone tester in the running engine over recording audio and microphone calls; the
// default microphone is the sound kit's generated tone.
#include "Game/Platform/Sound/MicrophoneTester.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Platform/Sound/SoundTestFixture.h"
#include "Game/Platform/TestSupport/LogRecorder.h"
#include "ScriptAPI/Audio/MicrophoneTestSupport.h"

namespace GamePlatform {
namespace {

using CallLog = std::vector<std::string>;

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
        if (withMicrophone)
            soundkit::CaptureDevices::Shared().Add(std::make_shared<soundkit::ToneSource>("tone", 440.0, 44100));
        MicrophoneTester* tester = sr::Autorelease(NewGameObject("Tester")->AddComponent<MicrophoneTester>());
        RunFrames(1); // Start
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
    EXPECT_EQ(TakenCalls(), (CallLog{"Stop()", "set_loop(false)", "set_mute(true)",
                                     "Microphone.Start(null, false, 10, 44100)", "Construct_Internal()",
                                     "Init_Internal(\"Microphone\", 441000, 1, 44100, false)", "set_clip(clip)"}));
    RunFrames(1); // 50 ms recorded: the source plays
    EXPECT_EQ(TakenCalls(), CallLog{"Play(0)"});

    tester->PlayBack();
    EXPECT_EQ(TakenCalls(), CallLog{}) << "no play back while recording";
    tester->StopRecording();
    EXPECT_EQ(TakenCalls(), (CallLog{"Microphone.End(null)", "Stop()"}));
    tester->PlayBack();
    EXPECT_EQ(TakenCalls(), (CallLog{"set_mute(false)", "set_loop(false)", "Play(0)"}));
    EXPECT_EQ(tester->RecordedByteCount(), 2 * 441000);
}

TEST_F(MicrophoneTesterTest, WithoutAMicrophoneItSaysSoAndHasNothingToPlayBack)
{
    MicrophoneTester* tester = Tester(false);
    EXPECT_EQ(tester->get_MicrophoneCount(), 0);
    EXPECT_EQ(m_Lines.CountContaining("there is no microphone"), 1u);
    tester->PlayBack();
    EXPECT_EQ(TakenCalls(), CallLog{});
    EXPECT_EQ(tester->RecordedByteCount(), 0);
}

} // namespace
} // namespace GamePlatform
