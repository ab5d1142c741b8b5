// Chips and chip columns in the engine: pooled chips set up by the chip pool, a column filled
// from it with its total on the top chip, moves past the capacity trimmed back to the pool once
// they end, and the size switch of a chip.
#include <gtest/gtest.h>

#include "Game/Games/Roulette/Chip.h"
#include "Game/Games/Roulette/ChipBreakdown.h"
#include "Game/Games/Roulette/ChipColumn.h"
#include "Game/Games/Roulette/Testing/ChipPoolFixture.h"
#include "Game/Games/Roulette/RouletteTable.h"
#include "Game/Platform/Bridge/PlatformUtil.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Game/Platform/Sound/PoolHost.h"
#include "Game/Platform/Threads/HostBehaviours.h"
#include "Game/Platform/TestSupport/LogRecorder.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/TextRendering/TextRenderingClasses.h"

namespace Roulette
{
namespace
{
// Each test gets its own fixture object, so the column starts empty and no chips carry over from
// one test to the next. The pools and the meshes used below come from the base fixture.
class ChipColumnTest : public Testing::ChipPoolTest
{
protected:
    ChipColumnTest() { column = ChipColumn::Create(nullptr); }
    sr::Ref<ChipColumn> column;
};

TEST_F(ChipColumnTest, ASpawnedChipTakesItsIdValueMeshAndFullSize)
{
    // The first argument is the chip's id and the second asks for the small size. The id picks the
    // value and also indexes the mesh list directly, so id 3 must show meshes[3].
    const sr::Ref<Chip> chip = chipPool->Spawn(3, false);
    ASSERT_TRUE(chip);
    EXPECT_EQ(chip->kind, 3);
    EXPECT_EQ(chip->value, RouletteTable::ChipValueOf(3));
    EXPECT_EQ(chip->BodyMesh()->get_sharedMesh().Get(), meshes[3].Get());
    EXPECT_TRUE(chip->shown);
    EXPECT_FALSE(chip->bodyHidden);
    EXPECT_TRUE(chip->BodyRenderer()->get_enabled());
    EXPECT_EQ(chip->label->get_characterSize(), ChipPool::kLabelSize);
    EXPECT_EQ(chip->get_transform()->get_localScale(), KolviEngine::Vector3(1, 1, 1));
    EXPECT_EQ(SpawnedChips(), 1u);

    // The reference is kept after the despawn so that the next spawn can be compared with it by
    // address.
    chip->Despawn();
    EXPECT_EQ(SpawnedChips(), 0u);
    // A reused copy is set up afresh.
    const sr::Ref<Chip> again = chipPool->Spawn(5, true);
    // The same object comes back with another id and size. Anything the pool forgot to set again
    // would show up here as a leftover of kind 3 at full scale.
    EXPECT_EQ(again.Get(), chip.Get());
    EXPECT_EQ(again->kind, 5);
    EXPECT_EQ(again->value, RouletteTable::ChipValueOf(5));
    EXPECT_EQ(again->get_transform()->get_localScale(), KolviEngine::Vector3(0.75f, 0.75f, 0.75f));
}

TEST_F(ChipColumnTest, SmallTwiceScalesOnceAndFullSizeRestoresScaleAndLabelSize)
{
    const sr::Ref<Chip> chip = chipPool->Spawn(1, false);
    const sr::Ref<KolviEngine::Transform> transform = chip->get_transform();
    chip->SetSmall(true);
    EXPECT_EQ(transform->get_localScale(), KolviEngine::Vector3(0.75f, 0.75f, 0.75f));
    EXPECT_FLOAT_EQ(chip->label->get_characterSize(), 0.04f * 0.75f);
    // A scale the chip itself would not choose serves as a marker. If the second SetSmall(true)
    // did any work, the 2 would be overwritten with 0.75.
    transform->set_localScale(KolviEngine::Vector3(2, 2, 2));
    chip->SetSmall(true);
    EXPECT_EQ(transform->get_localScale(), KolviEngine::Vector3(2, 2, 2)) << "unchanged: nothing done";
    // Going back to full size sets the scale to exactly 1 rather than dividing the current one by
    // 0.75, so the marker does not survive.
    chip->SetSmall(false);
    EXPECT_EQ(transform->get_localScale(), KolviEngine::Vector3(1, 1, 1));
    EXPECT_EQ(chip->label->get_characterSize(), 0.04f);
}

TEST_F(ChipColumnTest, ShowingHidingAndTheLabel)
{
    const sr::Ref<Chip> chip = chipPool->Spawn(2, false);
    chip->HideLabel(true);
    EXPECT_TRUE(chip->IsLabelHidden());
    chip->HideLabel(false);
    EXPECT_FALSE(chip->IsLabelHidden());
    chip->SetLabelAmount(1234);
    EXPECT_EQ(TextOf(chip->label), Label(1234));
    // Hiding goes through the game object's active state as well as the chip's own two flags, and
    // all three must agree after each switch.
    chip->SetShown(false);
    EXPECT_FALSE(chip->shown);
    EXPECT_TRUE(chip->bodyHidden);
    EXPECT_FALSE(chip->get_gameObject()->get_activeSelf());
    chip->SetShown(true);
    EXPECT_TRUE(chip->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(chip->bodyHidden);
}

// A pool without a prefab answers with an empty reference and exactly one log line, so callers
// have to check what Spawn returns.
TEST_F(ChipColumnTest, WithoutAPrefabNoChipIsSpawnedAndALineSaysSo)
{
    chipPool->prefab = nullptr;
    GamePlatform::LogRecorder log;
    EXPECT_FALSE(chipPool->Spawn(1, false));
    EXPECT_EQ(log.Lines().size(), 1u);
}

TEST_F(ChipColumnTest, FillGivesTheChipsOfTheIdAndTheTotalOnTheTopChipOnly)
{
    column->capacity = 20;
    column->Fill(2, 20);
    const int64_t value = RouletteTable::ChipValueOf(2);
    EXPECT_EQ(column->Count(), 20);
    EXPECT_EQ(column->CountOfKind(2), 20);
    EXPECT_EQ(column->total, 20 * value);
    EXPECT_EQ(TextOf(column->TopLabel()), Label(20 * value));
    for (int32_t i = 0; i < column->Count(); ++i)
    {
        Chip* chip = column->chips[size_t(i)].Get();
        // Only the chip at index 19, the top of twenty, shows its label; the nineteen below keep
        // theirs hidden.
        EXPECT_EQ(chip->IsLabelHidden(), i != 19) << i;
        EXPECT_EQ(chip->get_transform()->get_parent().Get(), column->get_transform().Get());
        // Fill stacks the chips 0.05 apart from zero, which puts the top one at 0.95. The layout
        // pass below uses another spacing and base.
        EXPECT_NEAR(chip->get_transform()->get_localPosition().y, float(i) * 0.05f, 1e-5f) << "filled, not yet laid out";
    }
    column->Relayout(true);
    for (int32_t i = 0; i < column->Count(); ++i)
    {
        const KolviEngine::Vector3 at = column->chips[size_t(i)]->get_transform()->get_localPosition();
        // After a snapped layout chip i sits at i * 0.055 + 0.01, so the top one is at 1.055.
        // Sideways a chip may be off the axis by up to 0.005, hence the bounds instead of exact
        // values.
        EXPECT_NEAR(at.y, float(i) * 0.055f + 0.01f, 1e-5f);
        EXPECT_LE(std::abs(at.x), 0.005f);
        EXPECT_LE(std::abs(at.z), 0.005f);
    }

    // Laying out moves chips but must not count them again, so the total stays the same however
    // often it runs.
    for (const bool snap : {true, false})
    {
        column->Relayout(snap);
        EXPECT_EQ(column->total, 20 * value);
    }
    RunFrames(40);
    EXPECT_EQ(column->Count(), 20);
    EXPECT_EQ(TextOf(column->TopLabel()), Label(20 * value));
}

TEST_F(ChipColumnTest, TakingChipsOutByKindByChipAndFromTheTop)
{
    // The list runs from bottom to top, so the two chips of kind 1 stand at indexes 0 and 2.
    column->FillWith({1, 2, 1, 3});
    const int64_t start = column->total;
    EXPECT_EQ(start, RouletteTable::ChipValueOf(1) * 2 + RouletteTable::ChipValueOf(2) + RouletteTable::ChipValueOf(3));

    // Asking for a kind the column does not hold must leave both the count and the total alone.
    EXPECT_FALSE(column->PopOfKind(4));
    EXPECT_FALSE(column->RemoveOfKind(5));
    EXPECT_EQ(column->Count(), 4);
    EXPECT_EQ(column->total, start);

    // The topmost of the kind.
    Chip* upperOne = column->chips[2].Get();
    EXPECT_EQ(column->PopOfKind(1).Get(), upperOne);
    EXPECT_EQ(column->total, start - RouletteTable::ChipValueOf(1));
    EXPECT_EQ(column->CountOfKind(1), 1);
    EXPECT_EQ(SpawnedChips(), 4u) << "a popped chip stays out";

    // With the upper 1 gone the column reads 1, 2, 3, which puts the chip of kind 2 at index 1.
    Chip* two = column->chips[1].Get();
    EXPECT_TRUE(column->RemoveChip(two));
    // The chip has already left the column, so a second removal reports false and takes nothing
    // off the total. The pool still counts it as out, because RemoveChip does not despawn.
    EXPECT_FALSE(column->RemoveChip(two));
    EXPECT_EQ(SpawnedChips(), 4u);

    // Unlike PopOfKind and RemoveChip, RemoveOfKind hands the chip back to the pool, so the
    // spawned count drops from 4 to 3.
    EXPECT_TRUE(column->RemoveOfKind(3));
    EXPECT_EQ(SpawnedChips(), 3u) << "back to the pool";
    EXPECT_EQ(column->Count(), 1);
    EXPECT_EQ(column->total, RouletteTable::ChipValueOf(1));
    EXPECT_EQ(TextOf(column->TopLabel()), Label(RouletteTable::ChipValueOf(1)));

    EXPECT_TRUE(column->Pop());
    // Popping an empty column gives an empty reference, and the total stays at zero instead of
    // going negative.
    EXPECT_FALSE(column->Pop());
    EXPECT_EQ(column->total, 0);
    EXPECT_EQ(column->TopLabel(), nullptr);
}

TEST_F(ChipColumnTest, AddsPastTheCapacityAreTrimmedBackToThePoolOnceTheirMovesEnd)
{
    column->capacity = 20;
    column->Fill(2, 20);
    const int64_t full = column->total;
    const sr::Ref<Chip> twentyFirst = chipPool->Spawn(1, false);
    const sr::Ref<Chip> twentySecond = chipPool->Spawn(1, false);
    // Slots count from 0, so the 21st chip takes slot 20, which is not above the capacity of 20.
    // The 22nd takes slot 21 and is the first to be listed as overflow.
    column->AddAnimated(twentyFirst.Get(), true);
    EXPECT_EQ(column->Count(), 21);
    EXPECT_TRUE(column->overflow.empty()) << "slot 20 is within the capacity";
    column->AddAnimated(twentySecond.Get(), true);
    ASSERT_EQ(column->overflow.size(), 1u);
    EXPECT_EQ(column->overflow[0].Get(), twentySecond.Get());
    EXPECT_EQ(SpawnedChips(), 22u);

    RunFrames(20);
    EXPECT_EQ(column->Count(), 22) << "trimmed only when a move ends";
    RunFrames(30);
    // The trim goes down to the capacity itself, so the 21st chip is returned too although it was
    // not listed as overflow.
    EXPECT_EQ(column->Count(), 20);
    EXPECT_EQ(column->total, full);
    EXPECT_EQ(SpawnedChips(), 20u);
    EXPECT_FALSE(pool->IsSpawned(twentyFirst->get_transform().Get()));
    EXPECT_FALSE(pool->IsSpawned(twentySecond->get_transform().Get()));
    EXPECT_TRUE(column->overflow.empty()) << "a despawned chip leaves the overflow";
    EXPECT_EQ(TextOf(column->TopLabel()), Label(full));

    // Clearing returns every chip once and starts the total again.
    GamePlatform::LogRecorder log;
    column->Clear(true);
    EXPECT_EQ(column->Count(), 0);
    EXPECT_EQ(column->total, 0);
    EXPECT_EQ(SpawnedChips(), 0u);
    column->Fill(3, 1);
    EXPECT_EQ(column->total, RouletteTable::ChipValueOf(3));
    EXPECT_EQ(TextOf(column->TopLabel()), Label(RouletteTable::ChipValueOf(3)));
}

TEST_F(ChipColumnTest, ClearingWithoutDespawningKeepsTheChipsOutButReturnsTheOverflow)
{
    // With a capacity of 1 the filled chip has slot 0, the second slot 1 and the third slot 2, so
    // only the third counts as overflow.
    column->capacity = 1;
    column->Fill(1, 1);
    const sr::Ref<Chip> second = chipPool->Spawn(1, false);
    const sr::Ref<Chip> third = chipPool->Spawn(1, false);
    column->AddAnimated(second.Get(), true);
    column->AddAnimated(third.Get(), true);
    ASSERT_EQ(column->overflow.size(), 1u);
    column->Clear(false);
    EXPECT_EQ(column->Count(), 0);
    EXPECT_EQ(column->total, 0);
    // Of the three chips out, the overflow one is returned and the other two stay with whoever
    // holds them.
    EXPECT_EQ(SpawnedChips(), 2u);
    EXPECT_FALSE(pool->IsSpawned(third->get_transform().Get()));
    // The column was cleared while the added chips were still moving, so these frames let the ends
    // of those moves reach an empty column.
    RunFrames(40);
    EXPECT_EQ(SpawnedChips(), 2u) << "moves that end on a cleared column return nothing more";
}

TEST_F(ChipColumnTest, AddingNoChipIsAnErrorLine)
{
    GamePlatform::LogRecorder log;
    column->Add(nullptr, true, 0.5f, 0.0f);
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(column->Count(), 0);
}
} // namespace
} // namespace Roulette
