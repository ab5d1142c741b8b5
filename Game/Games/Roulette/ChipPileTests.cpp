// The chip piles (the slot arithmetic of stacks 20 high on a 0.4 grid, a stack per kind, the bank's
// total, gathering onto the rack) and the move that carries a seat's pile to its stand (its
// travel, joining the stand, the own seat's pulse and voice line, an instant move, another seat).
#include <gtest/gtest.h>

#include "Game/Games/Roulette/ChipManager.h"
#include "Game/Games/Roulette/ChipPile.h"
#include "Game/Games/Roulette/TableSeat.h"
#include "Game/Games/Roulette/TableVoice.h"
#include "Game/Games/Roulette/Testing/ChipPoolFixture.h"

namespace Roulette
{
namespace
{
using KolviEngine::Vector3;

void ExpectNear(const Vector3& got, const Vector3& want, const std::string& what)
{
    EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

// Fixture with a manager, its rack and a voice, so that piles find their anchors and a finished
// move can speak. Piles are made by each test and filled through AddTo.
class ChipPileSceneTest : public Testing::ChipPoolTest
{
protected:
    ChipPileSceneTest()
    {
        KolviEngine::GameObject* holder = NewObject("Chips");
        ChipManager::BuildHolders(holder->get_transform().Get());
        manager = holder->AddComponent<ChipManager>();
        // Each rack column stands at x equal to its id, so a chip's target shows which column it
        // was sent to.
        for (int32_t id = 1; id <= 5; ++id)
            manager->RackColumn(id)->get_transform()->set_position(Vector3(float(id), 6.0f, -3));
        voice = NewObject("Voice")->AddComponent<TableVoice>();
    }
    // The engine fixture destroys its objects without their destroy message.
    ~ChipPileSceneTest() override { voice->OnDestroy(); }
    // ChipPileMove reaches it through TableVoice::get_Instance. Here a played line shows up as a
    // "no clip rl_pay_" log line, which the tests count.
    sr::Ref<TableVoice> voice;
    // A seat that holds chips; view index 0 makes it the player's own. The view, its column and
    // the name anchor are built before the component is added. The anchor at (4, 6.56, 5) is the
    // base of the seat's piles.
    sr::Ref<TableSeat> MakeSeat(int32_t viewIndex)
    {
        KolviEngine::GameObject* object = NewObject("Seat");
        Child(Child(object, TableSeat::kViewName), SeatChipStand::kColumnName);
        Child(object, TableSeat::kNameAnchorName)->get_transform()->set_position(Vector3(4, 6.56f, 5));
        const sr::Ref<TableSeat> seat = object->AddComponent<TableSeat>();
        seat->viewIndex = viewIndex;
        seat->isEmpty = false;
        return seat;
    }
    // Keyed by the chip's value, so chips of one kind share a group, and not silent, so the pile's
    // total grows.
    sr::Ref<Chip> AddTo(ChipPile& pile, int32_t kind)
    {
        const sr::Ref<Chip> chip = chipPool->Spawn(kind, false);
        chip->owner = pile.owner;
        pile.Add(chip->value, chip.Get(), false);
        return chip;
    }

    sr::Ref<ChipManager> manager;
    GamePlatform::LogRecorder log;
};

// The cases sit on stack and row edges. With 10 columns, slot 419 is the last of stack 20: row 2,
// column 0, so z + 0.8 and y + 19 * 0.04 = 0.76. Slot 420 opens stack 21 at height 0, one column
// further.
TEST_F(ChipPileSceneTest, ASlotLiesInItsStackOnTheGrid)
{
    const Vector3 base(1, 6.56f, -2);
    const struct
    {
        int32_t index;
        int32_t columns;
        bool swapAxes;
        bool mirror;
        int32_t stack;
        Vector3 offset;
    } cases[] = {
        {0, 15, false, false, 0, {0, 0, 0}},
        {20, 10, false, false, 1, {0.4f, 0, 0}},
        {200, 10, false, false, 10, {0, 0, 0.4f}},
        {200, 10, false, true, 10, {0, 0, -0.4f}},
        {200, 10, true, false, 10, {0.4f, 0, 0}},
        {419, 10, false, false, 20, {0, 0.76f, 0.8f}},
        {420, 10, false, false, 21, {0.4f, 0, 0.8f}},
    };
    for (const auto& c : cases)
    {
        const sr::Ref<ChipPile> pile = sr::New<ChipPile>();
        pile->columns = c.columns;
        EXPECT_EQ(pile->StackIndexOf(c.index), c.stack) << c.index;
        ExpectNear(pile->StackPosition(c.index, c.swapAxes, c.mirror, base), base + c.offset, std::to_string(c.index));
    }
    const sr::Ref<ChipPile> pile = sr::New<ChipPile>();
    EXPECT_EQ(pile->PositionInStack(419), 19);
    EXPECT_EQ(pile->StackStart(21), 420);
    // Stack 0 now ends after slot 4, so slot 5 is the first of stack 1, while slot 3 reports the
    // reduced capacity.
    pile->stackCapacity[0] = 5;
    EXPECT_EQ(pile->StackIndexOf(5), 1) << "a smaller first stack moves every later slot";
    EXPECT_EQ(pile->StackCapacityAt(3), 5);
}

// Kind 2 is added first to show that the layout sorts by kind and not by order of arrival.
TEST_F(ChipPileSceneTest, EachKindStartsOnAStackOfItsOwn)
{
    const sr::Ref<ChipPile> made = sr::New<ChipPile>();
    ChipPile& pile = *made;
    pile.owner = MakeSeat(0);
    sr::Vector<sr::Ref<Chip>> first, second;
    for (int i = 0; i < 5; ++i)
        second.push_back(AddTo(pile, 2));
    for (int i = 0; i < 20; ++i)
        first.push_back(AddTo(pile, 1));
    pile.LayoutByKind(false, false);
    // Kind 1 first whatever the order added; its 20 chips fill stack 0, stack 1 stays empty.
    ASSERT_EQ(pile.keys, (std::vector<int64_t>{1, 2}));
    const Vector3 base(4, 6.56f, 5);
    for (int i = 0; i < 20; ++i)
        ExpectNear(first[size_t(i)]->target, base + Vector3(0, 0.04f * float(i), 0), "kind 1 chip " + std::to_string(i));
    // The 20 chips of kind 1 end exactly at a stack's edge, so the next group skips stack 1 and
    // starts at slot 40: stack 2, x + 2 * 0.4 = 0.8.
    for (int i = 0; i < 5; ++i)
        ExpectNear(second[size_t(i)]->target, base + Vector3(0.8f, 0.04f * float(i), 0), "kind 2 chip " + std::to_string(i));
    EXPECT_EQ(pile.GetChipCount(), 25);
    EXPECT_EQ(pile.chipCount, 25);
}

// Compares a pile without an owner with a seat's pile. The first stacks over the rack column of
// the chip's kind and its total is pinned to kUnowned; the second adds up real values.
TEST_F(ChipPileSceneTest, TheBanksTotalIsNoAmountAndItsChipsGatherOnTheRack)
{
    const sr::Ref<ChipPile> madeBank = sr::New<ChipPile>();
    ChipPile& bank = *madeBank;
    const sr::Ref<Chip> lone = AddTo(bank, 4);
    EXPECT_EQ(bank.total, ChipPile::kUnowned);
    EXPECT_FALSE(bank.StatusFlag());
    ExpectNear(lone->target, Vector3(4, 6.0f, -3), "an unowned chip stacks on its rack column");

    const sr::Ref<ChipPile> madeRack = sr::New<ChipPile>();
    ChipPile& rack = *madeRack;
    rack.owner = MakeSeat(2);
    sr::Vector<sr::Ref<Chip>> chips;
    for (int i = 0; i < 3; ++i)
        chips.push_back(AddTo(rack, 2));
    EXPECT_EQ(rack.total, 3 * chips[0]->value);
    EXPECT_FALSE(rack.StatusFlag()) << "a seated owner";
    // All three chips are kind 2, so they go to the column at x = 2 and rise by 0.055 each: 6.0,
    // 6.055 and 6.11.
    rack.GatherToRack();
    for (int i = 0; i < 3; ++i)
        ExpectNear(chips[size_t(i)]->target, Vector3(2, 6.0f + 0.055f * float(i), -3), "chip " + std::to_string(i));
    EXPECT_FALSE(rack.settled);
}

// From 0 to 0.7 s the travel takes 0.4 s and the pulse the last 0.3 s. The chips join the stand at
// 0.9 * 0.4 = 0.36 s, before the pulse begins.
TEST_F(ChipPileSceneTest, AMoveTravelsUntilItsLastThirdOfASecondAndJoinsTheStandAtNinetyPercent)
{
    const sr::Ref<TableSeat> own = MakeSeat(0);
    const sr::Ref<ChipPile> pile = sr::New<ChipPile>();
    pile->owner = own;
    const sr::Ref<Chip> chip = AddTo(*pile, 1);
    AddTo(*pile, 3);
    // Must be set before Begin, which runs Start and records the chip's place as the start of its
    // path.
    chip->get_transform()->set_position(Vector3(0, 7, 0));
    const sr::Ref<ChipPileMove> move = sr::New<ChipPileMove>(pile.Get(), 0.0f, 0.7f);
    move->Begin();
    EXPECT_EQ(move->kinds, (std::vector<int32_t>{1, 3}));
    // Taken before the chips join, as the expected end of the blend; at 0.2 s the progress is 0.2
    // / 0.4 = 0.5.
    const Vector3 landing = own->view->LandingPosition();
    move->Update(0.2f);
    ExpectNear(chip->get_transform()->get_position(), Vector3::Lerp(Vector3(0, 7, 0), landing, 0.5f), "half way at 0.2 s");
    // 0.35 / 0.4 = 0.875, just short of the joining point.
    move->Update(0.35f);
    EXPECT_EQ(own->view->CountOfKind(1), 0) << "not yet at 90 %";
    EXPECT_EQ(move->pulse, -1) << "no pulse while travelling";
    move->Update(0.36f);
    EXPECT_EQ(own->view->CountOfKind(1), 1);
    EXPECT_EQ(own->view->CountOfKind(3), 1);
    EXPECT_TRUE(pile->settled);
    EXPECT_EQ(pile->GetChipCount(), 0) << "its chips went back to the pool";
    // The voice belongs to the pulse phase, so joining the stand alone doesn't play it.
    EXPECT_EQ(log.CountContaining("no clip rl_pay_"), 0u);
    // The last 0.3 s: down to 0 at 0.15 s before the end, back up at the end; one voice line.
    const struct
    {
        float clock;
        float pulse;
    } pulses[] = {{0.4f, 1}, {0.475f, 0.5f}, {0.55f, 0}, {0.625f, 0.5f}};
    for (const auto& p : pulses)
    {
        // The chips are already back in the pool, yet the pulse runs on, because the move kept
        // their kinds.
        move->Update(p.clock);
        EXPECT_NEAR(move->pulse, p.pulse, 1e-3f) << p.clock;
    }
    // The pulse is evaluated at the end time, which gives 1, and the pile is released. The voice
    // line isn't repeated.
    move->Finish();
    EXPECT_NEAR(move->pulse, 1, 1e-3f);
    EXPECT_EQ(log.CountContaining("no clip rl_pay_"), 1u);
    EXPECT_FALSE(move->pile);
}

// Joining the stand calls SetPulse(1), which returns early for a view index other than 0, so the
// value stays at its initial -1.
TEST_F(ChipPileSceneTest, AnotherSeatsPileJoiningItsStandLeavesTheOwnChipPanelUnpulsed)
{
    const sr::Ref<TableSeat> other = MakeSeat(3);
    const sr::Ref<ChipPile> pile = sr::New<ChipPile>();
    pile->owner = other;
    AddTo(*pile, 2);
    const sr::Ref<ChipPileMove> move = sr::New<ChipPileMove>(pile.Get(), 0.0f, 0.7f);
    move->Begin();
    move->Update(0.36f);
    EXPECT_TRUE(pile->settled) << "joined its stand at 90 %";
    EXPECT_EQ(other->view->CountOfKind(2), 1);
    EXPECT_EQ(move->pulse, -1) << "the own panel's buttons keep their size";
}

// Covers a move whose start and end coincide, once for the own seat and once for another, with one
// log for both rounds.
TEST_F(ChipPileSceneTest, AnInstantMoveSettlesAtItsFinishAndAnotherSeatsNeverSpeaksOrPulses)
{
    for (const int32_t viewIndex : {0, 3})
    {
        const sr::Ref<TableSeat> seat = MakeSeat(viewIndex);
        const sr::Ref<ChipPile> pile = sr::New<ChipPile>();
        pile->owner = seat;
        AddTo(*pile, 2);
        const sr::Ref<ChipPileMove> move = sr::New<ChipPileMove>(pile.Get(), 1.0f, 1.0f);
        move->Begin();
        // The travel would end at 1.0 - 0.3 = 0.7, before the start, so the progress is 0 at clock
        // 1.0 and negative after it: 0.2 / -0.3 is about -0.67 at 1.2.
        for (const float clock : {1.0f, 1.2f, 5.0f})
            move->Update(clock);
        EXPECT_FALSE(pile->settled) << "the progress never reaches 90 % through updates";
        EXPECT_EQ(seat->view->CountOfKind(2), 0);
        // Finish snaps and despawns the chips itself and, for the own seat, also brings the pulse
        // to 1 and plays the voice line that no update reached.
        move->Finish();
        EXPECT_TRUE(pile->settled);
        EXPECT_EQ(pile->GetChipCount(), 0);
        if (viewIndex == 0)
            EXPECT_NEAR(move->pulse, 1, 1e-3f);
        else
            EXPECT_EQ(move->pulse, -1);
    }
    EXPECT_EQ(log.CountContaining("no clip rl_pay_"), 1u) << "only the own seat's pile speaks";
}
} // namespace
} // namespace Roulette
