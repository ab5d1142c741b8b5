// The deal's plan, and the round's outcome views in the running engine: the rank label of each
// code (the top rank with its special mark, a code below 1000 one line and no label), the rank
// voice, the win marks only for won areas, and everything hidden again with the fifth cards
// forgotten.
#include <gtest/gtest.h>

#include "Game/Games/BankerAreas/BankerEvents.h"
#include "Game/Games/BankerAreas/HandRanks.h"
#include "Game/Games/BankerAreas/TableEventHandlers.h"
#include "Game/Games/BankerAreas/Testing/BankerSceneTest.h"

namespace BankerAreas
{
namespace
{
// Builds by hand the small scene the views need: the resources with one sprite and one voice per
// rank index, the rank labels and the win marks. The fixture is constructed anew for each test, so
// the views begin undrawn and hidden every time.
class BankerHandRanksTest : public Testing::BankerSceneTest
{
protected:
    BankerHandRanksTest()
    {
        // A fresh model replaces the shared one, so cards and codes stored by an earlier test
        // don't carry over.
        RoundResult::StoreInstance(std::make_unique<RoundResult>());
        const sr::Ref<TableResources> resources = Add<TableResources>(NewObject("Resources"));
        // Runs up to and including kTopIndex, which makes 11 entries. With one fewer, index 10
        // would fail the view's count check and the top rank would get no picture or voice. Each
        // index has its own sprite so that Labels can tell them apart, while the voices share one
        // clip and can only be counted.
        for (int32_t index = 0; index <= HandRankView::kTopIndex; ++index)
        {
            labels.push_back(KolviEngine::UI::Testing::NewSprite(4, 4, 100));
            resources->rankSprites->Add(labels.back());
            resources->rankVoices->Add(sr::Ref<KolviEngine::AudioClip>(clip));
        }
        // The names must match the paths HandRankView::Start looks up, and the children must exist
        // before it runs, as it looks for them only once.
        KolviEngine::GameObject* object = NewObject("Ranks");
        KolviEngine::GameObject* root = Child(object, "Root");
        for (size_t hand = 0; hand < kHandCount; ++hand)
        {
            const std::string name = "Hand" + std::to_string(hand);
            KolviEngine::GameObject* label = Child(root, name.c_str());
            // Labels, special marks and root all start inactive, so one found active later was
            // turned on by the view.
            label->SetActive(false);
            NewGraphic<KolviEngine::UI::Image>("Image", label);
            Child(root, (name + "Top").c_str())->SetActive(false);
        }
        root->SetActive(false);
        ranks = Add<HandRankView>(object);
        ranks->Start();
        KolviEngine::GameObject* marksObject = NewObject("Marks");
        for (size_t area = 0; area < kAreaCount; ++area)
            Child(marksObject, ("Mark" + std::to_string(area)).c_str())->SetActive(false);
        marks = Add<AreaWinMarks>(marksObject);
        marks->Start();
    }
    // The label index each hand's image shows, -1 for none.
    std::vector<int32_t> Labels() const
    {
        std::vector<int32_t> shown;
        for (size_t hand = 0; hand < kHandCount; ++hand)
        {
            // Sprites are compared by identity. An image with no sprite, or with one outside the
            // list, stays at -1.
            int32_t found = -1;
            for (size_t index = 0; index < labels.size(); ++index)
                if (ranks->images[hand]->get_sprite().Get() == labels[index].Get())
                    found = int32_t(index);
            shown.push_back(found);
        }
        return shown;
    }

