// The pooled sound-effect behaviour in the running engine, over recording engine sides of the audio
// calls (a silent source that plays for its clip's length on the test clock): what it sets on its
// source, and when its object is recycled.
#include "Game/Platform/Sound/SoundSource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Platform/Sound/SoundTestFixture.h"
#include "Host/ScriptRuntime/Core/RaisedForTests.h"

namespace GamePlatform {
namespace {

using CallLog = std::vector<std::string>;

class SoundSourceTest : public SoundEngineTest
{
protected:
    explicit SoundSourceTest(Audio audio = Audio::StandIns) : SoundEngineTest({kPlatformAssembly}, audio)
    {
        KolviEngine::GameObject* object = NewGameObject("Effect");
        m_Sound = sr::Autorelease(object->AddComponent<SoundSource>());
        m_Sound->Source = object->AddComponent<KolviEngine::AudioSource>();
        m_Clip = sr::Autorelease(KolviEngine::AudioClip::Create(Text("chip"), 200, 1, 1000, false)); // 0.2 s
        AudioTesting::g_Calls.clear();
        m_DestroysBefore = ScriptApiTesting::g_DestroyCalls;
    }

    int Recycled() const { return ScriptApiTesting::g_DestroyCalls - m_DestroysBefore; }
    SoundSource* m_Sound = nullptr;
    KolviEngine::AudioClip* m_Clip = nullptr;
    int m_DestroysBefore = 0;
};

TEST_F(SoundSourceTest, PlaySetsTheSourceWithTheVolumeScaledUnlessTheScaleIsZero)
{
    struct Case
    {
        float volume, scale;
        const char* setVolume;
    };
    const Case cases[] = {{0.8f, 0.0f, "set_volume(0.8)"}, {0.8f, 0.5f, "set_volume(0.4)"},
                          {0.5f, 2.0f, "set_volume(1)"}, {1.0f, 0.25f, "set_volume(0.25)"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.scale);
        m_Sound->Play(m_Clip, true, c.volume, 1.25f, c.scale);
        EXPECT_EQ(TakenCalls(), (CallLog{"set_clip(clip)", c.setVolume, "set_pitch(1.25)", "set_loop(true)", "Play(0)"}));
        EXPECT_TRUE(m_Sound->get_IsPlaying());
        EXPECT_EQ(m_Sound->get_ClipName()->ToUtf8(), "chip");
    }
}

TEST_F(SoundSourceTest, ANullClipFailsAfterClipVolumeAndPitchAreSet)
{
    EXPECT_EQ(sr::RaisedClassName([&] { m_Sound->Play(nullptr, false, 1.0f, 1.0f, 1.0f); }),
              "System.NullReferenceException");
    EXPECT_EQ(TakenCalls(), (CallLog{"set_clip(null)", "set_volume(1)", "set_pitch(1)"}));
    EXPECT_FALSE(m_Sound->get_IsPlaying());
}

TEST_F(SoundSourceTest, ASoundIsRecycledOnceItsClipHasEnded)
{
    m_Sound->Play(m_Clip, false, 1.0f, 1.0f, 1.0f);
    RunFrames(3); // 0.15 s of 0.2
    EXPECT_EQ(Recycled(), 0);
    EXPECT_TRUE(m_Sound->get_IsPlaying());
    RunFrames(2);
    EXPECT_EQ(Recycled(), 1);
    EXPECT_FALSE(m_Sound->get_IsPlaying());
    RunFrames(3);
    EXPECT_EQ(Recycled(), 1) << "the watcher ended with the recycling";
}

TEST_F(SoundSourceTest, APausedSoundStaysUntilResumedAndIsRecycledAtTheFirstFrameAfter)
{
    m_Sound->Play(m_Clip, false, 1.0f, 1.0f, 1.0f);
    RunFrames(2);
    m_Sound->Pause();
    RunFrames(20); // far past the clip's length: the pause holds it
    EXPECT_EQ(Recycled(), 0);
    EXPECT_TRUE(m_Sound->get_IsPaused());
    TakenCalls();
    m_Sound->Resume();
    EXPECT_EQ(TakenCalls(), CallLog{"Play(0)"});
    EXPECT_FALSE(m_Sound->get_IsPaused());
    RunFrames(1);
    EXPECT_EQ(Recycled(), 1);
}

TEST_F(SoundSourceTest, ResumeWithoutAPauseDoesNothingAndStopRecyclesAtOnce)
{
    m_Sound->Play(m_Clip, true, 1.0f, 1.0f, 1.0f);
    TakenCalls();
    m_Sound->Resume();
    EXPECT_EQ(TakenCalls(), CallLog{});
    RunFrames(10); // a looping clip plays on
    EXPECT_EQ(Recycled(), 0);
    m_Sound->Stop();
    EXPECT_EQ(TakenCalls(), CallLog{"Stop()"});
    EXPECT_EQ(Recycled(), 1);
    EXPECT_FALSE(m_Sound->get_IsPlaying());
    RunFrames(2);
    EXPECT_EQ(Recycled(), 1) << "the watcher was stopped";
}

// Over the audio module's engine side: the source plays the clip from the audio update after the
// play, so its end is seen one frame later than on the stand-in's clock.
class SoundSourceOverEngineTest : public SoundSourceTest
{
protected:
    SoundSourceOverEngineTest() : SoundSourceTest(Audio::Engine) {}
};

TEST_F(SoundSourceOverEngineTest, ASoundIsRecycledOnceItsClipHasEnded)
{
    m_Sound->Play(m_Clip, false, 0.5f, 1.0f, 1.0f);
    EXPECT_EQ(AudioTesting::g_Calls, std::vector<std::string>{}) << "no stand-in runs";
    RunFrames(4); // 0.15 s of 0.2 played
    EXPECT_EQ(Recycled(), 0);
    EXPECT_TRUE(m_Sound->get_IsPlaying());
    EXPECT_FLOAT_EQ(m_Sound->Source->get_volume(), 0.5f);
    RunFrames(2);
    EXPECT_EQ(Recycled(), 1);
    EXPECT_FALSE(m_Sound->Source->get_isPlaying());
}

TEST_F(SoundSourceOverEngineTest, APausedSoundStaysUntilResumedAndIsRecycledAtTheFirstFrameAfter)
{
    m_Sound->Play(m_Clip, false, 1.0f, 1.0f, 1.0f);
    RunFrames(2);
    m_Sound->Pause();
    RunFrames(20);
    EXPECT_EQ(Recycled(), 0);
    EXPECT_NEAR(m_Sound->Source->get_time(), 0.05f, 1e-4f) << "the position holds while paused";
    m_Sound->Resume();
    RunFrames(1);
    EXPECT_EQ(Recycled(), 1);
}

} // namespace
} // namespace GamePlatform
