// Seats and their chip stands in the engine: the stand shows the gold as an equal share per
// affordable chip cut down to the pile cap, takes and lands chips, and empties with its seat.
#include <gtest/gtest.h>

#include "Game/Games/Roulette/ChipBreakdown.h"
#include "Game/Games/Roulette/GameController.h"
#include "Game/Games/Roulette/TableSeat.h"
#include "Game/Games/Roulette/Testing/ChipPoolFixture.h"

namespace Roulette
{
namespace
{
// Fixes five chip values and a pile cap of 15 on the shared controller so counts can be worked out
// by hand, and puts the old ones back so that other tests are not affected.
class TableSeatTest : public Testing::ChipPoolTest
{
protected:
    TableSeatTest()
    {
        const sr::Ref<GameController> game = GameController::get_Instance();
        savedValues = game->ChipValues;
        savedCap = game->ChipPileCap;
        game->ChipValues = {10, 50, 100, 500, 1000};
        game->ChipPileCap = 15;
    }
    ~TableSeatTest() override
    {
        const sr::Ref<GameController> game = GameController::get_Instance();
        game->ChipValues = savedValues;
        game->ChipPileCap = savedCap;
    }
    // The children are made before the component because Awake looks them up while AddComponent
    // runs. The view index is set afterwards, so Awake still sees -1.
    sr::Ref<TableSeat> MakeSeat(int32_t viewIndex, bool withStand = true)
    {
        KolviEngine::GameObject* object = NewObject("Seat");
        if (withStand)
            Child(Child(object, TableSeat::kViewName), SeatChipStand::kColumnName);
        Child(object, TableSeat::kNameAnchorName);
        const sr::Ref<TableSeat> seat = object->AddComponent<TableSeat>();
        seat->viewIndex = viewIndex;
        return seat;
    }
    // Writes the fields directly instead of calling SetPlayer, so no player is needed on the
    // controller and the stand stays bare until a test refills it.
    static sr::Ref<TableSeat> Seated(sr::Ref<TableSeat> seat, int64_t gold)
    {
        seat->isEmpty = false;
        seat->gold = gold;
        return seat;
    }
    static std::array<int32_t, 5> Counts(const SeatChipStand& stand)
    {
        std::array<int32_t, 5> counts{};
        for (int32_t id = 1; id <= 5; ++id)
            counts[size_t(id - 1)] = stand.CountOfKind(id);
        return counts;
    }
    ChipValueList savedValues{};
    int32_t savedCap = 0;
};

TEST_F(TableSeatTest, ASeatFindsItsStandWhichFindsItsSeat)
{
    const sr::Ref<TableSeat> seat = MakeSeat(2);
    ASSERT_TRUE(seat->view);
    EXPECT_EQ(seat->view->seat.Get(), seat.Get());
    EXPECT_TRUE(seat->nameAnchor);
    EXPECT_TRUE(seat->view->GetColumn()->small);
    EXPECT_EQ(seat->view->GetColumn()->capacity, 20);
    EXPECT_TRUE(seat->isEmpty);
    EXPECT_EQ(seat->gold, 10000000000);
}

TEST_F(TableSeatTest, AFullGoldIsCutToThePileCapAndTheStandStopsAtSixteenChips)
{
    const sr::Ref<TableSeat> seat = Seated(MakeSeat(1), 10000);
    // All five values are below 10000, so each kind gets a share of 2000: 200 chips of 10, 40 of
    // 50, and so on.
    EXPECT_EQ(seat->view->AffordableKinds(), 5);
    seat->view->Refill();
    // 200, 40, 20, 4, 2 cut by 266 / 15 = 17 to 12, 3, 2, 1, 1; growth stops past 15.
    EXPECT_EQ(seat->view->GetColumn()->Count(), 16);
    // Twelve chips of 10 and three of 50 make 15, which is not yet past the cap, so one chip of
    // 100 still goes on. At 16 the rest are left out.
    EXPECT_EQ(Counts(*seat->view), (std::array<int32_t, 5>{12, 3, 1, 0, 0}));
    seat->view->Refill();
    EXPECT_EQ(seat->view->GetColumn()->Count(), 16) << "a full stand takes no more";
    for (const sr::Ref<Chip>& chip : seat->view->GetColumn()->chips)
        EXPECT_TRUE(chip->small);
    // The second refill drew nothing from the pool either.
    EXPECT_EQ(SpawnedChips(), 16u);
}

TEST_F(TableSeatTest, ASmallGoldAddsAllItsChipsOnTopOfThoseAlreadyThere)
{
    const sr::Ref<TableSeat> seat = Seated(MakeSeat(1), 100);
    EXPECT_EQ(seat->view->AffordableKinds(), 2) << "50 is below 100, 100 is not";
    seat->view->AddNewChip(3);
    seat->view->AddNewChip(3);
    // The share is 100 / 2 = 50 per kind, which is five chips of 10 and one of 50. The two chips
    // of id 3 stay, making 8.
    seat->view->Refill();
    EXPECT_EQ(Counts(*seat->view), (std::array<int32_t, 5>{5, 1, 2, 0, 0}));
    // A new chip starts 0.3 above the place it was laid at and falls into its slot.
    seat->view->AddNewChip(2);
    Chip* last = seat->view->GetColumn()->Top();
    EXPECT_EQ(last->start, last->target + KolviEngine::Vector3(0, 0.3f, 0));
    // No frame has run since the drop, so the chip is still at its start.
    EXPECT_EQ(last->get_transform()->get_position(), last->start);
    EXPECT_EQ(seat->view->GetColumn()->Count(), 9);
}

TEST_F(TableSeatTest, AGoldEqualToAChipValueDoesNotAffordIt)
{
    const struct
    {
        // Zero and negative gold still give one kind, the lowest result.
        int64_t gold;
        int32_t kinds;
    } cases[] = {{50, 1}, {51, 2}, {1000, 4}, {1001, 5}, {0, 1}, {-5, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(Seated(MakeSeat(1), c.gold)->view->AffordableKinds(), c.kinds) << c.gold;
}

TEST_F(TableSeatTest, TakingAMissingIdGivesANewSmallChipPosedAsTheTop)
{
    const sr::Ref<TableSeat> seat = Seated(MakeSeat(1), 100);
    seat->view->Refill();
    const int32_t before = seat->view->GetColumn()->Count();
    // Lets the dropped chips move before the poses are compared.
    RunFrames(40);
    Chip* top = seat->view->GetColumn()->Top();
    // The stand holds six chips, above the limit of 4, so no refill happens and id 5 has to come
    // from the pool.
    const sr::Ref<Chip> taken = seat->view->TakeChip(5);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->kind, 5);
    EXPECT_TRUE(taken->small);
    EXPECT_EQ(taken->get_transform()->get_position(), top->get_transform()->get_position());
    EXPECT_EQ(seat->view->GetColumn()->Count(), before);

    const sr::Ref<Chip> one = seat->view->TakeChip(1);
    EXPECT_EQ(one->kind, 1);
    EXPECT_EQ(seat->view->GetColumn()->Count(), before - 1) << "taken off the stand";
}

TEST_F(TableSeatTest, ALowStandRefillsBeforeAChipIsTaken)
{
    const sr::Ref<TableSeat> seat = Seated(MakeSeat(1), 100);
    seat->view->AddNewChip(1);
    // One chip is within the limit of 4, so the stand first gains five of id 1 and one of id 2.
    // Taking one of the six chips of id 1 leaves five.
    EXPECT_TRUE(seat->view->TakeChip(1));
    EXPECT_EQ(Counts(*seat->view), (std::array<int32_t, 5>{5, 1, 0, 0, 0}));
    seat->view->RemoveChip(4);
    // The six chips left gain the same six again, as a refill adds on top while the cap allows.
    EXPECT_EQ(seat->view->GetColumn()->Count(), 12) << "no chip of the id: the stand refills";
}

TEST_F(TableSeatTest, ChipsLandBesideTheTopOnTheSeatsSide)
{
    for (const int32_t viewIndex : {0, 3})
    {
        const sr::Ref<TableSeat> seat = Seated(MakeSeat(viewIndex), 100);
        seat->get_transform()->set_position(KolviEngine::Vector3(1, 6, 2));
        // Without chips the place is measured from the column itself, here at the seat's position
        // (1, 6, 2). The height stays 6.77 whatever the seat's own height.
        const KolviEngine::Vector3 empty = seat->view->LandingPosition();
        const float dz = viewIndex == 0 ? 0.07f : -0.07f;
        EXPECT_NEAR(empty.x, 1.2f, 1e-5f);
        EXPECT_EQ(empty.y, 6.77f);
        EXPECT_NEAR(empty.z, 2 + dz, 1e-5f);
        seat->view->Refill();
        const KolviEngine::Vector3 full = seat->view->LandingPosition();
        // Read after LandingPosition, since that call lays the column out and can move the top
        // chip.
        const KolviEngine::Vector3 top = seat->view->GetColumn()->Top()->get_transform()->get_position();
        EXPECT_NEAR(full.x, top.x + 0.2f, 1e-5f);
        EXPECT_NEAR(full.z, top.z + dz, 1e-5f);
    }
}

TEST_F(TableSeatTest, AnEmptySeatClearsItsStandAndItsMarkAndAMissingStandIsOneLine)
{
    const sr::Ref<TableSeat> seat = Seated(MakeSeat(1), 10000);
    seat->view->Refill();
    seat->isMarked = true;
    seat->Release();
    EXPECT_TRUE(seat->isEmpty);
    EXPECT_FALSE(seat->isMarked) << "the next player on the seat is not marked";
    EXPECT_EQ(seat->view->GetColumn()->Count(), 0);
    // The gold is still 10000 here; the empty flag alone keeps the stand bare.
    seat->view->Refill();
    EXPECT_EQ(seat->view->GetColumn()->Count(), 0);

    // Must exist before the seat is made, because the line is written during Awake.
    GamePlatform::LogRecorder log;
    const sr::Ref<TableSeat> bare = MakeSeat(4, false);
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_FALSE(bare->view);
    // Without a view both calls skip the stand and change only the seat's own fields, and the gold
    // outlasts the release.
    bare->SetGold(500);
    bare->Release();
    EXPECT_EQ(bare->gold, 500);
}
} // namespace
} // namespace Roulette
