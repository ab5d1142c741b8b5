// The banker table's bets in the running engine: the chip highlights, the gold check and the
// banker's refusal of a touch, the own and total texts of an answer, another player's answer, the
// option toggle's row, the chips flying onto their spots, the areas cleared but for their kept
// children, and the answers the table drops.
#include <gtest/gtest.h>

#include "Game/Games/BankerAreas/BetViews.h"
#include "Game/Games/BankerAreas/OwnInfo.h"
#include "Game/Games/BankerAreas/Testing/BankerSceneTest.h"

namespace BankerAreas
{
namespace
{
// Builds a scene with the views a bet answer looks up, so that TakeAnswer can be followed from the
// record to the texts, the gold and the chips.
class BankerBetViewsTest : public Testing::BankerSceneTest
{
protected:
    BankerBetViewsTest()
    {
        // A fresh model for each test: counts and last values left by an earlier one would spoil
        // checks such as the empty chip counts.
        BetDisplayModel::StoreInstance(std::make_unique<BetDisplayModel>());
        KolviEngine::GameObject* highlightsObject = NewObject("Highlights");
        for (size_t kind = 0; kind < kChipCount; ++kind)
            Child(highlightsObject, ("Highlight" + std::to_string(kind)).c_str());
        highlights = Add<ChipHighlight>(highlightsObject);
        highlights->Start();

        KolviEngine::GameObject* textsObject = NewObject("AreaTexts");
        for (size_t area = 0; area < kAreaCount; ++area)
        {
            KolviEngine::GameObject* areaObject = Child(textsObject, ("Area" + std::to_string(area)).c_str());
            NewGraphic<KolviEngine::UI::Text>("Value", Child(areaObject, "Own"));
            NewGraphic<KolviEngine::UI::Text>("Value", Child(areaObject, "Total"));
        }
        texts = Add<AreaBetTexts>(textsObject);
        texts->Start();

        own = NewTextView<OwnInfoPanel>("OwnInfo", {"Name", "Score", "Gold"});
        // The starting point for the shown gold: an own bet of 100 must bring it to 4900.
        own->SetGold(5000);
        messages = NewTextView<MessageView>("Messages", {MessageView::kTextChild});

        KolviEngine::GameObject* layerObject = NewObject("ChipLayer");
        for (size_t kind = 0; kind < kChipCount; ++kind)
        {
            KolviEngine::GameObject* chip = Child(layerObject, ("Chip" + std::to_string(kind)).c_str());
            // The mark and the template are both off, so a visible chip or mark must have been
            // switched on by Fly.
            Child(chip, ChipLayer::kOwnMarkChild)->SetActive(false);
            chip->SetActive(false);
        }
        for (size_t area = 0; area < kAreaCount; ++area)
        {
            KolviEngine::GameObject* holder = Child(layerObject, ("Area" + std::to_string(area)).c_str());
            // Every slot gets its own place, x from the area and z from the kind: area 2 with kind
            // 2 lies at (20, 0, 2). A chip on the wrong slot is then noticed.
            for (size_t kind = 0; kind < kChipCount; ++kind)
                Child(holder, ("Slot" + std::to_string(kind)).c_str())
                    ->get_transform()
                    ->set_localPosition({float(10 * area), 0, float(kind)});
            Child(holder, "Decor");
            Child(layerObject, ("Fly" + std::to_string(area)).c_str())->get_transform()->set_localPosition({float(area), 5, 0});
            // The starts lie far from the slots, whose x runs from 0 to 30, so a chip that never
            // moved cannot pass for a landed one.
            Child(layerObject, ("Start" + std::to_string(area)).c_str())->get_transform()->set_localPosition({-50, 0, 0});
        }
        // The chips' parent has to be there before Start below, since Fly creates nothing without
        // it.
        Child(layerObject, "Chips");
        chips = Add<ChipLayer>(layerObject);
        chips->Start();

        TableData& data = TableData::get_Instance();
        data.chipValues = std::array<int64_t, kChipCount>{100, 1000, 10000, 100000, 1000000, 10000000};
        data.phase = 21;
    }
    static PlaceBetRecord Answer(uint8_t chair, int32_t area, int32_t amount, std::array<int64_t, 5> sums, std::array<int64_t, 4> rowA,
                                 std::array<int64_t, 4> rowB = {})
    {
        // The chip index stays 0, which is in range, so whether an answer passes depends on the
        // area and amount given. The gold of 4321 differs from the shown 5000 to tell the stored
        // value from the shown one.
        PlaceBetRecord record{};
        record.chair = chair;
        record.area = area;
        record.chipAmount = amount;
        record.myGold = 4321;
        record.roundValue = 9;
        for (size_t i = 0; i < 5; ++i)
            record.areaSums[i] = sums[i];
        for (size_t i = 0; i < 4; ++i)
        {
            record.areaValuesA[i] = rowA[i];
            record.areaValuesB[i] = rowB[i];
        }
        return record;
    }
    // Each area's shown own or total text, "-" while its parent is hidden.
    std::vector<std::string> Shown(bool ownTexts) const
    {
        std::vector<std::string> shown;
        for (size_t area = 0; area < kAreaCount; ++area)
        {
            KolviEngine::UI::Text* text = (ownTexts ? texts->ownText : texts->totalText)[area].Get();
            // A hidden parent gives "-" and a visible but empty text gives "", so the two states
            // can be told apart.
            shown.push_back(text->get_transform()->get_parent()->get_gameObject()->get_activeSelf() ? TextOf(text) : "-");
        }
        return shown;
    }
    std::vector<bool> Highlighted() const
    {
        std::vector<bool> lit;
        for (const sr::Ref<KolviEngine::GameObject>& highlight : highlights->highlights)
            lit.push_back(highlight->get_activeSelf());
        return lit;
    }
    int32_t ChipsUnder(size_t area) const
    {
        int32_t count = 0;
        // The layer keeps no holder, so it is reached through the area's first slot, as ClearAreas
        // does.
        const sr::Ref<KolviEngine::Transform> holder = chips->areaSlots[area * kChipCount]->get_parent();
        // Only names that begin with "Chip" count, which leaves out the slots and the decoration.
        for (int32_t child = 0; child < holder->get_childCount(); ++child)
            count += holder->GetChild(child)->get_name()->ToUtf8().find("Chip") == 0 ? 1 : 0;
        return count;
    }

