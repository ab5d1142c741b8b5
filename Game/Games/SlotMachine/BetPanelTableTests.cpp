// The bet and credit panel in the engine against the scripted game server through the real room
// client: the credit and bet answers, the collect run in steps (at least 1) every 0.06 s, the
// double-up request, auto-spin while the reels run, and a credit answer of 0; every request
// byte-exact at the peer.
#include "Game/Games/SlotMachine/BetPanel.h"
#include "Game/Games/SlotMachine/ButtonPanel.h"
#include "Game/Games/SlotMachine/SlotEvents.h"
#include "Game/Games/SlotMachine/Testing/SlotTableSceneTest.h"
#include "UI/Controls/Button.h"

namespace SlotMachine
{
namespace
{
using namespace GameTables::Testing;

// Used both for the scripted table and for seating the client, so the two agree on the chair.
constexpr int32_t kBetPanelChair = 3;

class BetPanelTableTest : public Testing::SlotTableSceneTest
{
protected:
    // Builds both panels by hand. The button panel's Awake is called directly because BetPanel
    // reaches the controls through the static instance that Awake sets.
    BetPanelTableTest()
    {
        KolviEngine::GameObject* buttonsObject = NewObject("Buttons");
        buttons = Add<ButtonPanel>(buttonsObject);
        buttons->Awake();
        // Holds the addresses of the nine fields, not their values, so the loop below assigns into
        // the panel itself.
        sr::Ref<KolviEngine::UI::Selectable>* controls[] = {&buttons->Control1, &buttons->Control2, &buttons->Control3,
                                                            &buttons->Control4, &buttons->Control5, &buttons->Control6,
                                                            &buttons->Control7, &buttons->Control8, &buttons->Control9};
        // Each control starts disabled. A layout entry that means "unchanged" therefore reads as F
        // in the expected strings until something has switched that control on.
        for (sr::Ref<KolviEngine::UI::Selectable>* control : controls)
        {
            *control = Child(buttonsObject, "Control")->AddComponent<KolviEngine::UI::Button>();
            (*control)->set_interactable(false);
        }
        KolviEngine::GameObject* panelObject = NewObject("BetPanel");
        // The object stays inactive until its texts and views are assigned, so nothing the panel
        // does on activation can meet a half-filled panel.
        panelObject->SetActive(false);
        panel = Add<BetPanel>(panelObject);
        panel->CreditText = NewGraphic<KolviEngine::UI::Text>("Credit", panelObject);
        panel->WinText = NewGraphic<KolviEngine::UI::Text>("Win", panelObject);
        panel->TotalBetText = NewGraphic<KolviEngine::UI::Text>("TotalBet", panelObject);
        panel->BetText = NewGraphic<KolviEngine::UI::Text>("Bet", panelObject);
        panel->AutoOffView = Child(panelObject, "AutoOff");
        panel->AutoOnView = Child(panelObject, "AutoOn");
        panelObject->SetActive(true);
    }
    // Clears the static instance, which would otherwise still point at this test's panel when the
    // next test starts.
    ~BetPanelTableTest() override { buttons->OnDestroy(); }
    // One letter per control, control 1 first. A missing control also reads as F, because
    // IsInteractable returns false for it.
    std::string Controls() const
    {
        std::string layout;
        for (int32_t control = 1; control <= ButtonPanel::kControlCount; ++control)
            layout += buttons->IsInteractable(control) ? 'T' : 'F';
        return layout;
    }

