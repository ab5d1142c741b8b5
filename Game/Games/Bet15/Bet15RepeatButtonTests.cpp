// The repeat button on the game clock, at 0.02 s frames: once at the press, then held a second and
// one interval later and every interval after, nothing once released.
#include "Game/Games/Bet15/Bet15RepeatButton.h"

#include <vector>

#include "Game/Core/Common/EffectTestFixture.h"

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
} // namespace
} // namespace Bet15
