// The audio module in the started player: its sources play on the player's frames, through the
// script classes, until their clip ends.
#include <gtest/gtest.h>

#include "Content/Demo/DemoScriptScene.h"
#include "Runtime/Player/Initialization/PlayerScriptTestFixture.h"
#include "ScriptAPI/Audio/Audio.h"

namespace
{
namespace Script = KolviEngine;

// The player's audio manager comes from its data; no output device opens, so the kit mixes on
// the player's frames.
class AudioPlaybackTest : public PlayerScriptTest
{
protected:
    AudioPlaybackTest() { setenv("SDL_AUDIODRIVER", "no-such-driver", 1); }
    ~AudioPlaybackTest() override { unsetenv("SDL_AUDIODRIVER"); }
};

TEST_F(AudioPlaybackTest, ASourcePlaysOnThePlayersFramesUntilItsClipEnds)
{
    // The scripted scene brings the assembly manager that gives engine objects their twins.
    PlayerDataDescription description = MinimalPlayerData();
    description.GlobalManager("AudioManager");
    AddDemoScriptScene(description, 1, {});
    StartPlayer(description);
    ASSERT_TRUE(IsRuntimeInitialized());
    sr::PoolScope pool;
    sr::Ref<Script::AudioClip> clip =
        Script::AudioClip::Create(sr::Autorelease(sr::String::FromUtf8("chime")), 500, 1, 1000, false); // 0.5 s
    sr::Ref<Script::GameObject> speaker = Script::GameObject::Create(sr::Autorelease(sr::String::FromUtf8("Speaker")));
    sr::Ref<Script::AudioSource> source = speaker->AddComponent<Script::AudioSource>();
    ASSERT_TRUE(source);
    source->set_clip(clip.Get());
    source->Play();
    RunFrames(1); // the frame's audio update starts it
    const float startedAt = source->get_time();
    RunFrames(15);
    EXPECT_TRUE(source->get_isPlaying());
    EXPECT_NEAR(source->get_time() - startedAt, 0.25f, 2e-3f) << "fifteen frames of a sixtieth of a second";
    source->Pause();
    RunFrames(30);
    EXPECT_NEAR(source->get_time() - startedAt, 0.25f, 2e-3f) << "paused";
    source->Play();
    RunFrames(20);
    EXPECT_FALSE(source->get_isPlaying()) << "the clip ended";
    EXPECT_EQ(source->get_time(), 0.0f);
}

} // namespace
