// The round on the table: the wheel's face and ball over a recording, the states from idle to
// the payout driven by the server's events and the frames' clock, and the areas' chips.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

#include "Game/Games/Roulette/Chip.h"
#include "Game/Games/Roulette/ChipBreakdown.h"
#include "Game/Games/Roulette/ChipManager.h"
#include "Game/Games/Roulette/GameController.h"
#include "Game/Games/Roulette/PayoutActions.h"
#include "Game/Games/Roulette/RouletteEvents.h"
#include "Game/Games/Roulette/RouletteRecords.h"
#include "Game/Games/Roulette/RouletteTable.h"
#include "Game/Games/Roulette/RouletteBall.h"
#include "Game/Games/Roulette/RouletteWheelOrder.h"
#include "Game/Games/Roulette/RoundStates.h"
#include "Game/Games/Roulette/SpinBankWriter.h"
#include "Game/Games/Roulette/TableSeat.h"
#include "Game/Games/Roulette/TableUi.h"
#include "Game/Games/Roulette/TableVoice.h"
#include "Game/Games/Roulette/ChipFlight.h"
#include "Game/Games/Roulette/BetChipStack.h"
#include "Game/Games/Roulette/Testing/TableSceneFixture.h"
#include "Game/Games/Roulette/WheelRotor.h"
#include "Game/Games/Testing/RoomWithoutLink.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"

namespace Roulette
{
namespace
{
// One pocket's share of the face, about 9.474 degrees. Dividing an angle by it gives a position in
// pockets, so 18 pockets are about 170.5 degrees and a fraction shows how far off a pocket's mark
// the ball lies.
constexpr float kPocketDegrees = 360.0f / 38.0f;

// The clockwise distance from a to b in degrees, in [0, 360).
float Between(float a, float b)
{
    // fmod keeps the sign of its first argument, so a distance that runs backwards comes out
    // negative here and needs the turn added below. From 350 to 10 the difference is -340, which
    // becomes 20; from 10 to 350 it is 340 and stays.
    const float d = std::fmod(b - a, 360.0f);
    return d < 0 ? d + 360.0f : d;
}

// Each case plays a recording begun at clock 10 and measures the ball against the face, not
// against the room. The offset turns face and ball together, so it must not change the pocket the
// ball ends in.
TEST(WheelRotorTest, TheBallRestsInTheRecordingsEndPocketOfTheTurnedFaceAndStaysThere)
{
    const struct
    {
        int32_t endPocket;
        float seconds;
        // Given in whole pockets and turned into degrees at Begin, so 7 pockets are about 66.3
        // degrees.
        float offsetPockets;
    } cases[] = {{5, 6, 0}, {0, 2, 7}, {37, 12, 30}, {18, 4.5f, 1}};
    for (const auto& c : cases)
    {
        WheelRotor rotor;
        rotor.Begin(SpinBankWriter::MakePath(c.endPocket, c.seconds, 1.2f), 10, c.offsetPockets * kPocketDegrees, 0);
        // The face turns by the recording's wheel plus the offset.
        const std::shared_ptr<BallPath> path = SpinBankWriter::MakePath(c.endPocket, c.seconds, 1.2f);
        EXPECT_NEAR(Between(path->WheelAngleAt(1) + c.offsetPockets * kPocketDegrees, rotor.FaceYawAt(1)), 0, 1e-2) << c.endPocket;
        // These times count from the recording's own start, not from the game clock. The first is
        // the moment the recording ends; the later two show that the ball stays with its pocket
        // long after the path has run out.
        for (const float t : {c.seconds, c.seconds + 3, c.seconds + 30})
        {
            // The ball's clockwise lead over the face, in pockets. Whatever yaw the face has
            // reached cancels out, so the result is the slot itself.
            const float pocket = Between(rotor.FaceYawAt(t), rotor.BallAngleAt(t)) / kPocketDegrees;
            EXPECT_NEAR(pocket, float(c.endPocket), 0.02f) << c.endPocket << " at " << t;
            const KolviEngine::Vector3 at = rotor.BallPositionAt(t);
            EXPECT_NEAR(std::sqrt(at.x * at.x + at.z * at.z), WheelRotor::kDrawnPocketRadius, 1e-3);
            EXPECT_NEAR(at.y, WheelRotor::kFaceHeight + WheelRotor::kBallRadius, 1e-3);
        }
        // Launched on the rim, which the drawn rim's radius shows.
        const KolviEngine::Vector3 start = rotor.BallPositionAt(0);
        EXPECT_NEAR(std::sqrt(start.x * start.x + start.z * start.z), WheelRotor::kDrawnRimRadius, 1e-3);
        // IsFinished takes the game clock, unlike the functions ending in At: the recording began
        // at 10, so a 6 s one is finished from 16 on, that instant included.
        EXPECT_FALSE(rotor.IsFinished(10));
        EXPECT_TRUE(rotor.IsFinished(10 + c.seconds));
    }
}

// Fixes the axes the other checks build on: sine goes to x and cosine to z, so yaw 0 is plus Z and
// yaw 90 is plus X. Swapping the two would mirror the ball about the diagonal and put it over
// another pocket.
TEST(WheelRotorTest, TheBallsAngleRunsClockwiseFromPlusZ)
{
    WheelRotor rotor;
    rotor.Begin(SpinBankWriter::MakePath(0, 6, 1.2f), 0, 0, 0);
    // At rest in slot 0 with the face at yaw y: the ball at (sin y, cos y) times the radius.
    const float t = 7;
    // The recording lasts 6 s, so at 7 the ball is at rest. It ended in slot 0 with no offset,
    // hence the ball's angle is the face's yaw, here in radians for the sine and cosine.
    const float yaw = rotor.FaceYawAt(t) / 57.29578f;
    const KolviEngine::Vector3 at = rotor.BallPositionAt(t);
    EXPECT_NEAR(at.x, WheelRotor::kDrawnPocketRadius * std::sin(yaw), 1e-3);
    EXPECT_NEAR(at.z, WheelRotor::kDrawnPocketRadius * std::cos(yaw), 1e-3);
}

// The recording begins at clock 10 with an offset of 30 degrees. Before that the face is carried
// backwards from the recording's first angle at the given speed, so that it arrives there exactly
// as the recording starts.
TEST(WheelRotorTest, BeforeItsRecordingTheFaceLeadsInAtTheGivenSpeedAndTheSpeedIsMeasuredClockwise)
{
    WheelRotor rotor;
    // 1.2 radians a second, about 68.75 degrees a second.
    const float w0 = 1.2f * RouletteBall::kDegreesPerRadian;
    rotor.Begin(SpinBankWriter::MakePath(0, 6, 1.2f), 10, 30, w0);
    const std::shared_ptr<BallPath> path = SpinBankWriter::MakePath(0, 6, 1.2f);
    // Clock 8 is two seconds before the start, so the face is 2 x w0, about 137.5 degrees, short
    // of its starting angle. The remainder folds the difference into -180 to 180, so that angles a
    // whole turn apart compare as equal.
    EXPECT_NEAR(std::remainder(rotor.FaceYaw(8) - (path->WheelAngleAt(0) + 30 - 2 * w0), 360.0f), 0, 1e-3);
    EXPECT_NEAR(rotor.FaceSpeedAt(8), w0, 1e-2);
    // On the recording: its wheel, slowing evenly to 60 % over the 6 s.
    EXPECT_NEAR(rotor.FaceSpeedAt(13), w0 * (1 - 0.4f * 3 / 6), 0.05f);
    EXPECT_FLOAT_EQ(WheelRotor().FaceSpeedAt(3), 0) << "no recording: a face at rest";
}

// A null recording counts as finished at once, so a caller that waits for the end of the spin is
// not held up by a rotor that never ran.
TEST(WheelRotorTest, NoRecordingIsALineAndNothingStarts)
{
    GamePlatform::LogRecorder log;
    WheelRotor rotor;
    rotor.Begin(nullptr, 0, 0, 0);
    EXPECT_EQ(log.CountContaining("no recording to spin"), 1u);
    EXPECT_FALSE(rotor.IsRunning());
    EXPECT_TRUE(rotor.IsFinished(0));
}

// Up to 4 s the deceleration is fixed at 640.5 and the launch speed gives way: 438 + 640.5 x 2 =
// 1719 for two seconds. Beyond 4 s the launch speed stays at 3000 and the deceleration softens:
// (438 - 3000) / 8 = -320.25. Either way the ball ends the deceleration at 438 degrees a second.
TEST(RouletteBallTest, TheLaunchSpeedAndTheEvenDecelerationFollowTheSpinsDuration)
{
    const struct
    {
        // The distance is the mean of launch and end speed times the duration: (3000 + 438) / 2 x
        // 4 = 6876. A duration of 0 is launched at the end speed and covers nothing.
        float duration, launch, deceleration, distance;
    } cases[] = {{0, 438, 0, 0}, {4, 3000, -640.5f, 6876}, {2, 1719, -640.5f, 2157}, {3, 2359.5f, -640.5f, 4196.25f}, {8, 3000, -320.25f, 13752}};
    for (const auto& c : cases)
    {
        RouletteBall ball;
        GamePlatform::LogRecorder noTable;
        ball.Launch(nullptr, 0, 0, c.duration);
        EXPECT_NEAR(ball.launchSpeed, c.launch, 1e-3) << c.duration;
        EXPECT_NEAR(ball.GetDeceleration(), c.deceleration, 1e-3) << c.duration;
        EXPECT_NEAR(ball.GetSpinDistance(), c.distance, 1e-2) << c.duration;
        // Past the deceleration it circles at the end speed.
        EXPECT_NEAR(ball.FreeSpinAngle(c.duration + 2), c.distance + 2 * RouletteBall::EndSpeed, 1e-2) << c.duration;
        EXPECT_FLOAT_EQ(ball.speed, RouletteBall::EndSpeed);
    }
    RouletteBall ball;
    GamePlatform::LogRecorder noTable;
    ball.Launch(nullptr, 0, 0, 4);
    // Called for its effect on the speed; the angle it returns is not needed.
    ball.FreeSpinAngle(1);
    EXPECT_NEAR(ball.speed, 3000 - 640.5f, 1e-3);
}

// A ball on its free spin may only be taken over where it meets the target angle as seen from the
// turning wheel. The wheel's 0.5 radians a second, about 28.648 degrees, add to the ball's speed:
// 438 becomes 466.648, and the 4 s deceleration covers 6876 + 4 x 28.648 = 6990.59 degrees instead
// of 6876.
TEST(RouletteBallTest, ARecordingAttachedLateHandsOverWhereTheBallMeetsTheTargetAgainstTheWheel)
{
    const SpinRecording recording{0, 0.5f, SpinBankWriter::MakePath(3, 6, 1.2f), 0, 0};
    const struct
    {
        // The wait is counted from the clock of the second launch. The target is 90, plus one full
        // turn that is added even when 90 still lies ahead. In the first case the ball stands at
        // 3.887, so 446.113 degrees remain and take about 0.956 s.
        float ranFor, handOverAfter;
    } cases[] = {
        // The worked case: m = Repeat(466.64789 x 2 + 6990.59156, 360) = 3.88734, past T: no deceleration left.
        {6, (90 + 360 - 3.88734f) / 466.64789f},
        // Half a second into a 4 s deceleration: the rest of it comes first.
        {0.5f, 3.5f + (90 + 360 - std::fmod(6990.59156f, 360.0f)) / 466.64789f},
    };
    for (const auto& c : cases)
    {
        RouletteBall ball;
        GamePlatform::LogRecorder noTable;
        ball.Launch(nullptr, 0, 0, 4);
        // The ball was launched at clock 0, so ticking it to this clock makes it that many seconds
        // old before the recording arrives.
        ball.Tick(c.ranFor);
        ball.Launch(&recording, 10, 90, 4);
        EXPECT_NEAR(ball.GetRelativeSpinDistance(recording.wheelSpeed), 6990.59156f, 1e-2);
        // In the second case the deceleration has 3.5 s left and ends at 6990.59 - 19 x 360 =
        // 150.59 degrees; the remaining 299.41 take about 0.642 s, so the hand-over comes about
        // 4.142 s after clock 10.
        EXPECT_NEAR(ball.handOverTime - 10, c.handOverAfter, 1e-4) << c.ranFor;
        // The start of the spin moves onto the new clock so that the ball keeps its age: 10 - 6 =
        // 4 and 10 - 0.5 = 9.5. Otherwise the ball would jump to another speed and angle.
        EXPECT_FLOAT_EQ(ball.spinOriginTime, 10 - c.ranFor);
        EXPECT_EQ(ball.recording, &recording);
        // Re-aimed again with the recording attached: the hand-over is the new clock.
        ball.Launch(&recording, 20, 90, 4);
        EXPECT_FLOAT_EQ(ball.handOverTime, 20);
    }
    // Without a recording the free spin only moves onto the new clock.
    RouletteBall ball;
    GamePlatform::LogRecorder noTable;
    ball.Launch(nullptr, 0, 0, 4);
    ball.Tick(2.5f);
    ball.Launch(nullptr, 7, 0, 4);
    // The ball had run for 2.5 s when the clock became 7, so its start on the new clock is 4.5.
    // With no recording to hand over to, this field holds that start.
    EXPECT_FLOAT_EQ(ball.handOverTime, 4.5f);
}

// The states, the game clock, the spin library and the controller are shared by the whole process.
// The fixture sets what the tests depend on and puts the library and the controller's values back,
// so that no test sees what another has left.
class RoundStatesTest : public Testing::TableSceneTest
{
public:
    RoundStatesTest()
    {
        saved = SpinLibrary::get_Instance().recordings;
        // The clock is static and runs on from the test before; tests that compare it with plain
        // seconds need it to start from 0.
        GameClock::clock = 0;
        // The controller lives for the process: an earlier scene may have shortened its spin.
        savedSpin = GameController::get_Instance()->SpinSeconds;
        GameController::get_Instance()->SpinSeconds = 15;
        savedValues = GameController::get_Instance()->ChipValues;
        // Chip kinds count from 1 in this order, so kind 3 is worth 100 and kind 5 is worth 1000.
        // The chip breakdowns expected below depend on these five values.
        GameController::get_Instance()->ChipValues = {10, 50, 100, 500, 1000};
    }
    // A failed ASSERT leaves only the test's body, and the destructor still runs. Restoring here
    // rather than at a test's end therefore holds for failing tests too.
    ~RoundStatesTest() override
    {
        SpinLibrary::get_Instance().recordings = saved;
        GameController::get_Instance()->SpinSeconds = savedSpin;
        GameController::get_Instance()->ChipValues = savedValues;
    }

