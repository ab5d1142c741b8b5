// The chips on the bet areas and the totals board in the running engine: stacks per chip kind on
// their anchors, the scales per area, a clear, the totals' rows and the markers' reveal.
#include <gtest/gtest.h>

#include "Game/Core/Common/EffectTestFixture.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Games/Baccarat/BaccaratChipTable.h"
#include "Game/Games/Baccarat/BaccaratEvents.h"
#include "Game/Games/Baccarat/BaccaratTableState.h"
#include "Game/Games/Baccarat/BaccaratTableView.h"
#include "Game/Games/Baccarat/BaccaratTotalsBoard.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"

namespace Baccarat
{
namespace
{
using GameCore::ExpectNearVector;
using KolviEngine::Vector3;

// Builds a small table: seven chip templates, and eight areas that each hold an anchor for every
// kind and a stack component. The tests place chips either directly through AddChipForBet or
// through the event bus with PostBet.
class BaccaratChipTableTest : public GameCore::EffectTest
{
protected:
    BaccaratChipTableTest()
    {
        // Placing a chip clones its template, and the tests look at the clones' names and
        // transforms, so the engine's real clone call is needed.
        sr::RegisterInternalCall("KolviEngine.Object::Internal_CloneSingle", &ICALL_Object_Internal_CloneSingle);
        // A clear destroys for real, not through the fixture's stand-in.
        sr::RegisterInternalCall("KolviEngine.Object::Destroy", &ICALL_Object_Destroy);
        // The bus is installed before the chip table is added, because the table's Awake registers
        // its bet listener.
        GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(bus.Get());
        table = Add<BaccaratTableView>(NewObject("Table"));
        BaccaratTableView::Install(table.Get());
        for (int32_t model = 0; model < BaccaratChipStack::kKindCount; ++model)
        {
            KolviEngine::GameObject* chip = NewObject(("BetChip" + std::to_string(model)).c_str());
            // Templates start inactive, so an active clone shows that PlaceChip switched it on.
            chip->SetActive(false);
            table->OtherChipTemplates->Add(sr::Ref<KolviEngine::GameObject>(chip));
        }
        chips = Add<BaccaratChipTable>(NewObject("Chips"));
        for (int32_t area = 0; area < int32_t(kAreaCount); ++area)
        {
            KolviEngine::GameObject* areaObject = NewObject(("Area" + std::to_string(area)).c_str());
            // An anchor's x equals its kind, so a chip's position tells which stack it landed on:
            // kind 3 starts at (3, 1, 0).
            for (int32_t kind = 1; kind <= BaccaratChipStack::kKindCount; ++kind)
                Child(areaObject, ("Stack" + std::to_string(kind)).c_str())->get_transform()->set_localPosition({float(kind), 1, 0});
            Add<BaccaratChipStack>(areaObject);
            chips->Areas->Add(sr::Ref<KolviEngine::GameObject>(areaObject));
        }
    }
    // These instances are global; left in place, they would carry this test's bus, view and state
    // into the next one.
    ~BaccaratChipTableTest() override
    {
        GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(nullptr);
        BaccaratTableView::Install(nullptr);
        BaccaratTableState::ReleaseInstance();
    }
    // The chips on the area, in the order they were placed.
    std::vector<KolviEngine::Transform*> ChipsOn(int32_t area)
    {
        // A newly parented chip goes to the end of the child list, so child order is placement
        // order.
        std::vector<KolviEngine::Transform*> placed;
        const sr::Ref<KolviEngine::Transform> areaTransform = (*chips->Areas)[area]->get_transform();
        for (int32_t child = 0; child < areaTransform->get_childCount(); ++child)
        {
            const sr::Ref<KolviEngine::Transform> chip = areaTransform->GetChild(child);
            if (chip->get_name()->ToUtf8().find(BaccaratChipTable::kChipMarker) != std::string::npos)
                placed.push_back(chip.Get());
        }
        return placed;
    }
    void PostBet(const BaccaratBetPlaced& bet)
    {
        // Post only queues the event. DispatchOne delivers it, so the table has handled the bet
        // when this returns.
        bus->Post(sr::New<BaccaratBetPlacedEvent>(bet));
        bus->DispatchOne();
    }

