// The wheel round's phases frame by frame at 60 frames a second with recording views: betting's
// ends and keys, the extra-spin round's repeated spins, the settlement's 60 % and its wait for the
// next round, and the round flow's own operations.
#include "Game/Games/AnimalWheel/Testing/WheelTestSupport.h"

namespace AnimalWheel
{
namespace
{
using namespace AnimalWheel::Testing;

// Drives the phases one frame at a time and reports either how long a phase took to come or which
// phases were passed on the way.
class RoundPhasesTest : public WheelTest
{
protected:
    // Frames until the phase is current (at most `limit`); the frames it took.
    int RunUntil(WheelState* phase, int limit = 5000)
    {
        // Counting starts at 1, so a phase reached in the first frame answers 1; running out of
        // frames answers -1.
        for (int frames = 1; frames <= limit; ++frames)
        {
            RunFrame();
            if (Current() == phase)
                return frames;
        }
        return -1;
    }
    // The phases a frame ended in, one entry per change, until `last` is current.
    std::vector<std::string> PhasesUntil(WheelState* last, int limit = 20000)
    {
        std::vector<std::string> phases;
        // The phase is tested before the frame runs, so a flow already in `last` gives an empty
        // list.
        for (int frame = 0; frame < limit && Current() != last; ++frame)
        {
            RunFrame();
            const std::string name = static_cast<WheelPhase*>(Current())->Name();
            // Frames spent in one phase collapse to one entry. A phase entered and left within a
            // single frame does not appear.
            if (phases.empty() || phases.back() != name)
                phases.push_back(name);
        }
        return phases;
    }
    void StartBetting(float seconds)
    {
        HandOver(flow, BetState::Instance(), seconds);
    }
};

TEST_F(RoundPhasesTest, AResultQueuedDuringBettingEndsItAtOnce)
{
    // Twenty seconds are 1200 frames, so time cannot be what ends betting in this test.
    StartBetting(20.0f);
    RunFrames(10);
    ASSERT_EQ(Current(), &BetState::Instance());
    WheelGameData::Instance().EnqueueResult(RoundResult(1, 1));
    // The hand-over takes three frames: the first leaves betting, the second takes the result from
    // the queue, and the third enters the intro.
    RunFrame();
    EXPECT_EQ(Current(), &WaitResultState::Instance());
    EXPECT_FALSE(flow.bettingOpen);
    RunFrame();
    EXPECT_TRUE(flow.IsResultTaken());
    RunFrame();
    EXPECT_EQ(Current(), &RoundIntroState::Instance());
    EXPECT_EQ(CurrentDuration(), 5.0f);
}

TEST_F(RoundPhasesTest, ClosingTheBetsEndsBettingAtOnce)
{
    StartBetting(20.0f);
    RunFrame();
    // The flag alone has to end the phase; no result is queued and the time has barely begun.
    flow.bettingOpen = false;
    RunFrame();
    EXPECT_EQ(Current(), &WaitResultState::Instance());
}

TEST_F(RoundPhasesTest, TheKeysRepeatBetAllAndCancelWhileBetting)
{
    StartBetting(20.0f);
    BetBook& book = BetBook::Instance();
    // The stake of 40 stands at index 1 and again at index 15.
    book.SetBets(std::array<int32_t, 16>{0, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 40});
    const std::vector<std::pair<int32_t, std::string>> keys = {
        {BetState::kRepeatKey, "WheelBetPanel.RepeatBets"},
        {BetState::kBetAllKey, "WheelBetPanel.BetAllAreas"},
        {BetState::kCancelKey, "WheelBetPanel.CancelBets"},
    };
    for (const auto& [key, call] : keys)
    {
        g_PressedKey = key;
        RunFrame();
        // The key is down for a single frame, so each call is expected exactly once.
        g_PressedKey = -1;
        EXPECT_EQ(views.CallsStartingWith(call).size(), 1u) << call;
    }
    EXPECT_EQ(book.GetTotal(), 0) << "Escape cancels the book's bets";
    // The cancelled stake comes back as 40 and not 80, so the entry at index 15 does not count as
    // a further stake.
    EXPECT_EQ(book.shownGold, 40);
}

TEST_F(RoundPhasesTest, AnExtraSpinRoundSpinsPausesAndShowsOncePerSpin)
{
    // Three results and an extra-spin number of 3, so the intro is followed by one draw and three
    // spins.
    WheelRoundResult result = RoundResult(kExtraSpinKind, 3);
    result.extraSpinNumber = 3;
    WheelGameData::Instance().EnqueueResult(result);
    flow.TakeResult();
    HandOver(flow, RoundIntroState::Instance(), 1.0f);
    // The draw happens once; pause, spin and winner show then repeat for each of the three spins
    // before the wait for the settlement.
    const std::vector<std::string> phases = PhasesUntil(&WaitSettleState::Instance());
    EXPECT_EQ(phases, (std::vector<std::string>{"RoundIntroState", "ExtraSpinState", "SpinPauseState", "SpinState", "WinnerShowState",
                                                "SpinPauseState", "SpinState", "WinnerShowState", "SpinPauseState", "SpinState",
                                                "WinnerShowState", "WaitSettleState"}));
    // The prefix ends with the slot and a space, so pointer turns to other slots are left out of
    // the comparison.
    EXPECT_EQ(views.CallsStartingWith("WheelPointer.SpinTo 20 "), (std::vector<std::string>{"WheelPointer.SpinTo 20 10"}))
        << "the draw turns the pointer to the extra-spin number's slot";
    // The popup counts the spins left: 3 before the first spin, 1 before the last.
    EXPECT_EQ(views.CallsStartingWith("SpinCountPopup.Show"),
              (std::vector<std::string>{"SpinCountPopup.Show 3", "SpinCountPopup.Show 2", "SpinCountPopup.Show 1"}));
    // Each spin aims at its own entry of the result, in order.
    EXPECT_EQ(views.CallsStartingWith("AnimalRing.SpinTo"),
              (std::vector<std::string>{"AnimalRing.SpinTo 1 8", "AnimalRing.SpinTo 2 8", "AnimalRing.SpinTo 3 8"}));
    // The marker goes on and off once for the whole round, not once per spin.
    EXPECT_EQ(views.CallsStartingWith("BonusMarker"), (std::vector<std::string>{"BonusMarker.SetShown on", "BonusMarker.SetShown off"}));
    // The index has gone through 0, 1 and 2 and now equals the spin count, which is when
    // AllSpinsDone turns true.
    EXPECT_EQ(RoundFlow::GetSpinIndex(), 3);
}

TEST_F(RoundPhasesTest, ASpinWaitsForTheWheelToStop)
{
    WheelRoundResult result = RoundResult(1, 1);
    result.ringSlots[0] = 30; // the ring checks its own targets
    WheelGameData::Instance().EnqueueResult(result);
    flow.TakeResult();
    // The recording view keeps reporting a turning ring until the test says otherwise.
    views.ringSpinning = true;
    HandOver(flow, SpinState::Instance(), 1.0f);
    EXPECT_EQ(views.CallsStartingWith("AnimalRing.SpinTo"), (std::vector<std::string>{"AnimalRing.SpinTo 30 1"}));
    // 200 frames are over three seconds, well past the one second handed to the phase, so what
    // holds it is the ring.
    RunFrames(200);
    EXPECT_EQ(Current(), &SpinState::Instance()) << "the ring still turns";
    EXPECT_FALSE(RoundFlow::IsWheelStopped()) << "even though the pointer has stopped";
    views.ringSpinning = false;
    RunFrame();
    EXPECT_EQ(Current(), &WinFocusState::Instance());
    // The ring was sent to 30, yet the focus is on slot 3, so the focus does not use the ring's
    // target.
    EXPECT_EQ(WinFocusState::Instance().slot, 3);
}

TEST_F(RoundPhasesTest, TheSettlementAppliesPastSixtyPercentAndWaitsForTheNextRound)
{
    WheelRoundLayout layout{};
    // The three values differ, so each can be recognised where it arrives: the pointer, the shown
    // gold and the gold.
    layout.pointerSlot = 11;
    layout.shownGold = 640;
    layout.gold = 9000;
    WheelGameData::Instance().EnqueueLayout(layout);
    flow.ChangeTo(&WaitSettleState::Instance());
    WheelRoundStatus::Instance().nextRound = false;
    RunFrame();
    ASSERT_EQ(Current(), &SettleState::Instance());
    // The gold is updated as the settlement is entered, well before the wheel is rearranged.
    EXPECT_EQ(BetBook::Instance().shownGold, 640);
    EXPECT_EQ(BetBook::Instance().gold, 9000);
    const int64_t entered = views.frame;
    // 400 frames are more than six seconds, longer than the settlement itself, so only the missing
    // next round keeps it current.
    RunFrames(400);
    EXPECT_EQ(Current(), &SettleState::Instance()) << "no next round yet";
    // Sixty percent of five seconds is three seconds, or 180 frames; the first frame past that is
    // 181, with one frame allowed for rounding.
    EXPECT_NEAR(views.FrameOf("WheelPointer.SetSlot 11") - entered, 181, 1);
    EXPECT_EQ(views.CallsStartingWith("AwardIndicator.HideAll").size(), 1u) << "applied once";
    WheelRoundStatus::Instance().nextRound = true;
    RunFrame();
    EXPECT_EQ(Current(), &BetState::Instance());
    // Betting lasts the 20 seconds that a fresh store holds in `betSeconds`.
    EXPECT_EQ(CurrentDuration(), 20.0f);
    EXPECT_EQ(views.CallsStartingWith("AwardIndicator.HideAll").size(), 1u) << "the exit does not apply again";
}

TEST_F(RoundPhasesTest, ASettlementLeftEarlyAppliesOnItsWayOut)
{
    WheelGameData::Instance().EnqueueLayout(WheelRoundLayout{});
    // Taken by hand, because the hand-over goes straight to the settlement.
    flow.TakeRoundStart();
    HandOver(flow, SettleState::Instance(), 5.0f);
    // Ten frames are far short of the 180 at which the layout would be applied in the normal
    // course.
    RunFrames(10);
    EXPECT_TRUE(views.CallsStartingWith("AwardIndicator.HideAll").empty());
    // Leaving for betting runs the settlement's exit, which applies the layout that was still
    // outstanding.
    StartBetting(20.0f);
    EXPECT_EQ(views.CallsStartingWith("AwardIndicator.HideAll").size(), 1u);
}

TEST_F(RoundPhasesTest, TheRoundFlowsOwnOperations)
{
    // Switching to the current phase leaves and enters it again.
    StartBetting(20.0f);
    // Counted first, because the earlier entry has already run the lamps.
    const size_t entries = views.CallsStartingWith("ColorRing.RunLamps").size();
    StartBetting(20.0f);
    EXPECT_EQ(views.CallsStartingWith("ColorRing.RunLamps").size(), entries + 1);
    EXPECT_EQ(views.CallsStartingWith("WheelBetPanel.SetOptionalButton off").size(), 1u) << "its exit ran";

    // Without a result every kind reads as 1 and every spin is done.
    flow.ResetRound();
    EXPECT_EQ(flow.GetRoundKind(), 1);
    EXPECT_TRUE(flow.IsSingleWinKind());
    EXPECT_TRUE(flow.AllSpinsDone());

    // A kind outside 1 to 6 shows the history and checks, but plays no voice.
    WheelRoundResult odd = RoundResult(9, 1);
    WheelGameData::Instance().EnqueueResult(odd);
    flow.TakeResult();
    // Drops the calls made so far, so the counts below belong to AnnounceResult alone.
    views.calls.clear();
    flow.AnnounceResult(4);
    EXPECT_EQ(views.CallsStartingWith("HistoryBoard.Show").size(), 1u);
    EXPECT_TRUE(views.CallsStartingWith("WheelResources.PlayEffect").empty());
    EXPECT_EQ(log.CountContaining("Expected "), 1u);

    // An empty queue leaves the next-round layout as it was.
    WheelRoundLayout layout{};
    layout.pointerSlot = 5;
    WheelGameData::Instance().EnqueueLayout(layout);
    flow.TakeRoundStart();
    // The second take finds the queue empty and must keep the layout with pointer slot 5.
    flow.TakeRoundStart();
    ASSERT_TRUE(flow.GetRoundStart());
    EXPECT_EQ(flow.GetRoundStart()->pointerSlot, 5);

    // The clean-up releases the stores.
    BetBook::Instance().gold = 7;
    // Neither 7 nor 3 is a fresh store's value, so reading 0 and 20 below shows that both stores
    // were released.
    WheelGameData::Instance().betSeconds = 3;
    flow.OnDestroy();
    EXPECT_EQ(BetBook::Instance().gold, 0);
    EXPECT_EQ(WheelGameData::Instance().betSeconds, 20);
    EXPECT_FALSE(WheelCameraTable::lookAtPoint);
    EXPECT_EQ(RoundFlow::Instance(), nullptr);
    // Registers the flow again with a machine and camera poses, so the test does not end on a
    // cleaned-up one.
    flow.Awake();
}
} // namespace
} // namespace AnimalWheel