    // One recording of `seconds` ending in each slot.
    static void OneRecordingPerSlot(float seconds)
    {
        // Refilling this vector makes pointers to its old entries stale, and a table's chosen
        // recording is such a pointer. Call this before a table chooses its recording, not after.
        std::vector<SpinRecording>& recordings = SpinLibrary::get_Instance().recordings;
        recordings.clear();
        for (int32_t slot = 0; slot < kPocketCount; ++slot)
            recordings.push_back({0, 1.2f, SpinBankWriter::MakePath(slot, seconds, 1.2f), 0, 0});
    }
    // The table leaves its first state only with a snapshot; one of status 20 takes it to idle,
    // from where the tests drive the round by events.
    sr::Ref<RouletteTable> StartIdle()
    {
        const sr::Ref<RouletteTable> table = Start(MakeScene());
        TableSnapshot snapshot;
        snapshot.status = 20;
        table->OnTableSnapshot(sr::New<TableSnapshotEvent>(snapshot));
        return table;
    }
    std::vector<SpinRecording> saved;
    float savedSpin = 0;
    ChipValueList savedValues{};
};

// Opening the betting does not change the state itself. It sets `proceed`, and the next frame's
// step of the idle state uses it up, which is why one frame lies between the event and the check
// of the new state.
TEST_F(RoundStatesTest, ASnapshotBetweenRoundsGoesIdleAndOneWhileBettingBetsForTheSecondsLeft)
{
    const sr::Ref<RouletteTable> idle = StartIdle();
    EXPECT_EQ(idle->CurrentState(), &IdleState::Instance());
    EXPECT_EQ(idle->phase, 1);
    // Idle only ticks until betting opens, however long.
    RunFrames(600);
    EXPECT_EQ(idle->CurrentState(), &IdleState::Instance());
    // 600 frames have moved the clock by ten seconds, so a frame of these tests is 1/60 s. The
    // other frame counts here are built on that.
    EXPECT_NEAR(GameClock::clock, 10.0f, 1e-2);
    idle->OnBettingOpen(nullptr);
    // A second opening before betting begins changes nothing.
    idle->OnBettingOpen(nullptr);
    EXPECT_EQ(idle->proceed, 1);
    RunFrames(1);
    EXPECT_EQ(idle->CurrentState(), &BettingState::Instance());
    EXPECT_TRUE(idle->IsBetting());
    EXPECT_EQ(idle->proceed, 0);
    // Coming from idle, the betting time is the controller's. A snapshot taken while betting is
    // under way gives the seconds left instead.
    EXPECT_FLOAT_EQ(BettingState::Instance().length, GameController::get_Instance()->BetSeconds);
    // A later snapshot leaves the running round alone.
    TableSnapshot again;
    again.status = 20;
    idle->OnTableSnapshot(sr::New<TableSnapshotEvent>(again));
    EXPECT_EQ(idle->CurrentState(), &BettingState::Instance());
}

TEST_F(RoundStatesTest, AJoinWhileBettingBetsForTheSecondsLeft)
{
    const sr::Ref<RouletteTable> table = Start(MakeScene());
    TableSnapshot snapshot;
    snapshot.status = RouletteTable::kBettingStatus;
    snapshot.secondsLeft = 12;
    table->OnTableSnapshot(sr::New<TableSnapshotEvent>(snapshot));
    EXPECT_EQ(table->CurrentState(), &BettingState::Instance());
    EXPECT_FLOAT_EQ(BettingState::Instance().length, 12.0f);
}

// The time left is compared with the recording's 7 s. With less, the clock jumps over the part
// already missed: 7 - 3 = 4. With more, the surplus is spent on a free spin first: 9 - 7 = 2. With
// exactly 7 the recording plays from its start.
TEST_F(RoundStatesTest, AJoinDuringTheSpinFreeSpinsWhatTheRecordingLeavesAndOneWhileSettlingEntersItsStep)
{
    OneRecordingPerSlot(7);
    const struct
    {
        uint8_t secondsLeft;
        const RoundState* state;
        float length;
        // How far taking the snapshot must move the game clock.
        float advance;
    } cases[] = {
        // Three seconds left of a seven-second spin: the recording is joined four seconds in.
        {3, &PathSpinState::Instance(), 3, 4},
        {7, &PathSpinState::Instance(), 7, 0},
        // Nine: two seconds of free spin, then the whole recording.
        {9, &FreeSpinState::Instance(), 2, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(int(c.secondsLeft));
        // Set to 0 for each case, so that the clock read after the snapshot is the advance itself.
        GameClock::clock = 0;
        const sr::Ref<RouletteTable> table = Start(MakeScene());
        TableSnapshot snapshot;
        snapshot.status = RouletteTable::kSpinStatus;
        snapshot.secondsLeft = c.secondsLeft;
        snapshot.lastNumber = 17;
        table->OnTableSnapshot(sr::New<TableSnapshotEvent>(snapshot));
        ASSERT_EQ(table->CurrentState(), c.state);
        EXPECT_EQ(table->phase, 3);
        EXPECT_FLOAT_EQ(static_cast<const RoundState*>(c.state)->length, c.length);
        EXPECT_NEAR(GameClock::clock, c.advance, 1e-3);
        EXPECT_EQ(table->winningNumber, 17);
        if (c.state == &FreeSpinState::Instance())
        {
            // A ball at rest is launched to spin down over two seconds.
            EXPECT_TRUE(table->ballMotion.running);
            EXPECT_FLOAT_EQ(table->ballMotion.spinDuration, FreeSpinState::kIdleLaunchSeconds);
            // Two seconds of free spin, and two frames to spare for rounding and the change of
            // state.
            RunFrames(2 * 60 + 2);
            ASSERT_EQ(table->CurrentState(), &PathSpinState::Instance());
            // At least the whole recording: the phase also holds the time the circling ball needs
            // to reach the hand-over.
            EXPECT_GE(PathSpinState::Instance().length, 7.0f);
        }
        // Switched off before the next case starts its scene. The states and the clock are single
        // instances, so a second running table would move them as well.
        table->get_gameObject()->SetActive(false);
    }
    // Settling: the payout in its last `settleMark` seconds, the collection in the four before.
    const struct
    {
        // With a mark of 5, five seconds left is still the payout, 9 = 5 + 4 is the earliest
        // second of the collection, and 10 goes to the result announcement. Both limits belong to
        // the later step.
        uint8_t secondsLeft;
        const RoundState* state;
    } settling[] = {{5, &PayoutState::Instance()}, {9, &CollectState::Instance()}, {10, &ResultAnnounceState::Instance()}};
    for (const auto& c : settling)
    {
        SCOPED_TRACE(int(c.secondsLeft));
        const sr::Ref<RouletteTable> table = Start(MakeScene());
        TableSnapshot snapshot;
        snapshot.status = RouletteTable::kSettleStatus;
        snapshot.lastNumber = 5;
        snapshot.secondsLeft = c.secondsLeft;
        snapshot.settleMark = 5;
        // Winnings and gold are indexed by chair, here chair 2, not by the place a seat has on the
        // screen.
        snapshot.seatWin[2] = 360;
        snapshot.seatGold[2] = 1360;
        table->OnTableSnapshot(sr::New<TableSnapshotEvent>(snapshot));
        EXPECT_EQ(table->CurrentState(), c.state);
        EXPECT_EQ(table->winningNumber, 5);
        // A settling snapshot brings the settlement with it, so the states that need one do not
        // have to wait for the settlement event.
        EXPECT_TRUE(table->settled);
        EXPECT_EQ(table->settlement.seatWin[2], 360);
        EXPECT_EQ(table->settlement.seatGold[2], 1360);
        table->get_gameObject()->SetActive(false);
    }
}

// With no recording for 17 there is nothing to take time off for, so all four seconds become free
// spin. When they are over there is still nothing to hand the ball to, and the table goes idle.
TEST_F(RoundStatesTest, ASpinSnapshotOfANumberNoRecordingEndsOnSpinsFreelyForTheTimeLeftThenGoesIdle)
{
    SpinLibrary::get_Instance().recordings.clear();
    const sr::Ref<RouletteTable> table = Start(MakeScene());
    TableSnapshot snapshot;
    snapshot.status = RouletteTable::kSpinStatus;
    snapshot.secondsLeft = 4;
    snapshot.lastNumber = 17;
    GamePlatform::LogRecorder lines;
    table->OnTableSnapshot(sr::New<TableSnapshotEvent>(snapshot));
    ASSERT_EQ(table->CurrentState(), &FreeSpinState::Instance());
    EXPECT_FLOAT_EQ(FreeSpinState::Instance().length, 4.0f);
    EXPECT_TRUE(table->ballMotion.running);
    RunFrames(4 * 60 + 2);
    EXPECT_EQ(table->CurrentState(), &IdleState::Instance());
}

TEST_F(RoundStatesTest, ASpinSnapshotWithANumberOffTheWheelIsALineAndGoesIdle)
{
    OneRecordingPerSlot(7);
    // The number arrives in one byte, so values far beyond the wheel's last number, 37, can come
    // in, up to 255.
    for (const uint8_t number : {uint8_t(60), uint8_t(255)})
    {
        const sr::Ref<RouletteTable> table = Start(MakeScene());
        TableSnapshot snapshot;
        snapshot.status = RouletteTable::kSpinStatus;
        snapshot.secondsLeft = 5;
        snapshot.lastNumber = number;
        GamePlatform::LogRecorder log;
        table->OnTableSnapshot(sr::New<TableSnapshotEvent>(snapshot));
        EXPECT_EQ(log.CountContaining("off the wheel"), 1u) << int(number);
        EXPECT_EQ(table->CurrentState(), &IdleState::Instance());
        table->get_gameObject()->SetActive(false);
    }
}

// Checks the scene's transforms rather than the rotor's own figures: what counts is that the
// pocket drawn under the ball carries the number the server sent.
TEST_F(RoundStatesTest, TheNumberSpinsTheRecordingAndTheBallRestsOnTheDrawnPocketOfTheNumber)
{
    OneRecordingPerSlot(4);
    for (const int32_t number : {17, 0, 37, 32})
    {
        const sr::Ref<RouletteTable> table = StartIdle();
        table->OnWinningNumber(sr::New<WinningNumberEvent>(WinningNumber{number}));
        ASSERT_EQ(table->CurrentState(), &PathSpinState::Instance()) << number;
        EXPECT_EQ(table->phase, 3);
        // From idle the ball is not yet spinning, so there is no hand-over to wait for and the
        // phase is exactly the recording.
        EXPECT_NEAR(PathSpinState::Instance().length, 4.0f, 1e-4);
        EXPECT_TRUE(table->rotor.IsRunning());
        RunFrames(4 * 60 + 2);
        EXPECT_EQ(table->CurrentState(), &ResultAnnounceState::Instance()) << number;
        EXPECT_EQ(table->phase, 4);
        // The face's pocket under the ball holds the number, as the first layout draws it.
        const sr::Ref<KolviEngine::Transform> wheel = table->get_transform()->Find(sr::String::FromUtf8("Wheel").Get());
        const KolviEngine::Vector3 ball = wheel->Find(sr::String::FromUtf8("Ball").Get())->get_localPosition();
        const float yaw = wheel->Find(sr::String::FromUtf8("Face").Get())->get_localEulerAngles().y;
        // x comes first and z second, which measures the angle clockwise from plus Z as the rotor
        // does. The usual order would measure it from plus X.
        const float ballAngle = std::atan2(ball.x, ball.z) * 57.29578f;
        const float pocket = Between(yaw, ballAngle) / kPocketDegrees;
        // The number is looked up as a slot because pockets follow the order of the wheel, not the
        // order of the numbers.
        EXPECT_NEAR(pocket, float(RouletteWheelOrder::SlotOf(number, 0)), 0.05f) << number;
        EXPECT_TRUE(wheel->Find(sr::String::FromUtf8("Ball").Get())->get_gameObject()->get_activeSelf());
        table->get_gameObject()->SetActive(false);
    }
}

// Follows ball and face frame by frame from the free spin through the hand-over to the rest. Two
// kinds of limits hold: no frame may move either of them faster than the recording could, and the
// frame that crosses the hand-over may not stand out from its neighbours.
TEST_F(RoundStatesTest, TheRecordingTakesTheBallFromItsFreeSpinWithoutAJumpOfBallOrFace)
{
    OneRecordingPerSlot(5);
    for (const int32_t number : {17, 0, 37})
    {
        const sr::Ref<RouletteTable> table = StartIdle();
        table->OnBettingOpen(nullptr);
        // The limit of 3600 frames, one minute, turns a ball that is never launched into a failed
        // check rather than an endless loop.
        for (int32_t i = 0; i < 60 * 60 && !table->ballMotion.running; ++i)
            RunFrames(1);
        ASSERT_TRUE(table->ballMotion.running) << "betting launches the ball";
        RunFrames(5 * 60); // the deceleration is over; it circles the rim
        const sr::Ref<KolviEngine::Transform> wheel = table->get_transform()->Find(sr::String::FromUtf8("Wheel").Get());
        const sr::Ref<KolviEngine::Transform> ball = wheel->Find(sr::String::FromUtf8("Ball").Get());
        const sr::Ref<KolviEngine::Transform> face = wheel->Find(sr::String::FromUtf8("Face").Get());
        KolviEngine::Vector3 lastBall = ball->get_localPosition();
        float lastYaw = face->get_localEulerAngles().y;

        table->OnWinningNumber(sr::New<WinningNumberEvent>(WinningNumber{number}));
        ASSERT_EQ(table->CurrentState(), &PathSpinState::Instance()) << number;
        const float handOver = table->ballMotion.handOverTime;
        EXPECT_GT(handOver, GameClock::clock) << "the ball circles on until the hand-over";
        // The wait until the hand-over plus the recording's 5 s. Were the phase only 5 s long, it
        // would end while the ball was still moving.
        EXPECT_NEAR(PathSpinState::Instance().length, handOver - GameClock::clock + 5, 1e-3) << "the phase ends with the recording";
        const float frame = KolviEngine::Time::get_deltaTime();
        // The fastest a frame can move the ball: the recording's start speed against the wheel
        // plus the wheel's, on the rim.
        const float ballStep = WheelRotor::kDrawnRimRadius * (720 + 1.2f * RouletteBall::kDegreesPerRadian) / RouletteBall::kDegreesPerRadian * frame;
        // The face's starting speed over one frame, with 5 % allowed for rounding; on the
        // recording the face only slows down from there.
        const float faceStep = 1.2f * RouletteBall::kDegreesPerRadian * frame * 1.05f;
        float before = 0, across = 0, after = 0;
        while (table->CurrentState() == &PathSpinState::Instance())
        {
            // The clock on both sides of the frame is needed to find the one frame in which the
            // hand-over falls.
            const float clockBefore = GameClock::clock;
            RunFrames(1);
            const KolviEngine::Vector3 at = ball->get_localPosition();
            const float step = (at - lastBall).get_magnitude();
            const float yaw = face->get_localEulerAngles().y;
            EXPECT_LE(std::fabs(std::remainder(yaw - lastYaw, 360.0f)), faceStep) << number << " at " << GameClock::clock;
            EXPECT_LE(step, ballStep) << number << " at " << GameClock::clock;
            // `before` ends up as the last step of the free spin, `across` as the step over the
            // hand-over and `after` as the first step wholly on the recording. `after` is taken
            // once, since later steps are slower and would make the comparison meaningless.
            if (GameClock::clock < handOver)
                before = step;
            else if (clockBefore < handOver)
                across = step;
            else if (after == 0)
                after = step;
            lastBall = at;
            lastYaw = yaw;
        }
        // Across the hand-over the ball moves as far as a frame moves it on either side.
        EXPECT_GT(before, 0);
        EXPECT_GT(after, 0);
        // A jump would show as one long step here even where it stays under the general limit; a
        // tenth is allowed above the longer of the two neighbours.
        EXPECT_LE(across, std::max(before, after) * 1.1f) << number;
        // And rests in the number's pocket of the face.
        const KolviEngine::Vector3 rest = ball->get_localPosition();
        const float pocket = Between(face->get_localEulerAngles().y, std::atan2(rest.x, rest.z) * 57.29578f) / kPocketDegrees;
        // Taken around the 38 pockets, so that a ball a hair before slot 0, read as 37.99, counts
        // as 0.01 away and not as 37.99.
        EXPECT_NEAR(std::remainder(pocket - float(RouletteWheelOrder::SlotOf(number, 0)), 38.0f), 0, 0.05f) << number;
        // Leaving the phase hands the ball to real time. From then on the game clock's ticks no
        // longer place it, so the clock can be set back without disturbing the resting ball.
        EXPECT_TRUE(table->ballMotion.realTimePlayback);
        EXPECT_FALSE(table->ballMotion.running);
        table->get_gameObject()->SetActive(false);
    }
}

// Only the part of the 8 s recording that does not fit is skipped: a phase of 6 s moves the clock
// by 2, and a phase of 10 s leaves it where it is.
TEST_F(RoundStatesTest, ASpinJoinedLateAdvancesTheClockAndOneWithTimeToSpareDoesNot)
{
    OneRecordingPerSlot(8);
    const sr::Ref<RouletteTable> table = StartIdle();
    table->ChooseRecording(17);
    ASSERT_TRUE(table->recording);
    for (const auto& [length, advance] : {std::pair{6.0f, 2.0f}, std::pair{10.0f, 0.0f}})
    {
        // The clock is not reset between the two cases, so the advance is measured as a
        // difference.
        const float before = GameClock::clock;
        // Entering the state reads this length and may replace it, so it must be set before each
        // change of state.
        PathSpinState::Instance().length = length;
        table->ChangeState(&PathSpinState::Instance());
        EXPECT_NEAR(GameClock::clock - before, advance, 1e-4) << length;
    }
}

// Two different refusals with a line each: 17 is on the wheel but has no recording, while 60 is
// not a number of the wheel at all. Neither may move the table out of idle.
TEST_F(RoundStatesTest, ANumberWithoutARecordingIsALineAndNoSpin)
{
    SpinLibrary::get_Instance().recordings.clear();
    const sr::Ref<RouletteTable> table = StartIdle();
    GamePlatform::LogRecorder log;
    table->OnWinningNumber(sr::New<WinningNumberEvent>(WinningNumber{17}));
    EXPECT_EQ(log.CountContaining("no recording for number 17"), 1u);
    EXPECT_EQ(table->CurrentState(), &IdleState::Instance());
    table->OnWinningNumber(sr::New<WinningNumberEvent>(WinningNumber{60}));
    EXPECT_EQ(log.CountContaining("not on the wheel"), 1u);
    EXPECT_EQ(table->CurrentState(), &IdleState::Instance());
}

// Bets that arrive before betting opens are kept in a list instead of being shown. Repeated bets
// of a chair on one area are added into its entry, which keeps its place in the list: 650 - 500
// leaves 150 for chair 2.
TEST_F(RoundStatesTest, ABetBeforeBettingWaitsOnePerChairAndAreaAndALeavingSeatDropsItsOwn)
{
    const sr::Ref<RouletteTable> table = StartIdle();
    const auto bet = [&](int32_t chair, int64_t amount, int32_t area) {
        BetPlaced placed;
        placed.bet = {chair, amount, area};
        table->OnBetPlaced(sr::New<BetPlacedEvent>(placed));
    };
    // Reduces the held bets to chair, amount and area, so that the whole list and its order are
    // compared at once.
    const auto pending = [&] {
        std::vector<std::tuple<int32_t, int64_t, int32_t>> list;
        for (const RouletteTable::PendingBet& held : table->pendingBets)
            list.emplace_back(held.bet.chair, held.bet.amount, held.bet.area);
        return list;
    };
    using Bets = std::vector<std::tuple<int32_t, int64_t, int32_t>>;
    bet(1, 1000, 17);
    bet(2, 650, 17);
    bet(2, -500, 17);
    bet(1, 300, 3);
    EXPECT_EQ(pending(), (Bets{{1, 1000, 17}, {2, 150, 17}, {1, 300, 3}})) << "one entry a chair and area";
    // The area's sum covers every chair: 1000 of chair 1 and 150 of chair 2. It is kept up to date
    // although no chip shows yet.
    EXPECT_EQ(table->areaAmounts[17], 1150);
    EXPECT_TRUE(table->BetAreaById(17)->VisibleChips().empty()) << "nothing shows before betting";
    // Taken back past what it holds: the entry goes; the area's whole is cut at nothing.
    bet(2, -5000, 17);
    EXPECT_EQ(pending(), (Bets{{1, 1000, 17}, {1, 300, 3}}));
    EXPECT_EQ(table->areaAmounts[17], 0);
    bet(4, 50, 40);
    // Chair 1 holds entries on areas 17 and 3 and loses both; the bet of chair 4 is not touched.
    table->DropPendingBets(1);
    EXPECT_EQ(pending(), (Bets{{4, 50, 40}}));
}

// Runs one round to its end with the settlement arriving early, during the spin. Each stretch of
// frames is a little longer than the phase it covers, so a change to a phase's length moves all
// the checks after it.
TEST_F(RoundStatesTest, TheSettlementCollectsRacksAndPaysTheWinnersThenGoesIdle)
{
    OneRecordingPerSlot(2);
    const sr::Ref<RouletteTable> table = StartIdle();
    // A seat's index is its place on the screen and `chair` is its number at the server. The two
    // differ here on purpose, 1 and 3, so mixing them up would pay nobody.
    TableSeat* winner = table->SeatAt(1);
    winner->isEmpty = false;
    winner->chair = 3;
    winner->SetGold(500);
    // 30 chips over three areas, each a kind other than the one below it so that each shows: 20
    // go to the bank, 10 back to the pool.
    for (const int32_t area : {2, 5, 9})
    {
        BetChipStack* stack = table->BetAreaById(area);
        for (int32_t i = 0; i < 10; ++i)
            table->ShowChips(winner, stack, i % 2 ? 500 : 1000);
        ASSERT_EQ(stack->VisibleChips().size(), 10u);
    }
    table->OnWinningNumber(sr::New<WinningNumberEvent>(WinningNumber{17}));
    Settlement settled;
    settled.seatWin[3] = 1650;
    settled.seatGold[3] = 2150;
    // Arrives while the ball is still spinning. It is stored and the state does not change.
    table->OnSettlement(sr::New<SettlementEvent>(settled));
    // The spin ends first, then the result shows for 6.5 s; the settlement waits for them.
    EXPECT_EQ(table->CurrentState(), &PathSpinState::Instance());
    RunFrames(2 * 60 + 3);
    EXPECT_EQ(table->CurrentState(), &ResultAnnounceState::Instance());
    // 5 s of announcement, 0.5 s for the marker and 1 s of blinking.
    RunFrames(int(6.5f * 60) + 3);
    ASSERT_EQ(table->CurrentState(), &CollectState::Instance());
    EXPECT_EQ(table->phase, 7);
    EXPECT_EQ(CollectState::Instance().collected, 30);
    for (const int32_t area : {2, 5, 9})
        EXPECT_TRUE(table->BetAreaById(area)->VisibleChips().empty());
    // The chips resting in the five collection columns; those still flying are not counted.
    const auto inCollection = [&] {
        int32_t count = 0;
        for (int32_t id = 1; id <= 5; ++id)
            count += table->chipManager->CollectionColumn(id)->Count();
        return count;
    };
    // The chips are on their way to the bank; none has landed yet.
    EXPECT_EQ(inCollection(), 0);
    // Taken while all 30 chips are in the air, so that the drop in this count afterwards is the
    // number returned to the pool.
    const size_t spawnedInFlight = SpawnedChips();
    // The longest delay of 0.5 s plus the flight of 1 s, with a tenth of a second over. After this
    // the last chip must have landed whatever delays were drawn.
    RunFrames(int(1.6f * 60));
    EXPECT_EQ(CollectState::Instance().landed, 30);
    EXPECT_EQ(inCollection(), CollectState::kBankPile);
    EXPECT_EQ(spawnedInFlight - SpawnedChips(), 10u) << "the ten chips past the bank's twenty go back to the pool";
    RunFrames(int(0.4f * 60) + 1);
    ASSERT_EQ(table->CurrentState(), &RackReturnState::Instance());
    EXPECT_EQ(table->phase, 8);
    const int32_t before = winner->view->GetColumn()->Count();
    RunFrames(2 * 60 + 1);
    ASSERT_EQ(table->CurrentState(), &PayoutState::Instance());
    EXPECT_EQ(table->phase, 9);
    EXPECT_EQ(PayoutState::Instance().paidChips, 4) << "1000, 500, 100, 50";
    EXPECT_TRUE(winner->hasWinnings);
    EXPECT_EQ(winner->winnings, 1650);
    // Drawn into the pool column, carried to the seat, handed over onto its stand.
    RunFrames(int(1.5f * 60));
    // 1.5 s in, the draw is over after about 0.06 s and the carrying, which starts a second later,
    // is under way. All four chips are in the pool column and the seat's stand has none of them
    // yet.
    EXPECT_EQ(table->poolColumn->Count(), 4);
    EXPECT_EQ(winner->view->GetColumn()->Count(), before);
    // At 2.5 s the hand-over, which begins at about 2.06 s, has moved the chips. They count for
    // the stand as soon as it starts.
    RunFrames(int(1.0f * 60));
    EXPECT_EQ(table->poolColumn->Count(), 0);
    EXPECT_EQ(winner->view->GetColumn()->Count(), before + 4);
    EXPECT_EQ(winner->shownWinnings, 1650);
    EXPECT_FLOAT_EQ(PayoutState::Instance().length, PayoutState::kShortestBlock) << "one winner's block, stretched";
    RunFrames(int((PayoutState::Instance().length - 2.5f) * 60) + 2);
    EXPECT_EQ(table->CurrentState(), &MarkerBackState::Instance());
    // The seat ends on the gold the settlement named, 2150, not on a sum made up from the chips
    // handed over.
    EXPECT_EQ(winner->gold, 2150);
    EXPECT_EQ(table->payoutActions, nullptr);
    RunFrames(int(2.5f * 60) + 1);
    EXPECT_EQ(table->CurrentState(), &IdleState::Instance());
    EXPECT_FALSE(table->settled);
}

// The float draws of a run in turn: each the given share of its range, from the first on.
constexpr float kDrawShares[] = {0.875f, 0.5f, 0.125f, 0.0f};
// A global, because the replacement for the engine's random call is a plain function and can carry
// no state of its own. It has to be set to 0 before each use.
size_t g_DrawsTaken = 0;
float DrawnShare(float min, float max)
{
    // Each call counts itself and takes the next share. Beyond the fourth draw the index stays at
    // the last share, 0, so any further draw gives the lowest value of its range.
    const float share = kDrawShares[std::min(g_DrawsTaken++, std::size(kDrawShares) - 1)];
    return min + (max - min) * share;
}

// A collected chip flies to the bank spread across by the first draw, up by the second and back
// by the third, whichever compiler built the table: a round replays alike in every build.
TEST_F(RoundStatesTest, ACollectedChipFliesToTheBankSpreadAcrossUpAndBackByThreeDrawsInTurn)
{
    const sr::Ref<RouletteTable> table = StartIdle();
    TableSeat* seat = table->SeatAt(1);
    seat->isEmpty = false;
    seat->chair = 3;
    seat->SetGold(500);
    BetChipStack* stack = table->BetAreaById(5);
    table->ShowChips(seat, stack, 1000);
    ASSERT_EQ(stack->VisibleChips().size(), 1u);
    const sr::Ref<Chip> chip = stack->VisibleChips()[0];
    const KolviEngine::Vector3 bank = table->chipManager->spareRoot->get_position();

    g_DrawsTaken = 0;
    // The fixed draws are in place only while the collection is entered. The real function is back
    // before the first ASSERT, which could otherwise leave the replacement behind for later tests.
    sr::RegisterInternalCall("KolviEngine.Random::Range", &DrawnShare);
    table->ChangeState(&CollectState::Instance());
    sr::RegisterInternalCall("KolviEngine.Random::Range", &ICALL_Random_Range);
    ASSERT_EQ(CollectState::Instance().collected, 1);
    EXPECT_EQ(g_DrawsTaken, 4u) << "three for the spread, one for the delay";

    // The flight takes a second; the chip then rests where it landed for the column's delay.
    RunFrames(int(CollectState::kFlightSeconds * 60) + 2);
    ASSERT_EQ(CollectState::Instance().landed, 1);
    const KolviEngine::Vector3 landed = chip->get_transform()->get_position();
    // The three shares 0.875, 0.5 and 0.125 all differ, so draws taken in another order give other
    // places: 0.75 across, 0.1375 up and -0.7 back.
    EXPECT_NEAR(landed.x - bank.x, -1.0f + 2.0f * kDrawShares[0], 1e-4f) << "across: the first draw, in [-1, 1]";
    EXPECT_NEAR(landed.y - bank.y, CollectState::kMaxRise * kDrawShares[1], 1e-4f) << "up: the second draw";
    EXPECT_NEAR(landed.z - bank.z, -0.8f + 0.8f * kDrawShares[2], 1e-4f) << "back: the third draw, in [-0.8, 0]";
}

// One winner's block: drawn from the rack, carried from a second after, handed over a second
// later, and at least five seconds long; the next winner's block starts where it ends.
TEST_F(RoundStatesTest, EachWinnersPayoutIsItsOwnBlockOfAtLeastFiveSecondsInTurn)
{
    OneRecordingPerSlot(2);
    const sr::Ref<RouletteTable> table = StartIdle();
    // Seat and winnings: 10 is paid with a single chip, and 12000 with as many chips as the
    // builder will draw for one winner.
    const std::vector<std::pair<int32_t, int64_t>> winners = {{1, 10}, {2, 12000}};
    for (const auto& [view, won] : winners)
    {
        TableSeat* seat = table->SeatAt(view);
        seat->isEmpty = false;
        seat->chair = view;
        seat->winnings = won;
        seat->hasWinnings = true;
    }
    table->settled = true;
    table->ChangeState(&PayoutState::Instance());
    ASSERT_NE(table->payoutActions, nullptr);
    // The copy keeps the actions alive. The table drops its own list when the payout is left, and
    // the actions are examined once more after that.
    const sr::Vector<sr::Ref<TimedAction>> actions = table->payoutActions->Copy();
    // Four actions a winner, always in the order of drawing, carrying, handing over and returning
    // the column. The loop finds them by that position.
    ASSERT_EQ(actions.size(), 8u);
    EXPECT_EQ(PayoutState::Instance().paidChips, 1 + PayoutChipBuilder::kMaxChips);
    float blockStart = 0;
    for (size_t block = 0; block < winners.size(); ++block)
    {
        SCOPED_TRACE(block);
        auto* chips = sr::Cast<PayoutChipBuilder>(actions[block * 4]).Get();
        auto* move = sr::Cast<PayStackMoveAction>(actions[block * 4 + 1]).Get();
        auto* hand = sr::Cast<ChipHandOverAction>(actions[block * 4 + 2]).Get();
        auto* reset = sr::Cast<PayStackResetAction>(actions[block * 4 + 3]).Get();
        ASSERT_TRUE(chips && move && hand && reset);
        // For the single chip the times run: drawn by 0.03, carried from 1.03, handed over from
        // 2.03 and reported done at 2.03 + 0.15 + 1 = 3.18.
        EXPECT_FLOAT_EQ(chips->startTime, blockStart);
        EXPECT_FLOAT_EQ(move->startTime, chips->endTime + 1);
        EXPECT_FLOAT_EQ(hand->startTime, move->endTime);
        EXPECT_FLOAT_EQ(hand->startTime, move->startTime + 1);
        EXPECT_EQ(hand->count, chips->chipCount);
        EXPECT_FLOAT_EQ(reset->startTime, hand->ReportedEnd());
        // The last action takes up the slack: 3.18 is stretched to 5, while a block that is
        // already longer keeps its own end. The next winner starts exactly there.
        EXPECT_FLOAT_EQ(reset->endTime, std::max(hand->ReportedEnd(), blockStart + PayoutState::kShortestBlock));
        blockStart = reset->endTime;
    }
    // One chip is handed over within about 3.2 s: its block is stretched to 5. Twelve take longer.
    EXPECT_FLOAT_EQ(sr::Cast<PayStackResetAction>(actions[3])->endTime, 5.0f);
    EXPECT_GT(sr::Cast<PayStackResetAction>(actions[7])->endTime - 5.0f, PayoutState::kShortestBlock);
    EXPECT_FLOAT_EQ(PayoutState::Instance().length, blockStart);
    EXPECT_TRUE(actions[0]->HasBegun()) << "the first draw begins as the payout does";
    // Leaving early finishes every action: the pool column is home and empty, the stands hold the chips.
    const int32_t onStand = table->SeatAt(2)->view->GetColumn()->Count();
    // Changing the state in the middle of the payout runs its exit, which has to finish even
    // actions whose start time was never reached. Otherwise the second winner's chips would be
    // missing from the stand.
    table->ChangeState(&MarkerBackState::Instance());
    EXPECT_EQ(table->payoutActions, nullptr);
    for (const sr::Ref<TimedAction>& action : actions)
        EXPECT_TRUE(action->HasBegun());
    EXPECT_EQ(table->poolColumn->Count(), 0);
    EXPECT_GT(table->SeatAt(2)->view->GetColumn()->Count(), onStand);
}

// The chips are chosen when the builder is made, from the seat's winnings at that moment, and put
// into the column only by Begin. Of 1655 the last 5 are less than the smallest chip, 10, so they
// are reported and left out.
TEST_F(RoundStatesTest, TheWinningsAreDrawnLargestChipFirstAndARemainderNoChipFitsIsALine)
{
    const sr::Ref<RouletteTable> table = StartIdle();
    TableSeat* seat = table->SeatAt(1);
    seat->isEmpty = false;
    const struct
    {
        int64_t winnings;
        size_t remainderLines;
    } cases[] = {{1650, 0}, {1655, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.winnings);
        seat->winnings = c.winnings;
        GamePlatform::LogRecorder lines;
        const sr::Ref<PayoutChipBuilder> chips = sr::New<PayoutChipBuilder>(seat, table->poolColumn.Get(), 3.0f);
        std::vector<int32_t> kinds;
        for (const sr::Ref<Chip>& chip : chips->chips)
            kinds.push_back(chip->kind);
        // Kinds are positions in the chip values counted from 1.
        EXPECT_EQ(kinds, (std::vector<int32_t>{5, 4, 3, 2})) << "1000, 500, 100, 50";
        EXPECT_EQ(chips->chipCount, 4);
        EXPECT_EQ(lines.CountContaining("remainder no chip fits"), c.remainderLines);
        // Four drops of 0.03 s, each after half the one before: 0.03, 0.045, 0.0525, 0.05625.
        EXPECT_NEAR(chips->endTime, 3.0f + 0.05625f, 1e-5f);
        chips->Begin();
        EXPECT_EQ(table->poolColumn->Count(), 4);
        chips->Finish();
        // The column is shared by both cases; without emptying it the second would count eight
        // chips.
        table->poolColumn->Clear(true);
    }
}

// A hand-over's reported end is its start plus the span of its chips plus one second: for five
// chips from 2 s on, 2 + 0.75 + 1 = 3.75.
TEST_F(RoundStatesTest, TheHandOverTakesTheColumnsChipsTopFirstOntoTheStandWithStaggeredStarts)
{
    EXPECT_FLOAT_EQ(ChipHandOverAction::SpanOf(5), 0.75f) << "0.15 + (0.15 + 0.1) + (0.15 + 0.2)";
    EXPECT_FLOAT_EQ(ChipHandOverAction::SpanOf(0), 0.0f);
    // Only the times are asked for and the action is never begun, so it needs neither a column nor
    // a seat.
    const sr::Ref<ChipHandOverAction> five = sr::New<ChipHandOverAction>(nullptr, nullptr, 5, 2.0f);
    EXPECT_FLOAT_EQ(five->ReportedEnd(), 2.0f + 1.75f);

    const sr::Ref<RouletteTable> table = StartIdle();
    TableSeat* seat = table->SeatAt(3);
    seat->isEmpty = false;
    seat->winnings = 150;
    ChipColumn* stand = seat->view->GetColumn();
    const int32_t before = stand->Count();
    table->poolColumn->Fill(1, 3);
    // Remembered before the hand-over, since Begin empties the column.
    Chip* top = table->poolColumn->Top();
    const sr::Ref<ChipHandOverAction> hand = sr::New<ChipHandOverAction>(table->poolColumn.Get(), seat, 3, 0.0f);
    hand->Begin();
    ASSERT_EQ(hand->delays.size(), 3u);
    // The gaps shrink from chip to chip: 0.125 s to the second and 0.1125 s from there to the
    // third, which makes 0.2375.
    EXPECT_FLOAT_EQ(hand->delays[0], 0.0f);
    EXPECT_FLOAT_EQ(hand->delays[1], 0.125f);
    EXPECT_FLOAT_EQ(hand->delays[2], 0.2375f);
    // Begin moves all the chips to the stand at once; the delays only spread out their movement.
    // The counts are therefore right before any chip has arrived.
    EXPECT_EQ(table->poolColumn->Count(), 0);
    EXPECT_EQ(stand->Count(), before + 3);
    EXPECT_EQ(stand->chips[size_t(before)].Get(), top) << "the column's top chip goes first";
    EXPECT_EQ(seat->shownWinnings, 150);
}

TEST_F(RoundStatesTest, OnlyAMarkingOfTheOwnSeatMarksIt)
{
    const sr::Ref<RouletteTable> table = StartIdle();
    // The mark is sent first without its flag, and then with it: the arrival of the event alone
    // must not mark the seat.
    OwnSeatMark mark;
    table->OnOwnSeatMark(sr::New<OwnSeatMarkEvent>(mark));
    EXPECT_FALSE(table->SeatAt(0)->isMarked);
    mark.marked = true;
    table->OnOwnSeatMark(sr::New<OwnSeatMarkEvent>(mark));
    EXPECT_TRUE(table->SeatAt(0)->isMarked);
    for (int32_t view = 1; view < RouletteTable::kSeatSlots; ++view)
        EXPECT_FALSE(table->SeatAt(view)->isMarked) << view;
}

// The server's bad values of one round, each one line: the round still reaches its payout and
// the next betting.
TEST_F(RoundStatesTest, BadServerValuesOfARoundAreALineEachAndTheRoundGoesOn)
{
    OneRecordingPerSlot(2);
    const sr::Ref<RouletteTable> table = StartIdle();
    // A spin snapshot of a number off the wheel, arriving late, leaves the running round.
    GamePlatform::LogRecorder lines;
    TableSnapshot offWheel;
    offWheel.status = RouletteTable::kSpinStatus;
    offWheel.lastNumber = 60;
    const sr::Ref<RouletteTable> joined = Start(MakeScene());
    joined->OnTableSnapshot(sr::New<TableSnapshotEvent>(offWheel));
    EXPECT_EQ(lines.CountContaining("with number 60 off the wheel"), 1u);
    EXPECT_EQ(joined->CurrentState(), &IdleState::Instance());
    joined->get_gameObject()->SetActive(false);

    TableSeat* far = table->SeatAt(2);
    far->isEmpty = false;
    far->chair = 8;
    TableSeat* winner = table->SeatAt(1);
    winner->isEmpty = false;
    winner->chair = 3;
    table->OnWinningNumber(sr::New<WinningNumberEvent>(WinningNumber{17}));
    // Two faults in one settlement: the seat on chair 8 has no entry in it, and 1655 cannot be
    // paid in full with chips. Chair 3 must still get its winnings.
    Settlement settled;
    settled.seatWin[3] = 1655;
    settled.seatGold[3] = 3000;
    table->OnSettlement(sr::New<SettlementEvent>(settled));
    EXPECT_EQ(lines.CountContaining("settlement for chair 8 beyond the six seats"), 1u);
    EXPECT_FALSE(far->hasWinnings);
    EXPECT_TRUE(winner->hasWinnings);
    // Runs frame by frame up to the payout, with 20 s as the limit, so that a round that gets
    // stuck fails the next check instead of running for ever.
    for (int frame = 0; frame < 20 * 60 && table->CurrentState() != &PayoutState::Instance(); ++frame)
        RunFrames(1);
    ASSERT_EQ(table->CurrentState(), &PayoutState::Instance());
    EXPECT_EQ(PayoutState::Instance().paidChips, 4) << "1000, 500, 100, 50; the 5 left is not drawn";
    EXPECT_EQ(lines.CountContaining("leave a remainder no chip fits"), 1u);
    for (int frame = 0; frame < 20 * 60 && table->CurrentState() != &IdleState::Instance(); ++frame)
        RunFrames(1);
    EXPECT_EQ(table->CurrentState(), &IdleState::Instance());
    // The gold is the server's figure even though the chips shown came to 1650 only.
    EXPECT_EQ(winner->gold, 3000);
    table->OnBettingOpen(nullptr);
    RunFrames(1);
    EXPECT_EQ(table->CurrentState(), &BettingState::Instance());
}

TEST_F(RoundStatesTest, ALandingOfAnEmptiedSeatDoesNothingAndTheOwnSeatsChipsBackSpeakByTheirCount)
{
    const sr::Ref<RouletteTable> table = StartIdle();
    // The voice has no sound files here and writes a line for each clip it cannot find. Those
    // lines tell the tests what would have been spoken.
    const sr::Ref<TableVoice> voice = NewObject("Voices")->AddComponent<TableVoice>();
    TableSeat* own = table->SeatAt(0);
    own->isEmpty = false;
    own->chair = 0;
    BetChipStack* stack = table->BetAreaById(4);
    const struct
    {
        // 100 is a single chip and 1600 is three: 1000, 500 and 100. The two counts lead to
        // different voice lines.
        int64_t shown;
        int64_t takenBack;
        size_t chipsBack;
        const char* voiceLine;
    } cases[] = {{100, 100, 1, "no clip rl_pay_"}, {1600, 1600, 3, "no clip rl_settle_"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.chipsBack);
        table->ShowChips(own, stack, c.shown);
        ASSERT_EQ(stack->VisibleChips().size(), c.chipsBack);
        GamePlatform::LogRecorder lines;
        // A negative amount makes this a landing of chips taken back. Finish carries it out at
        // once, without running its time.
        const sr::Ref<ChipLandingAction> back = sr::New<ChipLandingAction>(stack, own, -c.takenBack, true, 0.0f, 0.0f);
        back->Finish();
        EXPECT_TRUE(stack->VisibleChips().empty());
        EXPECT_EQ(lines.CountContaining(c.voiceLine), 1u);
        // Counts lines of any clip name, so a second voice line of another kind would be noticed
        // too.
        EXPECT_EQ(lines.CountContaining("no clip rl_"), 1u) << "one voice line";
    }
    // The seat left before its chips landed: nothing lands and nothing speaks.
    own->isEmpty = true;
    GamePlatform::LogRecorder lines;
    const sr::Ref<ChipLandingAction> late = sr::New<ChipLandingAction>(stack, own, 500, true, 0.0f, 0.0f);
    late->Finish();
    EXPECT_FALSE(late->landed);
    EXPECT_TRUE(stack->VisibleChips().empty());
    EXPECT_EQ(lines.CountContaining("no clip rl_"), 0u);
}

TEST_F(RoundStatesTest, ARoundWithoutWinnersPaysNothingAndSendsTheMarkerHomeAtOnce)
{
    OneRecordingPerSlot(2);
    const sr::Ref<RouletteTable> table = StartIdle();
    // An empty settlement marked as arrived: nobody has won, so no block is scheduled, the length
    // stays 0 and the very first frame leaves the payout.
    table->settlement = {};
    table->settled = true;
    table->ChangeState(&PayoutState::Instance());
    EXPECT_EQ(PayoutState::Instance().paidChips, 0);
    EXPECT_FLOAT_EQ(PayoutState::Instance().length, 0.0f);
    RunFrames(1);
    EXPECT_EQ(table->CurrentState(), &MarkerBackState::Instance());
}

// Follows the result from the announcement through marker and blink to the collection, then the
// marker's way home. The times are checked on either side of each limit, so small changes to the
// lengths show here.
TEST_F(RoundStatesTest, TheResultIsAnnouncedOnceTheMarkerMovesOntoTheNumberAndItsAreasBlink)
{
    OneRecordingPerSlot(2);
    KolviEngine::GameObject* root = MakeScene();
    const std::vector<int32_t> winning = RouletteTable::WinningAreas(17);
    sr::Ref<KolviEngine::Transform> areas = root->get_transform()->Find(sr::String::FromUtf8(RouletteTable::kBetAreasName).Get());
    // Two winning areas get a light, and so does 18, which must stay dark throughout and shows
    // that not every area is lit.
    for (const int32_t area : {winning[0], winning[1], 18})
        areas->Find(sr::String::FromUtf8("Area" + std::to_string(area)).Get())->get_gameObject()->AddComponent<KolviEngine::MeshRenderer>();
    KolviEngine::GameObject* voices = NewObject("Voices");
    const sr::Ref<TableVoice> voice = voices->AddComponent<TableVoice>();
    const sr::Ref<RouletteTable> table = Start(root);
    TableSnapshot snapshot;
    snapshot.status = 20;
    table->OnTableSnapshot(sr::New<TableSnapshotEvent>(snapshot));
    RunFrames(1);
    const KolviEngine::Vector3 home = table->marker.Home();
    EXPECT_EQ(home, KolviEngine::Vector3(0, 1, -3));
    for (const int32_t area : {winning[0], 18})
        EXPECT_FALSE(table->BetAreaById(area)->highlight->get_enabled()) << "dark from the start";
    GamePlatform::LogRecorder log;
    table->OnWinningNumber(sr::New<WinningNumberEvent>(WinningNumber{17}));
    RunFrames(2 * 60 + 2);
    ASSERT_EQ(table->CurrentState(), &ResultAnnounceState::Instance());
    EXPECT_EQ(table->phase, 4);
    // Spoken once, half a second in.
    RunFrames(27);
    // 27 frames after the change of state are still short of half a second; four more are past it.
    EXPECT_EQ(log.CountContaining("announcing"), 0u);
    RunFrames(4);
    EXPECT_EQ(log.CountContaining("announcing"), 1u);
    // Exactly 5 s is not past the length.
    const float frame = KolviEngine::Time::get_deltaTime();
    // Set by hand so that the next update brings it to exactly 5, a value that adding up 300
    // frames might miss by rounding. The state stays at 5 and leaves on the update after it.
    ResultAnnounceState::Instance().elapsed = 5.0f - frame;
    table->Update();
    EXPECT_FLOAT_EQ(ResultAnnounceState::Instance().elapsed, 5.0f);
    EXPECT_EQ(table->CurrentState(), &ResultAnnounceState::Instance());
    table->Update();
    ASSERT_EQ(table->CurrentState(), &MarkerToNumberState::Instance());
    EXPECT_EQ(log.CountContaining("announcing"), 1u);
    EXPECT_FLOAT_EQ(GameClock::clock, 0.0f) << "restarted as the announcement ends";
    // The marker lands above the number's area; the blink follows.
    RunFrames(32);
    const KolviEngine::Vector3 onNumber = table->BetAreaById(17)->get_transform()->get_position() + KolviEngine::Vector3(0, 0.1f, 0);
    EXPECT_LT(KolviEngine::Vector3::Distance(table->marker.Object()->get_position(), onNumber), 1e-3f);
    ASSERT_EQ(table->CurrentState(), &WinnersBlinkState::Instance());
    EXPECT_EQ(table->phase, 6);
    // Six frames, about a tenth of a second into the blink, bring the lights to the middle of
    // their first rise, well away from the dark ends.
    RunFrames(6);
    EXPECT_TRUE(table->BetAreaById(winning[0])->highlight->get_enabled());
    EXPECT_EQ(table->highlighter.Lit().size(), winning.size());
    EXPECT_FALSE(table->BetAreaById(18)->highlight->get_enabled());
    // The blink's level: a triangle of 0.4 s, fading over the last 0.2 s.
    const WinnersBlinkState& blink = WinnersBlinkState::Instance();
    // The level rises for 0.2 s and falls for 0.2 s, so 0.1 and 0.3 both give a half and 0.2 gives
    // full light. At 0.9 a half is expected: the fade is not multiplied onto the triangle, which
    // would give a quarter.
    EXPECT_NEAR(blink.LevelAt(0.1f), 0.5f, 1e-5);
    EXPECT_NEAR(blink.LevelAt(0.3f), 0.5f, 1e-5);
    EXPECT_NEAR(blink.LevelAt(0.2f), 1.0f, 1e-5);
    EXPECT_NEAR(blink.LevelAt(0.9f), 0.5f, 1e-5);
    // A negative level, not 0, marks the end, because 0 also occurs between two flashes.
    EXPECT_LT(blink.LevelAt(1.0f), 0.0f);
    // Without the settlement the blink ends dark and waits; with it the collection begins.
    RunFrames(60);
    EXPECT_EQ(table->CurrentState(), &WinnersBlinkState::Instance());
    EXPECT_FALSE(table->BetAreaById(winning[0])->highlight->get_enabled());
    EXPECT_TRUE(table->highlighter.Lit().empty());
    // A settlement without winners is enough: the blink waits for its arrival, not for its
    // contents.
    table->OnSettlement(sr::New<SettlementEvent>(Settlement{}));
    RunFrames(1);
    EXPECT_EQ(table->CurrentState(), &CollectState::Instance());
    // After the payout the marker goes home over 2.5 s, then idle.
    table->ChangeState(&MarkerBackState::Instance());
    EXPECT_FLOAT_EQ(MarkerBackState::Instance().length, 2.5f);
    // Two frames before the end the marker is already home while the state still runs; three
    // frames later the table is idle.
    RunFrames(int(2.5f * 60) - 2);
    EXPECT_EQ(table->CurrentState(), &MarkerBackState::Instance());
    EXPECT_LT(KolviEngine::Vector3::Distance(table->marker.Object()->get_position(), home), 1e-3f);
    RunFrames(3);
    EXPECT_EQ(table->CurrentState(), &IdleState::Instance());
    // The scene's objects are taken away without this message, so the voice is told by hand.
    voice->OnDestroy();
}

TEST_F(RoundStatesTest, AMirroredTableTurnsTheFaceByTheNegativeYawAndPutsTheBallAtTheNegativeZ)
{
    const sr::Ref<RouletteTable> table = StartIdle();
    table->rotor.Begin(SpinBankWriter::MakePath(5, 6, 1.2f), 0, 30, 0);
    // Places the rotor again at the same moment of the recording, so the two results differ by the
    // mirror flag alone.
    const auto placed = [&](bool mirrored) {
        table->mirrored = mirrored;
        table->rotor.PlaceAt(2.5f);
        return std::pair{table->wheelFace->get_localEulerAngles().y, table->ball->get_localPosition()};
    };
    const auto [yaw, ball] = placed(false);
    const auto [mirroredYaw, mirroredBall] = placed(true);
    EXPECT_NEAR(std::remainder(yaw, 360.0f), std::remainder(table->rotor.FaceYaw(2.5f), 360.0f), 1e-3);
    // At 0 or 180 degrees a yaw and its negative look the same, and the mirrored check would pass
    // without any mirroring. The check on z at the end serves the same purpose for the ball.
    EXPECT_GT(std::abs(std::remainder(yaw, 180.0f)), 1.0f) << "a yaw its negative would not show";
    EXPECT_NEAR(std::remainder(mirroredYaw + yaw, 360.0f), 0, 1e-3);
    EXPECT_NEAR(mirroredBall.x, ball.x, 1e-4);
    EXPECT_NEAR(mirroredBall.y, ball.y, 1e-4);
    EXPECT_NEAR(mirroredBall.z, -ball.z, 1e-4);
    EXPECT_GT(std::abs(ball.z), 1e-2f);
}

TEST_F(RoundStatesTest, OnlyTheThreeLayoutsDressTheWheelFaceAndAMissingMaterialIsALine)
{
    KolviEngine::GameObject* root = MakeScene();
    const sr::Ref<KolviEngine::MeshRenderer> face = root->get_transform()
                                                        ->Find(sr::String::FromUtf8(std::string(RouletteTable::kWheelName) + "/" +
                                                                                    WheelRotor::kFaceName)
                                                                   .Get())
                                                        ->get_gameObject()
                                                        ->AddComponent<KolviEngine::MeshRenderer>();
    const sr::Ref<RouletteTable> table = Start(root);
    // What the face wears before any switch; neither a layout that does not exist nor a material
    // that cannot be found may take it off.
    const sr::Ref<KolviEngine::Material> worn = face->get_sharedMaterial();
    GamePlatform::LogRecorder log;
    // The layouts are 0 to 2, so these are the nearest values on either side. They are ignored
    // without a line.
    for (const int32_t layout : {3, -1})
        table->rotor.ShowLayout(layout);
    EXPECT_TRUE(log.Lines().empty()) << "no other layout";
    EXPECT_EQ(face->get_sharedMaterial(), worn);
    // The table's layout switch dresses the face once per change; this game has no bundle.
    table->SetWheelLayout(2);
    table->SetWheelLayout(2);
    EXPECT_EQ(table->wheelLayout, 2);
    EXPECT_EQ(log.CountContaining("no material " + WheelRotor::LayoutMaterialName(2) + " for wheel layout 2"), 1u);
    EXPECT_EQ(face->get_sharedMaterial(), worn);
}

// The records enter as raw bytes through the controller, so the whole way from message to table is
// covered. Only lines of the error level are recorded, and there must be exactly four: one bet,
// two numbers and one answer.
TEST_F(RoundStatesTest, BadValuesFromTheServerAreOneLineEachAndChangeNothingAtTheTable)
{
    OneRecordingPerSlot(6);
    const sr::Ref<RouletteTable> table = StartIdle();
    const sr::Ref<GameController> game = GameController::get_Instance();
    BetPlacedRecord bet{};
    bet.chair = 7;
    bet.area = 50;
    bet.amount = 500;
    bet.seatGold = 1000;
    GamePlatform::LogRecorder errors(GamePlatform::LogLevel::Error);
    game->OnMessage(GamePlatform::MessageSerializer::StructToBytes(bet), 55);
    // 38 is the first value past the wheel's last number and 255 the largest a byte can hold.
    for (const uint8_t number : {uint8_t(38), uint8_t(255)})
        game->OnMessage(GamePlatform::MessageSerializer::StructToBytes(WinningNumberRecord{0, number}), 53);
    game->OnMessage(GamePlatform::MessageSerializer::StructToBytes(DesignateNumberRecord{9, 7}), 64);
    RunFrames(2);
    // The answer is refused as it comes; the others as the table takes their events.
    std::vector<std::string> lines;
    // Keeps the first line of each text, since a message may go on over several. A text without a
    // line break is kept whole.
    for (const GamePlatform::LogRecorder::Line& line : errors.Lines())
        lines.push_back(line.text.substr(0, line.text.find('\n')));
    EXPECT_EQ(lines.size(), 4u) << ::testing::PrintToString(lines);
    for (const char* expected : {"bet of chair 7 on area 50 is outside the table", "winning number 38 is not on the wheel",
                                 "winning number 255 is not on the wheel", "designate answer for chair 9 beyond the table's seats"})
        EXPECT_EQ(errors.CountContaining(expected), 1u) << expected;
    // Nothing else: no bet held or waiting, no spin, the round where it was.
    EXPECT_EQ(table->CurrentState(), &IdleState::Instance());
    EXPECT_FALSE(table->recording);
    EXPECT_FALSE(table->rotor.IsRunning());
    EXPECT_TRUE(table->pendingBets.empty());
    // Every area must hold 0, so the number of zeros has to equal the number of areas.
    EXPECT_EQ(std::count(table->areaAmounts.begin(), table->areaAmounts.end(), 0), int64_t(kBetAreaCount));
    EXPECT_TRUE(table->chipManager->flightQueue.empty());
}

TEST_F(RoundStatesTest, ASnapshotsAllInBetFliesAsBettingOpensAgainstTheGoldBeforeIt)
{
    // The player on chair 0 and another on chair 3, who staked all his gold on area 20 before
    // the player came.
    GameTables::Testing::SeatInRoomWithoutLink(7, 0);
    const sr::Ref<GameController> game = GameController::get_Instance();
    game->Enter();
    // Left again whatever the checks find: the controller lives for the process.
    const struct Leave
    {
        // Runs on every way out of the test, a failed ASSERT included. It is declared before the
        // table, so it is destroyed after the test's own reference to the table.
        ~Leave()
        {
            GameController::get_Instance()->Exit();
            GameHall::GameSession::get_Instance()->set_Connection(nullptr);
            GameCore::CurrentUser::get_Instance()->set_UserData(nullptr);
        }
    } leave;
    game->OnUserSat(8, 1, 3, 0);
    const sr::Ref<RouletteTable> table = Start(MakeScene());
    table->chipManager->Clear();
    TableSnapshot snapshot;
    snapshot.status = RouletteTable::kBettingStatus;
    snapshot.secondsLeft = 10;
    // Chair 3 has nothing left because 500 and 300 are already on the table. Measured against 0
    // both bets would be refused, so they have to be measured against the 800 he held before them.
    snapshot.seatGold[3] = 0;
    snapshot.seatAreaBets[3][20] = 500;
    snapshot.seatAreaBets[3][21] = 300;
    GamePlatform::LogRecorder errors(GamePlatform::LogLevel::Error);
    table->OnTableSnapshot(sr::New<TableSnapshotEvent>(snapshot));
    TableSeat* other = table->SeatOfChair(3);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->gold, 0);
    ASSERT_EQ(table->CurrentState(), &BettingState::Instance());
    EXPECT_TRUE(table->pendingBets.empty());
    EXPECT_EQ(errors.CountContaining("gold"), 0u) << "both bets within the 800 held before them";
    ASSERT_EQ(table->chipManager->flightQueue.size(), 2u);
    for (const sr::Ref<ChipMoveRequest>& flight : table->chipManager->flightQueue)
        EXPECT_EQ(flight->source.Get(), other);
    // The sum is checked rather than each flight, so the order in which the two bets are queued is
    // left open.
    EXPECT_EQ(table->chipManager->flightQueue[0]->value + table->chipManager->flightQueue[1]->value, 800);
}

// Winnings are handed to the seats when the settlement comes, not when the payout begins. The
// states in between, such as the one that tells the own seat whether it won, can already read
// them.
TEST_F(RoundStatesTest, TheSettlementGivesEachSeatItsWinningsAsItComes)
{
    const sr::Ref<RouletteTable> table = StartIdle();
    TableSeat* own = table->SeatAt(0);
    own->isEmpty = false;
    own->chair = 2;
    TableSeat* other = table->SeatAt(3);
    other->isEmpty = false;
    other->chair = 4;
    Settlement settled;
    settled.seatWin[2] = 900;
    settled.seatWin[4] = -50;
    table->OnSettlement(sr::New<SettlementEvent>(settled));
    EXPECT_TRUE(own->hasWinnings);
    EXPECT_EQ(own->winnings, 900);
    EXPECT_FALSE(other->hasWinnings) << "a loss is no win";
    EXPECT_EQ(other->winnings, 0);
    table->ChangeState(&MarkerToNumberState::Instance());
    EXPECT_EQ(table->phase, 5);
    EXPECT_FLOAT_EQ(MarkerToNumberState::Instance().length, 0.5f);
    settled.seatWin[2] = 0;
    // A second settlement replaces the first: winnings of 0 take the earlier mark away again.
    table->OnSettlement(sr::New<SettlementEvent>(settled));
    EXPECT_FALSE(own->hasWinnings);
}

TEST_F(RoundStatesTest, TheBallFreeSpinsOnTheRimOnTheGameClockAndAMissingRecordingLeavesItUnplaced)
{
    const sr::Ref<RouletteTable> table = StartIdle();
    KolviEngine::Transform* ball = table->ball.Get();
    // A height the wheel never gives the ball, so any placing by the launch would show.
    ball->set_localPosition(KolviEngine::Vector3(0, 5, 0));
    GamePlatform::LogRecorder log;
    table->ballMotion.Launch(nullptr, 0, 0, 4);
    EXPECT_EQ(log.CountContaining("launched without the table's recording"), 1u);
    EXPECT_EQ(ball->get_localPosition(), KolviEngine::Vector3(0, 5, 0)) << "unplaced";
    EXPECT_TRUE(table->ballMotion.running) << "the spin's fields are set";

    OneRecordingPerSlot(6);
    SpinRecording& recording = SpinLibrary::get_Instance().recordings[0];
    table->recording = &recording;
    const KolviEngine::Vector3 start = recording.StartPosition();
    const float from = std::atan2(start.z, start.x) * RouletteBall::kDegreesPerRadian;
    for (const bool mirrored : {false, true})
    {
        table->mirrored = mirrored;
        RouletteBall& motion = table->ballMotion;
        // Both are cleared so that the launch is a fresh one. On a ball still running it would
        // only move the old spin onto the new clock.
        motion.running = false;
        motion.recording = nullptr;
        motion.Launch(nullptr, 1, 0, 4);
        // Launched at clock 1, so these are 0, 1, 4 and 8 s into the spin: the start, the
        // deceleration, its very end and the circling afterwards.
        for (const float t : {1.0f, 2.0f, 5.0f, 9.0f})
        {
            motion.Tick(t);
            KolviEngine::Vector3 at = ball->get_localPosition();
            // Undoes the mirroring, so that one formula serves both passes.
            if (mirrored)
                at.z = -at.z;
            const float angle = std::atan2(at.x, at.z) * RouletteBall::kDegreesPerRadian;
            // A copy, because asking for the angle also changes the ball's speed and the ball
            // under test must not be touched by the check.
            RouletteBall expected = motion;
            EXPECT_NEAR(std::remainder(angle - (from - expected.FreeSpinAngle(t - 1)), 360.0f), 0, 0.05f) << t << " mirrored " << mirrored;
            EXPECT_NEAR(std::sqrt(at.x * at.x + at.z * at.z), WheelRotor::kDrawnRimRadius, 1e-3);
        }
    }
    // In real-time playback the clock's ticks move nothing.
    table->ballMotion.realTimePlayback = true;
    const KolviEngine::Vector3 held = ball->get_localPosition();
    table->ballMotion.Tick(12);
    EXPECT_EQ(ball->get_localPosition(), held);
    // The tick at 12 is not even noted; the last one that counted was at 9.
    EXPECT_FLOAT_EQ(table->ballMotion.lastTickTime, 9);
}

TEST_F(RoundStatesTest, ATapOnABetAreaBetsTheArmedChipOnlyWhileBetting)
{
    const sr::Ref<RouletteTable> table = StartIdle();
    for (int32_t i = 0; i < 50; ++i)
    {
        const sr::Ref<BetAreaTap> tap = table->BetArea(i)->get_gameObject()->GetComponent<BetAreaTap>();
        ASSERT_TRUE(tap) << i;
        EXPECT_EQ(tap->area, i);
    }
    const sr::Ref<GameController> game = GameController::get_Instance();
    // The controller lives for the whole process, so its smallest bet is remembered and put back
    // at the end. It is lowered so that a chip of 100 is enough for the tap.
    const int64_t minArea = game->MinAreaBet;
    game->MinAreaBet = 1;
    TableSeat* own = table->SeatAt(0);
    own->isEmpty = false;
    own->chair = 2;
    own->gold = 10000;
    const sr::Ref<BetAreaTap> tap = table->BetArea(17)->get_gameObject()->GetComponent<BetAreaTap>();
    // The log line stands in for the message sent, as the test has no server to receive it.
    const auto sent = [](const GamePlatform::LogRecorder& log) { return log.CountContaining("Bet sent: area 17, amount 100"); };
    {
        // Idle: the tap sends nothing.
        GamePlatform::LogRecorder log;
        tap->OnPointerClick(nullptr);
        EXPECT_EQ(sent(log), 0u);
    }
    // Betting arms the panel's first chip (id 3: 100 here) when none is armed.
    table->OnBettingOpen(nullptr);
    RunFrames(1);
    ASSERT_TRUE(table->IsBetting());
    {
        GamePlatform::LogRecorder log;
        tap->OnPointerClick(nullptr);
        EXPECT_EQ(sent(log), 1u);
    }
    game->MinAreaBet = minArea;
}

} // namespace
} // namespace Roulette

