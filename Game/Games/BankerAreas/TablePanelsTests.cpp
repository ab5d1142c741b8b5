// The banker table's panels and buttons in the running engine: the rate table's eleven numbers,
// the repeat bets refused outside betting and their choices, the bank opened on the stored
// balances, the banker-list hint one pass at a time, the rate table opened only for the own chair
// with its flag, a quick amount that is no number, and the table's quality level on opening and
// leaving through the leave panel.
#include <gtest/gtest.h>

#include "Game/Games/BankerAreas/BankerEvents.h"
#include "Game/Games/BankerAreas/BankerSeat.h"
#include "Game/Games/BankerAreas/TableEventHandlers.h"
#include "Game/Games/BankerAreas/TablePanels.h"
#include "Game/Games/BankerAreas/Testing/BankerSceneTest.h"

namespace BankerAreas
{
namespace
{
// Every test starts with the rate table, the repeat-bets panel and a message view in place. Their
// child objects are made before `Start` is called by hand, under the names the views go by.
class BankerPanelsTest : public Testing::BankerSceneTest
{
protected:
    BankerPanelsTest()
    {
        KolviEngine::GameObject* rateObject = NewObject("Rates");
        // The panel starts hidden, so a test that later finds it active knows that the event
        // opened it.
        NewGraphic<KolviEngine::UI::Image>("Panel", rateObject)->get_gameObject()->SetActive(false);
        KolviEngine::GameObject* grid = Child(rateObject, "Grid");
        for (int32_t index = 0; index < 11; ++index)
            NewGraphic<KolviEngine::UI::Text>(std::to_string(index).c_str(), grid);
        rates = Add<RateTableView>(rateObject);
        rates->Start();
        // The test hands over the grid itself, after `Start`; its own lookups of "0" to "10" go
        // through this same field.
        rates->grid = grid->get_transform();

        KolviEngine::GameObject* repeatObject = NewObject("Repeat");
        KolviEngine::GameObject* root = Child(repeatObject, "Root");
        NewGraphic<KolviEngine::UI::Text>("Caption", root);
        // Two toggles per area, side A first, so area k has `pairs[2k]` and `pairs[2k + 1]`:
        // `pairs[4]` is Pair2A and `pairs[7]` is Pair3B.
        for (size_t area = 0; area < kAreaCount; ++area)
            for (const char* side : {"A", "B"})
                Add<KolviEngine::UI::Toggle>(Child(root, ("Pair" + std::to_string(area) + side).c_str()));
        Add<KolviEngine::UI::Toggle>(Child(root, "Row"));
        root->SetActive(false);
        repeat = Add<RepeatBetsPanel>(repeatObject);
        repeat->Start();
        // Notices end up in this view's text, where the bank test reads the one for a bad quick
        // amount.
        messages = NewTextView<MessageView>("Messages", {MessageView::kTextChild});
    }
    std::string Caption() const { return TextOf(repeat->caption.Get()); }