    sr::Ref<ChipHighlight> highlights;
    sr::Ref<AreaBetTexts> texts;
    sr::Ref<OwnInfoPanel> own;
    sr::Ref<MessageView> messages;
    sr::Ref<ChipLayer> chips;
};

TEST_F(BankerBetViewsTest, AChipLightsItsHighlightOnlyAndAnIndexOutsideIsALine)
{
    ChipSelector::Select(3);
    EXPECT_EQ(TableData::get_Instance().chipIndex, 3);
    EXPECT_EQ(Highlighted(), (std::vector<bool>{false, false, false, true, false, false}));
    ChipSelector::Select(0);
    EXPECT_EQ(Highlighted(), (std::vector<bool>{true, false, false, false, false, false}));
    // 6 and -1 are the nearest indices outside 0 to 5. Each must log a line and leave chip 0
    // selected.
    ChipSelector::Select(6);
    ChipSelector::Select(-1);
    EXPECT_EQ(TableData::get_Instance().chipIndex, 0);
    EXPECT_EQ(lines.CountContaining("no chip"), 2u);
}

TEST_F(BankerBetViewsTest, AnOwnAnswerShowsItsPositiveAreasAndLowersTheShownGold)
{
    SeatPlayers(5000);
    // The sums put 500 on area 1 and repeat it as the total in the fifth place; the second list is
    // everyone's total per area.
    ASSERT_TRUE(BetDisplayModel::get_Instance().TakeAnswer(Answer(kOwnChair, 1, 100, {0, 500, 0, 0, 500}, {0, 700, 0, 300})));
    EXPECT_EQ(Shown(true), (std::vector<std::string>{"-", "500", "-", "-"}));
    EXPECT_EQ(Shown(false), (std::vector<std::string>{"-", "700", "-", "300"}));
    const TableData& data = TableData::get_Instance();
    EXPECT_EQ(data.ownBetSum, 500);
    EXPECT_EQ(data.myGold, 4321);
    EXPECT_EQ(data.roundValue, 9);
    // 5000 less the chip of 100, and not the 4321 of the record: the shown and the stored gold
    // change separately.
    EXPECT_EQ(TextOf(own->goldText.Get()), "4900");
    for (size_t area = 0; area < kAreaCount; ++area)
        EXPECT_TRUE(texts->areaObject[area]->get_activeSelf());

    // Another player's answer: the totals only.
    ASSERT_TRUE(BetDisplayModel::get_Instance().TakeAnswer(Answer(2, 3, 1000, {9, 9, 9, 9, 9}, {100, 700, 0, 1300})));
    // The nines passed as sums must appear nowhere, because chair 2 is not the own chair.
    EXPECT_EQ(Shown(true), (std::vector<std::string>{"-", "500", "-", "-"}));
    EXPECT_EQ(Shown(false), (std::vector<std::string>{"100", "700", "-", "1300"}));
    EXPECT_EQ(data.ownBetSum, 500);
    EXPECT_EQ(TextOf(own->goldText.Get()), "4900");

    texts->Clear();
    EXPECT_EQ(Shown(true), (std::vector<std::string>(4, "-")));
    EXPECT_EQ(Shown(false), (std::vector<std::string>(4, "-")));
    // Clear hides the area itself too, not only the parents of its two texts.
    EXPECT_FALSE(texts->areaObject[0]->get_activeSelf());
}

TEST_F(BankerBetViewsTest, TheOptionToggleChoosesTheRowOfTheNextAnswers)
{
    SeatPlayers(5000);
    BetDisplayModel::get_Instance().TakeAnswer(Answer(2, 0, 100, {}, {1, 2, 3, 4}, {5, 6, 7, 8}));
    // The toggle is read while an answer is handled, so switching it changes nothing on view until
    // the next one arrives.
    TableData::get_Instance().areaRowToggle = true;
    EXPECT_EQ(Shown(false), (std::vector<std::string>{"1", "2", "3", "4"})) << "shown texts stay";
    BetDisplayModel::get_Instance().TakeAnswer(Answer(2, 0, 100, {}, {1, 2, 3, 4}, {5, 6, 7, 8}));
    EXPECT_EQ(Shown(false), (std::vector<std::string>{"5", "6", "7", "8"}));
}

TEST_F(BankerBetViewsTest, ChipsFlyToTheirSpotAndTheAreasClearButTheirKeptChildren)
{
    SeatPlayers(5000);
    BetDisplayModel& model = BetDisplayModel::get_Instance();
    // An own chip and another player's chip go to the same slot, covering both starting branches
    // of Fly; the third chip goes to another area and kind.
    model.TakeAnswer(Answer(kOwnChair, 2, 10000, {}, {}));
    model.TakeAnswer(Answer(3, 2, 10000, {}, {}));
    model.TakeAnswer(Answer(3, 0, 10000000, {}, {}));
    // Checked before any frame runs, since chips are counted when they set off and not when they
    // land.
    EXPECT_EQ(model.chipCounts[2][2], 2);
    EXPECT_EQ(model.chipCounts[0][5], 1);
    EXPECT_EQ(model.lastKind, 5);
    EXPECT_EQ(model.lastArea, 0);
    // The frames have to cover both legs of the flight, 0.5 + 0.3 = 0.8 seconds, before the chips
    // hang under their areas.
    RunFrames(60);
    EXPECT_EQ(ChipsUnder(2), 2);
    EXPECT_EQ(ChipsUnder(0), 1);
    const sr::Ref<KolviEngine::Transform> holder = chips->areaSlots[2 * kChipCount]->get_parent();
    for (int32_t child = 0; child < holder->get_childCount(); ++child)
    {
        const sr::Ref<KolviEngine::Transform> item = holder->GetChild(child);
        if (item->get_name()->ToUtf8().find("Chip") != 0)
            continue;
        const KolviEngine::Vector3 at = item->get_localPosition();
        // The slot is at x 20 and z 2. The scatter reaches 0.3 either way in x but -0.2 to 0.1 in
        // z, and 0.01 is added for rounding.
        EXPECT_GE(at.x, 20 - 0.31f);
        EXPECT_LE(at.x, 20 + 0.31f);
        EXPECT_GE(at.z, 2 - 0.21f);
        EXPECT_LE(at.z, 2 + 0.11f);
    }
    chips->ClearAreas();
    // A destroyed object may stay in the hierarchy until the frame ends, so one frame runs before
    // counting.
    RunFrames(1);
    EXPECT_EQ(ChipsUnder(2), 0);
    EXPECT_EQ(ChipsUnder(0), 0);
    // Six slots and one decoration make 7 children.
    EXPECT_EQ(holder->get_childCount(), int32_t(kChipCount) + 1) << "the spots and the decoration stay";
}

TEST_F(BankerBetViewsTest, BadAnswersAreOneLineEachAndChangeNothing)
{
    SeatPlayers(5000);
    // Each record is wrong in a single field. The rest is a valid own bet with positive sums, so
    // an answer let through would change the texts and the gold.
    PlaceBetRecord badArea = Answer(kOwnChair, 9, 100, {100, 0, 0, 0, 100}, {100, 0, 0, 0});
    PlaceBetRecord badChip = Answer(kOwnChair, 1, 100, {100, 0, 0, 0, 100}, {100, 0, 0, 0});
    badChip.chipIndex = 7;
    PlaceBetRecord badAmount = Answer(kOwnChair, 1, 250, {100, 0, 0, 0, 100}, {100, 0, 0, 0});
    for (const PlaceBetRecord& record : {badArea, badChip, badAmount})
        EXPECT_FALSE(BetDisplayModel::get_Instance().TakeAnswer(record));
    EXPECT_EQ(lines.CountContaining("is dropped"), 3u);
    // Empty rather than "-": the parents are still visible, which shows that Update did not run,
    // as it would have hidden the areas without a value.
    EXPECT_EQ(Shown(true), (std::vector<std::string>(4, ""))) << "the texts as the scene made them";
    EXPECT_EQ(Shown(false), (std::vector<std::string>(4, "")));
    EXPECT_TRUE(BetDisplayModel::get_Instance().chipCounts.empty());
    EXPECT_EQ(TableData::get_Instance().ownBetSum, 0);
    // The records carry 4321, so 0 shows that the gold was not stored before the checks.
    EXPECT_EQ(TableData::get_Instance().myGold, 0);
    EXPECT_EQ(TextOf(own->goldText.Get()), "5000");
}

// A chip's button selects its chip when clicked; an area's button touches its area.
TEST_F(BankerBetViewsTest, TheChipAndAreaButtonsSelectAndTouchWhenClicked)
{
    KolviEngine::GameObject* chipObject = NewObject("Chip4");
    // The Button has to be on the object before Start, which binds the click to Press.
    const sr::Ref<KolviEngine::UI::Button> chipButton = chipObject->AddComponent<KolviEngine::UI::Button>();
    const sr::Ref<ChipButton> chip = Add<ChipButton>(chipObject);
    chip->index = 4;
    chip->Start();
    chipButton->get_onClick()->Invoke();
    EXPECT_EQ(TableData::get_Instance().chipIndex, 4);
    EXPECT_EQ(Highlighted(), (std::vector<bool>{false, false, false, false, true, false}));

    KolviEngine::GameObject* areaObject = NewObject("Area2Button");
    Child(areaObject, "Marker");
    const sr::Ref<KolviEngine::UI::Button> areaButton = areaObject->AddComponent<KolviEngine::UI::Button>();
    const sr::Ref<AreaBetButton> area = Add<AreaBetButton>(areaObject);
    area->area = 2;
    area->Start();
    TableData::get_Instance().phase = 21;
    // With no gold the press stops at the gold check, so its message proves that the click reached
    // Bet without a request being sent.
    TableData::get_Instance().myGold = 0;
    areaButton->get_onClick()->Invoke();
    EXPECT_EQ(TextOf(messages->messageText.Get()), sr::Utf16ToUtf8(AreaBetButton::kNotEnoughGold)) << "the touch ran";
}

TEST_F(BankerBetViewsTest, TouchesOutsideBettingByTheBankerOrShortOfGoldSendNothing)
{
    SeatPlayers(5000);
    KolviEngine::GameObject* buttonObject = NewObject("Area1Button");
    Child(buttonObject, "Marker");
    const sr::Ref<AreaBetButton> button = Add<AreaBetButton>(buttonObject);
    button->Start();
    button->area = 1;
    TableData& data = TableData::get_Instance();
    // Chip 2 is worth 10000, so 9999 is one short.
    data.chipIndex = 2;
    data.myGold = 9999;
    // 20 and 22 are the direct neighbours of the betting phase. The gold is short as well, so a
    // phase wrongly let through would leave a message.
    for (const int32_t phase : {0, 20, 22, 23})
    {
        data.phase = phase;
        button->OnTouch();
    }
    EXPECT_EQ(TextOf(messages->messageText.Get()), "") << "no message outside betting";
    data.phase = 21;
    button->OnTouch();
    EXPECT_EQ(TextOf(messages->messageText.Get()), sr::Utf16ToUtf8(AreaBetButton::kNotEnoughGold));
    // The gold is still short, so the banker's message also shows that the banker check comes
    // before the gold check.
    data.bankerChair = kOwnChair;
    button->OnTouch();
    EXPECT_EQ(TextOf(messages->messageText.Get()), sr::Utf16ToUtf8(AreaBetButton::kBankerNoBet));
}
} // namespace
} // namespace BankerAreas
