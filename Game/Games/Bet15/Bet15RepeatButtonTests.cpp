// The repeat button on the game clock, at 0.02 s frames: once at the press, then held a second and
// one interval later and every interval after, nothing once released; bound to the round logic as
// the table binds it, it asks for repeats only while betting.
#include "Game/Games/Bet15/Bet15RepeatButton.h"

#include <vector>

#include "Game/Core/Common/EffectTestFixture.h"
#include "Game/Games/Bet15/Bet15RoundLogic.h"
#include "Game/Games/Bet15/Bet15State.h"
#include "Game/Games/Bet15/GameController.h"
#include "Game/Platform/TestSupport/LogRecorder.h"

namespace Bet15
{
namespace
{
class RepeatCounter final : public KolviEngine::UserBehaviour
{
    KV_CLASS(RepeatCounter, KolviEngine::UserBehaviour)
public:
    void Count() { times.push_back(KolviEngine::Time::get_time()); }
    std::vector<float> times;
};
KV_REFLECT(RepeatCounter, "Kolvi.Game.Bet15.Tests", "RepeatCounter", GameCore::kGameAssembly) { KV_M(Count); }

class Bet15RepeatButtonTest : public GameCore::EffectTest
{
protected:
    static constexpr double kFrame = 0.02;

    Bet15RepeatButtonTest()
    {
        KolviEngine::GameObject* object = NewObject("Repeat");
        button = object->AddComponent<Scene::Bet15RepeatButton>();
        counter = object->AddComponent<RepeatCounter>();
        button->onRepeat->AddListener(KolviEngine::EngineAction<>::Bind<&RepeatCounter::Count>(counter.Get()));
        RunFrames(5, kFrame); // the press comes at a game time past 0
    }
    // Presses, holds for `frames` frames, releases and runs half a second more.
    void PressFor(int frames)
    {
        button->Press();
        RunFrames(frames, kFrame);
        button->Release();
        RunFrames(25, kFrame);
    }

    sr::Ref<Scene::Bet15RepeatButton> button;
    sr::Ref<RepeatCounter> counter;
};

TEST_F(Bet15RepeatButtonTest, APressReleasedBeforeTheFirstRepeatFiresOnce)
{
    PressFor(25); // 0.5 s
    EXPECT_EQ(counter->times.size(), 1u);
}

TEST_F(Bet15RepeatButtonTest, HeldForOnePointThreeSecondsItFiresAtThePressAfterOnePointOneAndOneIntervalLater)
{
    const float pressedAt = KolviEngine::Time::get_time();
    PressFor(65); // 1.3 s
    ASSERT_EQ(counter->times.size(), 3u);
    EXPECT_FLOAT_EQ(counter->times[0], pressedAt);
    // The first frame past 1.1 s after the press, and the first past 0.1 s after that (within
    // the float clock's rounding: the frame on 1.1 itself may count as past it).
    constexpr float kRounding = 1e-4f;
    EXPECT_GE(counter->times[1] - pressedAt, 1.1f - kRounding);
    EXPECT_LE(counter->times[1] - pressedAt, 1.1f + float(kFrame) + kRounding);
    EXPECT_GE(counter->times[2] - counter->times[1], 0.1f - kRounding);
    EXPECT_LE(counter->times[2] - counter->times[1], 0.1f + float(kFrame) + kRounding);
}

TEST_F(Bet15RepeatButtonTest, ALateFrameFiresOnceAndLeavingStopsTheRepeats)
{
    button->Press();
    RunFrames(1, 2.0); // one frame two seconds long: many intervals missed
    EXPECT_EQ(counter->times.size(), 2u);
    button->Leave();
    RunFrames(100, kFrame);
    EXPECT_EQ(counter->times.size(), 2u);
}

// The button's pointer events reach it while the table view shows it disabled, so the round logic
// checks the phase: a press outside betting asks nothing, and a press held past the end of betting
// stops asking though the button keeps firing. (The controller has no room: each request it is
// asked to send is one "nothing sent" line.)
TEST_F(Bet15RepeatButtonTest, BoundToTheRoundLogicItAsksForRepeatsOnlyWhileBetting)
{
    GamePlatform::LogRecorder log;
    Bet15State::ReleaseInstance();
    Bet15State& state = Bet15State::get_Instance();
    const sr::Ref<Bet15RoundLogic> logic = NewObject("Logic")->AddComponent<Bet15RoundLogic>();
    button->onRepeat->AddListener(KolviEngine::EngineAction<>::Bind<&Bet15RoundLogic::RepeatBets>(logic.Get()));
    const auto asked = [&log] { return log.CountContaining("nothing sent"); };

    PressFor(65); // free time: held 1.3 s
    EXPECT_EQ(counter->times.size(), 3u);
    EXPECT_EQ(asked(), 0u) << "no 84 outside betting";

    state.phase = 1;
    button->Press();
    RunFrames(60, kFrame); // past the first repeat
    EXPECT_EQ(counter->times.size(), 5u);
    EXPECT_EQ(asked(), 2u);
    state.phase = 2; // betting is over with the button still held
    RunFrames(30, kFrame);
    button->Release();
    EXPECT_GT(counter->times.size(), 5u) << "the button kept firing";
    EXPECT_EQ(asked(), 2u) << "no 84 after betting";
    GameController::get_Instance()->Exit();
    Bet15State::ReleaseInstance();
}
} // namespace
} // namespace Bet15
