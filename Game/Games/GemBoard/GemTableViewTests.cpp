// The gem table's view, bet panel, auto-play switch and mark table in the engine: the stake in
// whole steps between the limits (a step of 0 counting as 1), the count's five slots, the marks'
// dimensions, and, against the scripted game server, what the server's events deal, play and
// request: the bonus stage and a bad stage type deal nothing, auto-play plays at once (or, short
// of gold, shows the tip and asks to stop), and a stage's end waits for the board before the next
// play.
#include <chrono>
#include <functional>
#include <thread>

#include "Game/Games/GemBoard/GemEvents.h"
#include "Game/Games/GemBoard/GemTableView.h"
#include "Game/Games/GemBoard/Testing/GemSceneTest.h"
#include "UI/Controls/Slider.h"

namespace GemBoard
{
namespace
{
using namespace Testing;

// Builds the table's objects in code and wires the view's fields by hand, as a scene would. Each
// test gets a fresh view, and drives it through single events with Deliver or through a scripted
// server.
class GemTableViewTest : public GemSceneTest
{
protected:
    GemTableViewTest()
    {
        KolviEngine::GameObject* root = NewObject("Table");
        // Start runs only on a later frame, so the fields can still be filled in after the
        // component is added.
        view = Add<GemTableView>(root);
        KolviEngine::GameObject* panelObject = Child(root, "BetPanel");
        panel = Add<BetPanel>(panelObject);
        for (int32_t i = 0; i < BetPanel::kSlotCount; ++i)
        {
            KolviEngine::GameObject* slotObject = Child(panelObject, ("Slot" + std::to_string(i)).c_str());
            const sr::Ref<BetSlot> slot = Add<BetSlot>(slotObject);
            slot->stakeText = NewGraphic<KolviEngine::UI::Text>("Stake", slotObject);
            slot->litObject = sr::Ref<KolviEngine::GameObject>(Child(slotObject, "Lit"));
            slot->unlitObject = sr::Ref<KolviEngine::GameObject>(Child(slotObject, "Unlit"));
            panel->slots->Add(slot);
        }
        panel->countUpButton = Add<KolviEngine::UI::Button>(Child(panelObject, "CountUp"));
        panel->countDownButton = Add<KolviEngine::UI::Button>(Child(panelObject, "CountDown"));
        panel->stakeUpButton = Add<KolviEngine::UI::Button>(Child(panelObject, "StakeUp"));
        panel->stakeDownButton = Add<KolviEngine::UI::Button>(Child(panelObject, "StakeDown"));
        panel->countText = NewGraphic<KolviEngine::UI::Text>("Count", panelObject);
        panel->stakeText = NewGraphic<KolviEngine::UI::Text>("StakeText", panelObject);
        panel->stakeSlider = Add<KolviEngine::UI::Slider>(Child(panelObject, "Slider"));
        // A slider keeps its value within its range, so the range has to reach past 200, the
        // largest stake in the tests, for the value to read back equal to the stake.
        panel->stakeSlider->set_maxValue(1000.0f);

        KolviEngine::GameObject* switchObject = Child(root, "AutoPlay");
        autoPlay = Add<AutoPlaySwitch>(switchObject);
        autoPlay->startControl = Add<KolviEngine::UI::Button>(Child(switchObject, "Start"));
        autoPlay->companionControl = Add<KolviEngine::UI::Button>(Child(switchObject, "Companion"));
        autoPlay->stopControl = Add<KolviEngine::UI::Button>(Child(switchObject, "Stop"));

        KolviEngine::GameObject* marksObject = Child(root, "Marks");
        marks = Add<MarkTableView>(marksObject);
        for (int32_t i = 0; i < MarkTableView::kRowCount; ++i)
        {
            KolviEngine::GameObject* rowObject = Child(marksObject, ("Row" + std::to_string(i)).c_str());
            const sr::Ref<MarkRowView> row = Add<MarkRowView>(rowObject);
            for (int32_t j = 0; j < MarkRowView::kLength; ++j)
                row->indicators->Add(sr::Ref<KolviEngine::GameObject>(Child(rowObject, ("Mark" + std::to_string(j)).c_str())));
            marks->rows->Add(row);
        }
        // menuControls stays an empty list and adminButton stays null; the view copes with both,
        // so no test needs them.
        view->betPanel = panel;
        view->autoPlay = autoPlay;
        view->markTable = marks;
        view->grid = NewGrid();
        KolviEngine::GameObject* bonusObject = Child(root, "Bonus");
        bonus = Add<BonusPanel>(bonusObject);
        bonus->firstText = NewGraphic<KolviEngine::UI::Text>("First", bonusObject);
        for (int32_t peg = 0; peg < BonusPanel::kPegCount; ++peg)
            bonus->pegs->Add(Child(bonusObject, ("Peg" + std::to_string(peg)).c_str())->get_transform());
        KolviEngine::GameObject* ballObject = Child(bonusObject, "Ball");
        bonus->ball = Add<BonusBall>(ballObject);
        bonus->ball->animation = Add<GameCore::FrameAnimation>(ballObject);
        bonus->startButton = Add<KolviEngine::UI::Button>(Child(bonusObject, "Start"));
        KolviEngine::GameObject* payoutObject = Child(bonusObject, "Payout");
        bonus->payoutPanel = Add<PayoutPanel>(payoutObject);
        bonus->payoutPanel->totalText = NewGraphic<KolviEngine::UI::Text>("Total", payoutObject);
        // The payout and the bonus start hidden, so a test that finds them active knows that the
        // view or the panel opened them.
        payoutObject->SetActive(false);
        bonusObject->SetActive(false);
        view->bonusPanel = bonus;
        view->stageTitle = NewGraphic<KolviEngine::UI::Text>("Title", root);
        view->goldText = NewGraphic<KolviEngine::UI::Text>("Gold", root);
        view->counterText = NewGraphic<KolviEngine::UI::Text>("Counter", root);
    }
    // Posts and dispatches in one go, so with nothing else queued the handler has run before the
    // next check, without a frame passing. The view has to be started first, as it subscribes in
    // Start.
    void Deliver(const sr::Ref<GameCore::GameEvent>& event)
    {
        bus->Post(event);
        bus->DispatchOne();
    }
    static std::string Shown(KolviEngine::UI::Text* text) { return GameCore::Utf8(text->get_text().Get()); }
    bool Lit(int32_t slot) const { return (*panel->slots)[slot]->litObject->get_activeSelf(); }
    bool Marked(int32_t row, int32_t column) const { return (*(*marks->rows)[row]->indicators)[column]->get_activeSelf(); }
    // ASSERT_TRUE needs a function that returns void, so seating is a helper that each test calls
    // with its own peer.
    void Seat(PeerProcess& peer) { ASSERT_TRUE(session.Seat(peer, 8, kGemChair)); }
    // The view starts (and enters the game) on the next frame.
    void StartView() { RunTableFrames(2); }
    // A board with a single piece, which is why a dealt one counts as one spawned object. The
    // counter 7 and the gold 900 differ so that swapped figures would show.
    sr::Ref<BoardDealEvent> Deal(int32_t stageType)
    {
        BoardDeal deal;
        deal.stageType = stageType;
        deal.kinds[5][0] = 2;
        deal.counterValue = 7;
        deal.gold = 900;
        return sr::New<BoardDealEvent>(deal);
    }

