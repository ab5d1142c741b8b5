// The banker table's deal in the running engine: round-robin from the start hand, the first four
// slots 0.15 s apart and the fifth cards from 3.5 s, each card on its hand's row; the reveal from the
// card of order 24, one hand a second from 12 s, labels 1.2 s later and the marks of won areas at
// 19.5 s; the face cells of the card bytes; a byte of no card dealt face down and never turned.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Game/Games/BankerAreas/BankerEvents.h"
#include "Game/Games/BankerAreas/BankerSeat.h"
#include "Game/Games/BankerAreas/CardTable.h"
#include "Game/Games/BankerAreas/HandRanks.h"
#include "Game/Games/BankerAreas/History.h"
#include "Game/Games/BankerAreas/OwnInfo.h"
#include "Game/Games/BankerAreas/TableEventHandlers.h"
#include "Game/Games/BankerAreas/TablePhase.h"
#include "Game/Games/BankerAreas/Testing/BankerSceneTest.h"

namespace BankerAreas
{
namespace
{
// Builds the table, the rank labels and the area marks by hand and drives the engine in fixed
// steps of 0.01 s, so that the tests can check states at exact times after a deal.
class CardTableTest : public Testing::BankerSceneTest
{
protected:
    static constexpr double kStep = 0.01;

