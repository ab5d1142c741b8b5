// The ball's rolling sound: the start of rolling before the loop, loops never restarted, the
// one-shots' clips, the recording's volumes, and the pitch, cutoff and volumes the speed and the
// camera's distance give.
#include <gtest/gtest.h>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Games/Roulette/BallPath.h"
#include "Game/Games/Roulette/RouletteBall.h"
#include "Game/Games/Roulette/TableVoice.h"
#include "Game/Platform/TestSupport/LogRecorder.h"
#include "Game/Platform/Sound/SoundTestFixture.h"

// The engine's side of the sources' switch, which the sound fixture leaves out.
bool ICALL_Behaviour_get_enabled(KolviEngine::Behaviour* self);

namespace Roulette
{
namespace
{
class RouletteBallSoundTest : public GamePlatform::SoundEngineTest
{
protected:
    RouletteBallSoundTest() : SoundEngineTest({GamePlatform::kPlatformAssembly, GameCore::kGameAssembly})
    {
        sr::RegisterInternalCall("KolviEngine.Behaviour::get_enabled", &ICALL_Behaviour_get_enabled);
        // Real time is the sources' test clock.
        sr::RegisterInternalCall("KolviEngine.Time::get_time", +[]() { return float(AudioTesting::g_Seconds); });
        source = NewGameObject("ball")->AddComponent<KolviEngine::AudioSource>();
        ball.BindAudio(source.Get(), nullptr);
    }
    sr::Ref<KolviEngine::AudioSource> source;
    RouletteBall ball;
    GamePlatform::LogRecorder log;
};

TEST_F(RouletteBallSoundTest, TheFirstRollPlaysItsStartThenTheLoopWhichARepeatNeverRestarts)
{
    ball.RequestSound(6);
    EXPECT_EQ(ball.soundKind, 10) << "nothing rolled yet: the start of rolling";
    EXPECT_GE(ball.rollStartTime, 0);
    EXPECT_EQ(log.CountContaining("no clip rl_ball_roll_start_"), 1u);
    RunFrames(1);
    // The bundle has no start clip to play out: the loop follows.
    ball.RequestSound(6);
    EXPECT_EQ(ball.soundKind, 6);
    const float started = ball.soundKindStartTime;
    for (const int32_t kind : {6, 6})
    {
        RunFrames(20);
        ball.RequestSound(kind);
        EXPECT_EQ(ball.soundKind, 6);
        EXPECT_FLOAT_EQ(ball.soundKindStartTime, started) << "a loop is never restarted";
    }
    ball.RequestSound(7);
    const float against = ball.soundKindStartTime;
    RunFrames(20);
    ball.RequestSound(7);
    EXPECT_FLOAT_EQ(ball.soundKindStartTime, against);
    // Once the ball has stopped, the next roll begins with its start again.
    ball.ResumeFrom(0);
    EXPECT_EQ(ball.soundKind, 0);
    EXPECT_FLOAT_EQ(ball.rollStartTime, -1);
    ball.RequestSound(6);
    EXPECT_EQ(ball.soundKind, 10);
}

TEST_F(RouletteBallSoundTest, EachKindLoadsItsOwnClipAndUnknownKindsLoadNone)
{
    const struct
    {
        int32_t kind;
        const char* family;
    } cases[] = {{1, "rl_ball_drop_"}, {2, "rl_ball_knock_"}, {3, "rl_ball_settle"}, {5, "rl_ball_bounce_"},
                 {6, "rl_ball_roll_"}, {7, "rl_ball_against_"}, {10, "rl_ball_roll_start_"}};
    for (const auto& c : cases)
    {
        log.Clear();
        ball.SetSoundKind(c.kind);
        EXPECT_EQ(ball.soundKind, c.kind);
        EXPECT_EQ(log.CountContaining(std::string("no clip ") + c.family), 1u) << c.kind;
    }
    for (const int32_t kind : {4, 8, 11})
    {
        log.Clear();
        ball.SetSoundKind(kind);
        EXPECT_EQ(log.CountContaining("no clip"), 0u) << kind;
        EXPECT_EQ(VoiceNames::BallClip(kind), "");
    }
}

TEST_F(RouletteBallSoundTest, ARecordingsNegativeVolumeChangesNothingAndItsVolumesSetTheSource)
{
    BallPath path;
    path.resampled = true;
    for (int32_t i = 0; i < 60; ++i)
        path.samples.push_back({float(i) / 60, KolviEngine::Vector3(1, 0, 0), 2, i == 30 ? 0.4f : -1.0f});
    path.range = {0, 59};
    source->set_volume(0.7f);
    ball.PlayPathSound(path, 0);
    EXPECT_FLOAT_EQ(source->get_volume(), 0.7f);
    EXPECT_EQ(ball.soundKind, 0);
    // A tenth of a second ahead: the entry at 0.5 s gives its volume and its knock, which plays
    // apart from the source.
    ball.PlayPathSound(path, 0.41f);
    EXPECT_EQ(ball.soundKind, 2);
    EXPECT_EQ(log.CountContaining("no clip rl_ball_knock_"), 1u);
}

TEST(RouletteBallSoundRulesTest, PitchCutoffAndVolumesFollowTheSpeedAndTheDistance)
{
    RouletteBall ball;
    ball.launchSpeed = 3000;
    ball.soundKind = 6;
    const struct
    {
        float speed, speedVolume, pitch;
    } speeds[] = {{3000, 0.95f, 1 + (3000 - 438) / 438.0f * 0.1f}, {2999, 0.99998f, 1 + (2999 - 438) / 438.0f * 0.1f}, {438, 0.95f, 1}};
    for (const auto& c : speeds)
    {
        ball.speed = c.speed;
        EXPECT_NEAR(ball.SpeedVolume(), c.speedVolume, 1e-4) << c.speed;
        EXPECT_NEAR(ball.Pitch(), c.pitch, 1e-5) << c.speed;
    }
    // Within the wheel's distance plus 1.75 the loop stays at its lowest cutoff; beyond, it opens.
    const float wheel = 6;
    for (const float d : {2.0f, 6.0f, 7.75f})
        EXPECT_FLOAT_EQ(ball.Cutoff(d, wheel), 13000) << d;
    EXPECT_FLOAT_EQ(ball.Cutoff(7.75f + 1.75f, wheel), 13000 + 0.5f * 9000);
    EXPECT_FLOAT_EQ(ball.Cutoff(20, wheel), RouletteBall::kOpenCutoff);
    // At the wheel's near edge the loop is the whole range quieter, at its far edge at the
    // speed's volume, linearly between.
    EXPECT_FLOAT_EQ(ball.DistanceVolume(0.95f, 4.25f, wheel), 0.95f - 0.305f);
    EXPECT_FLOAT_EQ(ball.DistanceVolume(0.95f, 7.75f, wheel), 0.95f);
    EXPECT_NEAR(ball.DistanceVolume(0.95f, 6, wheel), 0.95f - 0.305f / 2, 1e-5);
    // Other kinds: no filter, pitch 1.
    ball.soundKind = 7;
    EXPECT_FLOAT_EQ(ball.Cutoff(20, wheel), RouletteBall::kOpenCutoff);
    EXPECT_FLOAT_EQ(ball.Cutoff(2, wheel), RouletteBall::kOpenCutoff);
    EXPECT_FLOAT_EQ(ball.Pitch(), 1);
    // The loop against the wheel: quiet within 90 degrees a second of the face, then louder.
    ball.relativeLoopVolume = 0.8f;
    ball.angularSpeed = 100;
    EXPECT_FLOAT_EQ(ball.RelativeVolume(20, 1.2f), 0) << "80 against the face";
    EXPECT_NEAR(ball.RelativeVolume(-118.4f, 1.2f), 218.4f / (438 - 1.2f) * 0.8f, 1e-5);
    ball.angularSpeed = -500;
    EXPECT_FLOAT_EQ(ball.RelativeVolume(20, 1.2f), 0.8f);
    // A ball launched at the end speed has nothing to slow down from.
    ball.launchSpeed = RouletteBall::EndSpeed;
    ball.speed = RouletteBall::EndSpeed;
    EXPECT_FLOAT_EQ(ball.SpeedVolume(), 0.95f);
}
} // namespace
} // namespace Roulette
