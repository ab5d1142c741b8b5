// The voice player in the running engine over recording engine sides of the audio calls: what it
// plays, when the finish callbacks come, and a message that replaces the one playing.
#include "Game/Platform/Sound/VoicePlayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Platform/Bridge/VoiceMessages.h"
#include "Game/Platform/TestSupport/LogRecorder.h"
#include "Game/Platform/Sound/SoundTestFixture.h"

namespace GamePlatform {
namespace {

using Events = std::vector<std::string>;

class VoicePlayerTest : public SoundEngineTest
{
protected:
    VoicePlayerTest()
    {
        // The messages the fetch finds: number n has n tenths of a second of samples.
        VoicePlayer::SetHooks({
            .pauseSounds = [this] { m_Events.push_back("pause"); },
            .resumeSounds = [this] { m_Events.push_back("resume"); },
            .fetch =
                [this](int32_t number) {
                    m_Events.push_back("fetch " + std::to_string(number));
                    const std::vector<float> samples(size_t(number) * VoiceConfig::SampleRate / 10, 0.25f);
                    m_Player->PlaySamples(number, samples);
                },
        });
        m_Player = sr::Autorelease(NewGameObject("Voice")->AddComponent<VoicePlayer>());
        AudioTesting::g_Calls.clear();
    }
    ~VoicePlayerTest() override { VoicePlayer::SetHooks({}); }

    VoicePlayer::FinishCallback Finish(const char* name)
    {
        return [this, name](int32_t number) { m_Events.push_back(std::string(name) + " " + std::to_string(number)); };
    }

    LogRecorder m_Lines;
    VoicePlayer* m_Player = nullptr;
    Events m_Events;
};

TEST_F(VoicePlayerTest, AMessagePlaysOnceAtFullVolumeAndFinishesAfterItsLength)
{
    m_Player->PlayVoiceById(3, Finish("done")); // 0.3 s
    EXPECT_EQ(m_Events, (Events{"fetch 3", "pause"}));
    EXPECT_EQ(AudioTesting::g_Calls, (Events{"Construct_Internal()", "Init_Internal(\"voice_3\", 13230, 1, 44100, false)",
                                             "SetData(float[13230], 0)", "set_clip(clip)", "set_loop(false)",
                                             "set_volume(1)", "Play(0)", "get_length()"}));
    EXPECT_EQ(m_Player->get_PlayingNumber(), 3);
    RunFrames(5);
    EXPECT_EQ(m_Events.size(), 2u) << "still playing at 0.25 s";
    RunFrames(2);
    EXPECT_EQ(m_Events, (Events{"fetch 3", "pause", "resume", "done 3"}));
}

TEST_F(VoicePlayerTest, ANewMessageWhilePlayingFinishesTheFirstBeforeTheSecondStarts)
{
    m_Player->PlayVoiceById(5, Finish("first")); // 0.5 s
    RunFrames(2);
    AudioTesting::g_Calls.clear();
    m_Player->PlayVoiceById(2, Finish("second")); // 0.2 s
    EXPECT_EQ(m_Events, (Events{"fetch 5", "pause", "first 5", "fetch 2", "pause"}));
    EXPECT_EQ(AudioTesting::g_Calls.front(), "Stop()");
    RunFrames(12); // past both lengths: the first one's finish was cancelled
    EXPECT_EQ(m_Events, (Events{"fetch 5", "pause", "first 5", "fetch 2", "pause", "resume", "second 2"}));
}

TEST_F(VoicePlayerTest, AMessageWithoutSamplesPlaysNothing)
{
    m_Player->PlaySamples(9, {});
    EXPECT_EQ(AudioTesting::g_Calls, Events{});
    EXPECT_EQ(m_Lines.CountContaining("without samples"), 1u);
    EXPECT_TRUE(m_Events.empty());
}

} // namespace
} // namespace GamePlatform