    CardTableTest()
    {
        // A new result for each test keeps the cards and area results of an earlier one out.
        RoundResult::StoreInstance(std::make_unique<RoundResult>());
        const sr::Ref<TableResources> resources = Add<TableResources>(NewObject("Resources"));
        // The bound is inclusive: there is one sprite and one voice for each index from 0 to
        // kTopIndex.
        for (int32_t index = 0; index <= HandRankView::kTopIndex; ++index)
        {
            resources->rankSprites->Add(KolviEngine::UI::Testing::NewSprite(4, 4, 100));
            resources->rankVoices->Add(sr::Ref<KolviEngine::AudioClip>(clip));
        }
        KolviEngine::GameObject* rankObject = NewObject("Ranks");
        KolviEngine::GameObject* root = Child(rankObject, "Root");
        for (size_t hand = 0; hand < kHandCount; ++hand)
        {
            const std::string name = "Hand" + std::to_string(hand);
            KolviEngine::GameObject* label = Child(root, name.c_str());
            // Labels and top marks start inactive, so an active one proves that its rank was
            // shown. They must exist before the view's Start below.
            label->SetActive(false);
            NewGraphic<KolviEngine::UI::Image>("Image", label);
            Child(root, (name + "Top").c_str())->SetActive(false);
        }
        ranks = Add<HandRankView>(rankObject);
        ranks->Start();
        KolviEngine::GameObject* markObject = NewObject("Marks");
        for (size_t area = 0; area < kAreaCount; ++area)
            Child(markObject, ("Mark" + std::to_string(area)).c_str())->SetActive(false);
        marks = Add<AreaWinMarks>(markObject);
        marks->Start();

        KolviEngine::GameObject* tableObject = NewObject("Cards");
        for (size_t row = 0; row < kHandCount; ++row)
        {
            const std::string name = CardTable::kRowNames[row];
            KolviEngine::GameObject* rowObject = Child(tableObject, name.c_str());
            // Each anchor gets a position of its own, x from its slot and z from its row, so a
            // card on the wrong anchor shows. Hand 0, slot 2 is at (3, 0, 4).
            for (int32_t slot = 1; slot <= 5; ++slot)
                Child(rowObject, (name + std::to_string(slot)).c_str())->get_transform()->set_localPosition({float(slot), 0, float(row)});
        }
        // Both points are needed for the flight; without them FlyIn would land the card at once
        // and the timing checks would fail or prove nothing.
        Child(tableObject, CardTable::kDeck)->get_transform()->set_position({0, 5, 10});
        Child(tableObject, CardTable::kHandOver)->get_transform()->set_position({0, 3, 5});
        table = Add<CardTable>(tableObject);
        table->Start();
        // Each card's prefab: a card with its model child, named by its path's last part.
        table->spawner = [this](const std::string& path, KolviEngine::Transform* parent) {
            // The paths are kept in call order, so index i is the card of order i and the size is
            // the number of cards made.
            spawned.push_back(path);
            KolviEngine::GameObject* made = NewObject(path.substr(path.rfind('/') + 1).c_str(), parent->get_gameObject().Get());
            Child(made, DealtCard::kModelChild);
            // Made inactive on purpose: the card must be switched on by PlaceCard.
            made->SetActive(false);
            // No PeelCardHolder is added, so the tests see the card's own state and rotation,
            // while the mesh and the peel stay out of it.
            Add<DealtCard>(made);
            return sr::Ref<KolviEngine::GameObject>(made);
        };
    }
    // Runs the frames until the seconds since the deal began.
    void RunUntil(double seconds)
    {
        // Rounded, because a quotient such as (3.0 - 2.9) / 0.01 need not come out as exactly 10
        // and cutting it off could lose a frame. The target must not lie before elapsed.
        const int frames = int(std::lround((seconds - elapsed) / kStep));
        RunFrames(frames, kStep);
        // Adds the frames really run instead of taking over the target, so elapsed stays in step
        // with the engine's time.
        elapsed += frames * kStep;
    }
    static SendCardsRecord Record(const std::array<uint8_t, kHandCount * 5>& cards, const std::array<int32_t, kHandCount>& codes,
                                  const std::array<int32_t, kAreaCount>& areas)
    {
        SendCardsRecord record{};
        std::memcpy(record.cards, cards.data(), cards.size());
        // One copy fills five 32-bit fields in a row, starting at handValuesA, in the order of
        // hands 0 to 4. This depends on the record keeping those fields next to each other.
        std::memcpy(reinterpret_cast<uint8_t*>(&record) + offsetof(SendCardsRecord, handValuesA), codes.data(), sizeof(codes));
        std::memcpy(reinterpret_cast<uint8_t*>(&record) + offsetof(SendCardsRecord, areaNumbers), areas.data(), sizeof(areas));
        return record;
    }
    void Deal(int32_t startHand, const std::array<uint8_t, kHandCount * 5>& cards, const std::array<int32_t, kHandCount>& codes,
              const std::array<int32_t, kAreaCount>& areas)
    {
        // Set before the deal, which goes round from this hand; StartReveal reads it again when
        // the last card lands.
        TableData::get_Instance().dealStartHand = startHand;
        RoundResult::get_Instance().Set(Record(cards, codes, areas));
        RoundResult::get_Instance().DealAll();
        RoundResult::get_Instance().ShowRanks();
        // Time is counted from here, so all later RunUntil targets are seconds since the deal.
        elapsed = 0;
    }
    // The dealt card of a hand's slot.
    sr::Ref<DealtCard> CardAt(int32_t hand, int32_t slot) const
    {
        // Cards and anchors are children of the same row, so the search goes through the row and
        // passes over children without a DealtCard. Hand and slot must be valid, as the anchor is
        // used unchecked.
        KolviEngine::Transform* row = table->AnchorOf(hand, slot)->get_parent().Get();
        for (int32_t child = 0; child < row->get_childCount(); ++child)
            if (const sr::Ref<DealtCard> card = row->GetChild(child)->get_gameObject()->GetComponent<DealtCard>())
                if (card->slot == slot)
                    return card;
        return nullptr;
    }
    static float Turn(const sr::Ref<DealtCard>& card) { return card->get_transform()->get_localEulerAngles().z; }
    static bool Turned(const sr::Ref<DealtCard>& card) { return std::fabs(Turn(card) - 180.0f) < 0.5f; }
    static bool FaceUp(const sr::Ref<DealtCard>& card)
    {
        const float z = Turn(card);
        // An angle just below zero can read back as nearly 360, so both ends of the circle count
        // as face up, within half a degree.
        return std::fabs(z) < 0.5f || std::fabs(z - 360.0f) < 0.5f;
    }
    static std::array<uint8_t, kHandCount * 5> GoodCards()
    {
        std::array<uint8_t, kHandCount * 5> cards{};
        // Bytes run from 1 to 13 and start again, so hand 3, slot 0 (index 15) gets byte 3. All of
        // them have a face.
        for (size_t index = 0; index < cards.size(); ++index)
            cards[index] = uint8_t(1 + index % 13);
        return cards;
    }