namespace Roulette
{
namespace
{
// Drives the betting state by its own Tick with chosen clock values instead of frames, so the cues
// can be checked to the single step. The voice must exist before a table starts betting, since the
// cues are recognised by its lines.
class BettingStateTest : public RoundStatesTest
{
protected:
    // The voice and the interface of this scene, gone with it (the engine fixture destroys its
    // objects without their destroy message).
    BettingStateTest()
    {
        voice = NewObject("Voice")->AddComponent<TableVoice>();
        GamePlatform::LogRecorder noCanvas;
        ui = NewObject("Ui")->AddComponent<TableUi>();
    }
    ~BettingStateTest() override
    {
        ui->OnDestroy();
        voice->OnDestroy();
    }
    sr::Ref<TableVoice> voice;
    sr::Ref<TableUi> ui;
    // Betting for `seconds`, entered with the recording of number 5 chosen unless told not to.
    sr::Ref<RouletteTable> StartBetting(float seconds, bool withRecording = true)
    {
        OneRecordingPerSlot(6);
        const sr::Ref<RouletteTable> table = StartIdle();
        if (withRecording)
            table->ChooseRecording(5);
        else
            table->recording = nullptr;
        // The length has to be there before the state is entered, because the entry works out the
        // end of betting from it.
        BettingState::Instance().length = seconds;
        table->ChangeState(&BettingState::Instance());
        return table;
    }
    // Seat 2 shows the player of chair 3.
    static TableSeat* SeatChairThree(RouletteTable& table)
    {
        TableSeat* seat = table.SeatAt(2);
        seat->chair = 3;
        seat->isEmpty = false;
        return seat;
    }
    // A power of two, so that adding it up stays exact. The first tick past a limit is then always
    // the same one, which a step of 1/60 would not ensure.
    static constexpr float kStep = 1.0f / 64.0f;
    GamePlatform::LogRecorder voices;
};

// The launch cue falls where the time left drops below the lead: 35 % of the length, but at least
// 8 s. For 20 s that share is 7, so 8 holds and the cue comes after 12; for 30 s it is 10.5 and
// the cue comes after 19.5.
TEST_F(BettingStateTest, TheCuesAndTheLaunchFollowTheLeadBeforeBettingCloses)
{
    const struct
    {
        float length;
        bool withRecording;
        float lead;
        // The clocks of the first tick of each cue; -1 for none.
        float intro;
        // The limits are passed strictly, so each cue comes one step after its limit. The intro is
        // heard at 7 steps, 0.109 s, because 6 steps are 0.094 and still short of 0.1.
        float launch;
        float final;
        float launchedAt;
    } cases[] = {
        {20, true, 8, 7 * kStep, 12 + kStep, 19.5f + kStep, 12 + kStep},
        {30, true, 10.5f, 7 * kStep, 19.5f + kStep, 29.5f + kStep, 19.5f + kStep},
        // The intro needs more than 11 s left; the launch the first tick with 3.5 < left < 8.
        {10, true, 8, -1, 2 + kStep, 9.5f + kStep, 2 + kStep},
        // Too little left for the launch cue: only the local spin launches, at the entry.
        {3, true, 8, -1, -1, 2.5f + kStep, -1},
        {3, false, 8, -1, -1, 2.5f + kStep, 0},
    };
    for (const auto& c : cases)
    {
        const sr::Ref<RouletteTable> table = StartBetting(c.length, c.withRecording);
        BettingState& state = BettingState::Instance();
        EXPECT_FLOAT_EQ(state.Lead(), c.lead) << c.length;
        const char* names[] = {VoiceNames::kFixedB, VoiceNames::kFixedC, VoiceNames::kFixedD};
        float heard[] = {-1, -1, -1};
        // Goes on for a second past the end, so a cue that came too late or a second time would be
        // caught.
        for (float x = kStep; x <= c.length + 1; x += kStep)
        {
            state.Tick(*table, x);
            for (size_t i = 0; i < 3; ++i)
                if (heard[i] < 0 && voices.CountContaining(std::string("no clip ") + names[i]) > 0)
                    heard[i] = x;
        }
        EXPECT_FLOAT_EQ(heard[0], c.intro) << c.length;
        EXPECT_FLOAT_EQ(heard[1], c.launch) << c.length;
        EXPECT_FLOAT_EQ(heard[2], c.final) << c.length;
        EXPECT_EQ(state.ballLaunched, c.launchedAt >= 0) << c.length;
        EXPECT_FLOAT_EQ(state.launchClock, c.launchedAt) << c.length;
        for (const char* name : names)
            EXPECT_LE(voices.CountContaining(std::string("no clip ") + name), 1u) << c.length << " " << name;
        // The recorder lives as long as the fixture; without this the next case would hear the
        // cues of the one before at its first step.
        voices.Clear();
        table->get_gameObject()->SetActive(false);
    }
}

TEST_F(BettingStateTest, BetsReportedBeforeBettingFlyOntoTheirStacksAsItOpensAndOnesShownLaterLandAtOnce)
{
    OneRecordingPerSlot(6);
    const sr::Ref<RouletteTable> table = StartIdle();
    TableSeat* seat = SeatChairThree(*table);
    seat->SetGold(100000);
    const int64_t value = RouletteTable::ChipValueOf(3);
    BetPlaced placed;
    placed.bet = {3, value, 17};
    placed.seatGold = 100000;
    table->OnBetPlaced(sr::New<BetPlacedEvent>(placed));
    BetChipStack* stack = table->BetAreaById(17);
    ASSERT_TRUE(stack);
    EXPECT_EQ(stack->ValueOf(seat), 0) << "not before betting opens";
    // Left over from a round before, to show that entering the betting clears them.
    seat->winnings = 900;
    seat->hasWinnings = true;
    seat->betTotal = 300;
    table->ChooseRecording(5);
    BettingState::Instance().length = 20;
    table->ChangeState(&BettingState::Instance());
    EXPECT_TRUE(table->pendingBets.empty());
    EXPECT_EQ(table->countdown.length, 20.0f);
    // A new round for every seat.
    EXPECT_EQ(seat->winnings, 0);
    EXPECT_FALSE(seat->hasWinnings);
    EXPECT_EQ(seat->betTotal, 0);
    // 0.2 s lies within the first half second, where a flight is finished in its own tick, so the
    // stack already holds the chip.
    BettingState::Instance().Tick(*table, 0.2f);
    EXPECT_EQ(stack->ValueOf(seat), value) << "on its stack, in the first half second at once";
    EXPECT_EQ(table->areaAmounts[17], value);
    EXPECT_NEAR(table->countdown.elapsed, 0.2f, 1e-5f);
    // Joining once betting is over: the chips are put down at once; a chair without a seat is a line.
    table->AddPendingBet({3, 2 * value, 40}, 2 * value);
    table->AddPendingBet({5, value, 40}, value);
    GamePlatform::LogRecorder log;
    table->ApplyPendingBetsInstantly();
    EXPECT_EQ(table->BetAreaById(40)->ValueOf(seat), 2 * value);
    EXPECT_EQ(log.CountContaining("pending bet of chair 5 without a seat"), 1u);
    EXPECT_TRUE(table->pendingBets.empty());
}

// The display follows the table's flag through a switch that runs for 0.7 s. A change of the flag
// during that time is not acted upon until the switch is over.
TEST_F(BettingStateTest, TheChipDisplaySwitchesToTheOwnStacksWhileThePlayerBetsOneSwitchAtATime)
{
    const sr::Ref<RouletteTable> table = StartBetting(20);
    TableSeat* other = SeatChairThree(*table);
    BetChipStack* stack = table->BetAreaById(17);
    table->ShowChips(other, stack, RouletteTable::ChipValueOf(3));
    const auto othersShown = [&] { return stack->otherAnchor->get_gameObject()->get_activeSelf(); };
    const auto ownShown = [&] { return stack->ownAnchor->get_gameObject()->get_activeSelf(); };
    BettingState& state = BettingState::Instance();
    state.Tick(*table, 1.0f);
    EXPECT_FALSE(table->viewSwitch) << "the flag as the display follows it";
    // The player arms a chip: the own stacks over 0.7 s, and no second switch meanwhile.
    table->chipFlag = false;
    state.Tick(*table, 2.0f);
    ASSERT_TRUE(table->viewSwitch);
    EXPECT_TRUE(table->chipManager->modeSwitch);
    EXPECT_FALSE(othersShown());
    EXPECT_TRUE(ownShown());
    const AreaModeAction* first = table->viewSwitch.Get();
    table->chipFlag = true;
    state.Tick(*table, 2.5f);
    EXPECT_EQ(table->viewSwitch.Get(), first);
    // Set back before the next tick. With the flag still true, the tick that ends the first switch
    // could begin another, and the check for no switch would fail.
    table->chipFlag = false;
    state.Tick(*table, 2.8f);
    EXPECT_FALSE(table->viewSwitch) << "it ended at 2.7 s";
    EXPECT_FALSE(table->chipManager->modeSwitch);
    EXPECT_FALSE(table->chipFlag);
    // Back to the table's view: an area with others' chips shows those.
    table->chipFlag = true;
    // One second of ticks, more than the 0.7 s that the switch back takes.
    for (float x = 3.0f; x < 4.0f; x += kStep)
        state.Tick(*table, x);
    EXPECT_TRUE(othersShown());
    EXPECT_FALSE(ownShown());
    EXPECT_TRUE(table->chipFlag);
}

TEST_F(BettingStateTest, ABetWhileBettingRunsFliesOntoItsAreaAndASeatsLandingsKeepTheirSpacing)
{
    const sr::Ref<RouletteTable> table = StartBetting(20);
    TableSeat* seat = SeatChairThree(*table);
    BetChipStack* stack = table->BetAreaById(17);
    ASSERT_TRUE(stack);
    BettingState& state = BettingState::Instance();
    const int64_t value = RouletteTable::ChipValueOf(3);
    const auto bet = [&](int64_t amount) {
        BetPlaced placed;
        placed.bet = {3, amount, 17};
        placed.seatGold = 100000;
        table->OnBetPlaced(sr::New<BetPlacedEvent>(placed));
    };
    // Within the first half second a flight lands at once.
    bet(value);
    state.Tick(*table, 0.2f);
    // Each bet adds two queues, and the first of the pair holds the flight. After three bets there
    // are six, with the flights of the second and the third at 2 and 4.
    ASSERT_EQ(table->bettingActions.size(), 2u);
    EXPECT_EQ(stack->ValueOf(seat), value);
    EXPECT_EQ(table->bettingActions[0]->Count(), 0) << "the flight is over in its own tick";
    // Two bets in one tick: the second lands `spacing` after the first.
    bet(value);
    bet(value);
    state.Tick(*table, 2.0f);
    ASSERT_EQ(table->bettingActions.size(), 6u);
    // The copied list is gone at the end of the statement, but the table's queue still holds the
    // flight, so the pointer stays valid until that queue moves on.
    const auto* second = dynamic_cast<const ChipFlight*>(table->bettingActions[2]->Copy()[0].Get());
    const auto* third = dynamic_cast<const ChipFlight*>(table->bettingActions[4]->Copy()[0].Get());
    ASSERT_TRUE(second && third);
    EXPECT_GT(second->endTime, 2.0f);
    EXPECT_NEAR(third->endTime - second->endTime, RouletteTable::kBetSpacing, 1e-4f);
    for (float x = 2.0f; x < 4.0f; x += kStep)
        state.Tick(*table, x);
    EXPECT_EQ(stack->ValueOf(seat), 3 * value) << "every flight landed its chip";
    EXPECT_EQ(table->areaAmounts[17], 3 * value);
    // Taking back flies the taken chips home: the stack keeps what is left.
    bet(-value);
    for (float x = 4.0f; x < 5.0f; x += kStep)
        state.Tick(*table, x);
    EXPECT_EQ(stack->ValueOf(seat), 2 * value);
    EXPECT_EQ(table->areaAmounts[17], 2 * value);
    // Betting ends with the number: what is still flying lands, and the settlement collects the
    // stack's shown chip.
    bet(value);
    // The last bet has had no tick of its own. Leaving the betting makes one more step and
    // finishes every animation, so its chip is on the stack before the collection takes the areas'
    // chips.
    table->ChangeState(&CollectState::Instance());
    EXPECT_EQ(CollectState::Instance().collected, 1) << "the stack shows one chip of its kind";
    EXPECT_EQ(stack->VisibleCount(), 0);
    EXPECT_EQ(stack->ValueOf(seat), 0);
    EXPECT_TRUE(table->bettingActions.empty());
}
} // namespace
} // namespace Roulette
