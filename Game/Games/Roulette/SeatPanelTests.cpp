// The other seats: the seat panel's amount counting to its target, the panel's and the seat
// board's by-seat operations (none for the own seat), and the other seats' reported bets, which
// fly chips unless the area already shows them.
#include <gtest/gtest.h>

#include <vector>

#include "Game/Games/Roulette/ChipFlight.h"
#include "Game/Games/Roulette/ChipManager.h"
#include "Game/Games/Roulette/OtherSeat.h"
#include "Game/Games/Roulette/RouletteTable.h"
#include "Game/Games/Roulette/SeatPanel.h"
#include "Game/Games/Roulette/Testing/TableSceneFixture.h"

namespace Roulette
{
namespace
{
// The fixture keeps the seat, so a test can change its gold or bets and see the entry follow on
// its next step.
class SeatPanelTest : public Testing::TableSceneTest
{
protected:
    // An entry on a seat showing the gold; the entry's parts are missing (lines, kept by `log`).
    sr::Ref<SeatPanelEntry> EntryOnSeat(int64_t gold)
    {
        seat = NewObject("Seat")->AddComponent<OtherSeat>();
        seat->viewIndex = 1;
        seat->isEmpty = false;
        seat->gold = gold;
        const sr::Ref<SeatPanelEntry> entry = NewObject("Entry")->AddComponent<SeatPanelEntry>();
        // Set directly instead of through Bind, so these tests need neither a table nor a game
        // controller.
        entry->seat = seat.Get();
        return entry;
    }
    // The children are made before the component is added, because SeatPanel looks them up in
    // Awake.
    sr::Ref<SeatPanel> MakePanel()
    {
        KolviEngine::GameObject* panel = NewObject("SeatPanel");
        for (int32_t i = 1; i <= SeatPanel::kEntryCount; ++i)
            Child(panel, ("Entry" + std::to_string(i)).c_str());
        return panel->AddComponent<SeatPanel>();
    }
    GamePlatform::LogRecorder log;
    sr::Ref<OtherSeat> seat;
};

// At this frame time the share is 30/60, half the gap.
constexpr float kFrame60 = 1.0f / 60;

TEST_F(SeatPanelTest, TheAmountRisesByHalfItsGapAFrameAtSixtyAndShowsSmallGapsAndFallsAtOnce)
{
    const sr::Ref<SeatPanelEntry> entry = EntryOnSeat(1000);
    std::vector<int64_t> shown;
    for (int32_t i = 0; i < 4; ++i)
    {
        entry->StepDisplay(kFrame60);
        shown.push_back(entry->displayValue);
    }
    // The gaps are 1000, 500, 250 and 125, and the steps 500, 250, 125 and 63: the last is 62.5
    // rounded up.
    EXPECT_EQ(shown, (std::vector<int64_t>{500, 750, 875, 938}));

    entry->SetDisplayValue(992);
    entry->StepDisplay(kFrame60);
    EXPECT_EQ(entry->displayValue, 1000) << "a gap of 8 closes at once";

    // The gap is 40 - 1000 = -960, which never passes the test for counting up.
    seat->gold = 40;
    entry->StepDisplay(kFrame60);
    EXPECT_EQ(entry->displayValue, 40) << "a fall shows at once";

    seat->gold = 5000;
    // 30/20 is 1.5, a share of the whole gap or more, so the 4960 is not split into steps.
    entry->StepDisplay(1.0f / 20);
    EXPECT_EQ(entry->displayValue, 5000) << "a slow frame jumps to the target";
}

TEST_F(SeatPanelTest, TheTargetAndItsColourFollowTheAmountMode)
{
    const sr::Ref<SeatPanelEntry> entry = EntryOnSeat(1000);
    seat->shownWinnings = 250;
    seat->betTotal = 70;
    // The bet colour depends on the seat's view index: view 3 gives the third row of the colour
    // table, 0, 162, 255.
    seat->viewIndex = 3;
    const struct
    {
        int32_t mode;
        int64_t amount;
        KolviEngine::Color colour;
    } cases[] = {
        {SeatPanelEntry::kGoldMode, 1000, KolviEngine::Color(1, 1, 1, 1)},
        {SeatPanelEntry::kWinningsMode, 250, KolviEngine::Color(1, 180 / 255.0f, 0, 1)},
        {SeatPanelEntry::kBetMode, 70, KolviEngine::Color(0, 162 / 255.0f, 1, 1)},
    };
    for (const auto& c : cases)
    {
        entry->amountMode = c.mode;
        EXPECT_EQ(entry->TargetAmount(), c.amount) << c.mode;
        const KolviEngine::Color colour = entry->TargetColor();
        EXPECT_NEAR(colour.r, c.colour.r, 1e-6f) << c.mode;
        EXPECT_NEAR(colour.g, c.colour.g, 1e-6f) << c.mode;
        EXPECT_NEAR(colour.b, c.colour.b, 1e-6f) << c.mode;
    }
    EXPECT_NEAR(SeatPanelEntry::ColorOfIndex(0).g, 17 / 255.0f, 1e-6f);
    // The table has five rows, so 5 is the first index past the end; both it and -1 must give
    // white.
    EXPECT_EQ(SeatPanelEntry::ColorOfIndex(5).r, 1);
    EXPECT_EQ(SeatPanelEntry::ColorOfIndex(-1).b, 1);

    // The loop leaves the entry in bet mode with a bet total of 70, so 0 and full green prove that
    // the empty check comes before the mode. The bet colour's green would be 162/255.
    seat->isEmpty = true;
    EXPECT_EQ(entry->TargetAmount(), 0) << "an empty seat shows nothing";
    EXPECT_EQ(entry->TargetColor().g, 1);
}

TEST_F(SeatPanelTest, TheOwnSeatHasNoEntryAndNoFreeSeatMarker)
{
    const sr::Ref<SeatPanel> panel = MakePanel();
    // An assertion, because the lines below dereference entries. It also shows that Awake has run
    // by the time AddComponent returns.
    ASSERT_EQ(panel->entries.size(), 5u);
    EXPECT_EQ(panel->Entry(2)->viewIndex, 2);
    EXPECT_EQ(panel->Entry(2)->get_gameObject()->get_name()->ToUtf8(), "Entry2");
    EXPECT_FALSE(panel->Entry(0));
    EXPECT_FALSE(panel->Entry(6));

    // All entries are switched off first, so a Show(0) that reached any of them would turn it on
    // and be noticed.
    for (const sr::Ref<SeatPanelEntry>& entry : panel->entries)
        entry->get_gameObject()->SetActive(false);
    panel->Show(0);
    panel->SetAmountMode(0, SeatPanelEntry::kBetMode);
    for (const sr::Ref<SeatPanelEntry>& entry : panel->entries)
    {
        EXPECT_FALSE(entry->get_gameObject()->get_activeSelf());
        EXPECT_EQ(entry->amountMode, SeatPanelEntry::kGoldMode);
    }
    panel->SetAmountMode(4, SeatPanelEntry::kWinningsMode);
    EXPECT_EQ(panel->Entry(4)->amountMode, SeatPanelEntry::kWinningsMode);
    // Written straight to the field, leaving textValue at its starting -1, so the 320 found there
    // afterwards can only come from MarkTextCurrent.
    panel->Entry(4)->displayValue = 320;
    panel->MarkTextCurrent(4);
    EXPECT_EQ(panel->Entry(4)->textValue, 320);

    KolviEngine::GameObject* boardObject = NewObject("SeatBoard");
    for (int32_t i = 0; i < SeatBoard::kSlotCount; ++i)
        Child(boardObject, std::to_string(i).c_str());
    const sr::Ref<SeatBoard> board = boardObject->AddComponent<SeatBoard>();
    // Slot 0 is the own seat and must hide nothing; the list below has a single false, at position
    // 2, for slot 3.
    board->HideSlot(0);
    board->HideSlot(3);
    std::vector<bool> shown;
    for (const sr::Ref<KolviEngine::GameObject>& slot : board->slots)
        shown.push_back(slot->get_activeSelf());
    EXPECT_EQ(shown, (std::vector<bool>{true, true, false, true, true}));
    board->ShowSlot(3);
    EXPECT_TRUE(board->Slot(3)->get_activeSelf());
    EXPECT_FALSE(board->Slot(0));
}

// Runs on a started table scene, with the seat at view index 2 occupied, placed on chair 4 and
// given 100000 gold, enough for the bets of tests that set no gold of their own.
class OtherSeatTest : public Testing::TableSceneTest
{
protected:
    OtherSeatTest()
    {
        table = Start(MakeScene());
        seat = dynamic_cast<OtherSeat*>(table->SeatAt(2));
        seat->isEmpty = false;
        seat->chair = 4;
        seat->SetGold(100000);
        // Empties the flight queue, so Flights counts only what the test itself causes.
        table->chipManager->Clear();
    }
    size_t Flights() const { return table->chipManager->flightQueue.size(); }
    GamePlatform::LogRecorder log;
    sr::Ref<RouletteTable> table;
    OtherSeat* seat = nullptr;
};

TEST_F(OtherSeatTest, AnAmountTheAreaAlreadyShowsFliesNothingOnceAndTheNextReportFlies)
{
    ASSERT_TRUE(seat);
    // The fields are chair, amount and area: chair 4 has 300 on area 17.
    const std::vector<SeatBet> shown = {{4, 300, 17}};
    seat->RememberBets(shown);
    // The remembered 300 is used up by this report, which brings the area's count to 0. The same
    // report below then finds nothing to set against it and flies.
    seat->PlaceBets(false, shown, seat->gold);
    EXPECT_EQ(Flights(), 0u);
    EXPECT_EQ(seat->shownBets[17], 0);

    seat->PlaceBets(false, shown, seat->gold);
    ASSERT_EQ(Flights(), 1u);
    // Safe to index only because the assertion above stops the test on an empty queue.
    const ChipMoveRequest& flight = *table->chipManager->flightQueue[0];
    EXPECT_EQ(flight.value, 300);
    EXPECT_EQ(flight.target.Get(), table->BetAreaById(17));
    EXPECT_TRUE(flight.showOnLanding);
    EXPECT_FLOAT_EQ(flight.speedFactor, RouletteTable::kBetSpeedFactor);
    EXPECT_GT(flight.startPosition.get_sqrMagnitude(), 0) << "from the stand's landing place";

    seat->ClearRound();
    EXPECT_TRUE(seat->shownBets.empty());
}

TEST_F(OtherSeatTest, ABetAboveTheGoldIsALineAndTakingBackReturnsTheAmount)
{
    ASSERT_TRUE(seat);
    seat->gold = 200;
    // Drops the lines logged while the scene was set up, so the count below covers PlaceBets
    // alone.
    log.Clear();
    // The 300 exceeds the gold of 200 and is refused, but it does not stop the rest of the list:
    // the -100 after it still flies, with 100 to return.
    seat->PlaceBets(false, std::vector<SeatBet>{{4, 300, 5}, {4, -100, 6}}, seat->gold);
    EXPECT_EQ(log.CountContaining("above chair 4's gold"), 1u);
    ASSERT_EQ(Flights(), 1u);
    EXPECT_EQ(table->chipManager->flightQueue[0]->value, -100);
    EXPECT_EQ(table->chipManager->flightQueue[0]->returnAmount, 100);

    table->chipManager->Clear();
    seat->PlaceBets(true, std::vector<SeatBet>{{4, 50, 6}}, seat->gold);
    ASSERT_EQ(Flights(), 1u);
    EXPECT_FALSE(table->chipManager->flightQueue[0]->showOnLanding) << "an instant bet takes chips off the area only";
    // An empty list adds no flight; the one counted is still the instant bet's.
    seat->PlaceBets(false, {}, seat->gold);
    EXPECT_EQ(Flights(), 1u);
}

TEST_F(OtherSeatTest, ABetReportedWhileBettingRunsFliesFromTheOtherSeat)
{
    ASSERT_TRUE(seat);
    table->phase = RouletteTable::kBettingPhase;
    BetPlaced placed;
    placed.bet = {4, 500, 20};
    // The report carries the gold left after the bet. Measured against this 0 the 500 would be
    // refused, so the flight shows that the bet is checked against an earlier amount.
    placed.seatGold = 0;
    placed.seatBetTotal = 500;
    table->OnBetPlaced(sr::New<BetPlacedEvent>(placed));
    ASSERT_EQ(Flights(), 1u) << "the seat's whole gold goes on the area";
    EXPECT_EQ(table->chipManager->flightQueue[0]->source.Get(), seat);
    EXPECT_EQ(seat->gold, 0);
}

// Reports that arrive outside the betting phase wait in pendingBets and fly when ApplyPendingBets
// runs.
TEST_F(OtherSeatTest, BetsWaitingForBettingMeetTheGoldBeforeThemWhenItOpens)
{
    ASSERT_TRUE(seat);
    seat->SetGold(1000);
    // goldAfter is what the seat has left once this bet is paid: 1000 - 400 leaves 600, and 600 -
    // 600 leaves 0.
    const auto report = [&](int64_t amount, int32_t area, int64_t goldAfter) {
        BetPlaced placed;
        placed.bet = {4, amount, area};
        placed.seatGold = goldAfter;
        table->OnBetPlaced(sr::New<BetPlacedEvent>(placed));
    };
    ASSERT_FALSE(table->IsBetting());
    // All in over two reports on one area: one entry, which the gold before the first covers.
    report(400, 20, 600);
    report(600, 20, 0);
    ASSERT_EQ(table->pendingBets.size(), 1u);
    // The merged entry keeps the gold from before the first report. Had the second replaced it
    // with 600, the joint bet of 1000 would be refused.
    EXPECT_EQ(table->pendingBets[0].goldBefore, 1000);
    // The seat's gold follows each report at once, although the chips are still waiting.
    EXPECT_EQ(seat->gold, 0);
    // More than the seat ever held: refused when it would fly.
    report(5000, 30, 0);
    log.Clear();
    // The phase is set by hand, so the test must also call ApplyPendingBets itself.
    table->phase = RouletteTable::kBettingPhase;
    table->ApplyPendingBets();
    EXPECT_EQ(log.CountContaining("above chair 4's gold"), 1u);
    ASSERT_EQ(Flights(), 1u);
    // 400 and 600 fly as one move of 1000, and the refused 5000 for area 30 adds no flight.
    EXPECT_EQ(table->chipManager->flightQueue[0]->value, 1000);
    EXPECT_EQ(table->chipManager->flightQueue[0]->target.Get(), table->BetAreaById(20));
    EXPECT_EQ(table->chipManager->flightQueue[0]->source.Get(), seat);
}
} // namespace
} // namespace Roulette
