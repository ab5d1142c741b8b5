// The bet-area stacks (one shown chip per change of kind with the stack's total on the top chip,
// the others' chips on their own stack, taking chips back) and the chip flights onto them (the
// chip kind of a value, the eased progress, an ending on the first update or when the seat
// empties, the chips piled back after a flight with a return amount).
#include <gtest/gtest.h>

#include "Game/Games/Roulette/BetChipStack.h"
#include "Game/Games/Roulette/ChipFlight.h"
#include "Game/Games/Roulette/ChipManager.h"
#include "Game/Games/Roulette/GameController.h"
#include "Game/Games/Roulette/TableSeat.h"
#include "Game/Games/Roulette/Testing/ChipPoolFixture.h"

namespace Roulette
{
namespace
{
// Gives each test one area with a stack, an own seat and another seat. Chips come from the pool
// fixture, so a test can compare the number of spawned chips before and after to see whether they
// were returned.
class BetChipStackTest : public Testing::ChipPoolTest
{
protected:
    // Start is called by hand here, so the anchors exist before the first test line reads them.
    // They are children of Areas, not of the scaled Area17.
    BetChipStackTest()
    {
        KolviEngine::GameObject* areas = NewObject("Areas");
        KolviEngine::GameObject* area = Child(areas, "Area17");
        area->get_transform()->set_localPosition(KolviEngine::Vector3(1, 0, 2));
        // The area's quad is scaled to its rectangle; the stacks must not take that scale.
        area->get_transform()->set_localScale(KolviEngine::Vector3(0.6f, 1, 0.6f));
        stack = area->AddComponent<BetChipStack>();
        stack->areaId = 17;
        stack->Start();
        own = MakeSeat(0);
        other = MakeSeat(2);
    }
    // View index 0 makes the own seat; with 2 the seat's chips go to the others' stack.
    sr::Ref<TableSeat> MakeSeat(int32_t viewIndex)
    {
        KolviEngine::GameObject* object = NewObject("Seat");
        Child(Child(object, TableSeat::kViewName), SeatChipStand::kColumnName);
        Child(object, TableSeat::kNameAnchorName);
        const sr::Ref<TableSeat> seat = object->AddComponent<TableSeat>();
        seat->viewIndex = viewIndex;
        seat->chair = viewIndex + 1;
        seat->isEmpty = false;
        return seat;
    }
    // The chip has an owner but lies on no stack yet, which is what LandingPosition and AddChip
    // expect of an arriving chip.
    sr::Ref<Chip> ChipOf(TableSeat* seat, int32_t kind)
    {
        const sr::Ref<Chip> chip = chipPool->Spawn(kind, false);
        chip->owner = sr::Ref<TableSeat>(seat);
        return chip;
    }
    sr::Ref<Chip> Put(TableSeat* seat, int32_t kind)
    {
        const sr::Ref<Chip> chip = ChipOf(seat, kind);
        stack->AddChip(chip.Get());
        return chip;
    }
    // Kinds count from 1 while the value table counts from 0, so kind 1 reads entry 0; kind 0 must
    // not be passed.
    static int64_t ValueOfKind(int32_t kind) { return GameController::get_Instance()->ChipValues[size_t(kind - 1)]; }
    // Only the tests that read the manager's queues make one, since Take and a finished flight
    // hand their follow-up requests to it. The holders are built before the component is added.
    sr::Ref<ChipManager> MakeManager()
    {
        KolviEngine::GameObject* holder = NewObject("Chips");
        ChipManager::BuildHolders(holder->get_transform().Get());
        return holder->AddComponent<ChipManager>();
    }