    sr::Ref<GameCore::EventDispatcher> bus = sr::New<GameCore::EventDispatcher>();
    sr::Ref<BaccaratTableView> table;
    sr::Ref<BaccaratChipTable> chips;
};

TEST_F(BaccaratChipTableTest, ChipsOfAKindStackUpwardsFromTheirAnchorAndAnotherKindStartsItsOwn)
{
    // Checks the setup first: without the stack or its anchor, AddChipForBet places nothing and
    // the later failures would mislead.
    ASSERT_TRUE(chips->StackOf(2));
    ASSERT_TRUE((*chips->Areas)[2]->get_transform()->Find(Text("Stack3")));
    // An amount of 10000 is kind 3 and 1000 is kind 2, so three chips share one pile and the
    // fourth starts another.
    for (int bet = 0; bet < 3; ++bet)
        chips->AddChipForBet(2, 10000);
    chips->AddChipForBet(2, 1000);
    const std::vector<KolviEngine::Transform*> placed = ChipsOn(2);
    ASSERT_EQ(placed.size(), 4u);
    for (int i = 0; i < 3; ++i)
    {
        // The heights run 1, 1.2 and 1.4, one chip height apart.
        ExpectNearVector(placed[i]->get_localPosition(), {3, 1 + 0.2f * float(i), 0});
        EXPECT_EQ(placed[i]->get_name()->ToUtf8(), "BetChip2(Clone)") << "kind 3 is template 2";
        EXPECT_TRUE(placed[i]->get_gameObject()->get_activeSelf());
    }
    // Kind 2 starts at its own anchor's height, whatever the pile of kind 3 has reached.
    ExpectNearVector(placed[3]->get_localPosition(), {2, 1, 0});
    EXPECT_EQ(chips->StackOf(2)->CountOf(3), 3);
    EXPECT_EQ(chips->StackOf(2)->CountOf(2), 1);
}

TEST_F(BaccaratChipTableTest, AmountsWithoutAChipOfTheirOwnTakeKindOne)
{
    // Only an exact chip value gets its own kind: 20000 is neither split into two chips of 10000
    // nor rounded down to one, and zero and negative amounts fall back to kind 1 as well.
    const struct
    {
        int64_t amount;
        int32_t kind;
    } cases[] = {{500, 1}, {20000, 1}, {0, 1}, {-1000, 1}, {1000, 2}, {10000, 3}, {100000, 4}, {1000000, 5}, {5000000, 6}, {10000000, 7}};
    for (const auto& entry : cases)
        EXPECT_EQ(BaccaratChipTable::KindForAmount(entry.amount), entry.kind) << entry.amount;
}

TEST_F(BaccaratChipTableTest, EachAreaScalesItsChips)
{
    // Areas 1, 6 and 7 have scales of their own; 0 and 3 stand for the areas that share the
    // default.
    const struct
    {
        int32_t area;
        Vector3 scale;
    } cases[] = {{0, {0.3f, 0.4f, 0.6f}}, {1, {0.3f, 0.5f, 0.8f}}, {3, {0.3f, 0.4f, 0.6f}},
                 {6, {0.4f, 0.4f, 0.5f}}, {7, {0.35f, 0.4f, 0.5f}}};
    for (const auto& entry : cases)
    {
        // The amount stays the same throughout, so the area alone can account for a different
        // scale.
        chips->AddChipForBet(entry.area, 500);
        ASSERT_EQ(ChipsOn(entry.area).size(), 1u) << entry.area;
        ExpectNearVector(ChipsOn(entry.area)[0]->get_localScale(), entry.scale);
        ExpectNearVector(ChipsOn(entry.area)[0]->get_localEulerAngles(), {0, 0, 0});
    }
}

TEST_F(BaccaratChipTableTest, AfterAClearTheNextChipSitsAtItsAnchor)
{
    chips->AddChipForBet(4, 10000);
    chips->AddChipForBet(4, 10000);
    chips->ClearChips();
    // Destroy takes effect at the end of the frame, so the chips are still children of the area
    // until one has run.
    RunFrames(1);
    EXPECT_TRUE(ChipsOn(4).empty());
    chips->AddChipForBet(4, 10000);
    ASSERT_EQ(ChipsOn(4).size(), 1u);
    // Had the count of two survived the clear, this chip would hang at y 1.4 instead of 1.
    ExpectNearVector(ChipsOn(4)[0]->get_localPosition(), {3, 1, 0});
    EXPECT_EQ((*chips->Areas)[4]->get_transform()->Find(Text("Stack3"))->get_name()->ToUtf8(), "Stack3") << "anchors stay";
}

TEST_F(BaccaratChipTableTest, AChipThatCannotBePlacedLeavesNoCloneBehind)
{
    // A kind without its template, and an area without the kind's anchor.
    (*table->OtherChipTemplates)[1] = nullptr;
    // An amount of 1000 is kind 2, whose template is the entry at index 1 that was just set to
    // null.
    chips->AddChipForBet(0, 1000);
    // Destroyed at once, since no frame runs before the next bet looks for this anchor.
    KolviEngine::Object::DestroyImmediate((*chips->Areas)[5]->get_transform()->Find(Text("Stack3"))->get_gameObject().Get());
    chips->AddChipForBet(5, 10000);
    EXPECT_TRUE(ChipsOn(0).empty());
    EXPECT_TRUE(ChipsOn(5).empty());
    // ChipsOn sees only an area's children; the search by name also covers an active clone that
    // was never parented to one.
    EXPECT_EQ(KolviEngine::GameObject::Find(Text("BetChip1(Clone)")), nullptr);
    EXPECT_EQ(KolviEngine::GameObject::Find(Text("BetChip2(Clone)")), nullptr);
}

TEST_F(BaccaratChipTableTest, ABetOutsideTheEightAreasPlacesNothingAndTheRoundGoesOn)
{
    BaccaratBetPlaced bet{};
    // The areas are 0 to 7, so 8 is the first index past the end; -1 below tries the other side.
    bet.Area = 8;
    bet.Amount = 10000;
    PostBet(bet);
    bet.Area = -1;
    PostBet(bet);
    for (int32_t area = 0; area < int32_t(kAreaCount); ++area)
        EXPECT_TRUE(ChipsOn(area).empty());
    // The same record with a valid area still places its chip, so the two refused bets left the
    // listener working.
    bet.Area = 2;
    PostBet(bet);
    EXPECT_EQ(ChipsOn(2).size(), 1u);
}

// Adds a totals board to the chip table's scene, so a posted bet reaches the board through the
// table's own listener. The table looks the board up at each bet, which is why the board can be
// created after it.
class BaccaratTotalsBoardTest : public BaccaratChipTableTest
{
protected:
    BaccaratTotalsBoardTest()
    {
        KolviEngine::GameObject* boardObject = NewObject("Totals");
        for (int32_t area = 0; area < int32_t(kAreaCount); ++area)
        {
            // Area 3, for example, gets the group "Totals3" with the texts "Totals3A" and
            // "Totals3B", each inside its own frame, and the marker "Totals3Marker".
            const std::string group = "Totals" + std::to_string(area);
            KolviEngine::GameObject* groupObject = Child(boardObject, group.c_str());
            rowA.push_back(NewGraphic<KolviEngine::UI::Text>((group + "A").c_str(), Child(groupObject, (group + "AFrame").c_str())).Get());
            rowB.push_back(NewGraphic<KolviEngine::UI::Text>((group + "B").c_str(), Child(groupObject, (group + "BFrame").c_str())).Get());
            markers.push_back(Child(groupObject, (group + "Marker").c_str()));
            // Hidden at the start, so a marker found active later was switched on by the board.
            markers.back()->SetActive(false);
        }
        board = Add<BaccaratTotalsBoard>(boardObject);
    }
    // The frame is the text's parent object, and its own active flag is what the board switches.
    static bool FrameShown(KolviEngine::UI::Text* text) { return text->get_transform()->get_parent()->get_gameObject()->get_activeSelf(); }
    static std::string TextOf(KolviEngine::UI::Text* text) { return text->get_text()->ToUtf8(); }

