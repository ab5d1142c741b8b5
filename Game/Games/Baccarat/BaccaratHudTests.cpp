// The table's HUD in the running engine: the result panel of a round end (filled, open for 7 s,
// then the table's cards cleared and the chosen chip lit again), the options hidden by a round
// end, the bet button for the own chair, the notice line, and no listener left once it is gone.
#include <gtest/gtest.h>

#include "Game/Core/Data/UserData.h"
#include "Game/Games/Baccarat/BaccaratChipSelector.h"
#include "Game/Games/Baccarat/BaccaratEvents.h"
#include "Game/Games/Baccarat/BaccaratHud.h"
#include "Game/Games/Baccarat/BaccaratTableView.h"
#include "Game/Games/Baccarat/Testing/BaccaratSceneTest.h"

namespace Baccarat
{
namespace
{
// The chair the test user sits on; kHudChair + 1 serves as somebody else's.
constexpr uint8_t kHudChair = 2;

// Builds a HUD with its result panel, a chip row and a table view, so that a delivered event can
// be followed from the HUD into the other two.
class BaccaratHudTest : public Testing::BaccaratSceneTest
{
protected:
    BaccaratHudTest()
    {
        const sr::Ref<GameCore::UserData> me = sr::New<GameCore::UserData>();
        me->set_ChairId(kHudChair);
        // The current user is shared by the whole process, so the destructor has to set it back to
        // null or this chair would leak into later tests.
        GameCore::CurrentUser::get_Instance()->set_UserData(me);

        KolviEngine::GameObject* hudObject = NewObject("Hud");
        // The notice and the button carry the names that the HUD's Awake looks for, and have to
        // exist below its object before the component is added.
        notice = NewGraphic<KolviEngine::UI::Text>(BaccaratHud::kNoticeName, hudObject).Get();
        button = Child(hudObject, BaccaratHud::kBetButtonName)->AddComponent<KolviEngine::UI::Button>().Get();
        hud = Add<BaccaratHud>(hudObject);
        result = NewObject("Result");
        // Starts hidden, so finding it active later proves that a round end opened it.
        result->SetActive(false);
        const sr::Ref<BaccaratResultPanel> panel = Add<BaccaratResultPanel>(result);
        for (int32_t amount = 0; amount < 8; ++amount)
            panel->AmountTexts->Add(NewGraphic<KolviEngine::UI::Text>("Amount", result));
        panel->ValueText = NewGraphic<KolviEngine::UI::Text>("Value", result);
        panel->SecondValueText = NewGraphic<KolviEngine::UI::Text>("Second", result);
        panel->FirstValueText = NewGraphic<KolviEngine::UI::Text>("First", result);
        resultPanel = panel.Get();
        hud->ResultView = result;
        hud->OptionsPanel = NewObject("Options");

        KolviEngine::GameObject* row = NewObject("Chips");
        // The lights are collected in chip order: highlights[5] belongs to chip 5.
        for (int32_t chip = 0; chip < BaccaratChipSelector::kChipCount; ++chip)
            highlights.push_back(Child(row, ("Chip" + std::to_string(chip) + "Light").c_str()));
        Add<BaccaratChipSelector>(row);
        table = Add<BaccaratTableView>(NewObject("Table"));
        table->CardParent = NewObject("Cards")->get_transform();
    }
    ~BaccaratHudTest() override { GameCore::CurrentUser::get_Instance()->set_UserData(nullptr); }
    static std::string TextOf(KolviEngine::UI::Text* text) { return text->get_text() ? text->get_text()->ToUtf8() : std::string(); }
    static sr::Ref<GameCore::GameEvent> ChairFlag(uint8_t chair) { return sr::New<BaccaratMsg78Event>(BaccaratMsg78{chair, 1}); }
    // Each entry is empty by its second value only. The 7s in the other two fields make sure that
    // emptiness is not judged by them.
    static BaccaratRoundEnd NoHistory()
    {
        BaccaratRoundEnd end{};
        for (BaccaratHistoryEntry& entry : end.History)
            entry = {7, kNoChairEntry, 7};
        return end;
    }

