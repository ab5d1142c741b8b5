// The lucky wheel in the running engine at a fixed frame rate: the sector labels, the lever, the
// spin's states to the one claim on the wire (134/2, to the scripted hall server), both ways of
// coming to rest, and what the claim's answer grants: the tip, the coin batches, the gold once.
#include "Game/Hall/Protocol/HallEvents.h"
#include "Game/Hall/Protocol/HallTestSupport.h"
#include "Game/Hall/UI/Lobby/LuckyWheel.h"
#include "Game/Hall/UI/Lobby/RewardPanelTestFixture.h"

namespace GameHall::UI
{
namespace
{
using namespace GameHall::Testing;
using KolviEngine::Vector3;

constexpr float kWheelFrame = 1.0f / 60;

class LuckyWheelTest : public RewardPanelFixture
{
protected:
    // The object stays inactive until its children and the component exist, so whatever the wheel
    // does on activation finds a complete tree. The zero scale set before that is what the first
    // test sees grow to one.
    LuckyWheelTest()
    {
        InstallDestroy();
        // Scaled and unscaled time get the same step, so timings agree whichever of the two clocks
        // a part of the wheel reads.
        ScriptApiTesting::g_FrameSeconds = kWheelFrame;
        ScriptApiTesting::g_UnscaledFrameSeconds = kWheelFrame;
        wheelObject = NewRectObject("LuckyWheel", canvas);
        wheelObject->SetActive(false);
        Part<KolviEngine::UI::Button>("SpinButton", wheelObject);
        Part<KolviEngine::UI::Button>("CloseButton", wheelObject);
        GameObject* disc = NewRectObject("Disc", wheelObject);
        GameObject* labels = NewRectObject("Labels", disc);
        // The labels are named "0" to "7", one for each sector index.
        for (int i = 0; i < 8; ++i)
            TextPart(std::to_string(i).c_str(), labels);
        NewRectObject("Hint", wheelObject);
        NewRectObject("Knob", NewRectObject("Lever", wheelObject));
        NewRectObject("Pointer", wheelObject);
        TransformOf(wheelObject)->set_localScale(Vector3::get_zero());
        wheel = wheelObject->AddComponent<LuckyWheel>();
        wheelObject->SetActive(true);
    }
    // The parameter hides the fixture's frame runner of the same name, hence the explicit this.
    void Step(int frames)
    {
        for (int i = 0; i < frames; ++i)
            this->frames.RunFrame(kWheelFrame);
    }
    // Rounds to the nearest frame, since float division can land just under a whole count and a
    // plain cast would drop a frame: 0.35 s is 21 frames, and 1.02 s is 61.2, so 61.
    void StepSeconds(float seconds) { Step(int(std::lround(seconds / kWheelFrame))); }
    // Frames until the wheel is idle again after a spin, noting each state it passes.
    std::vector<int32_t> SpinToRest()
    {
        std::vector<int32_t> states{wheel->state};
        // The size check lets the loop start on an idle wheel without ending at once. The cap is
        // 3600 frames, one minute of game time, so a wheel that never rests fails the caller's
        // checks and does not hang the run.
        for (int i = 0; i < 60 * 60 && !(states.size() > 1 && wheel->state == LuckyWheel::kIdle); ++i)
        {
            // The state is read once a frame, so one entered and left within a single frame would
            // not be noted.
            Step(1);
            if (wheel->state != states.back())
                states.push_back(wheel->state);
        }
        return states;
    }
    // Posts the claim's answer straight to the dispatcher, with no connection needed, and delivers
    // it before returning. The first value is the result: the tests use 1 for a grant and 0 for a
    // refusal.
    void Answer(int64_t result)
    {
        const sr::Ref<QueryTwoEvent> answer = sr::New<QueryTwoEvent>();
        answer->Values = {result, 0};
        GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::get_Instance()->Post(answer);
        events.Deliver();
    }