    sr::Ref<RateTableView> rates;
    sr::Ref<RepeatBetsPanel> repeat;
    sr::Ref<MessageView> messages;
};

TEST_F(BankerPanelsTest, TheRateTableWritesItsElevenNumbers)
{
    TableData::get_Instance().rateTable = std::array<uint8_t, kRateTableLength>{1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 3};
    rates->Refresh();
    std::string shown;
    // Counting by number puts child "10" last, where sorting by name would put it right after "1".
    for (int32_t index = 0; index < 11; ++index)
        shown += TextOf(rates->grid->Find(Text(std::to_string(index).c_str()))->GetComponent<KolviEngine::UI::Text>().Get());
    EXPECT_EQ(shown, "11111112223");
}

TEST_F(BankerPanelsTest, RepeatBetsOutsideBettingAreRefusedAndTheChoicesFollowTheFirstToggles)
{
    PanelButtons::OpenRepeatBets();
    EXPECT_TRUE(repeat->root->get_activeSelf());
    EXPECT_EQ(Caption(), sr::Utf16ToUtf8(TableData::get_Instance().textFifth));
    // The phase is written straight into the store, not through `TablePhase`, so this test needs
    // no phase view. In phase 22 the confirm is refused.
    TableData::get_Instance().phase = 22;
    // One choice is on before the confirm. If the refusal came after collecting, `repeatBets`
    // would hold a 1 for area 0 and the check for zeros would fail.
    repeat->pairs[0]->set_isOn(true);
    TableButtons::ConfirmRepeatBets();
    EXPECT_EQ(Caption(), sr::Utf16ToUtf8(TableData::get_Instance().textRepeatFailed + RepeatBetsPanel::kOnlyWhileBetting));
    EXPECT_EQ(TableData::get_Instance().repeatBets, (std::array<int32_t, kAreaCount>{})) << "nothing collected, nothing sent";

    repeat->pairs[1]->set_isOn(true); // the second of pair 0 is not read
    // `pairs[4]` is the first toggle of area 2 and counts; `pairs[7]` is the second of area 3 and
    // does not. With `pairs[0]` still on from above, the result is 1, 0, 1, 0.
    repeat->pairs[4]->set_isOn(true);
    repeat->pairs[7]->set_isOn(true);
    // Collecting is called directly, because the phase is still 22 and the confirm button would be
    // refused again.
    repeat->CollectChoices();
    EXPECT_EQ(TableData::get_Instance().repeatBets, (std::array<int32_t, kAreaCount>{1, 0, 1, 0}));
    repeat->rowToggle->set_isOn(true);
    TableButtons::ToggleRepeatFlag();
    EXPECT_TRUE(TableData::get_Instance().areaRowToggle);
    TableButtons::CloseRepeatBets();
    EXPECT_FALSE(repeat->root->get_activeSelf());
}

TEST_F(BankerPanelsTest, TheBankOpensOnTheStoredBalancesUnlessBothAreZero)
{
    KolviEngine::GameObject* bankObject = NewObject("Bank");
    KolviEngine::GameObject* root = Child(bankObject, "Root");
    NewGraphic<KolviEngine::UI::Text>("InHand", root);
    NewGraphic<KolviEngine::UI::Text>("InBank", root);
    root->SetActive(false);
    const sr::Ref<BankPanel> bank = Add<BankPanel>(bankObject);
    bank->Start();
    // The user's balances and the table's stored ones differ in every number, so the text shown
    // tells which source was used.
    me->set_Balance(9000);
    me->set_SecondBalance(7000);
    TableData& data = TableData::get_Instance();
    // Only the bank amount is set and the hand amount stays 0. One amount other than zero is
    // enough to keep the stored pair, which gives "0/500".
    data.goldInBank = 500;
    PanelButtons::OpenBank();
    EXPECT_EQ(data.goldInHand, 0);
    EXPECT_EQ(data.goldInBank, 500);
    EXPECT_TRUE(bank->root->get_activeSelf());
    EXPECT_EQ(TextOf(bank->inHandText.Get()) + "/" + TextOf(bank->inBankText.Get()), "0/500");
    // Now both stored amounts are zero, and the panel shows the user's: `Balance` as in hand,
    // `SecondBalance` as in bank.
    data.goldInBank = 0;
    PanelButtons::OpenBank();
    EXPECT_EQ(TextOf(bank->inHandText.Get()) + "/" + TextOf(bank->inBankText.Get()), "9000/7000");
    // The text begins with digits on purpose: reading just the leading 12 would accept it, while
    // the rule wants the whole text to be a number.
    TableButtons::BankQuickAmount(u"12x");
    EXPECT_EQ(TextOf(messages->messageText.Get()), sr::Utf16ToUtf8(TableButtons::kBadQuickAmount));
}

TEST_F(BankerPanelsTest, TheBankerListHintPlaysOnePassAtATime)
{
    KolviEngine::GameObject* object = NewObject("Hint");
    KolviEngine::GameObject* mover = Child(object, "Mover");
    Child(object, "From")->get_transform()->set_position({0, 0, 0});
    Child(object, "To")->get_transform()->set_position({10, 0, 0});
    KolviEngine::GameObject* blink = Child(object, "Blink");
    const sr::Ref<BankerListHint> hint = Add<BankerListHint>(object);
    hint->Start();
    hint->PlayOnce();
    // The second call has to come while the first pass is under way. At 60 frames a second, 30
    // frames are 0.5 s of the 1.25 s pass.
    RunFrames(30);
    hint->PlayOnce();
    // The count covers all tweens of the process. The base fixture killed any leftovers, so 1
    // means that the second call added none.
    EXPECT_EQ(Tweening::TweenManager::ActiveCount(), 1);
    // At 60 frames a second, the 80 frames since the first call make 1.33 s, enough for one pass.
    // A pass restarted at frame 30 would have had only 0.83 s and would not have reached x = 10.
    RunFrames(50);
    EXPECT_FALSE(hint->busy);
    EXPECT_NEAR(mover->get_transform()->get_position().x, 10, 0.01f) << "the first pass was not restarted";
    EXPECT_TRUE(blink->get_activeSelf());
}

TEST_F(BankerPanelsTest, TheRateTableOpensOnlyForTheOwnChairWithItsFlag)
{
    SeatPlayers(100);
    const sr::Ref<TableEventHandlers> handlers = Add<TableEventHandlers>(NewObject("Handlers"));
    handlers->Start();
    // Posts one event, dispatches it at once and returns whether the panel is active. Nothing here
    // hides the panel again, so the refused cases must come before the accepted one.
    const auto deliver = [this](uint8_t chair, uint8_t flag) {
        bus->Post(sr::New<OpenRateTableEvent>(ChairFlagRecord{chair, flag}));
        bus->DispatchOne();
        return rates->panel->get_gameObject()->get_activeSelf();
    };
    EXPECT_FALSE(deliver(3, 1));
    EXPECT_FALSE(deliver(kOwnChair, 0));
    // Chair 200 is refused like the others but also leaves a line in the log. The count of one
    // shows that chair 3, a valid chair of someone else, is refused without that line.
    EXPECT_FALSE(deliver(200, 1));
    EXPECT_EQ(lines.CountContaining("beyond the table"), 1u);
    EXPECT_TRUE(deliver(kOwnChair, 1));
}
TEST_F(BankerPanelsTest, TheTableTakesItsLevelAndMusicAndLeavingTheHallsLevelAndTheLeave)
{
    // Static because the functions registered below are plain function pointers and cannot capture
    // locals. They are cleared so that a repeated run in the same process starts empty.
    static std::vector<int32_t> selected, samples;
    selected.clear();
    samples.clear();
    // The table's level name stands at index 1 and again at 2, so the expected 1 proves that the
    // first match is taken. The hall's level is index 0.
    sr::RegisterInternalCall("KolviEngine.QualitySettings::get_names", +[] {
        const sr::Ref<sr::Array<sr::Ref<sr::String>>> names = sr::Array<sr::Ref<sr::String>>::New(3);
        (*names)[0] = sr::String::FromUtf8(TableStart::kHallLevel);
        (*names)[1] = sr::String::FromUtf8(TableStart::kTableLevel);
        (*names)[2] = sr::String::FromUtf8(TableStart::kTableLevel);
        return sr::Autorelease(names);
    });
    sr::RegisterInternalCall("KolviEngine.QualitySettings::SetQualityLevel", +[](int32_t level, bool) { selected.push_back(level); });
    sr::RegisterInternalCall("KolviEngine.QualitySettings::set_antiAliasing", +[](int32_t count) { samples.push_back(count); });
    int leaves = 0;
    const sr::Ref<GameCore::EventCallback> count =
        GameCore::EventCallback::FromLambda([&leaves](sr::Ref<GameCore::GameEvent>) { ++leaves; });
    bus->AddPersistentListener(GameCore::EventKey(GameCore::EventId::LeaveGame).Get(), count.Get());

    TableStart::Run();
    EXPECT_EQ(selected, std::vector<int32_t>{1}) << "the first level of the name";
    EXPECT_EQ(samples, std::vector<int32_t>{2}) << "two samples on the phone player, which this build reports";
    TableStart::SetQuality("none", true);
    EXPECT_EQ(selected.size(), 1u) << "no level of the name: nothing changes";
    KolviEngine::GameObject* leaveObject = NewObject("LeavePanel");
    KolviEngine::GameObject* leavePanel = Child(leaveObject, "Panel");
    leavePanel->SetActive(false);
    Add<TogglePanel>(leaveObject)->Start();
    PanelButtons::OpenLeavePanel();
    EXPECT_TRUE(leavePanel->get_activeSelf());
    TableButtons::Leave();
    EXPECT_FALSE(leavePanel->get_activeSelf());
    // The panel closes at once, but the results of leaving are checked only after the queue is
    // empty. The loop repeats `Update` for as long as events remain, including those added while
    // dispatching.
    while (bus->QueuedCount() > 0)
        bus->Update();
    EXPECT_EQ(selected, (std::vector<int32_t>{1, 0}));
    EXPECT_EQ(samples.size(), 1u) << "leaving asks for no samples";
    EXPECT_EQ(leaves, 1);
}
} // namespace
} // namespace BankerAreas
