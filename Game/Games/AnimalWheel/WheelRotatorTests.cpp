// The rotator in the engine at 60 frames a second: the out-expo turn from its start or from part
// way, the settle into one turn, the clamp of the seconds left, and a stop without an end.
#include <cmath>

#include "Game/Core/Common/SceneTestFixture.h"
#include "Game/Games/AnimalWheel/Testing/RecordingWheelViews.h"
#include "Game/Games/AnimalWheel/WheelRotator.h"
#include "Host/Tween/Tween.h"

namespace AnimalWheel
{
namespace
{
constexpr float kFrame = 1.0f / 60.0f;

// Holds one rotator and counts its start and end callbacks; the tests drive its frames by hand
// through `Frames`.
class WheelRotatorTest : public GameCore::SceneTest
{
protected:
    WheelRotatorTest()
    {
        Testing::InstallFrameCalls(kFrame);
        rotator = sr::Cast<WheelRotator>(NewObject("wheel")->AddComponent(sr::TypeOf<WheelRotator>()));
        rotator->AddOnSpinStart(WheelRotator::Callback::FromLambda([this] { ++starts; }));
        rotator->AddOnSpinEnd(WheelRotator::Callback::FromLambda([this] { ++ends; }));
    }
    // Tweens live in a shared manager, so a settle still running must not outlast its test.
    ~WheelRotatorTest() override { Tweening::TweenManager::KillAll(); }
    // Frames of the rotator and the tween kit; the frames the turn ran.
    int Frames(int count)
    {
        int spun = 0;
        for (int i = 0; i < count; ++i)
        {
            // Read before `Update`, so the frame on which the turn ends is counted too.
            spun += rotator->spinning ? 1 : 0;
            rotator->Update();
            // Runs after the rotator, so a settle begun by this frame's `Finish` is already in the
            // manager when it updates.
            Tweening::TweenManager::Update(kFrame);
        }
        return spun;
    }
    float Angle() { return Testing::WithinOneTurn(rotator->GetAngle()); }

    sr::Ref<WheelRotator> rotator;
    int starts = 0;
    int ends = 0;
};

TEST_F(WheelRotatorTest, AWholeTurnEndsAfterItsDurationAtItsAngleWithinOneTurnOnceSettled)
{
    // Each turn starts where the last one settled: from 0 the three end at 0, 105 and 90 degrees,
    // the last being 105 + 2145 = 2250 less six turns.
    for (const int k : {0, 7, 23})
    {
        SCOPED_TRACE(k);
        // Only `ends` is reset for each turn; `starts` runs on to 3.
        ends = 0;
        const float start = Angle();
        rotator->Spin(10, 10, 1800.0f + 15.0f * float(k));
        EXPECT_EQ(rotator->elapsed, 0.0f);
        // 10 s of 1/60 s frames add up to 10 only within float error.
        EXPECT_NEAR(Frames(602), 600, 1);
        EXPECT_FALSE(rotator->spinning);
        EXPECT_EQ(ends, 1) << "the end is raised at once, before the settle";
        // 31 frames, one more than the half second needs, to absorb float error.
        Frames(int(WheelRotator::kSettleSeconds * 60) + 1);
        EXPECT_NEAR(Angle(), Testing::WithinOneTurn(start + 1800.0f + 15.0f * float(k)), 1e-3f);
    }
    EXPECT_EQ(starts, 3);
}

TEST_F(WheelRotatorTest, ATurnJoinedPartWayShowsItsProgressOnTheFirstFrameAndEndsWhenItsSecondsAreUp)
{
    rotator->Spin(2, 10, 1800);
    EXPECT_NEAR(rotator->elapsed, 8.0f, 1e-6f);
    Frames(1);
    EXPECT_NEAR(rotator->progress, 0.8f + kFrame / 10.0f, 1e-5f);
    EXPECT_NEAR(rotator->currentAngle, 1800.0f * (1.0f - std::pow(2.0f, -10.0f * rotator->progress)), 1e-2f);
    EXPECT_NEAR(Angle(), Testing::WithinOneTurn(rotator->currentAngle), 1e-2f);
    // The 1 is the frame already run above. 200 frames are well over the 120 that 2 seconds take,
    // so the turn surely ends inside them.
    const int spun = 1 + Frames(200);
    EXPECT_NEAR(spun, 120, 1) << "2 s of frames";
    EXPECT_EQ(ends, 1);
}

TEST_F(WheelRotatorTest, MoreSecondsLeftThanTheDurationTurnAsAWholeTurn)
{
    // Both runs start from angle 0 and should do the same arithmetic, so the angles are compared
    // exactly. 700 frames go past the end at about 600 and past the settle, which leaves the
    // second run a still wheel.
    std::vector<float> whole, clamped;
    for (const float remaining : {10.0f, 12.0f})
    {
        rotator->SetAngle(0);
        rotator->Spin(remaining, 10, 1830);
        EXPECT_EQ(rotator->remaining, 10.0f);
        std::vector<float>& angles = remaining == 10.0f ? whole : clamped;
        for (int frame = 0; frame < 700; ++frame)
        {
            Frames(1);
            angles.push_back(rotator->currentAngle);
        }
    }
    EXPECT_EQ(whole, clamped);
}

TEST_F(WheelRotatorTest, AStopLeavesTheAngleAndRaisesNoEnd)
{
    rotator->Spin(10, 10, 1800);
    Frames(60);
    const float at = Angle();
    rotator->Stop();
    // Long enough for the other 9 seconds of the turn, so a turn still running would have moved
    // the angle and raised its end.
    Frames(700);
    EXPECT_EQ(Angle(), at);
    EXPECT_EQ(ends, 0);
    EXPECT_EQ(starts, 1);
}
} // namespace
} // namespace AnimalWheel
