/*
 * Keeps a seat's chair, gold and round totals and turns the gold into a row of pooled chips on the
 * stand. Seat and stand hold references to each other: the seat calls the stand when its player or
 * gold changes, and the stand reads gold and isEmpty from the seat, so both must be set before
 * Refill runs. Refill asks SeatStandRules which chips to add and drops them one by one onto the
 * column. Chip values and the pile cap come from the shared GameController. The stand's column is
 * found or made in Awake, and the stand's other methods rely on it.
 */
#include "Game/Games/Roulette/TableSeat.h"

#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Games/Roulette/GameController.h"
#include "Game/Games/Roulette/SeatStandRules.h"
#include "Game/Platform/Bridge/PlatformUtil.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "ScriptAPI/Core/Services.h"

namespace Roulette
{
KV_REFLECT(SeatChipStand, "Kolvi.Game.Roulette", "SeatChipStand", GameCore::kGameAssembly)
{
    KV_F(column);
    KV_F(seat);
    KV_M(Awake);
}

KV_REFLECT(TableSeat, "Kolvi.Game.Roulette", "TableSeat", GameCore::kGameAssembly)
{
    KV_F(viewIndex);
    KV_F(chair);
    KV_F(gold);
    KV_F(isEmpty);
    KV_F(isMarked);
    KV_F(betTotal);
    KV_F(winnings);
    KV_F(hasWinnings);
    KV_F(shownWinnings);
    KV_F(view);
    KV_F(nameAnchor);
    KV_M(Awake);
}

namespace TableSeatParts
{
// Gives a null reference when there is no such child; the callers choose between making one and
// going on without it.
sr::Ref<KolviEngine::Transform> ChildNamed(KolviEngine::Component* owner, const char* name)
{
    return owner->get_transform()->Find(sr::String::FromUtf8(name).Get());
}

int32_t PileCap()
{
    return GameController::get_Instance()->ChipPileCap;
}
} // namespace TableSeatParts

void SeatChipStand::Awake()
{
    sr::Ref<KolviEngine::Transform> holder = TableSeatParts::ChildNamed(this, kColumnName);
    if (!holder)
    {
        GameCore::LogWithStack(std::string("[SeatChipStand] No child ") + kColumnName + "; made one.");
        column = ChipColumn::Create(get_transform().Get());
        // The made column gets the name the lookup above uses.
        column->get_gameObject()->set_name(sr::String::FromUtf8(kColumnName).Get());
    }
    else
        column = holder->get_gameObject()->AddComponent<ChipColumn>();
    column->small = true;
    column->capacity = kColumnCapacity;
    seat = GetComponentInParent<TableSeat>();
}

void SeatChipStand::Clear()
{
    column->Clear(false);
}

// A kind counts only when its value is strictly below the gold: with values 10, 50 and 100, a gold
// of 50 gives 1 and 51 gives 2. A missing seat counts as gold 0.
int32_t SeatChipStand::AffordableKinds() const
{
    return SeatStandRules::AffordableKinds(seat ? seat->gold : 0, GameController::get_Instance()->ChipValues);
}

int32_t SeatChipStand::CountOfKind(int32_t id) const
{
    return column->CountOfKind(id);
}

// Adds to the chips already on the stand and takes none away while the seat is occupied; a caller
// that wants a fresh row clears first, as SetPlayer does.
void SeatChipStand::Refill()
{
    if (!seat || seat->isEmpty)
    {
        Clear();
        return;
    }
    SeatStandRules::KindCounts onStand{};
    // Chip ids start at 1 and the array at 0, so id 1 is counted in slot 0.
    for (size_t i = 0; i < kChipCount; ++i)
        onStand[i] = CountOfKind(int32_t(i) + 1);
    const SeatStandRules::KindCounts counts =
        SeatStandRules::RefillCounts(seat->gold, GameController::get_Instance()->ChipValues, TableSeatParts::PileCap(), onStand);
    for (const int32_t id : SeatStandRules::ChipsToAdd(counts, column->Count(), TableSeatParts::PileCap()))
        AddNewChip(id);
}

void SeatChipStand::AddNewChip(int32_t id)
{
    // The test is "more than", so a stand at the cap still takes one chip: with a cap of 15 it
    // ends at 16. It comes before the spawn, so a full stand draws nothing from the pool.
    if (column->Count() > TableSeatParts::PileCap())
        return;
    const sr::Ref<ChipPool> pool = GamePlatform::BehaviourSingleton<ChipPool>::get_Instance();
    const sr::Ref<Chip> chip = pool ? pool->Spawn(id, true) : nullptr;
    if (!chip)
        return;
    const sr::Ref<KolviEngine::Transform> moved = chip->get_transform();
    moved->SetParent(column->get_transform().Get(), false);
    moved->set_localEulerAngles(KolviEngine::Vector3(0, 0, 90));
    // The count is read before the chip joins, so the first chip lies at -0.055, the second at 0
    // and the third at 0.055 along the column.
    moved->set_localPosition(KolviEngine::Vector3(-kChipStep + kChipStep * float(column->Count()), 0, 0));
    chip->SetShown(true);
    chip->HideLabel(true);
    // The resting place is read in world space, so parent and local position must be set first.
    // The chip is then lifted to its start, 0.3 above.
    chip->target = moved->get_position();
    chip->start = chip->target + KolviEngine::Vector3(0, kDropHeight, 0);
    moved->set_position(chip->start);
    AddChip(chip.Get());
}

sr::Ref<Chip> SeatChipStand::TakeChip(int32_t id)
{
    // On an empty seat this refill clears the stand, and the chip then comes from the pool.
    if (column->Count() <= kRefillAtMost)
        Refill();
    if (sr::Ref<Chip> chip = column->PopOfKind(id))
        return chip;
    const sr::Ref<ChipPool> pool = GamePlatform::BehaviourSingleton<ChipPool>::get_Instance();
    sr::Ref<Chip> chip = pool ? pool->Spawn(id, true) : nullptr;
    // With no top chip to copy, the new chip keeps the pose it was spawned with. It is not added
    // to the column.
    if (chip && column->Top())
        chip->CopyPose(column->Top());
    return chip;
}

void SeatChipStand::RemoveChip(int32_t id)
{
    if (!column->RemoveOfKind(id))
        Refill();
}

void SeatChipStand::AddChip(Chip* chip)
{
    column->Add(chip, false, ChipColumn::kMoveSeconds, 0.0f);
}

KolviEngine::Vector3 SeatChipStand::LandingPosition()
{
    KolviEngine::Vector3 at = ColumnPosition();
    if (column->Count() > 0)
    {
        // A chip just added still hangs at its drop height, so the column is laid out before the
        // top's position is read.
        column->Relayout(true);
        at = column->Top()->get_transform()->get_position();
    }
    const float dz = !seat ? 0.0f : seat->IsOwn() ? kLandingOffsetZ : -kLandingOffsetZ;
    return KolviEngine::Vector3(at.x + kLandingOffsetX, kLandingHeight, at.z + dz);
}

KolviEngine::Vector3 SeatChipStand::ColumnPosition() const
{
    return column->get_transform()->get_position();
}

void TableSeat::Awake()
{
    nameAnchor = TableSeatParts::ChildNamed(this, kNameAnchorName);
    const sr::Ref<KolviEngine::Transform> stand = TableSeatParts::ChildNamed(this, kViewName);
    if (!stand)
    {
        GameCore::LogWithStack(std::string("[TableSeat] Seat ") + std::to_string(viewIndex) + " has no " + kViewName + " child.");
        return;
    }
    view = stand->get_gameObject()->GetComponent<SeatChipStand>();
    if (!view)
        view = stand->get_gameObject()->AddComponent<SeatChipStand>();
    // Sets the link from the seat's side as well, beside the parent search in the stand's own
    // Awake.
    view->seat = this;
}

void TableSeat::SetPlayer()
{
    const sr::Ref<GameController> game = GameController::get_Instance();
    // Must come before the refill below, which clears the stand of an empty seat.
    isEmpty = false;
    chair = game->ViewToServerChair(viewIndex);
    const sr::Ref<GameCore::IUserInfo> player = game->GetPlayer(chair);
    gold = player ? player->get_Balance() : 0;
    GameCore::Log("[TableSeat] Seat " + std::to_string(viewIndex) + " shows chair " + std::to_string(chair) + " with gold " +
                  std::to_string(gold));
    if (view)
    {
        view->Clear();
        view->Refill();
    }
}

void TableSeat::Release()
{
    GameCore::Log("[TableSeat] Seat " + std::to_string(viewIndex) + " is free.");
    if (view)
        view->Clear();
    // Chair and gold keep their last values; this flag is what makes Refill clear and DisplayName
    // return nothing.
    isEmpty = true;
    // The server marks a player, not a chair: whoever sits here next starts unmarked.
    isMarked = false;
}

void TableSeat::SetGold(int64_t value)
{
    gold = value;
    if (view)
        view->Refill();
}

std::string TableSeat::DisplayName() const
{
    if (isEmpty)
        return {};
    const sr::Ref<GameController> game = GameController::get_Instance();
    // The other seats show the room's text for their chair; the own seat the player's nickname.
    sr::Ref<sr::String> name = IsOwn() ? nullptr : game->GetSeatObject(chair);
    if (!name || name->ToUtf8().empty())
    {
        const sr::Ref<GameCore::IUserInfo> user = game->GetPlayer(chair);
        name = user ? user->get_NickName() : nullptr;
    }
    return name ? name->ToUtf8() : std::string();
}

void TableSeat::ResetRound()
{
    betTotal = 0;
    winnings = 0;
    hasWinnings = false;
    shownWinnings = 0;
}
} // namespace Roulette