    std::vector<KolviEngine::UI::Text*> rowA;
    std::vector<KolviEngine::UI::Text*> rowB;
    std::vector<KolviEngine::GameObject*> markers;
    sr::Ref<BaccaratTotalsBoard> board;
};

TEST_F(BaccaratTotalsBoardTest, ABetsTotalsFillBothRowsAndANegativeOrZeroAmountHidesItsText)
{
    BaccaratBetPlaced bet{};
    bet.Area = 0;
    bet.Amount = 1000;
    // Mixes positive, zero and negative amounts: area 2 must hide its -3, while area 7 shows its
    // 9.
    const int64_t totalsB[kAreaCount] = {5, 0, -3, 1, 0, 0, 0, 9};
    const int64_t totalsC[kAreaCount] = {7, 8, 0, 0, 0, 0, 0, -1};
    std::copy(std::begin(totalsB), std::end(totalsB), bet.AreaTotalsB);
    std::copy(std::begin(totalsC), std::end(totalsC), bet.AreaTotalsC);
    // Only area 0 has a first total. The other areas stay 0, so area 7 goes from shown to hidden
    // once the display mode is on.
    bet.AreaTotalsA[0] = 42;
    bet.AreaLimits[3] = 123;
    BaccaratTableState::get_Instance().DisplayMode = false;
    PostBet(bet);
    EXPECT_EQ(BaccaratTableState::get_Instance().AreaLimits[3], 123);
    EXPECT_EQ(TextOf(rowB[0]), "5");
    EXPECT_EQ(TextOf(rowB[2]), "");
    EXPECT_FALSE(FrameShown(rowB[2])) << "negative like 0";
    EXPECT_TRUE(FrameShown(rowB[7]));
    EXPECT_EQ(TextOf(rowA[1]), "8");
    EXPECT_FALSE(FrameShown(rowA[7]));

    // The flag is read while the event is handled, so posting the unchanged record again is enough
    // to switch row B from 5 to 42.
    BaccaratTableState::get_Instance().DisplayMode = true;
    PostBet(bet);
    // The rows are already filled by now, so resetting the flag does not affect the checks below.
    BaccaratTableState::get_Instance().DisplayMode = false;
    EXPECT_EQ(TextOf(rowB[0]), "42") << "the display mode shows the first totals";
    EXPECT_FALSE(FrameShown(rowB[7]));
}

TEST_F(BaccaratTotalsBoardTest, AClearDuringTheWaitDoesNotStopTheMarkersReveal)
{
    board->RevealMarkers();
    // Stops inside the wait: the markers are still hidden after these 60 frames, and that is when
    // the clear comes.
    RunFrames(60);
    board->Clear();
    for (size_t area = 0; area < kAreaCount; ++area)
        EXPECT_FALSE(markers[area]->get_activeSelf());
    // Another 126 frames pass without a second RevealMarkers call, so the markers can only come
    // from the first one.
    RunFrames(int(2.1 * 60));
    for (size_t area = 0; area < kAreaCount; ++area)
        EXPECT_TRUE(markers[area]->get_activeSelf()) << area;
    // Once the reveal has happened, a clear does hide the markers, and it empties the rows.
    board->Clear();
    EXPECT_FALSE(markers[0]->get_activeSelf());
    EXPECT_EQ(TextOf(rowA[0]), "");
}
} // namespace
} // namespace Baccarat