    sr::Ref<ButtonPanel> buttons;
    sr::Ref<BetPanel> panel;
};

TEST_F(BetPanelTableTest, CreditsBetsCollectsAndDoublesUpAgainstTheScriptedServer)
{
    // The script is strictly ordered, so the calls below must send their requests in this same
    // sequence. The scene's lineCount of 9 is what later turns a bet of 10 per line into a total
    // of 90.
    const std::string steps = Steps({
        "{\"status\":1}",
        "{\"scene\":{\"record\":\"SlotSceneRecord\",\"values\":{\"lineCount\":9}}}",
        ExpectRecord(80, "CreditRequestRecord", JsonObject({{"direction", "1"}})),
        SendRecord(60, "CreditRecord", JsonObject({{"credits", "5000"}})),
        ExpectRecord(81, "BetRecord", JsonObject({{"betStep", "1"}})),
        SendRecord(61, "BetRecord", JsonObject({{"betPerLine", "10"}, {"credits", "4990"}})),
        ExpectRecord(85, "CollectRequestRecord", JsonObject({{"fromDoubleUp", "0"}})),
        SendRecord(65, "CollectRecord", JsonObject({{"amount", "100"}})),
        ExpectRecord(85, "CollectRequestRecord"),
        SendRecord(65, "CollectRecord", JsonObject({{"amount", "45"}})),
        ExpectRecord(85, "CollectRequestRecord"),
        SendRecord(65, "CollectRecord", JsonObject({{"amount", "15"}})),
        ExpectRecord(84, "ByteRequestRecord", JsonObject({{"value", "0"}})),
        ExpectRecord(80, "CreditRequestRecord", JsonObject({{"direction", "0"}})),
        SendRecord(60, "CreditRecord", JsonObject({{"credits", "0"}})),
    });
    // Drops the first and last character of the step list, so that TableScript receives the steps
    // without their enclosing pair.
    PeerProcess peer(TableSession::TableScript(steps.substr(1, steps.size() - 2), kBetPanelChair, KOLVI_SLOT_RECORDS));
    const sr::Ref<GameController> game = GameController::get_Instance();
    ASSERT_TRUE(session.SeatAndEnter(peer, *game, 8, kBetPanelChair));
    ASSERT_TRUE(RunUntil([&] { return Delivered(1) == 1; }));

    panel->CreditIn();
    // Delivered is a running count per event, so this wait is for the first credit answer and the
    // one after CreditOut waits for a count of 2.
    ASSERT_TRUE(RunUntil([&] { return Delivered(6) == 1; }));
    EXPECT_EQ(Data().Credits, 5000);
    EXPECT_EQ(Controls(), "FFFFFFTFT") << "the first credit frees the credit and start controls";
    EXPECT_FALSE(panel->FirstCredit);

    panel->BetUp();
    ASSERT_TRUE(RunUntil([&] { return Delivered(9) == 1; }));
    EXPECT_EQ(Data().BetPerLine, 10);
    EXPECT_EQ(Data().Credits, 4990);
    EXPECT_EQ(Data().TotalBet, 90);
    EXPECT_EQ(TextOf(panel->BetText.Get()), "10");
    EXPECT_EQ(TextOf(panel->TotalBetText.Get()), "90");
    // Compared with the string after the first credit, the bet has also switched on controls 1 and
    // 4.
    EXPECT_EQ(Controls(), "TFFTFFTFT");

    // The rows fit a step of win / 20 in whole numbers, raised to 1 when that gives 0. 100 goes in
    // 20 steps of 5 and 15 in 15 steps of 1. 45 goes in 23 steps of 2, which move 46, so the win
    // ends at -1 and the credits gain 46.
    const struct
    {
        int64_t win;
        int32_t step, steps;
        int64_t endWin;
    } collects[] = {{100, 5, 20, 0}, {45, 2, 23, -1}, {15, 1, 15, 0}};
    for (const auto& c : collects)
    {
        SCOPED_TRACE("collect of " + std::to_string(c.win));
        // The script sends no spin result, so the win and the phase before a collect are set by
        // hand. The win matches the amount that the next scripted collect answer carries.
        Data().Win = c.win;
        Data().State = 5;
        // Both values are taken before the request: the credits are the base for the final sum,
        // and the answer count from earlier rounds must not satisfy the wait.
        const int64_t credits = Data().Credits;
        const size_t answers = Delivered(8);
        BetPanel::SendCollect();
        ASSERT_TRUE(RunUntil([&] { return Delivered(8) == answers + 1; }));
        EXPECT_EQ(panel->CollectStepAmount, c.step);
        // State turning to 6 marks the end of the run. The longest one here is 23 steps of 0.06 s,
        // about 1.4 s.
        ASSERT_TRUE(RunUntil([&] { return Data().State == 6; }, 60 * 3));
        EXPECT_EQ(panel->CollectSteps, c.steps);
        EXPECT_EQ(Data().Win, c.endWin);
        // Whatever leaves the win meter must arrive in the credits, so their sum stays the same
        // even when the win ends below 0.
        EXPECT_EQ(Data().Credits, credits + c.win - c.endWin);
        EXPECT_EQ(TextOf(panel->WinText.Get()), std::to_string(c.endWin));
        // Lets more frames pass after the end, so that a step timer still running would show up in
        // the count.
        RunFrames(10);
        EXPECT_EQ(panel->CollectSteps, c.steps) << "no step after the last";
    }

    // Auto-spin is switched on first, so that the check below proves the double-up request turns
    // it off.
    Data().AutoSpin = true;
    panel->RequestDoubleUp();
    EXPECT_FALSE(Data().AutoSpin);
    EXPECT_TRUE(panel->AutoOffView->get_activeSelf());

    // Starting auto-spin in state 3 must move the machine to state 1 and clear ButtonsFresh, which
    // is what makes the layout watcher apply the new state's controls.
    Data().State = 3;
    panel->StartAuto();
    EXPECT_TRUE(Data().AutoSpin);
    EXPECT_EQ(Data().State, 1);
    EXPECT_FALSE(Data().ButtonsFresh);
    EXPECT_TRUE(panel->AutoOnView->get_activeSelf());
    EXPECT_FALSE(panel->AutoOffView->get_activeSelf());

    // Switches on controls 1, 4, 5, 7 and 9, so the expected string after the credit answer of 0
    // proves that the no-credit layout turned them off again.
    buttons->ApplyState6();
    panel->CreditOut();
    ASSERT_TRUE(RunUntil([&] { return Delivered(6) == 2; }));
    EXPECT_EQ(Data().Credits, 0);
    EXPECT_EQ(Data().BetPerLine, 0);
    EXPECT_EQ(Data().TotalBet, 0);
    EXPECT_EQ(Controls(), "FFFFFFFTF") << "only the credit-in control";

    const std::vector<PeerProcess::Header>& headers = peer.Finish();
    EXPECT_TRUE(peer.Mismatches().empty()) << ::testing::PrintToString(peer.Mismatches());
    // Each pair is a request number and its body, two digits per byte. CreditIn and CreditOut
    // share request 80 and differ in their one byte, 01 and 00. Comparing the whole list also
    // catches an extra request or a changed order.
    const std::vector<std::pair<int32_t, std::string>> sent{
        {80, "01"}, {81, "00010000000000000000"}, {85, "0000000000"}, {85, "0000000000"}, {85, "0000000000"}, {84, "00"}, {80, "00"}};
    EXPECT_EQ(GameRequests(headers), sent) << "auto-spin while the reels run sends nothing";
}
// Needs no server: the inputs are written straight into the shared data and the texts are
// refreshed by a direct call.
TEST_F(BetPanelTableTest, TheTotalBetIsLinesTimesBetPerLineHeldAtTheInt32Bounds)
{
    // 100000 x 100000 is 10,000,000,000, far above the int32 maximum of 2,147,483,647, so the
    // product has to be formed in a wider type and then held at the bound. The negative line count
    // checks the lower bound in the same way.
    const struct
    {
        int32_t lines, bet, total;
    } cases[] = {{9, 10, 90}, {0, 50, 0}, {100000, 100000, INT32_MAX}, {-100000, 100000, INT32_MIN}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.lines) + " x " + std::to_string(c.bet));
        Data().LineCount = c.lines;
        Data().BetPerLine = c.bet;
        panel->UpdateBetTexts();
        EXPECT_EQ(Data().TotalBet, c.total);
        EXPECT_EQ(TextOf(panel->TotalBetText.Get()), std::to_string(c.total));
    }
}
} // namespace
} // namespace SlotMachine
