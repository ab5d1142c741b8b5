// The timed reward popup in the running engine: the query on opening against the scripted hall
// server, the countdown in hours, total minutes and seconds, the claim, the answers that show no
// reward, and both five-second waits.
#include "Game/Hall/Protocol/HallEvents.h"
#include "Game/Hall/Protocol/HallTestSupport.h"
#include "Game/Hall/UI/Lobby/RewardPanelTestFixture.h"

namespace GameHall::UI
{
namespace
{
using namespace GameHall::Testing;

// Most tests post the hall's answers straight into the dispatcher and need no server; the two with
// a scripted server use it to check what the panel sends.
class TimedRewardPanelTest : public RewardPanelFixture
{
protected:
    TimedRewardPanelTest() { panel = MakeTimedPanel(); }
    void Open()
    {
        timedObject->SetActive(true);
        // One frame lets the panel's enabling and its first coroutine step take place before the
        // checks.
        RunFrames(1);
    }
    void Answer(uint32_t seconds, uint32_t amount)
    {
        const sr::Ref<TimerEvent> answer = sr::New<TimerEvent>();
        // The order must match the indexes OnQueryAnswer reads: seconds at 0, amount at 1.
        answer->Values = {seconds, amount};
        Post(answer);
    }
    void ClaimAnswer(uint32_t result, uint32_t next, uint32_t amount)
    {
        const sr::Ref<TimerExEvent> answer = sr::New<TimerExEvent>();
        // OnClaimAnswer reads the result at 0, the next wait at 1 and the amount at 2.
        answer->Values = {result, next, amount};
        Post(answer);
    }
    void Post(const sr::Ref<GameCore::GameEvent>& event)
    {
        GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::get_Instance()->Post(event);
        // Delivering right after posting means the panel has handled the answer by the time this
        // returns, so tests can check its state on the next line.
        events.Deliver();
    }
    std::string Countdown() { return panel->countdownText->get_text()->ToUtf8(); }
    EventLog events;
    sr::Ref<TimedRewardPanel> panel;
};

TEST_F(TimedRewardPanelTest, OpeningShowsTheBusyTipAndAsksTheHallOverTheScriptedServer)
{
    PeerProcess peer("{\"listeners\":{\"hall\":{\"connections\":[" + Steps({Expect(135, 1, "")}) + "]}}}");
    const sr::Ref<HallClient> hall = HallClient::get_Instance();
    hall->SetServer("127.0.0.1", peer.Port("hall"));
    hall->Connect();
    // The connection has to stand before Open, because the panel sends its query while it is being
    // enabled.
    ASSERT_TRUE(PumpUntil(events, [&] { return hall->IsConnected(); }));
    const int32_t shown = GameHall::TipPanel::ShownCount();
    Open();
    EXPECT_EQ(GameHall::TipPanel::ShownCount(), shown + 1);
    EXPECT_EQ(GameHall::TipPanel::Current().text, TimedRewardPanel::kQueryingTip);
    EXPECT_TRUE(GameHall::TipPanel::Current().flag1) << "busy";
    EXPECT_FALSE(GameHall::TipPanel::Current().flag2) << "stays";
    EXPECT_TRUE(panel->queryPending);
    EXPECT_TRUE(GameHall::HallView::PopupOpen);
    for (const char* hidden : {"Frame/Ready", "Frame/NoReward", "Frame/Countdown", "Frame/ClaimButton"})
        EXPECT_FALSE(Shown(timedObject, hidden)) << hidden;
    hall->Close();
    const std::vector<PeerProcess::Header>& headers = peer.Finish();
    EXPECT_TRUE(peer.Mismatches().empty()) << peer.Mismatches().front();
    // An exact comparison, so a second query on the same opening would fail the test too.
    EXPECT_EQ(SentPairs(headers), std::vector<std::string>{"135/1"});
}

TEST_F(TimedRewardPanelTest, AnAnswerShowsTheAmountAndCountsDownEachSecondToTheClaimButton)
{
    Open();
    const int32_t hidden = GameHall::TipPanel::HiddenCount();
    // 3726 is one more than the first expected text, as the countdown takes a second off before it
    // writes: 3725 s is 1:62:5.
    Answer(3726, 500);
    EXPECT_EQ(GameHall::TipPanel::HiddenCount(), hidden + 1);
    EXPECT_FALSE(panel->queryPending);
    EXPECT_TRUE(Shown(timedObject, "Frame/Countdown"));
    EXPECT_EQ(panel->amountText->get_text()->ToUtf8(), "500");
    // Whatever the label holds at this point is taken as it is; the test only asks that it stay
    // the same for the first second.
    const std::string before = Countdown();
    RunSeconds(0.9f);
    EXPECT_EQ(Countdown(), before) << "the first update comes after a second";
    RunSeconds(0.2f);
    EXPECT_EQ(Countdown(), "1:62:5") << "3725 s: hours, total minutes, seconds";
    RunSeconds(1);
    EXPECT_EQ(Countdown(), "1:62:4");
    // Past the five-second wait: the answer came, so no-reward never shows.
    RunSeconds(5);
    EXPECT_FALSE(Shown(timedObject, "Frame/NoReward"));

    // Shortens the wait from about an hour to two ticks, which works because the running countdown
    // reads the field again each round.
    panel->secondsLeft = 2;
    RunSeconds(2.1f);
    EXPECT_EQ(Countdown(), "0:0:0");
    EXPECT_FALSE(Shown(timedObject, "Frame/Countdown"));
    EXPECT_TRUE(Shown(timedObject, "Frame/Ready"));
    EXPECT_TRUE(Shown(timedObject, "Frame/ClaimButton"));
    EXPECT_TRUE(panel->claimButton->IsInteractable());
}

// Hours are not wrapped into days and the parts are not padded: 90000 s is 25 hours, 1500 minutes
// and 0 seconds.
TEST_F(TimedRewardPanelTest, TheCountdownTextCarriesHoursTotalMinutesAndSeconds)
{
    EXPECT_EQ(TimedRewardPanel::CountdownText(3725), "1:62:5");
    EXPECT_EQ(TimedRewardPanel::CountdownText(59), "0:0:59");
    EXPECT_EQ(TimedRewardPanel::CountdownText(int64_t(90000)), "25:1500:0");
}

TEST_F(TimedRewardPanelTest, AZeroAnswerOrNoAnswerInFiveSecondsShowsTheNoRewardArea)
{
    Open();
    Answer(0, 0);
    EXPECT_TRUE(Shown(timedObject, "Frame/NoReward"));
    EXPECT_FALSE(Shown(timedObject, "Frame/Countdown"));
    EXPECT_FALSE(Shown(timedObject, "Frame/ClaimButton"));

    // Closing and opening again gives the second half a new query with its own five seconds.
    timedObject->SetActive(false);
    EXPECT_FALSE(Shown(timedObject, "Frame/NoReward")) << "closing hides it";
    EXPECT_FALSE(GameHall::HallView::PopupOpen);
    Open();
    // Taken after Open, so that only a tip hidden by the watchdog can change the count.
    const int32_t hidden = GameHall::TipPanel::HiddenCount();
    // 4.9 s and then 5.1 s in all lie on either side of the five-second limit.
    RunSeconds(4.9f);
    EXPECT_FALSE(Shown(timedObject, "Frame/NoReward"));
    EXPECT_EQ(GameHall::TipPanel::HiddenCount(), hidden);
    RunSeconds(0.2f);
    EXPECT_TRUE(Shown(timedObject, "Frame/NoReward"));
    EXPECT_EQ(GameHall::TipPanel::HiddenCount(), hidden + 1) << "the busy tip goes";
}

TEST_F(TimedRewardPanelTest, TheClaimAsksOnceWhilePendingAndItsAnswerStartsTheNextCountdownOrShowsNoReward)
{
    PeerProcess peer("{\"listeners\":{\"hall\":{\"connections\":[" +
                     Steps({Expect(135, 1, ""), Expect(135, 2, ""), Expect(135, 2, "")}) + "]}}}");
    const sr::Ref<HallClient> hall = HallClient::get_Instance();
    hall->SetServer("127.0.0.1", peer.Port("hall"));
    hall->Connect();
    ASSERT_TRUE(PumpUntil(events, [&] { return hall->IsConnected(); }));
    Open();
    // A one-second wait is the shortest way to the claim button through a real countdown.
    Answer(1, 500);
    RunSeconds(1.1f);
    ASSERT_TRUE(Shown(timedObject, "Frame/ClaimButton"));
    Click(panel->claimButton.Get());
    EXPECT_TRUE(panel->claimPending);
    EXPECT_EQ(GameHall::TipPanel::Current().text, TimedRewardPanel::kClaimingTip);
    Click(panel->claimButton.Get()); // pending: nothing
    // Granted: the result is 1 and the next reward is 3600 s away, so the panel goes back to
    // counting.
    ClaimAnswer(1, 3600, 500);
    EXPECT_FALSE(panel->claimPending);
    EXPECT_EQ(panel->lastNextSeconds, 3600u);
    EXPECT_EQ(panel->lastAmount, 500u);
    EXPECT_TRUE(Shown(timedObject, "Frame/Countdown"));
    EXPECT_EQ(panel->secondsLeft, 3600);
    EXPECT_FALSE(Shown(timedObject, "Frame/ClaimButton"));

    // The button is shown by hand, since the running countdown would bring it back only after an
    // hour.
    panel->claimButton->get_gameObject()->SetActive(true);
    Click(panel->claimButton.Get());
    // The amount is still 500, but with result and next wait both 0 the claim counts as refused.
    ClaimAnswer(0, 0, 500);
    EXPECT_TRUE(Shown(timedObject, "Frame/NoReward"));
    EXPECT_FALSE(Shown(timedObject, "Frame/Countdown"));
    EXPECT_TRUE(panel->Coins().empty()) << "no coins for a refused claim";
    hall->Close();
    const std::vector<PeerProcess::Header>& headers = peer.Finish();
    EXPECT_TRUE(peer.Mismatches().empty()) << peer.Mismatches().front();
    EXPECT_EQ(SentPairs(headers), (std::vector<std::string>{"135/1", "135/2", "135/2"}));
}

TEST_F(TimedRewardPanelTest, AClaimWithoutAnswerInFiveSecondsShowsTheTimeOutTipAndAllowsAnotherClaim)
{
    Open();
    Answer(1, 500);
    RunSeconds(1.1f);
    Click(panel->claimButton.Get());
    // The claim's wait starts at the click, so the 1.1 s before it do not count towards the five.
    RunSeconds(4.9f);
    EXPECT_TRUE(panel->claimPending);
    RunSeconds(0.2f);
    EXPECT_FALSE(panel->claimPending);
    EXPECT_EQ(GameHall::TipPanel::Current().text, TimedRewardPanel::kTimeOutTip);
    EXPECT_FALSE(GameHall::TipPanel::Current().flag1);
    EXPECT_TRUE(GameHall::TipPanel::Current().flag2);
    EXPECT_FLOAT_EQ(GameHall::TipPanel::Current().seconds, 3.0f);
    // Unlike a query without an answer, a claim without one leaves the no-reward area hidden, and
    // the button can be clicked again.
    EXPECT_FALSE(Shown(timedObject, "Frame/NoReward"));
    Click(panel->claimButton.Get());
    EXPECT_TRUE(panel->claimPending) << "claim allowed again";
}
TEST_F(TimedRewardPanelTest, AGrantedClaimRainsCoinsIntoTheGoldDisplayAndARefusedOneNone)
{
    // The lobby comes first because the coins are placed under its gold display.
    BuildLobbyWithBadge();
    Open();
    Answer(1, 500);
    RunSeconds(1.1f);
    Click(panel->claimButton.Get());
    ClaimAnswer(0, 0, 500);
    EXPECT_TRUE(panel->Coins().empty());
    // The refused claim has hidden the button, so it is put back by hand for the granted one.
    panel->claimButton->get_gameObject()->SetActive(true);
    Click(panel->claimButton.Get());
    ClaimAnswer(1, 3600, 500);
    ASSERT_EQ(panel->Coins().size(), 10u);
    EXPECT_EQ(panel->Coins()[0]->get_transform()->get_parent().Get(), static_cast<KolviEngine::Transform*>(gold.Get()));
    // Long enough for all ten coins to land; the list is emptied when the shower reports its end.
    RunSeconds(5.5f);
    EXPECT_TRUE(panel->Coins().empty()) << "the shower ended";
}
} // namespace
} // namespace GameHall::UI