    sr::Ref<BetChipStack> stack;
    sr::Ref<TableSeat> own;
    sr::Ref<TableSeat> other;
    GamePlatform::LogRecorder log;
};

// The first chip becomes the top; the second and third match its kind and are hidden, yet all
// three count in the total. The hidden list therefore holds two chips and the one shown label
// reads three times the value.
TEST_F(BetChipStackTest, ThreeChipsOfOneKindShowOneChipLabelledWithTheTotal)
{
    for (int i = 0; i < 3; ++i)
        Put(own.Get(), 1);
    ASSERT_EQ(stack->ownChips.size(), 1u);
    EXPECT_EQ(stack->ownHidden.size(), 2u);
    EXPECT_EQ(stack->ownTotal, 3 * ValueOfKind(1));
    ASSERT_TRUE(stack->ownTop);
    EXPECT_EQ(stack->ownTop, stack->ownChips[0]);
    EXPECT_EQ(TextOf(stack->ownTop->label), Label(3 * ValueOfKind(1)));
    EXPECT_FALSE(stack->ownTop->IsLabelHidden());
    for (const sr::Ref<Chip>& hidden : stack->ownHidden)
        EXPECT_FALSE(hidden->shown);
    EXPECT_EQ(stack->VisibleCount(), 1);
    EXPECT_TRUE(stack->OthersEmpty());
    // The area is scaled by 0.6, so a chip parented under it would show 0.6 here instead of 1.
    EXPECT_EQ(stack->ownTop->get_transform()->get_lossyScale().x, 1.0f) << "the area's scale stays off the chips";
}

// The third chip has the first one's kind but is compared with the top, which is kind 2 by then,
// so nothing is hidden. The expected heights are 0.0275, 0.0825 and 0.1375.
TEST_F(BetChipStackTest, KindsABAShowThreeChipsAndOnlyTheTopOneIsLabelled)
{
    Put(own.Get(), 1);
    Put(own.Get(), 2);
    Put(own.Get(), 1);
    ASSERT_EQ(stack->ownChips.size(), 3u);
    EXPECT_TRUE(stack->ownHidden.empty());
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(stack->ownChips[i]->get_transform()->get_localPosition().y, BetChipStack::kChipHeight * (float(i) + 0.5f), 1e-6) << i;
        EXPECT_EQ(stack->ownChips[i]->IsLabelHidden(), i < 2) << i;
    }
    EXPECT_EQ(TextOf(stack->ownTop->label), Label(2 * ValueOfKind(1) + ValueOfKind(2)));
    EXPECT_EQ(stack->ValueOf(own.Get()), 2 * ValueOfKind(1) + ValueOfKind(2));
    EXPECT_EQ(stack->ChipsOf(other.Get()).size(), 0u);
}

// The second chip of kind 1 is hidden and goes first, then the visible kind 2 and kind 1. The
// amount is far above what the three are worth, so both loops run until the lists are empty and
// the shortfall is logged instead of a flight being queued.
TEST_F(BetChipStackTest, TakingMoreThanTheStackHoldsIsALineAndGivesTheCountRemoved)
{
    Put(own.Get(), 1);
    Put(own.Get(), 1);
    Put(own.Get(), 2);
    const size_t before = SpawnedChips();
    EXPECT_EQ(stack->Take(own.Get(), 100 * ValueOfKind(2)), 3);
    EXPECT_EQ(log.CountContaining("[BetChipStack] Area 17 held"), 1u);
    EXPECT_EQ(SpawnedChips(), before - 3) << "every chip went back to the pool";
    EXPECT_EQ(stack->VisibleCount(), 0);
    EXPECT_TRUE(stack->ownHidden.empty());
    EXPECT_FALSE(stack->ownTop);
    // Nothing in Take sets the total; it reaches 0 because each returned chip subtracts its own
    // value in RemoveChip.
    EXPECT_EQ(stack->ownTotal, 0);
}

// The only chip is worth more than the amount, so it is taken whole and the rest is requested as a
// new flight from the same seat to the same stack.
TEST_F(BetChipStackTest, TakingPastTheAmountFliesTheDifferenceBackOntoTheStack)
{
    const sr::Ref<ChipManager> manager = MakeManager();
    Put(own.Get(), 2);
    // One chip of kind 2 holds more than one of kind 1's worth.
    EXPECT_EQ(stack->Take(own.Get(), ValueOfKind(1)), 1);
    ASSERT_EQ(manager->flightQueue.size(), 1u);
    const ChipMoveRequest& back = *manager->flightQueue[0];
    EXPECT_EQ(back.value, ValueOfKind(2) - ValueOfKind(1));
    EXPECT_EQ(back.target, stack);
    EXPECT_EQ(back.source, own);
    // A return amount would make the finished flight pile chips back as well; this request asks
    // for none.
    EXPECT_EQ(back.returnAmount, 0);
    // The shortfall line contains this word, so a count of 0 shows that the other branch ran.
    EXPECT_EQ(log.CountContaining("held"), 0u);
}

// Both seats use kind 1, so a lookup that mixed the sides would give the own chip's position. The
// others' side has no top yet, which puts the landing one chip height, 0.055, above its anchor.
TEST_F(BetChipStackTest, AnotherSeatsChipLandsOnTheOthersStackEvenWhenItIsEmpty)
{
    Put(own.Get(), 1);
    const sr::Ref<Chip> chip = ChipOf(other.Get(), 1);
    const KolviEngine::Vector3 anchor = stack->otherAnchor->get_position();
    const KolviEngine::Vector3 landing = stack->LandingPosition(chip.Get());
    EXPECT_NEAR(landing.x, anchor.x, 1e-5);
    EXPECT_NEAR(landing.y, anchor.y + BetChipStack::kChipHeight, 1e-5) << "not onto the own stack's chip of that kind";
    stack->AddChip(chip.Get());
    EXPECT_EQ(stack->OtherVisibleCount(), 1);
    EXPECT_EQ(stack->ownChips.size(), 1u);
    EXPECT_EQ(stack->otherTotal, ValueOfKind(1));
    EXPECT_EQ(stack->VisibleChips()[0], chip) << "the others' chips come first";
    // A second of the kind lands on it.
    EXPECT_EQ(stack->LandingPosition(ChipOf(other.Get(), 1).Get()), chip->get_transform()->get_position());
}

// One of the own chips is hidden, so the three returned chips cover a hidden one and visible ones
// on both sides.
TEST_F(BetChipStackTest, ClearingAllReturnsEveryChipAndStartsTheTotalsAgain)
{
    Put(own.Get(), 1);
    Put(own.Get(), 1);
    Put(other.Get(), 3);
    const size_t before = SpawnedChips();
    stack->ClearAll(true);
    EXPECT_EQ(SpawnedChips(), before - 3);
    EXPECT_EQ(stack->VisibleCount(), 0);
    EXPECT_EQ(stack->ownTotal + stack->otherTotal, 0);
    EXPECT_FALSE(stack->ownTop || stack->otherTop);
}

// The second argument is a kind given by the request: 0 leaves the choice to the value, and any
// other number wins over it. A value one above kind 3's matches no chip and falls back to kind 1.
TEST_F(BetChipStackTest, AFlightsChipKindComesFromItsValueOrIsOne)
{
    EXPECT_EQ(ChipFlight::KindOf(ValueOfKind(3), 0), 3);
    EXPECT_EQ(ChipFlight::KindOf(ValueOfKind(3) + 1, 0), 1) << "no chip of that value";
    EXPECT_EQ(ChipFlight::KindOf(ValueOfKind(3) + 1, 4), 4) << "the request's kind first";
    EXPECT_EQ(log.CountContaining("ChipBreakdown"), 0u);
}

// The arguments are start, duration and current time. At time 3 a quarter of the four seconds from
// 2 has passed, and the root of 0.25 is 0.5. A time before the start gives 0, and a duration of 0
// gives 1 instead of a division by zero.
TEST_F(BetChipStackTest, AFlightsProgressIsTheSquareRootOfItsElapsedFraction)
{
    EXPECT_FLOAT_EQ(ChipFlight::Progress(2, 4, 3), 0.5f);
    EXPECT_FLOAT_EQ(ChipFlight::Progress(2, 4, 6), 1.0f);
    EXPECT_FLOAT_EQ(ChipFlight::Progress(2, 4, 1), 0.0f);
    EXPECT_FLOAT_EQ(ChipFlight::Progress(2, 0, 2), 1.0f);

    const sr::Ref<ChipMoveRequest> request = sr::New<ChipMoveRequest>();
    request->source = other;
    request->target = stack;
    request->value = ValueOfKind(1);
    // The flight takes a start and an end time, not a duration, so 2 to 6 is the same four seconds
    // as above.
    const sr::Ref<ChipFlight> flight = sr::New<ChipFlight>(request.Get(), 2.0f, 6.0f);
    flight->Begin();
    ASSERT_TRUE(flight->chip);
    flight->Update(3.0f);
    // At time 3 the chip should be halfway along its path, although only a quarter of the time is
    // gone.
    const KolviEngine::Vector3 half = KolviEngine::Vector3::Lerp(flight->from, flight->to, 0.5f);
    const KolviEngine::Vector3 at = flight->chip->get_transform()->get_position();
    EXPECT_NEAR(at.x, half.x, 1e-4);
    EXPECT_NEAR(at.y, half.y, 1e-4);
    EXPECT_NEAR(at.z, half.z, 1e-4);
    EXPECT_FALSE(flight->completed);
}

// Start and end are both 5, so the first update already finds the flight complete. The request
// names no kind, so kind 2 has to come from the value.
TEST_F(BetChipStackTest, AFlightWithoutDurationEndsOnItsFirstUpdateAndReturnsItsChip)
{
    const sr::Ref<ChipMoveRequest> request = sr::New<ChipMoveRequest>();
    request->source = own;
    request->target = stack;
    request->value = ValueOfKind(2);
    const sr::Ref<ChipFlight> flight = sr::New<ChipFlight>(request.Get(), 5.0f, 5.0f);
    const size_t before = SpawnedChips();
    flight->Begin();
    ASSERT_TRUE(flight->chip);
    EXPECT_EQ(flight->chip->kind, 2);
    EXPECT_EQ(SpawnedChips(), before + 1);
    flight->Update(5.0f);
    EXPECT_TRUE(flight->completed);
    // The flight lets go of its chip when it ends, so a pooled chip is not moved by a flight that
    // is over.
    EXPECT_FALSE(flight->chip);
    EXPECT_EQ(SpawnedChips(), before);
}

// The seat empties after Begin has spawned the chip. At time 1 of 4 the flight would otherwise
// still be under way, so only the empty seat can have ended it.
TEST_F(BetChipStackTest, AnEmptiedSeatEndsItsFlightAndTheChipGoesBack)
{
    const sr::Ref<ChipMoveRequest> request = sr::New<ChipMoveRequest>();
    request->source = other;
    request->target = stack;
    request->value = ValueOfKind(1);
    const sr::Ref<ChipFlight> flight = sr::New<ChipFlight>(request.Get(), 0.0f, 4.0f);
    const size_t before = SpawnedChips();
    flight->Begin();
    other->isEmpty = true;
    flight->Update(1.0f);
    EXPECT_TRUE(flight->completed);
    EXPECT_EQ(SpawnedChips(), before);
}

// The three kinds differ, so all three chips are visible, and they are added out of value order to
// show that the pile is sorted.
TEST_F(BetChipStackTest, AFlightWithAReturnAmountPilesTheSeatsChipsBackUpToIt)
{
    const sr::Ref<ChipManager> manager = MakeManager();
    Put(own.Get(), 3);
    Put(own.Get(), 1);
    Put(own.Get(), 2);
    const sr::Ref<ChipMoveRequest> request = sr::New<ChipMoveRequest>();
    request->source = own;
    request->target = stack;
    request->value = ValueOfKind(1);
    // One more than the smallest chip's value, so that chip alone is not enough and a second must
    // join it, while the kind 3 chip stays out.
    request->returnAmount = ValueOfKind(1) + 1;
    const sr::Ref<ChipFlight> flight = sr::New<ChipFlight>(request.Get(), 0.0f, 0.0f);
    flight->Begin();
    flight->Finish();
    ASSERT_EQ(manager->pileQueue.size(), 1u);
    const ChipMoveRequest& pile = *manager->pileQueue[0];
    // Smallest first until the amount is reached: kind 1, then kind 2.
    ASSERT_EQ(pile.chipKinds.size(), 2u);
    EXPECT_EQ(pile.chipKinds[0], 1);
    EXPECT_EQ(pile.chipKinds[1], 2);
    // The pile carries the amount asked for, not the sum of the two chips' values.
    EXPECT_EQ(pile.value, ValueOfKind(1) + 1);
    EXPECT_TRUE(pile.aboveStack);
    EXPECT_TRUE(pile.showOnLanding);
    EXPECT_FALSE(flight->request) << "a finished flight lets its request go";
}
} // namespace
} // namespace Roulette
