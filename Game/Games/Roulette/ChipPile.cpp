/*
 * Keeps a pile of roulette chips in keyed groups, works out where each chip should stand, and runs
 * the timed move that brings a seat's pile to its stand. Adding, laying out, gathering and sending
 * only write each chip's start and target; the chips themselves move when MoveAll blends or
 * SnapAll finishes. ChipPileMove drives this: Start aims the chips, Update blends them, adds their
 * kinds to the stand and despawns them, and Finish settles whatever is left. The settled flag
 * links the two classes, as it stops further blending while the pulse on the chip panel goes on.
 */
#include "Game/Games/Roulette/ChipPile.h"

#include <algorithm>
#include <cmath>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Games/Roulette/Chip.h"
#include "Game/Games/Roulette/ChipManager.h"
#include "Game/Games/Roulette/TableSeat.h"
#include "Game/Games/Roulette/TableUi.h"
#include "Game/Games/Roulette/TableVoice.h"

namespace Roulette
{
KV_REFLECT(ChipPile, "Kolvi.Game.Roulette", "ChipPile", GameCore::kGameAssembly)
{
    KV_F(owner);
    KV_F(marked);
    b.Trace(&ChipPile::groups);
    KV_F(total);
    KV_F(settled);
    KV_F(chipCount);
    KV_F(columns);
}

KV_REFLECT(ChipPileMove, "Kolvi.Game.Roulette", "ChipPileMove", GameCore::kGameAssembly)
{
    KV_F(pile);
    KV_F(voicePlayed);
    KV_F(pulse);
}

namespace
{
// Visits group by group, each from its first chip to its last, and skips null entries. The visitor
// must not add or remove groups or chips, since both lists are being iterated.
template<class Visit>
void ForEachChip(const sr::Vector<sr::Ref<ChipGroup>>& groups, Visit visit)
{
    for (const sr::Ref<ChipGroup>& group : groups)
        if (group)
            for (const sr::Ref<Chip>& chip : group->chips)
                if (chip)
                    visit(chip.Get());
}

bool SeatHoldsChips(const TableSeat* seat) { return seat && !seat->isEmpty; }
} // namespace

// A key seen for the first time opens a new group at the end of both lists, so keys and groups
// stay parallel. Each group counts its slots from 0, so under one owner the groups share the same
// places until LayoutByKind spreads them.
void ChipPile::Add(int64_t key, Chip* chip, bool silent)
{
    if (!chip)
        return;
    const auto at = std::find(keys.begin(), keys.end(), key);
    ChipGroup* group = nullptr;
    if (at == keys.end())
    {
        keys.push_back(key);
        groups.push_back(sr::New<ChipGroup>());
        group = groups.back().Get();
    }
    else
        group = groups[size_t(at - keys.begin())].Get();
    // Read before the reparenting, so the start is the place where the chip was standing when it
    // came in.
    chip->start = chip->get_transform()->get_position();
    if (ChipManager* manager = ChipManager::get_Instance(); manager && manager->spareRoot)
        chip->get_transform()->SetParent(manager->spareRoot.Get(), true);
    // Must come before group->Add: the count is then the new chip's own index, 0 for the first.
    // The kind matters for the base only without an owner, when it picks the rack column.
    chip->target = StackPosition(group->Count(), false, false, BasePosition(chip->kind));
    chip->SetShown(true);
    chip->HideLabel(true);
    if (!silent)
        total = owner ? total + chip->value : kUnowned;
    group->Add(chip);
    // Counts silent chips too and isn't lowered by DespawnAll; GetChipCount gives the chips still
    // held.
    ++chipCount;
}

// Without an owner an empty pile (0) and the marker kUnowned both give false; 1 to 2147483646 give
// true.
bool ChipPile::StatusFlag() const
{
    if (owner)
        return owner->isEmpty;
    return total >= 1 && total <= kUnowned - 1;
}

KolviEngine::Vector3 ChipPile::BasePosition(int32_t kind) const
{
    const ChipManager* manager = ChipManager::get_Instance();
    return manager ? manager->OwnerAnchor(owner.Get(), kind) : KolviEngine::Vector3(0, 0, 0);
}

// Index of the first slot in stack k: the sum of the capacities before it. With default capacities
// stack 21 starts at 400 + 1 * 20 = 420.
int32_t ChipPile::StackStart(int32_t k) const
{
    int32_t start = 0;
    for (int32_t j = 0; j < std::min(k, kSizedStacks); ++j)
        start += stackCapacity[size_t(j)];
    return k < kSizedStacks ? start : start + (k - kSizedStacks) * kStackHeight;
}

// Inverse of StackStart. A stack's end index belongs to the next stack, so 19 is in stack 0 and 20
// in stack 1, and a stack of capacity 0 is passed over. Beyond the sized stacks start is their
// sum, 400 by default: 419 gives 20 + floor(19 / 20) = 20.
int32_t ChipPile::StackIndexOf(int32_t i) const
{
    int32_t start = 0;
    for (int32_t k = 0; k < kSizedStacks; ++k)
    {
        start += stackCapacity[size_t(k)];
        if (i < start)
            return k;
    }
    return kSizedStacks + int32_t(std::floor(float(i - start) / float(kStackHeight)));
}

// Takes a slot index, not a stack index.
int32_t ChipPile::StackCapacityAt(int32_t i) const
{
    const int32_t k = StackIndexOf(i);
    return k >= kSizedStacks ? kStackHeight : stackCapacity[size_t(k)];
}

// With 15 columns slot 47 is in stack 2, the eighth chip up: x + 0.8, y + 7 * 0.04 = 0.28, z
// unchanged. swapAxes lets the rows run along x instead, and mirror turns only the z direction.
KolviEngine::Vector3 ChipPile::StackPosition(int32_t i, bool swapAxes, bool mirror, KolviEngine::Vector3 base) const
{
    const int32_t k = StackIndexOf(i);
    // Keeps the division and the modulo below off zero.
    const int32_t perRow = std::max(columns, 1);
    const float row = std::floor(float(k) / float(perRow));
    const float col = float(k % perRow);
    const float height = float((i - StackStart(k)) % kStackHeight) * kChipHeight;
    const float x = (swapAxes ? row : col) * kGridStep;
    const float z = (mirror ? -1.0f : 1.0f) * (swapAxes ? col : row) * kGridStep;
    return KolviEngine::Vector3(base.x + x, base.y + height, base.z + z);
}

// Expects one kind per group: of two groups with the same kind just the first is kept. Afterwards
// the keys are kinds, so a later Add must pass the kind to reach the same group.
void ChipPile::RekeyByKind()
{
    std::vector<int64_t> byKind;
    sr::Vector<sr::Ref<ChipGroup>> regrouped;
    for (int32_t kind = 1; kind <= int32_t(kChipCount); ++kind)
        if (ChipGroup* group = FindGroupOfKind(kind))
        {
            byKind.push_back(kind);
            regrouped.push_back(sr::Ref<ChipGroup>(group));
        }
    keys = std::move(byKind);
    groups = std::move(regrouped);
}

ChipGroup* ChipPile::FindGroupOfKind(int32_t kind) const
{
    for (const sr::Ref<ChipGroup>& group : groups)
        if (group && std::any_of(group->chips.begin(), group->chips.end(),
                                 [&](const sr::Ref<Chip>& chip) { return chip && chip->kind == kind; }))
            return group.Get();
    return nullptr;
}

void ChipPile::LayoutByKind(bool swapAxes, bool mirror)
{
    RekeyByKind();
    KolviEngine::Vector3 base(0, ChipManager::kTableHeight, 0);
    const sr::Vector<sr::Ref<Chip>> chips = GetChipList();
    // Read before the loop overwrites the targets. The first chip is now one of the lowest kind,
    // and since it lands exactly on the base, repeating the layout leaves the pile in place.
    if (!chips.empty())
        base = KolviEngine::Vector3(chips.front()->target.x, ChipManager::kTableHeight, chips.front()->target.z);
    int32_t placed = 0;
    int32_t offset = 0;
    for (const sr::Ref<ChipGroup>& group : groups)
    {
        for (const sr::Ref<Chip>& chip : group->chips)
            if (chip)
                chip->target = StackPosition(placed++ + offset, swapAxes, mirror, base);
        // The next group from the first slot of the stack after the one holding the next index.
        const int32_t next = placed + offset;
        // Placed is subtracted because the next group adds it again. After 5 chips next is 5, the
        // offset 20 + 0 - 5 = 15, and the next chip gets slot 20. After 20 chips next is already
        // in stack 1, so the offset is 20 and the next chip gets slot 40, leaving stack 1 empty.
        offset = StackCapacityAt(next) + StackStart(StackIndexOf(next)) - placed;
    }
}

void ChipPile::GatherToRack()
{
    // Lets a pile that was already snapped be blended again towards its new targets.
    settled = false;
    std::array<int32_t, kChipCount> counts{};
    const ChipManager* manager = ChipManager::get_Instance();
    ForEachChip(groups, [&](Chip* chip) {
        chip->start = chip->get_transform()->get_position();
        // Only kinds 1-5 are counted; another kind keeps its target.
        if (chip->kind < 1 || chip->kind > int32_t(kChipCount) || !manager)
            return;
        const int32_t c = counts[size_t(chip->kind - 1)]++;
        chip->target = manager->RackSlotPosition(chip->kind) + KolviEngine::Vector3(0, float(c) * kRackStep, 0);
    });
}

// Nothing is added to the stand here, only aimed at it. Without a stand the chips are still shown
// but keep their old targets.
void ChipPile::SendToOwnerStack()
{
    if (!SeatHoldsChips(owner.Get()))
        return;
    SeatChipStand* stand = owner->view.Get();
    ForEachChip(groups, [&](Chip* chip) {
        chip->SetShown(true);
        chip->HideBody(false);
        chip->HideLabel(false);
        chip->start = chip->get_transform()->get_position();
        if (stand)
            chip->target = stand->LandingPosition();
    });
}

void ChipPile::MoveAll(float t)
{
    for (const sr::Ref<ChipGroup>& group : groups)
        if (group)
            group->LerpAll(t);
}

void ChipPile::SnapAll()
{
    settled = true;
    for (const sr::Ref<ChipGroup>& group : groups)
        if (group)
            group->SnapToTargets();
}

// Only the chip lists are emptied; keys, groups and totals stay. ChipPileMove relies on this when
// it tests for groups after the chips are gone. A second call finds nothing to despawn.
void ChipPile::DespawnAll()
{
    for (const sr::Ref<ChipGroup>& group : groups)
        if (group)
        {
            group->DespawnAll();
            group->chips.clear();
        }
}

int32_t ChipPile::GetChipCount() const
{
    int32_t count = 0;
    for (const sr::Ref<ChipGroup>& group : groups)
        if (group)
            count += group->Count();
    return count;
}

sr::Vector<sr::Ref<Chip>> ChipPile::GetChipList() const
{
    sr::Vector<sr::Ref<Chip>> chips;
    ForEachChip(groups, [&](Chip* chip) { chips.push_back(sr::Ref<Chip>(chip)); });
    return chips;
}

// For an end of 0.7 the low point is 0.55: clock 0.475 gives 0.075 / 0.15 = 0.5. The clamp holds
// the value at 1 once the clock passes the end.
float ChipPileMove::PulseAt(float clock, float end)
{
    if (clock < end - kPulseSeconds)
        return 1;
    const float half = kPulseSeconds * 0.5f;
    return std::clamp(std::fabs(clock - (end - half)) / half, 0.0f, 1.0f);
}

void ChipPileMove::Start()
{
    if (!pile)
        return;
    pile->SendToOwnerStack();
    // The kinds are noted now because the pile is empty by the time they pulse.
    for (const sr::Ref<Chip>& chip : pile->GetChipList())
        if (std::find(kinds.begin(), kinds.end(), chip->kind) == kinds.end())
            kinds.push_back(chip->kind);
}

void ChipPileMove::Update(float x)
{
    if (!pile)
        return;
    const float s = startTime;
    const float m = endTime - kPulseSeconds;
    float c = 1;
    // A move of exactly 0.3 s has no travel time; the test avoids dividing by zero and counts it
    // as fully travelled.
    if (s != m)
    {
        c = (x - s) / (m - s);
        if (c >= 1)
            UpdatePulse(x);
    }
    else
        UpdatePulse(x);
    // Comes after the pulse, which has to go on when the chips have already joined the stand.
    if (pile->settled)
        return;
    pile->MoveAll(c);
    if (c < kJoinAt)
        return;
    // The stand gets chips by kind, not these objects, and must get them before DespawnAll empties
    // the list.
    if (SeatHoldsChips(pile->owner.Get()) && pile->owner->view)
        for (const sr::Ref<Chip>& chip : pile->GetChipList())
            pile->owner->view->AddNewChip(chip->kind);
    SetPulse(1);
    pile->SnapAll();
    pile->DespawnAll();
}

void ChipPileMove::UpdatePulse(float x)
{
    const TableSeat* seat = pile ? pile->owner.Get() : nullptr;
    if (!SeatHoldsChips(seat) || seat->viewIndex != 0)
        return;
    if (!voicePlayed && !pile->groups.empty())
    {
        // Set even when there is no voice instance, so the line isn't tried again on later
        // updates.
        voicePlayed = true;
        if (TableVoice* voice = TableVoice::get_Instance())
            voice->PlayVoice10();
    }
    SetPulse(PulseAt(x, endTime));
}

void ChipPileMove::SetPulse(float value)
{
    // The chip panel is the own seat's: another seat's pile joining its stand leaves it alone.
    const TableSeat* seat = pile ? pile->owner.Get() : nullptr;
    if (kinds.empty() || !SeatHoldsChips(seat) || seat->viewIndex != 0)
        return;
    pulse = value;
    TableUi* ui = TableUi::get_Instance();
    if (ChipPanel* panel = ui ? ui->chipPanel.Get() : nullptr)
        for (const int32_t kind : kinds)
            panel->SetButtonScale(kind, value);
}

void ChipPileMove::Finish()
{
    // Plays the voice line if no update reached the last 0.3 s, and brings the pulse to 1. It
    // needs the pile and the kinds, so Clear has to come last.
    UpdatePulse(endTime);
    // The pulsed chips back to their selected or plain size.
    const TableSeat* seat = pile ? pile->owner.Get() : nullptr;
    const TableUi* ui = TableUi::get_Instance();
    if (seat && seat->viewIndex == 0 && !kinds.empty() && ui && ui->chipPanel)
        ui->chipPanel->Reselect();
    if (pile)
    {
        pile->SnapAll();
        pile->DespawnAll();
    }
    Clear();
}

// Without a pile, later Start and Update calls return at once. The last pulse value and
// voicePlayed are kept.
void ChipPileMove::Clear()
{
    pile = nullptr;
    kinds.clear();
}
} // namespace Roulette