    sr::Vector<sr::Ref<KolviEngine::Sprite>> labels;
    sr::Ref<HandRankView> ranks;
    sr::Ref<AreaWinMarks> marks;
};

// Follows the codes through the whole chain: the bare mapping, then the model to the view's
// pictures, then the reveal hand by hand, then hiding.
TEST_F(BankerHandRanksTest, EachCodeShowsItsLabelAndTheTopRankItsMark)
{
    // The pairs sit on the edges: 1000 is the first code with a label, 999 the last without, 1010
    // reaches the top index exactly and 1015 is capped to it.
    const std::pair<int32_t, std::optional<int32_t>> codes[] = {{1000, 0}, {1003, 3}, {1010, 10}, {1015, 10}, {999, std::nullopt}, {-5, std::nullopt}};
    for (const auto& [code, index] : codes)
        EXPECT_EQ(HandRankView::RankIndex(code), index) << code;

    SendCardsRecord record{};
    const int32_t handCodes[kHandCount] = {1003, 1010, 999, 1000, 1012};
    // Written at the same offset and with the same byte count that RoundResult::Set reads.
    std::memcpy(reinterpret_cast<uint8_t*>(&record) + offsetof(SendCardsRecord, handValuesA), handCodes, sizeof(handCodes));
    RoundResult::get_Instance().Set(record);
    RoundResult::get_Instance().ShowRanks();
    EXPECT_TRUE(ranks->root->get_activeSelf());
    EXPECT_EQ(Labels(), (std::vector<int32_t>{3, 10, -1, 0, 10}));
    // Only hand 2 has a code below 1000, so SetRanks writes the line exactly once.
    EXPECT_EQ(lines.CountContaining("rank code 999, no label"), 1u);
    for (size_t hand = 0; hand < kHandCount; ++hand)
        EXPECT_FALSE(ranks->labels[hand]->get_activeSelf()) << "labels show only at the reveal";

    Plays();
    for (int32_t hand = 0; hand < int32_t(kHandCount); ++hand)
    {
        ranks->ShowRank(hand);
        ranks->PlayRankVoice(hand);
    }
    // Five hands are asked and hand 2, with code 999, has no index, which leaves four voices.
    EXPECT_EQ(Plays(), 4u) << "no voice for the hand without a label";
    const std::vector<bool> shownLabels{true, true, false, true, true};
    // Hands 1 and 4 hold 1010 and 1012; both map to index 10, so both get the special mark.
    const std::vector<bool> shownTops{false, true, false, false, true};
    for (size_t hand = 0; hand < kHandCount; ++hand)
    {
        EXPECT_EQ(ranks->labels[hand]->get_activeSelf(), shownLabels[hand]) << hand;
        EXPECT_EQ(ranks->specials[hand]->get_activeSelf(), shownTops[hand]) << hand;
    }

    // Any reference serves as the entry: it only makes the container non-empty, so that HideAll
    // emptying it can be seen.
    TableData::get_Instance().fifthCards[2] = ranks->get_transform();
    ranks->HideAll();
    EXPECT_FALSE(ranks->root->get_activeSelf());
    EXPECT_FALSE(ranks->labels[0]->get_activeSelf());
    EXPECT_FALSE(ranks->specials[1]->get_activeSelf());
    EXPECT_TRUE(TableData::get_Instance().fifthCards.empty());
}

TEST(BankerDealPlanTest, FromHandThreeTheSlotsGoRoundRobinAndTheFifthCardsComeLater)
{
    std::array<uint8_t, kHandCount * 5> cards{};
    // Values 1 to 25 are all different, so a card taken from the wrong hand or slot would show up.
    for (size_t index = 0; index < cards.size(); ++index)
        cards[index] = uint8_t(index + 1);
    const std::array<DealtCardPlan, kHandCount * 5> plan = RoundResult::DealPlan(cards, 3);
    std::vector<int32_t> firstSlot;
    for (size_t i = 0; i < kHandCount; ++i)
    {
        EXPECT_EQ(plan[i].slot, 0);
        firstSlot.push_back(plan[i].hand);
    }
    EXPECT_EQ(firstSlot, (std::vector<int32_t>{3, 4, 0, 1, 2}));
    for (const DealtCardPlan& card : plan)
    {
        EXPECT_EQ(card.card, cards[size_t(card.hand) * 5 + size_t(card.slot)]);
        // The pointer difference is the entry's position in the plan, so this checks that the plan
        // is sorted by deal order.
        EXPECT_EQ(&card - plan.data(), card.order);
    }
    EXPECT_FLOAT_EQ(plan[19].delay, 2.85f);
    std::vector<std::pair<int32_t, float>> fifths;
    for (size_t i = 20; i < plan.size(); ++i)
    {
        EXPECT_EQ(plan[i].slot, 4);
        fifths.emplace_back(plan[i].hand, plan[i].delay);
    }
    // These delays are multiples of 0.5, which a float holds exactly, so plain equality works
    // here; 2.85 above needs the tolerant comparison.
    EXPECT_EQ(fifths, (std::vector<std::pair<int32_t, float>>{{3, 3.5f}, {4, 4.0f}, {0, 4.5f}, {1, 5.0f}, {2, 5.5f}}));
    EXPECT_EQ(RoundResult::RevealOrder(3), (std::array<int32_t, kHandCount>{3, 4, 0, 1, 2}));
    EXPECT_EQ(RoundResult::RevealOrder(0), (std::array<int32_t, kHandCount>{0, 1, 2, 3, 4}));
    // The wrap of -2 to hand 3 comes from DealStartArrow::HandOf; DealPlan itself only wraps
    // upwards from 4 to 0.
    EXPECT_EQ(RoundResult::DealPlan(cards, -2)[0].hand, 3) << "a negative start is taken as the deal start's hand";
}

TEST_F(BankerHandRanksTest, OnlyWonAreasShowTheirMark)
{
    // Covers both kinds of not won, 0 and -1, and a win larger than 1. The comparison with zero is
    // made by the caller, as SetMark takes only a yes or no.
    const int32_t results[kAreaCount] = {1, 0, -1, 7};
    for (int32_t area = 0; area < int32_t(kAreaCount); ++area)
        marks->SetMark(area, results[area] > 0);
    std::vector<bool> shown;
    for (const sr::Ref<KolviEngine::GameObject>& mark : marks->marks)
        shown.push_back(mark->get_activeSelf());
    EXPECT_EQ(shown, (std::vector<bool>{true, false, false, true}));
}

// Takes the route through the event bus instead of calling the model directly, so it also covers
// what TableEventHandlers does with the two events.
TEST_F(BankerHandRanksTest, TheCardsEventStoresTheRoundAndTheEndHidesTheLabels)
{
    const sr::Ref<TableEventHandlers> handlers = Add<TableEventHandlers>(NewObject("Handlers"));
    handlers->Start();
    SendCardsRecord record{};
    // The first and the last of the 25 cards are set, so a copy that stops short or starts at the
    // wrong byte would be noticed.
    record.cards[0] = 13;
    record.cards[24] = 79;
    const int32_t handCodes[kHandCount] = {1001, 1002, 1003, 1004, 1005};
    std::memcpy(reinterpret_cast<uint8_t*>(&record) + offsetof(SendCardsRecord, handValuesA), handCodes, sizeof(handCodes));
    const int32_t areas[kAreaCount] = {1, -1, 1, -1};
    std::memcpy(reinterpret_cast<uint8_t*>(&record) + offsetof(SendCardsRecord, areaNumbers), areas, sizeof(areas));
    bus->Post(sr::New<SendCardsEvent>(record));
    // One event is dispatched at a time, so the checks below see the state after the cards and
    // before the round's end.
    bus->DispatchOne();
    const RoundResult& round = RoundResult::get_Instance();
    EXPECT_EQ(round.cards[0], 13);
    EXPECT_EQ(round.cards[24], 79);
    EXPECT_EQ(round.areaResults, (std::array<int32_t, kAreaCount>{1, -1, 1, -1}));
    EXPECT_EQ(Labels(), (std::vector<int32_t>{1, 2, 3, 4, 5}));
    // The same number as the table status under which GameController reads a scene as
    // SceneDealEvent.
    EXPECT_EQ(TableData::get_Instance().phase, 22);
    bus->Post(sr::New<GameEndEvent>(GameEndRecord{}));
    bus->DispatchOne();
    // Among the view's methods only HideAll turns the root off, so this shows that the end event
    // reached it.
    EXPECT_FALSE(ranks->root->get_activeSelf());
}
} // namespace
} // namespace BankerAreas