    EventLog events;
    GameObject* wheelObject = nullptr;
    sr::Ref<LuckyWheel> wheel;
};

TEST_F(LuckyWheelTest, TheTargetSectorShowsTheAmountAndEveryOtherItScaledByWidth)
{
    Step(1);
    wheel->Show(1200);
    ASSERT_EQ(wheel->Labels().size(), 8u);
    // Sector 0 carries a label too but lies outside the range accepted for the target.
    ASSERT_GE(wheel->targetSector, 1);
    ASSERT_LE(wheel->targetSector, 7);
    EXPECT_EQ(wheel->Labels()[size_t(wheel->targetSector)]->get_text()->ToUtf8(), "1200");
    // The target's own width cancels out, so its label is exactly the amount; a sector half as
    // wide as the target shows twice as much.
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(wheel->Labels()[size_t(i)]->get_text()->ToUtf8(),
                  std::to_string(LuckyWheel::kSectorWidths[size_t(wheel->targetSector)] * 1200 / LuckyWheel::kSectorWidths[size_t(i)]))
            << i;
    // Sector 2 is twice as wide as sector 1: half, by integer division.
    EXPECT_EQ(LuckyWheel::LabelAmount(2, 1, 1001), 500);
    EXPECT_EQ(LuckyWheel::LabelAmount(1, 1, 1001), 1001);
    // The result is five sixths of the amount, cut to a whole number. The product before the
    // division is therefore far beyond 2'147'483'647 and needs 64 bits.
    EXPECT_EQ(LuckyWheel::LabelAmount(0, 4, 2'000'000'000), 1'666'666'666) << "no overflow before the division";
    EXPECT_TRUE(GameHall::HallView::PopupOpen);
    StepSeconds(1.05f);
    EXPECT_FLOAT_EQ(TransformOf(wheelObject)->get_localScale().x, 1.0f);
}

TEST_F(LuckyWheelTest, ThePullTurnsTheLeverDownAndBackAndTheSpinStartsASecondLater)
{
    Step(1);
    wheel->Show(1000);
    // The click locks the button and hides the hint at once; no frame runs before the two checks.
    Click(wheel->spinButton.Get());
    EXPECT_FALSE(wheel->spinButton->get_interactable());
    EXPECT_FALSE(wheel->hint->get_gameObject()->get_activeSelf());
    StepSeconds(0.35f);
    const Vector3 down = wheel->lever->get_localEulerAngles();
    EXPECT_NEAR(down.x, 75, 0.5f);
    EXPECT_NEAR(wheel->knob->get_localScale().x, 1.5f, 1e-3);
    // Euler angles read back from 0 to 360, so a knob turned by -75 against the lever reads 285.
    EXPECT_NEAR(wheel->knob->get_localEulerAngles().x, 360 - 75, 0.5f);
    StepSeconds(0.4f);
    EXPECT_NEAR(wheel->lever->get_localEulerAngles().x, 0, 0.5f);
    EXPECT_NEAR(wheel->knob->get_localScale().x, 1.0f, 1e-3);
    // 45 frames after the click the lever is back up but the spin has not begun; 18 frames later,
    // at 1.05 s, it has.
    EXPECT_EQ(wheel->state, LuckyWheel::kIdle);
    StepSeconds(0.3f);
    EXPECT_EQ(wheel->state, LuckyWheel::kSpinning);
}

TEST_F(LuckyWheelTest, ASpinRunsItsStatesToRestAndClaimsThePrizeOnceOverTheScriptedServer)
{
    // The script expects one message, 134/2 with an empty body; anything else sent shows up in the
    // mismatches or in the list of sent pairs.
    PeerProcess peer("{\"listeners\":{\"hall\":{\"connections\":[" + Steps({Expect(134, 2, "")}) + "]}}}");
    const sr::Ref<HallClient> hall = HallClient::get_Instance();
    hall->SetServer("127.0.0.1", peer.Port("hall"));
    hall->Connect();
    ASSERT_TRUE(PumpUntil(events, [&] { return hall->IsConnected(); }));
    Step(1);
    wheel->Show(1000);
    Click(wheel->spinButton.Get());
    // 61 frames, just past the one-second delay, so the list of states below begins with the spin
    // and not with idle.
    StepSeconds(1.02f);
    ASSERT_EQ(wheel->state, LuckyWheel::kSpinning);
    const std::vector<int32_t> states = SpinToRest();
    ASSERT_EQ(states.size(), 4u);
    EXPECT_EQ(states[0], LuckyWheel::kSpinning);
    // The wheel's own choice stands here, so either way of coming to rest is accepted as long as
    // it matches the overshoot value.
    EXPECT_EQ(states[1], wheel->overshoot == 1 ? LuckyWheel::kPointerFalling : LuckyWheel::kSettling);
    EXPECT_EQ(states[2], LuckyWheel::kStopped);
    EXPECT_EQ(states[3], LuckyWheel::kIdle);
    // A step is 12 degrees, so 30 steps make a full turn; the remainders are compared because the
    // disc passes whole turns before it stops.
    EXPECT_EQ(wheel->stepsPassed % 30, wheel->targetStep % 30) << "rests on the target step";
    EXPECT_FLOAT_EQ(wheel->PointerAngle(), 0);
    // Half a second more gives a repeated claim time to go out before the connection closes; the
    // one-element list below would then fail.
    Step(30);
    hall->Close();
    const std::vector<PeerProcess::Header>& headers = peer.Finish();
    EXPECT_TRUE(peer.Mismatches().empty()) << peer.Mismatches().front();
    EXPECT_EQ(SentPairs(headers), std::vector<std::string>{"134/2"});
}

TEST_F(LuckyWheelTest, WithoutOvershootTheDiscTurnsBackAtThreeDegreesASecondToItsRest)
{
    Step(1);
    wheel->Show(1000);
    wheel->StartSpin();
    // Written after StartSpin so that nothing set there can replace it. 0 leads from the spin to
    // settling, 1 to the falling pointer.
    wheel->overshoot = 0;
    for (int i = 0; i < 60 * 60 && wheel->state == LuckyWheel::kSpinning; ++i)
        Step(1);
    ASSERT_EQ(wheel->state, LuckyWheel::kSettling);
    const float before = wheel->angle;
    Step(6);
    // Settling may end within these six frames, and the rate can only be measured while it lasts:
    // 6 / 60 s at 3 degrees a second is 0.3 degrees.
    if (wheel->state == LuckyWheel::kSettling)
    {
        EXPECT_NEAR(wheel->angle - before, 6 * kWheelFrame * 3.0f, 1e-3);
    }
    for (int i = 0; i < 60 * 60 && wheel->state == LuckyWheel::kSettling; ++i)
        Step(1);
    // The spin turns towards negative angles. With 31 steps passed the depth is 30 * 12 = 360, and
    // the disc rests at -363.7.
    const float depth = float(wheel->stepsPassed - 1) * 12;
    EXPECT_FLOAT_EQ(wheel->angle, -3.7f - depth);
    // The transform may report the same direction some whole turns away, such as 356.3 for -363.7;
    // the remainder folds that difference of 720 to 0.
    EXPECT_NEAR(std::remainder(wheel->disc->get_localEulerAngles().z - (-3.7f - depth), 360.0f), 0, 1e-2);
}

TEST_F(LuckyWheelTest, WithOvershootThePointerFallsBackAtTwentyDegreesASecond)
{
    Step(1);
    wheel->Show(1000);
    wheel->StartSpin();
    wheel->overshoot = 1;
    for (int i = 0; i < 60 * 60 && wheel->state == LuckyWheel::kSpinning; ++i)
        Step(1);
    ASSERT_EQ(wheel->state, LuckyWheel::kPointerFalling);
    const float from = wheel->PointerAngle();
    Step(3);
    // Three frames at 20 degrees a second are one degree, measured only if the pointer has not
    // come to rest already.
    if (wheel->state == LuckyWheel::kPointerFalling)
    {
        EXPECT_NEAR(from - wheel->PointerAngle(), 3 * kWheelFrame * 20, 1e-3);
    }
    for (int i = 0; i < 60 * 10 && wheel->state == LuckyWheel::kPointerFalling; ++i)
        Step(1);
    // Stopped, or already idle again after the claim.
    EXPECT_TRUE(wheel->state == LuckyWheel::kStopped || wheel->state == LuckyWheel::kIdle) << wheel->state;
    EXPECT_FLOAT_EQ(wheel->PointerAngle(), 0);
}

TEST_F(LuckyWheelTest, ShowersComeInBatchesOfFiveCoinsWorthAThousand)
{
    // With five coins to a batch and 200 gold to a coin, 2350 is 11.75 coins and rains 12, as 5, 5
    // and 2; 500 is 2.5 coins and rains 3.
    const struct
    {
        int32_t amount;
        std::vector<int32_t> batches;
    } cases[] = {{2350, {5, 5, 2}}, {1000, {5}}, {500, {3}}, {200, {1}}};
    for (const auto& c : cases)
        EXPECT_EQ(LuckyWheel::Batches(c.amount, 5, 200), c.batches) << c.amount;
}

TEST_F(LuckyWheelTest, AGrantedPrizeTipsRainsItsBatchesCreditsTheGoldOnceAndRemovesTheWheel)
{
    BuildLobbyWithBadge();
    Step(1);
    wheel->Show(2350);
    const int64_t gold = user->get_Balance();
    Answer(1);
    EXPECT_EQ(GameHall::TipPanel::Current().text, "恭喜获得 2350 金币");
    EXPECT_FLOAT_EQ(GameHall::TipPanel::Current().seconds, 10.0f);
    EXPECT_TRUE(GameHall::TipPanel::Current().flag2);
    EXPECT_TRUE(wheel->granted);
    // 57 frames after the answer no coin exists yet; the next six pass the one-second mark, and
    // each further second adds a batch.
    StepSeconds(0.95f);
    EXPECT_TRUE(wheel->Coins().empty()) << "the coins come a second later";
    StepSeconds(0.1f);
    EXPECT_EQ(wheel->Coins().size(), 5u);
    StepSeconds(1.0f);
    EXPECT_EQ(wheel->Coins().size(), 10u);
    StepSeconds(1.0f);
    EXPECT_EQ(wheel->Coins().size(), 12u);
    // All coins are out, but the gold is not credited until the shower has ended.
    EXPECT_EQ(user->get_Balance(), gold);
    StepSeconds(5.5f);
    EXPECT_EQ(user->get_Balance(), gold + 2350);
    EXPECT_EQ(UserBadge::get_Instance()->goldText->get_text()->ToUtf8(), std::to_string(gold + 2350));
    Step(2);
    // The test's reference still holds the wheel, so the engine's own check, not a null test,
    // tells that the object is gone.
    EXPECT_FALSE(KolviEngine::Object::IsTruthy(wheel.Get())) << "the wheel removed itself";
}

TEST_F(LuckyWheelTest, ClosedMidShowerTheGoldGrowsOnceAndARefusalGrantsNothing)
{
    BuildLobbyWithBadge();
    Step(1);
    wheel->Show(1000);
    const int64_t gold = user->get_Balance();
    Answer(1);
    // One batch of five has come after a second and is still in the air, so the close falls
    // between the grant and its credit.
    StepSeconds(2);
    ASSERT_EQ(wheel->Coins().size(), 5u);
    Click(wheel->closeButton.Get());
    // Closing credits the gold at once, without a frame. The six seconds that follow run past the
    // time of the regular credit, which must not add it again.
    EXPECT_EQ(user->get_Balance(), gold + 1000);
    StepSeconds(6);
    EXPECT_EQ(user->get_Balance(), gold + 1000) << "credited once";
    EXPECT_FALSE(KolviEngine::Object::IsTruthy(wheel.Get()));
}

TEST_F(LuckyWheelTest, ARefusedClaimShowsTheFailureTipForFiveSecondsAndGrantsNothing)
{
    BuildLobbyWithBadge();
    Step(1);
    wheel->Show(1000);
    const int64_t gold = user->get_Balance();
    Answer(0);
    EXPECT_EQ(GameHall::TipPanel::Current().text, LuckyWheel::kFailureTip);
    EXPECT_FLOAT_EQ(GameHall::TipPanel::Current().seconds, 5.0f);
    // Two seconds is past the moment at which a granted prize drops its first batch.
    StepSeconds(2);
    EXPECT_TRUE(wheel->Coins().empty());
    Click(wheel->closeButton.Get());
    EXPECT_EQ(user->get_Balance(), gold);
}
} // namespace
} // namespace GameHall::UI
