// The third fishing table's seat view and cannon on their own: the bet multiple's steps and wraps
// with the cannon's style, the gold bookkeeping against the server's seat gold and pending wins,
// the bullet kinds of style and power mode, and the turn of a far-side seat.
#include <gtest/gtest.h>

#include "Game/Games/FishingThird/FishTableViews.h"
#include "Game/Platform/TestSupport/LogRecorder.h"

namespace FishingThird
{
namespace
{
// A seat view and a cannon that point at each other, without scene or table. Both work on state
// outside themselves, the FishGameData singleton and the static multiple limits, so the fixture
// puts that state back around each test.
class ThirdFishSeatViewTest : public ::testing::Test
{
protected:
    ThirdFishSeatViewTest()
    {
        FishGameData::get_Instance().ResetPlay();
        seat->cannon = cannon;
        cannon->seat = seat;
    }
    ~ThirdFishSeatViewTest() override
    {
        FishGameData::get_Instance().ResetPlay();
        // The first test changes these statics, and a later one would otherwise step by 50 up to
        // 5000.
        FishSeatView::LargestMultiple = FishSeatView::kDefaultLargestMultiple;
        FishSeatView::MultipleStep = FishSeatView::kDefaultMultipleStep;
    }

    const sr::Ref<FishSeatView> seat = sr::New<FishSeatView>();
    const sr::Ref<Cannon> cannon = sr::New<Cannon>();
};

TEST_F(ThirdFishSeatViewTest, TheMultipleStepsWithinTheLimitsAndWrapsAndTheLargestTurnsTheCannonsStyle)
{
    EXPECT_EQ(seat->Multiple(), 10) << "as constructed";
    // Steps go by 10 between 10 and 1000. 990 up lands on 1000 exactly; 995 up would be 1005, past
    // the top, and wraps to 10; 15 down would be 5, below the bottom, and wraps to 1000.
    const struct
    {
        int32_t from;
        bool up;
        int32_t to;
        int32_t style;
    } steps[] = {{1000, true, 10, 0}, {10, false, 1000, 1}, {990, true, 1000, 1}, {995, true, 10, 0},
                 {500, true, 510, 0}, {500, false, 490, 0}, {15, false, 1000, 1}};
    for (const auto& step : steps)
    {
        seat->SetMultiple(step.from);
        // The cannon starts in the opposite style, so the expected one can come only from the step
        // itself.
        cannon->SetStyle(1 - step.style);
        step.up ? seat->MultipleUp() : seat->MultipleDown();
        EXPECT_EQ(seat->Multiple(), step.to) << step.from << (step.up ? " up" : " down");
        EXPECT_EQ(cannon->style, step.style) << step.from;
        EXPECT_EQ(cannon->kind, step.style == 1 ? 3 : 1) << step.from;
    }
    FishSeatView::MultipleStep = 50;
    FishSeatView::LargestMultiple = 5000;
    // The last case left the multiple at 1000. Refreshing starts it over at the new step of 50,
    // and one step down from there wraps to the new largest.
    seat->RefreshMultiple();
    EXPECT_EQ(seat->Multiple(), 50);
    seat->MultipleDown();
    EXPECT_EQ(seat->Multiple(), 5000);
    EXPECT_TRUE(FishSeatView::IsLargestMultiple(5000));
    EXPECT_FALSE(FishSeatView::IsLargestMultiple(1000));
}

TEST_F(ThirdFishSeatViewTest, AShotCountsLocallyWhileWinsArePendingAndTakesTheServersGoldOtherwise)
{
    // A shot of 20 from 500 leaves 480 by local count. With 2 wins pending that 480 is shown
    // whatever the server says; with none the server's figure is taken, even an unchanged 500. A
    // count of -3 is treated as none and set back to 0.
    const struct
    {
        int32_t pending;
        int64_t server;
        int64_t shown;
        int32_t pendingAfter;
    } cases[] = {{0, 480, 480, 0}, {0, 500, 500, 0}, {2, 100, 480, 2}, {2, 900, 480, 2}, {-3, 470, 470, 0}};
    FishGameData& data = FishGameData::get_Instance();
    for (const auto& c : cases)
    {
        seat->chair = 4;
        seat->SetScore(500);
        data.PendingWins[4] = c.pending;
        data.SeatGold[4] = c.server;
        seat->SpendShot(20);
        EXPECT_EQ(seat->score, c.shown) << "pending " << c.pending << ", server " << c.server;
        EXPECT_EQ(data.PendingWins[4], c.pendingAfter) << "pending " << c.pending;
    }
}

TEST_F(ThirdFishSeatViewTest, TheLastPendingWinToLandTakesTheServersTotal)
{
    FishGameData& data = FishGameData::get_Instance();
    seat->chair = 2;
    seat->SetScore(480);
    data.PendingWins[2] = 2;
    data.SeatGold[2] = 2000;
    seat->AddWin(100);
    EXPECT_EQ(seat->score, 580) << "one catch still flying";
    EXPECT_EQ(data.PendingWins[2], 1);
    // By local count this would be 580 + 300 = 880. The pending count reaches 0 with this win, so
    // the server's 2000 replaces the sum.
    seat->AddWin(300);
    EXPECT_EQ(seat->score, 2000) << "the last one landed";
    EXPECT_EQ(data.PendingWins[2], 0);
}

TEST_F(ThirdFishSeatViewTest, TheSeatAffordsAShotAtEqualityAndNotBelow)
{
    seat->SetMultiple(100);
    seat->SetScore(100);
    EXPECT_TRUE(seat->CanAfford());
    seat->SetScore(99);
    EXPECT_FALSE(seat->CanAfford());
}

TEST_F(ThirdFishSeatViewTest, AChairOutsideTheSixSeatsCountsLocallyWithOneLine)
{
    // 6 is the first number above the seats 0 to 5 and -1 the first below them. Neither may index
    // the per-seat arrays, so the score falls back to 500 - 20 = 480.
    for (const int32_t chair : {6, -1})
    {
        // A new recorder for each chair, so the count of one line holds for that chair alone.
        GamePlatform::LogRecorder log(GamePlatform::LogLevel::Error);
        seat->chair = chair;
        seat->SetScore(500);
        seat->SpendShot(20);
        EXPECT_EQ(seat->score, 480) << chair;
        EXPECT_EQ(log.CountContaining("is no seat of the table"), 1u) << chair;
        EXPECT_EQ(log.Lines().size(), 1u) << chair;
    }
}

// Style 0 gives kind 1 and style 1 kind 3; power mode adds 4 to either, giving 5 and 7. The kind
// has to follow whichever of the two changes last.
TEST(ThirdFishCannonTest, StyleAndPowerModeGiveTheBulletKind)
{
    const sr::Ref<Cannon> cannon = sr::New<Cannon>();
    EXPECT_EQ(cannon->kind, 1) << "as created";
    cannon->SetStyle(1);
    EXPECT_EQ(cannon->kind, 3);
    cannon->EnterPowerMode();
    EXPECT_TRUE(cannon->PowerMode);
    EXPECT_EQ(cannon->kind, 7);
    cannon->SetStyle(0);
    EXPECT_EQ(cannon->kind, 5) << "style 0 in power mode";
    cannon->SetStyle(1);
    EXPECT_EQ(cannon->kind, 7);
    cannon->ExitPowerMode();
    EXPECT_FALSE(cannon->PowerMode);
    EXPECT_EQ(cannon->kind, 3);
    cannon->SetStyle(0);
    EXPECT_EQ(cannon->kind, 1);
    // Leaving a power mode that was not entered must not take the 4 off again.
    cannon->ExitPowerMode();
    EXPECT_EQ(cannon->kind, 1) << "no power mode to leave";
    cannon->SetStyle(2);
    EXPECT_EQ(cannon->kind, 1) << "no such style";
}

TEST(ThirdFishCannonTest, SetKindTakesTheOddKindOfANumberAndLeavesTheKindOutsideZeroToSeven)
{
    // An even number moves up to the next odd one, so 0 and 1 share kind 1, and 6 and 7 share kind
    // 7. 8 and -1 leave the 3 set beforehand.
    const std::pair<int32_t, int32_t> kinds[] = {{0, 1}, {1, 1}, {2, 3}, {3, 3}, {4, 5}, {5, 5}, {6, 7}, {7, 7}, {8, 3}, {-1, 3}};
    for (const auto& [number, kind] : kinds)
    {
        const sr::Ref<Cannon> cannon = sr::New<Cannon>();
        cannon->kind = 3;
        cannon->SetKind(number);
        EXPECT_EQ(cannon->kind, kind) << number;
    }
}

TEST(ThirdFishCannonTest, AFarSideSeatIsTurnedAboutXWithItsAngleNegated)
{
    const KolviEngine::Vector3 far = Cannon::TurnAngles(true, 30);
    EXPECT_EQ(far, KolviEngine::Vector3(180, 0, -30));
    EXPECT_EQ(Cannon::TurnAngles(false, 30), KolviEngine::Vector3(0, 0, 30));
    // The wire angle has the opposite sign and is in radians by a rounded factor: 30 x 0.017452 =
    // 0.52356, where exact radians would give 0.523599.
    EXPECT_FLOAT_EQ(DegreesToWireAngle(-30.0f), 0.52356f) << "the request's angle of a -30 degree shot";
}
} // namespace
} // namespace FishingThird