    sr::Ref<GemTableView> view;
    sr::Ref<BetPanel> panel;
    sr::Ref<AutoPlaySwitch> autoPlay;
    sr::Ref<MarkTableView> marks;
    sr::Ref<BonusPanel> bonus;
};

TEST_F(GemTableViewTest, TheStakeIsAWholeNumberOfStepsWithinTheLimits)
{
    const struct
    {
        // 25 in steps of 10 goes down to 20, while 5 and -40 are raised to one whole step, 10. A
        // step of 0 or -5 counts as 1, so 37 stays 37 and 0 becomes 1.
        int32_t step, value, stake;
    } cases[] = {{10, 25, 20}, {10, 5, 10}, {10, 200, 200}, {10, -40, 10}, {0, 37, 37}, {-5, 37, 37}, {0, 0, 1}};
    for (const auto& c : cases)
    {
        panel->SetStep(c.step);
        panel->SetStake(c.value);
        EXPECT_EQ(panel->stake, c.stake) << c.step << " " << c.value;
        EXPECT_EQ(Shown(panel->stakeText.Get()), std::to_string(c.stake));
        // The last of the five slots shows the full stake, the same number as the panel's own
        // text.
        EXPECT_EQ(Shown((*panel->slots)[4]->stakeText.Get()), std::to_string(c.stake));
        EXPECT_EQ(panel->stakeSlider->get_value(), float(c.stake));
    }
    // The limits are set to whole steps, 10 and 200, so one press up or down at either end would
    // leave the range and has to change nothing.
    panel->SetLimits(10, 200);
    panel->SetStep(10);
    panel->SetStake(200);
    panel->StakeUp();
    EXPECT_EQ(panel->stake, 200) << "at the maximum";
    panel->SetStake(10);
    panel->StakeDown();
    EXPECT_EQ(panel->stake, 10) << "at the minimum";
    panel->StakeUp();
    EXPECT_EQ(panel->stake, 20);
    // A slider position is a raw value and not a step: 3 lies below the minimum of 10 and is
    // raised to it.
    panel->OnSliderChanged(3.0f);
    EXPECT_EQ(panel->stake, 10) << "the slider below the minimum";
}

TEST_F(GemTableViewTest, TheCountLightsItsSlotsAndSixOrMoreIsOneLine)
{
    panel->SetCount(0);
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_FALSE(Lit(i)) << i;
    // Lights the slots 0, 1 and 2 and leaves 3 and 4 unlit.
    panel->SetCount(3);
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(Lit(i), i < 3) << i;
    EXPECT_EQ(Shown(panel->countText.Get()), "3");
    panel->SetCount(5);
    // At the top CountUp stays at 5 without a log line being expected; only the direct SetCount(6)
    // below is logged, and it keeps the old count.
    panel->CountUp();
    EXPECT_EQ(panel->betCount, 5);
    panel->SetCount(6);
    EXPECT_EQ(panel->betCount, 5);
    EXPECT_EQ(log.CountContaining("No bet count 6"), 1u);
    panel->SetCount(0);
    panel->CountDown();
    EXPECT_EQ(panel->betCount, 0);
    panel->CountUp();
    EXPECT_EQ(panel->betCount, 1);
}

TEST_F(GemTableViewTest, MarksOfOtherDimensionsAreOneLineAndKeepTheOldOnes)
{
    // The table is row by row, 15 to a row: index 15 + 7 is row 1, column 7, and 2 * 15 + 14 is
    // the last cell, row 2, column 14.
    uint8_t table[3 * 15] = {};
    table[0] = 1;
    table[15 + 7] = 1;
    table[2 * 15 + 14] = 2;
    marks->SetMarks(table, 3, 15);
    EXPECT_TRUE(Marked(0, 0));
    EXPECT_TRUE(Marked(1, 7));
    EXPECT_FALSE(Marked(2, 14)) << "only 1 shows";
    EXPECT_FALSE(Marked(0, 1));
    // All zeros, so the mark at row 0, column 0 would go out if either table of the wrong size
    // were applied, even in part.
    const uint8_t other[4 * 15] = {};
    marks->SetMarks(other, 4, 15);
    marks->SetMarks(other, 3, 14);
    EXPECT_EQ(log.CountContaining("Marks of"), 2u);
    EXPECT_TRUE(Marked(0, 0));
    (*marks->rows)[0]->SetRow(other, 14);
    EXPECT_EQ(log.CountContaining("A mark row of 14"), 1u);
    EXPECT_TRUE(Marked(0, 0));
}

TEST_F(GemTableViewTest, TheBonusStagesBoardAndABadStageTypeDealNothing)
{
    PeerProcess peer(GemScript({}));
    Seat(peer);
    StartView();
    // OnBoardDeal returns for the bonus stage before it touches the grid's pieces or the controls,
    // and passes the board's counter 7 and gold 900 straight to the panel.
    Deliver(Deal(4));
    EXPECT_EQ(Spawned(), 0u);
    EXPECT_FALSE(view->grid->get_gameObject()->get_activeSelf()) << "the board gives way to the bonus";
    EXPECT_TRUE(panel->countUpButton->get_interactable()) << "the controls are kept";
    EXPECT_TRUE(bonus->get_gameObject()->get_activeSelf());
    EXPECT_EQ(bonus->firstValue, 7);
    EXPECT_EQ(bonus->secondValue, 900);
    // The bonus has just hidden the board. It is shown again so that the bad stage type is tried
    // on an active board, where a deal could really spawn pieces.
    view->grid->get_gameObject()->SetActive(true);
    Deliver(Deal(9));
    EXPECT_EQ(log.CountContaining("stage type 9"), 1u);
    EXPECT_EQ(Spawned(), 0u);
    // Still the initial 0: neither the bonus board nor the bad type goes through SetStage.
    EXPECT_EQ(view->stageType, 0);
    // The next test gives a one-piece deal the same 4 s to finish and send its request 90, so a
    // deal started by mistake would be seen here.
    RunSeconds(4.0);
    EXPECT_EQ(Count(Requests(peer), 90), 0u);
}

TEST_F(GemTableViewTest, ADealDisablesTheControlsUntilTheStagesEnd)
{
    PeerProcess peer(GemScript({}));
    Seat(peer);
    StartView();
    Deliver(Deal(2));
    EXPECT_EQ(view->stageType, 2);
    EXPECT_EQ(Shown(view->goldText.Get()), "900");
    EXPECT_FALSE(panel->countUpButton->get_interactable());
    EXPECT_FALSE(autoPlay->stopControl->get_interactable());
    RunSeconds(4.0);
    EXPECT_EQ(Spawned(), 1u);
    StageEnd end;
    end.stageType = 3;
    end.gold = 950;
    Deliver(sr::New<StageEndEvent>(end));
    // The flight has to make the grid busy at once, since StageTransition waits on that flag.
    EXPECT_TRUE(view->grid->busy) << "the pieces fly";
    // Just short of the 2 s wait, so the old stage must still be set.
    RunSeconds(1.9);
    EXPECT_EQ(view->stageType, 2);
    // Waits for the transition by its counter and not by a fixed time, as the flight's length adds
    // to the 2 s. The bound of 1200 frames turns a transition that never ends into a failure.
    ASSERT_TRUE([&] {
        for (int i = 0; i < 1200 && view->transitions > 0; ++i)
            RunTableFrames(1);
        return view->transitions == 0;
    }());
    EXPECT_FALSE(view->grid->busy);
    EXPECT_EQ(view->stageType, 3);
    EXPECT_EQ(view->gold, 950);
    EXPECT_TRUE(panel->countUpButton->get_interactable());
    // Neither the flight nor the new stage sends another 90.
    EXPECT_EQ(Count(Requests(peer), 90), 1u) << "the deal's";
}

TEST_F(GemTableViewTest, AStageEndWaitsItsTwoSecondsAndThenForTheBoard)
{
    StartView();
    view->grid->busy = true;
    StageEnd end;
    end.stageType = 1;
    Deliver(sr::New<StageEndEvent>(end));
    // The handler has just called FlyAwayAll on an empty board, so the flag is set again to hold
    // the transition whatever that call left in it.
    view->grid->busy = true; // pieces still flying
    // Longer than the 2 s wait, so only the busy board can still be holding the stage back.
    RunSeconds(3.0);
    EXPECT_EQ(view->stageType, 0);
    view->grid->busy = false;
    RunSeconds(0.2);
    EXPECT_EQ(view->stageType, 1);
}

TEST_F(GemTableViewTest, AutoPlayOnPlaysAtOnceAndAgainTwoSecondsAfterAStage)
{
    PeerProcess peer(GemScript({}));
    Seat(peer);
    StartView();
    // Gold of 1000 covers the cost of 2 * 50 = 100, so OnAutoPlay plays instead of showing the
    // tip.
    view->SetFigures(0, 1000);
    panel->SetStake(50);
    panel->SetCount(2);
    Deliver(sr::New<AutoPlayEvent>(AutoPlay{true}));
    EXPECT_TRUE(autoPlay->isOn);
    EXPECT_FALSE(autoPlay->startControl->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(autoPlay->stopControl->get_gameObject()->get_activeSelf());
    StageEnd end;
    end.stageType = 2;
    end.gold = 1000;
    Deliver(sr::New<StageEndEvent>(end));
    // The stage opens after 2 s and the next play is due 2 s later, at 4 s. The two runs add up to
    // 4.2 s, just past it.
    RunSeconds(3.9);
    RunSeconds(0.3);
    Deliver(sr::New<AutoPlayEvent>(AutoPlay{false}));
    EXPECT_FALSE(autoPlay->isOn);
    EXPECT_TRUE(autoPlay->startControl->get_gameObject()->get_activeSelf());
    // The same stage's end with auto-play off: 5 s is more than the 4 s a play would take, so a
    // third request would have been sent by the end.
    Deliver(sr::New<StageEndEvent>(end));
    RunSeconds(5.0);
    // Each pair of digits is one byte: the third is the count, 2, and the last four are the stake
    // of 50, hex 32, lowest byte first.
    const std::string play = "010102" "32000000";
    EXPECT_EQ(Requests(peer), (std::vector<std::pair<int32_t, std::string>>{{80, play}, {80, play}}))
        << "at once and 2 s after the first stage, not after the second";
}

TEST_F(GemTableViewTest, AutoPlayShortOfGoldShowsTheTipAndAsksToStop)
{
    PeerProcess peer(GemScript({}));
    Seat(peer);
    StartView();
    // One short of the cost, 2 * 50 = 100.
    view->SetFigures(0, 99);
    panel->SetStake(50);
    panel->SetCount(2);
    const int32_t tips = GameHall::TipPanel::ShownCount();
    Deliver(sr::New<AutoPlayEvent>(AutoPlay{true}));
    EXPECT_EQ(GameHall::TipPanel::ShownCount(), tips + 1);
    EXPECT_TRUE(autoPlay->isOn) << "until the server answers";
    // The only request is the one to stop; no play, request 80, goes out.
    EXPECT_EQ(Requests(peer), (std::vector<std::pair<int32_t, std::string>>{{83, "00"}}));
}
TEST_F(GemTableViewTest, APlayRunsLockStepAgainstTheScriptedServerThroughItsBonus)
{
    // Rows 0 and 1 of columns 0 to 2; cells 0 and 6 (column 0) clear; the waiting 7 and a new 8
    // refill them.
    std::string fillList = "[";
    // Six cells make a row, so index 36 is row 6, column 0, above the six cells the board shows in
    // rows 0 and 1. It is the piece that waits.
    for (int32_t i = 0; i < 42; ++i)
        fillList += std::string(i ? "," : "") + (i == 36 ? "7" : "0");
    fillList += "]";
    std::string refillList = "[";
    // Index 30 is row 5, column 0, the same column as the cleared cells.
    for (int32_t i = 0; i < 42; ++i)
        refillList += std::string(i ? "," : "") + (i == 30 ? "8" : "0");
    refillList += "]";
    // The server holds each message back until the request expected before it has come, so a view
    // that acknowledged nothing would stall the script. Cell 6 is named both by the match group
    // and by the mark table, which also tries a cell noted twice for clearing.
    PeerProcess peer(GemScript({
        ExpectRecord(80, "PlayRequestRecord", JsonObject({{"first", "1"}, {"second", "1"}, {"betCount", "2"}, {"stake", "50"}})),
        SendRecord(51, "BoardRecord", JsonObject({{"stageType", "1"}, {"kinds", "[2,3,4,0,0,0,5,6,9]"}, {"fill", fillList}, {"gold", "900"}})),
        ExpectEmpty(90),
        SendRecord(53, "MatchGroupRecord", JsonObject({{"kind", "2"}, {"win", "30"}, {"cellCount", "2"}, {"cells", "[0,6]"}})),
        SendRecord(52, "MarkTableRecord", JsonObject({{"cell", "6"}, {"marks", "[1]"}})),
        SendRecord(54, "FlagRecord", JsonObject({{"flag", "1"}})),
        ExpectEmpty(90),
        SendRecord(55, "FillRecord", JsonObject({{"fill", refillList}})),
        ExpectEmpty(90),
        SendRecord(56, "StageEndRecord", JsonObject({{"stageType", "4"}, {"gold", "930"}, {"path", "[1,1,2,2,3]"}})),
        ExpectRecord(84, "BonusRecord", JsonObject({{"flag", "1"}})),
        SendRecord(64, "BonusRecord", JsonObject({{"path", "[1,1,2,2,3]"}, {"prize", "500"}})),
        ExpectEmpty(100),
        SendRecord(100, "BonusPayoutRecord", JsonObject({{"total", "1430"}, {"amount", "500"}})),
    }));
    Seat(peer);
    StartView();
    view->SetFigures(0, 1000);
    panel->SetStake(50);
    panel->SetCount(2);
    view->Play();
    // The deal, the clear and the refill, each acknowledged only when the board shows it.
    // Frames until done, a millisecond of wall time apart for the server's answers (a generous
    // bound of wall time, never a timing).
    const auto runUntil = [&](const std::function<bool()>& done, double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(int64_t(seconds * 1000.0));
        while (!done() && std::chrono::steady_clock::now() < end)
        {
            RunTableFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Asked once more, so a condition met on the last frame before the time ran out still
        // counts.
        return done();
    };
    // Waits for the board to become busy first; otherwise the next wait, for it to be idle, could
    // pass before the deal had begun.
    ASSERT_TRUE(runUntil([&] { return view->stageType == 1 && view->grid->busy; }, 10.0));
    ASSERT_TRUE(runUntil([&] { return !view->grid->busy; }, 10.0));
    EXPECT_EQ(Spawned(), 7u) << "six cells and a waiting piece";
    ASSERT_TRUE(runUntil([&] { return view->grid->GetCell(0, 0) == nullptr && view->grid->GetCell(1, 0) == nullptr; }, 10.0))
        << "the clear comes once the deal was acknowledged";
    ASSERT_TRUE(runUntil([&] { return view->grid->GetCell(0, 0) != nullptr && !view->grid->busy; }, 10.0))
        << "the refill comes once the clear was acknowledged";
    // The waiting 7 takes row 1 and the new 8 comes in after it at row 0.
    EXPECT_EQ(view->grid->GetCell(1, 0)->kind, 7);
    EXPECT_EQ(view->grid->GetCell(0, 0)->kind, 8);
    EXPECT_TRUE(Marked(0, 0));
    // The stage ends into the bonus: the board flies off and the bonus panel opens.
    ASSERT_TRUE(runUntil([&] { return bonus->get_gameObject()->get_activeSelf(); }, 20.0));
    EXPECT_EQ(view->stageType, 4);
    EXPECT_EQ(Spawned(), 0u);
    // The gold from the stage's end, taken to the panel by StageTransition through SetFigures and
    // OpenBonus.
    EXPECT_EQ(bonus->secondValue, 930);
    // Pressing start sends request 84, and the server's answer starts the run through
    // OnBonusResult.
    bonus->startButton->get_onClick()->Invoke();
    ASSERT_TRUE(runUntil([&] { return bonus->running; }, 10.0));
    // Read while the ball is running: the path's fifth step, 3, leads to the peg at index 12.
    EXPECT_EQ(bonus->route[4].Get(), (*bonus->pegs)[12].Get());
    ASSERT_TRUE(runUntil([&] { return bonus->payoutPanel->get_gameObject()->get_activeSelf(); }, 20.0));
    // The total is the gold of 930 plus the prize of 500.
    EXPECT_EQ(GameCore::Utf8(bonus->payoutPanel->totalText->get_text().Get()), "1430");

    const std::vector<std::pair<int32_t, std::string>> requests = Requests(peer);
    EXPECT_TRUE(peer.Mismatches().empty()) << ::testing::PrintToString(peer.Mismatches());
    // Two digits make one byte, so these 40 zeros are 20 zero bytes.
    const std::string zeros20(40, '0');
    EXPECT_EQ(requests, (std::vector<std::pair<int32_t, std::string>>{
                            {80, "010102" "32000000"}, {90, "-"}, {90, "-"}, {90, "-"}, {84, "01" + zeros20 + "00000000"}, {100, "-"}}));
}
} // namespace
} // namespace GemBoard