    sr::Ref<HandRankView> ranks;
    sr::Ref<AreaWinMarks> marks;
    sr::Ref<CardTable> table;
    std::vector<std::string> spawned;
    // Only RunUntil moves this on; frames run directly through RunFrames are not counted.
    double elapsed = 0;
};

TEST_F(CardTableTest, FromHandThreeTheCardsGoRoundRobinAndTheFifthsTurnFromTwelveSecondsAfterTheLast)
{
    const std::array<uint8_t, kHandCount * 5> cards = GoodCards();
    // Hand 3 gets the one code expected to light its special mark, and the area results cover a
    // small win, zero, a loss and a larger win.
    Deal(3, cards, {1001, 1002, 1003, 1010, 1005}, {1, 0, -1, 5});
    ASSERT_EQ(spawned.size(), 25u);
    // Slot 0 goes to hands 3, 4, 0, 1, 2, each from the one card prefab with its own byte's face.
    for (size_t i = 0; i < kHandCount; ++i)
    {
        const int32_t hand = int32_t((3 + i) % kHandCount);
        EXPECT_EQ(spawned[i], std::string(CardTable::kCardPrefab)) << i;
        EXPECT_EQ(CardAt(hand, 0)->face, PeelCardHolder::FaceCellOf(cards[size_t(hand) * 5])) << i;
        EXPECT_EQ(CardAt(hand, 0)->order, int32_t(i));
        // The order is the slot times 5 plus the place in the round, so the fifth cards have
        // orders 20 to 24.
        EXPECT_EQ(CardAt(hand, 4)->order, int32_t(20 + i));
    }
    EXPECT_EQ(CardAt(0, 2)->get_transform()->get_parent().Get(), table->AnchorOf(0, 2)->get_parent().Get()) << "hand 0 on the banker's row";
    EXPECT_EQ(CardAt(0, 2)->get_transform()->get_localPosition(), table->AnchorOf(0, 2)->get_localPosition());
    EXPECT_EQ(CardAt(1, 0)->get_transform()->get_localScale(), KolviEngine::Vector3(0, 0, 0)) << "invisible until its deal";
    ASSERT_EQ(TableData::get_Instance().fifthCards.size(), kHandCount);
    for (int32_t hand = 0; hand < int32_t(kHandCount); ++hand)
    {
        EXPECT_EQ(TableData::get_Instance().fifthCards[hand].Get(), CardAt(hand, 4)->get_transform().Get());
        EXPECT_TRUE(Turned(CardAt(hand, 4)));
    }

    // Order 19 (hand 2, slot 3) starts at 2.85 s, after the dealer's 0.1 s.
    RunUntil(2.9);
    // At 2.9 s the delay of 2.85 s is over but the trigger wait runs until 2.95 s, so the card is
    // still hidden; at 3.0 s it has its size.
    EXPECT_EQ(CardAt(2, 3)->get_transform()->get_localScale(), KolviEngine::Vector3(0, 0, 0));
    RunUntil(3.0);
    EXPECT_NE(CardAt(2, 3)->get_transform()->get_localScale(), KolviEngine::Vector3(0, 0, 0));
    // The fifth cards at 3.5, 4.0 ... 5.5 s in deal order, turned.
    const std::pair<int32_t, double> fifths[] = {{3, 3.5}, {4, 4.0}, {0, 4.5}, {1, 5.0}, {2, 5.5}};
    for (const auto& [hand, start] : fifths)
    {
        // A fifth card lands as soon as its trigger wait ends, 0.1 s after its start. The two
        // checks lie 0.05 s, or five frames, on either side of that.
        RunUntil(start + 0.05);
        EXPECT_FALSE(CardAt(hand, 4)->landed) << hand;
        RunUntil(start + 0.15);
        EXPECT_TRUE(CardAt(hand, 4)->landed) << hand;
        EXPECT_TRUE(Turned(CardAt(hand, 4))) << hand;
    }
    for (int32_t hand = 0; hand < int32_t(kHandCount); ++hand)
        for (int32_t slot = 0; slot < 4; ++slot)
        {
            // By now it is 5.65 s, and the last flying card, of order 19, landed at about 2.85 +
            // 0.7 = 3.55 s.
            EXPECT_TRUE(CardAt(hand, slot)->landed) << hand << " " << slot;
            EXPECT_TRUE(FaceUp(CardAt(hand, slot))) << hand << " " << slot;
        }

    // The last card landed at 5.6 s: hand 3 turns at 17.6 s, the others one a second, hand 2 last;
    // each label 1.2 s after its card.
    const double last = 5.6;
    std::array<double, kHandCount> turnedAt{}, labelAt{};
    // Runs to 24.6 s, past the last label at 5.6 + 12 + 4 + 1.2 = 22.8 s and short of the marks at
    // 25.1 s.
    while (elapsed < last + 19.0)
    {
        RunUntil(elapsed + kStep);
        for (size_t hand = 0; hand < kHandCount; ++hand)
        {
            // Zero means not seen yet, so each array keeps the first frame in which the change
            // showed.
            if (turnedAt[hand] == 0 && FaceUp(CardAt(int32_t(hand), 4)))
                turnedAt[hand] = elapsed;
            if (labelAt[hand] == 0 && ranks->labels[hand]->get_activeSelf())
                labelAt[hand] = elapsed;
        }
    }
    const int32_t revealOrder[] = {3, 4, 0, 1, 2};
    for (int32_t i = 0; i < 5; ++i)
    {
        const size_t hand = size_t(revealOrder[i]);
        // Hand 0 is third in the order, so it turns at about 19.6 s and its label comes at about
        // 20.8 s.
        EXPECT_NEAR(turnedAt[hand], last + 12 + i, 0.05) << hand;
        EXPECT_NEAR(labelAt[hand], last + 13.2 + i, 0.05) << hand;
        EXPECT_FALSE(CardAt(int32_t(hand), 4)->peelAllowed);
        EXPECT_EQ(ranks->specials[hand]->get_activeSelf(), hand == 3) << "1010 lights the mark";
    }
    // The marks at 19.5 s, only for the areas that won.
    RunUntil(last + 19.45);
    EXPECT_FALSE(marks->marks[0]->get_activeSelf());
    RunUntil(last + 19.55);
    const bool won[] = {true, false, false, true};
    for (size_t area = 0; area < kAreaCount; ++area)
        EXPECT_EQ(marks->marks[area]->get_activeSelf(), won[area]) << area;

    table->ClearHands();
    // Destroyed objects leave the row only once a frame has run, so the children are counted after
    // it.
    RunFrames(1);
    for (size_t row = 0; row < kHandCount; ++row)
        EXPECT_EQ(table->anchors[row * 5]->get_parent()->get_childCount(), 5) << "only the anchors stay";
}

TEST_F(CardTableTest, EachCardByteShowsItsCell)
{
    // The cells do not follow the bytes in order: 12 gives {0, 0}, 1 gives {11, 0} and 13 gives
    // {12, 0}. The expected pairs are therefore written out, not computed.
    const std::pair<uint8_t, FaceCell> cells[] = {{13, {12, 0}}, {1, {11, 0}}, {12, {0, 0}}, {79, {11, 4}}, {78, {12, 4}}, {61, {12, 3}}, {18, {10, 1}}};
    for (const auto& [card, cell] : cells)
    {
        const sr::Ref<DealtCard> dealt = Add<DealtCard>(NewObject("Card"));
        // Neither Start nor a table is involved, so this checks only the stored cell and that a
        // good byte leaves peeling allowed.
        dealt->SetFace(card);
        EXPECT_EQ(dealt->face, std::optional<FaceCell>(cell)) << int(card);
        EXPECT_TRUE(dealt->peelAllowed);
    }
    EXPECT_EQ(lines.CountContaining("is no card"), 0u);
}

TEST_F(CardTableTest, BadBytesAndARankBelowTheFirstCodeAreOneLineEachAndTheRoundGoesOn)
{
    std::array<uint8_t, kHandCount * 5> cards = GoodCards();
    // Hand 1 slot 0, hand 2 slot 1, hand 3 slot 4 (a fifth card), hand 4 slot 2.
    cards[1 * 5 + 0] = 0;
    cards[2 * 5 + 1] = 14;
    cards[3 * 5 + 4] = 62;
    cards[4 * 5 + 2] = 80;
    Deal(0, cards, {1001, 999, 1003, 1004, 1005}, {1, 1, 1, 1});
    // SetFace logs while the card is being placed, so the lines are there before any frame has
    // run.
    for (const uint8_t bad : {0, 14, 62, 80})
        EXPECT_EQ(lines.CountContaining("card byte " + std::to_string(int(bad)) + " is no card"), 1u) << int(bad);
    EXPECT_EQ(lines.CountContaining("rank code 999, no label"), 1u);
    EXPECT_EQ(spawned.size(), 25u) << "every card is dealt";

    // This is 23.9 s, after the last hand's label at 22.8 s, so a face still down now was left
    // down by the reveal.
    RunUntil(5.6 + 12 + 5 + 1.3);
    const std::pair<int32_t, int32_t> bad[] = {{1, 0}, {2, 1}, {3, 4}, {4, 2}};
    for (const auto& [hand, slot] : bad)
    {
        EXPECT_TRUE(CardAt(hand, slot)->landed) << hand;
        EXPECT_FALSE(CardAt(hand, slot)->HasFace()) << hand;
        EXPECT_TRUE(Turned(CardAt(hand, slot))) << "face down for good: " << hand << " " << slot;
        EXPECT_FALSE(CardAt(hand, slot)->peelAllowed);
    }
    // A neighbour of the bad card in the same hand: one bad byte must not affect the rest of the
    // hand.
    EXPECT_TRUE(FaceUp(CardAt(1, 1)));
    for (int32_t hand : {0, 1, 2, 4})
        EXPECT_TRUE(FaceUp(CardAt(hand, 4))) << hand;
    EXPECT_TRUE(ranks->labels[3]->get_activeSelf()) << "the hand of the bad fifth card still shows its rank";
    EXPECT_FALSE(ranks->labels[1]->get_activeSelf()) << "no label for code 999";
    EXPECT_TRUE(ranks->labels[4]->get_activeSelf());
    RunUntil(5.6 + 19.6);
    for (size_t area = 0; area < kAreaCount; ++area)
        EXPECT_TRUE(marks->marks[area]->get_activeSelf()) << area;
}

TEST_F(CardTableTest, AHandMissingFromTheFifthCardsAtTheRevealIsOneLineAndSkipped)
{
    Deal(1, GoodCards(), {1001, 1002, 1003, 1004, 1005}, {0, 0, 0, 0});
    // An early end empties the list before the last card lands.
    RunUntil(5.3);
    // Hand 2 is second from start hand 1, so its fifth card landed at about 4.1 s and the last
    // lands at 5.6 s. Only the entry goes; the card stays in its row and can still be checked.
    TableData::get_Instance().fifthCards.erase(2);
    RunUntil(5.6 + 18);
    EXPECT_EQ(lines.CountContaining("hand 2 has no fifth card"), 1u);
    EXPECT_TRUE(Turned(CardAt(2, 4)));
    for (int32_t hand : {0, 1, 3, 4})
    {
        EXPECT_TRUE(FaceUp(CardAt(hand, 4))) << hand;
        EXPECT_TRUE(ranks->labels[size_t(hand)]->get_activeSelf()) << hand;
    }
    // A hand off the list starts no RevealHand at all, so it gets no label either, unlike a hand
    // whose card merely has no face.
    EXPECT_FALSE(ranks->labels[2]->get_activeSelf());
}

TEST_F(CardTableTest, AMissingPrefabIsOneLineAndNoCard)
{
    // With no spawner set, DealCard falls back on the clip loader, which has no such prefab here
    // and names the last part of the path in its error.
    table->spawner = nullptr;
    EXPECT_FALSE(table->DealCard(0, 1, 13, 0));
    EXPECT_EQ(ErrorCount((std::string(ClipLoader::kMissingPrefab) + "card").c_str()), 1u);
    EXPECT_FALSE(ClipLoader::get_Instance().SpawnPrefab("Cards/none", nullptr));
    EXPECT_EQ(ErrorCount((std::string(ClipLoader::kMissingPrefab) + "none").c_str()), 1u);
    // The slot comes first, then the hand. The anchor is checked before anything is spawned, so
    // this adds no prefab error.
    EXPECT_FALSE(table->DealCard(0, 7, 13, 0)) << "no hand 7";
    EXPECT_EQ(ErrorCount("CardTable: no anchor for hand 7"), 1u);
}
// The listeners deal on the cards event (a record with bytes of no card too) and clear the hands
// with the settlement, 3 s after the end.
TEST_F(CardTableTest, TheCardsEventDealsAndTheSettlementClearsTheHands)
{
    // The models used by the table's listeners are replaced before the handlers start, so nothing
    // from another test is read.
    TablePhase::StoreInstance(std::make_unique<TablePhase>());
    SettlementData::StoreInstance(std::make_unique<SettlementData>());
    HistoryData::StoreInstance(std::make_unique<HistoryData>());
    BankerInfoModel::StoreInstance(std::make_unique<BankerInfoModel>());
    BankerQueueModel::StoreInstance(std::make_unique<BankerQueueModel>());
    OwnInfoData::StoreInstance(std::make_unique<OwnInfoData>());
    const sr::Ref<TableEventHandlers> handlers = Add<TableEventHandlers>(NewObject("Handlers"));
    handlers->Start();
    std::array<uint8_t, kHandCount * 5> cards = GoodCards();
    // Index 7 is hand 1, slot 2, the card checked for staying face down below.
    cards[7] = 80;
    TableData::get_Instance().dealStartHand = 2;
    bus->Post(sr::New<SendCardsEvent>(Record(cards, {1001, 1002, 1003, 1004, 1005}, {1, -1, 1, -1})));
    // Runs until the queue is empty, so events posted by a listener along the way are handled too.
    while (bus->QueuedCount() > 0)
        bus->DispatchOne();
    EXPECT_EQ(TableData::get_Instance().phase, 22);
    ASSERT_EQ(spawned.size(), 25u);
    EXPECT_EQ(spawned[0], std::string(CardTable::kCardPrefab)) << "from hand 2";
    EXPECT_EQ(lines.CountContaining("card byte 80 is no card"), 1u);
    // The fixture's Deal was not used, so elapsed is still zero from construction and counts from
    // the event. The marks are due at 25.1 s, before this 26.6 s.
    RunUntil(5.6 + 21);
    EXPECT_TRUE(marks->marks[0]->get_activeSelf());
    EXPECT_FALSE(marks->marks[1]->get_activeSelf());
    EXPECT_TRUE(Turned(CardAt(1, 2))) << "byte 80 stays face down";

    bus->Post(sr::New<GameEndEvent>(GameEndRecord{}));
    while (bus->QueuedCount() > 0)
        bus->DispatchOne();
    // The list is emptied as soon as the event is handled, while the cards themselves stay on the
    // table for 3 s.
    EXPECT_TRUE(TableData::get_Instance().fifthCards.empty());
    RunUntil(elapsed + 2.9);
    // Five anchors and five cards are still in the row at 2.9 s; 0.2 s later, past the 3 s, only
    // the anchors are left.
    EXPECT_EQ(table->anchors[0]->get_parent()->get_childCount(), 10);
    RunUntil(elapsed + 0.2);
    for (size_t row = 0; row < kHandCount; ++row)
        EXPECT_EQ(table->anchors[row * 5]->get_parent()->get_childCount(), 5) << row;
}
} // namespace
} // namespace BankerAreas