    KolviEngine::UI::Text* notice = nullptr;
    KolviEngine::UI::Button* button = nullptr;
    KolviEngine::GameObject* result = nullptr;
    BaccaratResultPanel* resultPanel = nullptr;
    std::vector<KolviEngine::GameObject*> highlights;
    sr::Ref<BaccaratTableView> table;
};

TEST_F(BaccaratHudTest, ARoundEndShowsTheResultForSevenSecondsThenClearsTheCardsAndLightsTheChipAgain)
{
    // Chip 5 is what CloseResult has to bring back, and the options flag is set so that the round
    // end has something to drop.
    BaccaratTableState::get_Instance().SelectedChip = 5;
    BaccaratTableState::get_Instance().OptionsActive = true;
    // A card on the table, there to be cleared when the result closes.
    Child(table->CardParent->get_gameObject().Get(), "card33");
    BaccaratRoundEnd end = NoHistory();
    // Index 7 is the last of the eight amounts, so the check below covers the far end of the loop.
    end.Amounts[7] = 800;
    end.Values[1] = 42;
    // Entry 0 is the last one the backward search reaches. The fields are first value 4 and second
    // value 9, and the expected texts follow from that.
    end.History[0] = {4, 9, 1};
    Deliver(sr::New<BaccaratRoundEndEvent>(end));
    EXPECT_TRUE(result->get_activeSelf());
    EXPECT_EQ(TextOf((*resultPanel->AmountTexts)[7].Get()), "800");
    EXPECT_EQ(TextOf(resultPanel->ValueText.Get()), "42");
    EXPECT_EQ(TextOf(resultPanel->SecondValueText.Get()), "9") << "entry 0 when no later one holds a result";
    EXPECT_EQ(TextOf(resultPanel->FirstValueText.Get()), "4");
    EXPECT_FALSE(hud->OptionsPanel->get_activeSelf());
    EXPECT_FALSE(BaccaratTableState::get_Instance().OptionsActive);
    for (KolviEngine::GameObject* highlight : highlights)
        EXPECT_FALSE(highlight->get_activeSelf());

    // At 60 frames a second 6.9 s are 414 frames, just short of the 7 s delay. The 12 frames after
    // that make 426, or 7.1 s, just past it.
    RunFrames(int(6.9 * 60));
    EXPECT_TRUE(result->get_activeSelf());
    RunFrames(12);
    EXPECT_FALSE(result->get_activeSelf());
    EXPECT_EQ(table->CardParent->get_childCount(), 0);
    EXPECT_TRUE(highlights[5]->get_activeSelf());
}

TEST_F(BaccaratHudTest, TheLastEntryWithAResultIsTheOneShown)
{
    BaccaratRoundEnd end = NoHistory();
    // A second result in a lower entry: a search from the front would stop at 3 instead of 12.
    end.History[3] = {1, 2, 0};
    end.History[12] = {5, 6, 2};
    EXPECT_EQ(BaccaratResultPanel::LastHistoryIndex(end), 12);
    EXPECT_EQ(BaccaratResultPanel::LastHistoryIndex(NoHistory()), 0);
}

TEST_F(BaccaratHudTest, TheBetButtonShowsForTheOwnChairOnlyAndIsPressableOnlyWhileBetting)
{
    // Hidden first, so that only the handler can make it visible. The other chair's flag comes
    // before the own one, as a button already shown could not prove that it was ignored.
    button->get_gameObject()->SetActive(false);
    Deliver(ChairFlag(kHudChair + 1));
    EXPECT_FALSE(button->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(BaccaratTableState::get_Instance().BetButtonShown);
    Deliver(ChairFlag(kHudChair));
    EXPECT_TRUE(button->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(button->get_interactable()) << "betting is closed";
    EXPECT_TRUE(BaccaratTableState::get_Instance().BetButtonShown);
}

TEST_F(BaccaratHudTest, AnEmptyNoticeReplaysTheLastWording)
{
    hud->ShowNotice("Place your bets");
    // The empty text must replay the notice without wiping the wording of the first call.
    hud->ShowNotice("");
    EXPECT_EQ(TextOf(notice), "Place your bets");
    EXPECT_TRUE(notice->get_gameObject()->get_activeSelf());
}

TEST_F(BaccaratHudTest, OnceTheHudIsGoneNeitherTheChairFlagNorTheRoundEndReachIt)
{
    button->get_gameObject()->SetActive(false);
    // Destroys the object at once rather than at the end of a frame, so OnDestroy has removed the
    // listeners before the next event is delivered.
    KolviEngine::Object::DestroyImmediate(hud->get_gameObject().Get());
    EXPECT_EQ(BaccaratHud::Current(), nullptr);
    Deliver(ChairFlag(kHudChair));
    Deliver(sr::New<BaccaratRoundEndEvent>(NoHistory()));
    // The HUD's chair handler would have set this flag for the own chair, so false shows that it
    // was not reached.
    EXPECT_FALSE(BaccaratTableState::get_Instance().BetButtonShown);
    EXPECT_FALSE(result->get_activeSelf());
}
} // namespace
} // namespace Baccarat
