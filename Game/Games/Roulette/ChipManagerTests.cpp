// The dealer's rack and the collection columns in the engine: the rack filled at start, refills,
// lookups that fall back to the first column, and collected chips flying back to the rack.
#include <gtest/gtest.h>

#include "Game/Games/Roulette/ChipManager.h"
#include "Game/Games/Roulette/GameController.h"
#include "Game/Games/Roulette/Testing/ChipPoolFixture.h"

namespace Roulette
{
namespace
{
// Fixture with one manager over a complete set of holders. Adding the component already runs
// Awake, so the instance and the columns can be used before any frame; Start, and with it the
// first filling of the rack, waits for RunFrames.
class ChipManagerTest : public Testing::ChipPoolTest
{
protected:
    ChipManagerTest()
    {
        KolviEngine::GameObject* object = NewObject("ChipManager");
        // The holders must stand before AddComponent, because Awake looks for them then and would
        // log and make each missing one.
        ChipManager::BuildHolders(object->get_transform().Get());
        manager = object->AddComponent<ChipManager>();
    }
    sr::Ref<ChipManager> manager;
};

TEST_F(ChipManagerTest, StartFillsEveryRackColumnWithTwentyChipsOfItsId)
{
    EXPECT_EQ(ChipManager::get_Instance(), manager.Get());
    RunFrames(1);
    for (int32_t id = 1; id <= 5; ++id)
    {
        ChipColumn* column = manager->RackColumn(id);
        ASSERT_TRUE(column);
        EXPECT_EQ(column->Count(), 20) << id;
        EXPECT_EQ(column->CountOfKind(id), 20) << id;
        EXPECT_EQ(column->total, 20 * RouletteTable::ChipValueOf(id)) << id;
        EXPECT_EQ(manager->CollectionColumn(id)->capacity, 20);
        EXPECT_EQ(manager->CollectionColumn(id)->Count(), 0);
    }
    EXPECT_EQ(SpawnedChips(), 100u);
    manager->ResetRack();
    EXPECT_EQ(manager->RackColumn(3)->Count(), 20) << "a reset trims back to the capacity";
    // The column's count is checked at once but the pool's only after 40 frames, so the test fixes
    // that 100 chips remain, not when surplus ones go back.
    RunFrames(40);
    EXPECT_EQ(SpawnedChips(), 100u);
}

// The ids lie on both sides of the valid 1-5. Only RackSlotPositionOrZero tells an unknown id
// apart; the other lookups answer as for id 1.
TEST_F(ChipManagerTest, AnUnknownIdFallsBackToTheFirstColumn)
{
    for (const int32_t id : {0, 6, -1, 1000})
    {
        EXPECT_EQ(manager->RackColumn(id), manager->RackColumn(1)) << id;
        EXPECT_EQ(manager->CollectionColumn(id), manager->CollectionColumn(1)) << id;
        EXPECT_EQ(manager->RackSlotPosition(id), manager->RackSlotPosition(1)) << id;
        EXPECT_EQ(manager->RackSlotPositionOrZero(id), KolviEngine::Vector3(0, 0, 0)) << id;
    }
    // Without this check the comparisons above would also pass if all ids shared one column.
    EXPECT_NE(manager->RackColumn(2), manager->RackColumn(1));
    manager->RackColumn(4)->get_transform()->set_position(KolviEngine::Vector3(2, 1, 3));
    EXPECT_EQ(manager->RackSlotPositionOrZero(4), KolviEngine::Vector3(2, 1, 3));
    const sr::Ref<Chip> chip = chipPool->Spawn(4, false);
    // x and z come from the moved column, while its height of 1 is replaced by the table height.
    EXPECT_EQ(manager->RackTopTarget(chip.Get()), KolviEngine::Vector3(2, 6.56f, 3));
    EXPECT_EQ(manager->RackTopTarget(nullptr), KolviEngine::Vector3(0, 0, 0));
}

TEST_F(ChipManagerTest, ARefillTopsUpOnlyColumnsDownToFourChips)
{
    RunFrames(1);
    ChipColumn* low = manager->RackColumn(2);
    ChipColumn* kept = manager->RackColumn(5);
    // 4 is the highest count that still gets a refill and 5 the lowest that doesn't, so the two
    // columns pin the boundary: 4 + 10 = 14, and 5 stays 5.
    while (low->Count() > 4)
        low->Pop()->Despawn();
    while (kept->Count() > 5)
        kept->Pop()->Despawn();
    manager->RefillRack();
    EXPECT_EQ(low->Count(), 14);
    EXPECT_EQ(kept->Count(), 5);
    EXPECT_EQ(manager->RackColumn(1)->Count(), 20);
    for (int32_t id = 1; id <= 5; ++id)
        EXPECT_FALSE(manager->RackColumn(id)->Top()->IsLabelHidden()) << id;
}

TEST_F(ChipManagerTest, ATakenChipIsPosedAsTheRackTopWithItsLabelHidden)
{
    RunFrames(1);
    manager->RelayoutRack();
    Chip* top = manager->RackColumn(3)->Top();
    // The chip is spawned from the pool, not popped, so the column still counts 20 afterwards and
    // its top can serve as the pose to compare with.
    const sr::Ref<Chip> taken = manager->TakeFromRack(3);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->kind, 3);
    EXPECT_EQ(taken->get_transform()->get_position(), top->get_transform()->get_position());
    EXPECT_TRUE(taken->IsLabelHidden());
    EXPECT_EQ(manager->RackColumn(3)->Count(), 20) << "the rack itself keeps its chips";
}

TEST_F(ChipManagerTest, CollectedChipsFlyToTheRackInStaggeredStartsAndReturnToThePool)
{
    RunFrames(1);
    const size_t rackChips = SpawnedChips();
    for (const int32_t id : {1, 1, 1, 2, 2})
        manager->PutInCollection(chipPool->Spawn(id, false).Get(), 0.0f, 0.0f);
    manager->RelayoutCollection();
    EXPECT_EQ(manager->CollectionColumn(1)->Count(), 3);
    EXPECT_EQ(manager->CollectionColumn(2)->Count(), 2);
    // Copied before the flight, because CollectToRack empties the column at once. Index 2 is the
    // top chip, the last one put in.
    const sr::Vector<sr::Ref<Chip>> ones = manager->CollectionColumn(1)->chips;

    // The three chips of id 1 start at 0, 0.1 and 0.2 s, and the last needs another 0.1 s to land:
    // 0.3 s. The columns fly side by side, so the shorter one adds nothing.
    EXPECT_NEAR(manager->CollectToRack(), 0.3f, 1e-5f);
    EXPECT_EQ(manager->CollectionColumn(1)->Count(), 0);
    EXPECT_EQ(manager->CollectionColumn(2)->total, 0);
    EXPECT_EQ(SpawnedChips(), rackChips + 5) << "in flight";
    // The top chip pops first and starts at once; the next two only after 0.1 and 0.2 s.
    RunFrames(9);
    EXPECT_FALSE(pool->IsSpawned(ones[2]->get_transform().Get()));
    EXPECT_TRUE(pool->IsSpawned(ones[1]->get_transform().Get()));
    RunFrames(15);
    EXPECT_EQ(SpawnedChips(), rackChips);
}

TEST_F(ChipManagerTest, AChipWithoutAnIdGoesBackToThePoolWithALine)
{
    const sr::Ref<Chip> chip = chipPool->Spawn(1, false);
    // Kind 0 has no column. Unlike the lookups, PutInCollection doesn't fall back to the first
    // column: the chip is despawned immediately, whatever the duration.
    chip->kind = 0;
    GamePlatform::LogRecorder log;
    manager->PutInCollection(chip.Get(), 0.5f, 0.0f);
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_FALSE(pool->IsSpawned(chip->get_transform().Get()));
    for (int32_t id = 1; id <= 5; ++id)
        EXPECT_EQ(manager->CollectionColumn(id)->Count(), 0);
}

TEST_F(ChipManagerTest, MissingHoldersAreOneLineEachAndMade)
{
    // Recording starts after the fixture has built its own manager, so the lines counted are those
    // of the bare one, which also takes over as the instance.
    GamePlatform::LogRecorder log;
    const sr::Ref<ChipManager> bare = NewObject("Bare")->AddComponent<ChipManager>();
    // The rack and its five columns, the pool holder, the pay stack's home, the collection and
    // its five, the spare root.
    EXPECT_EQ(log.Lines().size(), 15u);
    EXPECT_EQ(ChipManager::get_Instance(), bare.Get());
    EXPECT_NE(bare->RackColumn(5), bare->RackColumn(1));
    EXPECT_TRUE(bare->poolHolder);
    EXPECT_TRUE(bare->payStackHome);
    EXPECT_TRUE(bare->spareRoot);
}
} // namespace
} // namespace Roulette
