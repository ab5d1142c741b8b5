/*
 * Keeps an ordered stack of chips, bottom first, and shows their summed value on the top one.
 * Adding a chip updates the list and total at once, then either snaps the chip into place or
 * starts tweens whose end calls OnPlaced, which refreshes the labels and trims the column. A chip
 * placed on top past the capacity is in both `chips` and `overflow` until it is despawned. Removal
 * goes through TakeAt, which keeps the total in step, and trimming sends surplus chips from the
 * top back through DespawnChip.
 */
#include "Game/Games/Roulette/ChipColumn.h"

#include <algorithm>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Platform/Bridge/PlatformUtil.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Host/Tween/Tween.h"
#include "ScriptAPI/Core/Services.h"

namespace Roulette
{
KV_REFLECT(ChipColumn, "Kolvi.Game.Roulette", "ChipColumn", GameCore::kGameAssembly)
{
    KV_F(small);
    KV_F(capacity);
    KV_F(total);
    b.Trace(&ChipColumn::chips);
    b.Trace(&ChipColumn::overflow);
}

sr::Ref<ChipColumn> ChipColumn::Create(KolviEngine::Transform* parent)
{
    const sr::Ref<KolviEngine::GameObject> object = KolviEngine::GameObject::Create(sr::String::FromUtf8(kObjectName).Get());
    const sr::Ref<KolviEngine::Transform> transform = object->get_transform();
    if (parent)
        transform->SetParent(parent, false);
    GamePlatform::PlatformUtil::ResetLocalTransform(transform.Get());
    return object->AddComponent<ChipColumn>();
}

sr::Ref<KolviEngine::TextMesh> ChipColumn::TopLabel() const
{
    Chip* top = Top();
    if (!top)
        return nullptr;
    // The label field starts out empty, so the lookup has to run before it is read.
    top->FindLabel();
    return top->label;
}

int32_t ChipColumn::CountOfKind(int32_t kind) const
{
    return int32_t(std::count_if(chips.begin(), chips.end(), [kind](const sr::Ref<Chip>& c) { return c->kind == kind; }));
}

// Slot 3 lies at 3 * 0.055 + 0.01 = 0.175. Placing a chip again in the same slot shifts it
// slightly, because the jitter is drawn anew.
KolviEngine::Vector3 ChipColumn::SlotPosition(int32_t index)
{
    const float jx = KolviEngine::Random::Range(-kJitter, kJitter);
    const float jz = KolviEngine::Random::Range(-kJitter, kJitter);
    return KolviEngine::Vector3(jx, float(index) * kSlotStep + kSlotBase, jz);
}

void ChipColumn::Reparent(Chip* chip)
{
    const sr::Ref<KolviEngine::Transform> own = get_transform();
    if (chip->get_transform()->get_parent().Get() != own.Get())
        chip->get_transform()->SetParent(own.Get());
}

// Three tweens share one delay and duration, but only the move reports completion, so OnPlaced
// runs once per chip. The target is local, so the chip must already be a child of the column.
void ChipColumn::MoveTo(Chip* chip, const KolviEngine::Vector3& local, float duration, float delay)
{
    KolviEngine::Transform* moved = chip->get_transform().Get();
    const sr::Ref<ChipColumn> self(this);
    Tweening::DOLocalMove(moved, local, duration)
        ->SetDelay(delay)
        ->OnComplete(Tweening::TweenCallback::FromLambda([self] {
            // The column may be destroyed while the chip is still moving; the captured reference
            // alone does not show that.
            if (KolviEngine::Object::IsTruthy(self.Get()))
                self->OnPlaced();
        }));
    Tweening::DOLocalRotate(moved, KolviEngine::Vector3(0, 0, 0), duration)->SetDelay(delay);
    Tweening::DOScale(moved, small ? Chip::kSmallScale : 1.0f, duration)->SetDelay(delay);
}

void ChipColumn::Add(Chip* chip, bool snap, float duration, float delay)
{
    if (!chip)
    {
        GameCore::LogWithStack("[ChipColumn] No chip to add.");
        return;
    }
    // The chip joins the list before it is placed, since PlaceAt looks it up by index and
    // PlaceOnTop expects it to be the last entry.
    chips.emplace_back(chip);
    total += chip->value;
    const int32_t index = Count() - 1;
    if (index > capacity)
        PlaceOnTop(chip, duration, delay);
    else
        PlaceAt(index, snap, duration, delay);
}

// With animate, every chip moves to a newly drawn slot, old ones included, and trimming waits for
// OnPlaced. Without it no chip is moved, so the caller sets the positions, and trimming happens at
// once. Null entries are skipped silently, while Add logs them.
void ChipColumn::AddList(const sr::Vector<sr::Ref<Chip>>& list, bool animate)
{
    for (const sr::Ref<Chip>& chip : list)
    {
        if (!chip)
            continue;
        Reparent(chip.Get());
        chip->HideLabel(true);
        total += chip->value;
        chips.push_back(chip);
    }
    if (animate)
        Relayout(false);
    else
        TrimToCapacity();
    RefreshLabels();
}

void ChipColumn::AddOne(Chip* chip, bool animate)
{
    AddList({sr::Ref<Chip>(chip)}, animate);
}

void ChipColumn::AddListAt(const sr::Vector<sr::Ref<Chip>>& list, float x, float y, float z)
{
    // The chips are children by the time the column moves, so they travel with it.
    AddList(list, false);
    SetPosition(x, y, z);
}

void ChipColumn::Fill(int32_t id, int32_t count)
{
    // A negative count is raised to 0 first; converted to size_t directly it would become a huge
    // length.
    FillWith(std::vector<int32_t>(size_t(std::max(count, 0)), id));
}

void ChipColumn::FillWith(const std::vector<int32_t>& ids)
{
    const sr::Ref<ChipPool> pool = GamePlatform::BehaviourSingleton<ChipPool>::get_Instance();
    sr::Vector<sr::Ref<Chip>> made;
    const sr::Ref<KolviEngine::Transform> own = get_transform();
    for (size_t i = 0; i < ids.size(); ++i)
    {
        const sr::Ref<Chip> chip = pool ? pool->Spawn(ids[i], false) : nullptr;
        if (!chip)
            continue;
        const sr::Ref<KolviEngine::Transform> moved = chip->get_transform();
        moved->SetParent(own.Get());
        GamePlatform::PlatformUtil::ResetLocalTransform(moved.Get());
        // AddList without animation leaves positions alone, so the heights are set here: the third
        // id lies at 0.1. An id that fails to spawn leaves its height empty.
        moved->set_localPosition(KolviEngine::Vector3(0, 0.05f * float(i), 0));
        chip->SetShown(true);
        chip->HideBody(false);
        chip->HideLabel(true);
        made.push_back(chip);
    }
    AddList(made, false);
}

// The index must be valid. The chip's current value is subtracted, so a value changed while the
// chip is in the column would put the total out of step. `overflow` is left as it is.
sr::Ref<Chip> ChipColumn::TakeAt(size_t index)
{
    sr::Ref<Chip> chip = chips[index];
    chips.erase(chips.begin() + std::ptrdiff_t(index));
    total -= chip->value;
    return chip;
}

// The new top shows the reduced total. The taken chip is no longer in the list, so its own label
// stays as it was.
sr::Ref<Chip> ChipColumn::Pop()
{
    if (chips.empty())
    {
        RefreshLabels();
        return nullptr;
    }
    sr::Ref<Chip> chip = TakeAt(chips.size() - 1);
    RefreshLabels();
    return chip;
}

sr::Ref<Chip> ChipColumn::PopOfKind(int32_t kind)
{
    // Searches from the top down, so the highest chip of the kind goes first. Taking one from the
    // middle leaves a gap, which the snapped relayout closes.
    for (size_t i = chips.size(); i-- > 0;)
        if (chips[i]->kind == kind)
        {
            sr::Ref<Chip> chip = TakeAt(i);
            Relayout(true);
            RefreshLabels();
            return chip;
        }
    return nullptr;
}

bool ChipColumn::RemoveChip(Chip* chip)
{
    for (size_t i = chips.size(); i-- > 0;)
        if (chips[i].Get() == chip)
        {
            TakeAt(i);
            Relayout(true);
            RefreshLabels();
            return true;
        }
    return false;
}

bool ChipColumn::RemoveOfKind(int32_t kind)
{
    const sr::Ref<Chip> chip = PopOfKind(kind);
    if (!chip)
        return false;
    DespawnChip(chip.Get());
    return true;
}

// Callers hold their own reference during this call, because both lists have let go of the chip
// before Despawn runs.
void ChipColumn::DespawnChip(Chip* chip)
{
    std::erase_if(overflow, [chip](const sr::Ref<Chip>& c) { return c.Get() == chip; });
    chip->Despawn();
}

void ChipColumn::Clear(bool despawnChips)
{
    // The lists are emptied before any chip is despawned, so code reached from Despawn finds an
    // empty column.
    const sr::Vector<sr::Ref<Chip>> held = std::move(chips);
    const sr::Vector<sr::Ref<Chip>> over = std::move(overflow);
    chips.clear();
    overflow.clear();
    if (despawnChips)
        for (const sr::Ref<Chip>& chip : held)
            chip->Despawn();
    // A chip past the capacity can be in both lists; the search keeps it from being despawned
    // twice. When the held chips stay in the scene, none has been despawned yet, so every overflow
    // chip is.
    for (const sr::Ref<Chip>& chip : over)
        if (!despawnChips || std::find(held.begin(), held.end(), chip) == held.end())
            chip->Despawn();
    // A stale total would show on the next top label.
    total = 0;
}

void ChipColumn::Relayout(bool snap)
{
    // Count() is read again on each pass because a snapped PlaceAt can trim the column. With five
    // chips and a capacity of 3, the first pass removes two and the loop ends after index 2.
    for (int32_t i = 0; i < Count(); ++i)
        PlaceAt(i, snap, kMoveSeconds, 0.0f);
}

void ChipColumn::TrimToCapacity()
{
    // A negative capacity counts as 0. Compared directly, -1 would stay below the count of an
    // empty column and the loop would never end.
    while (Count() > std::max(capacity, 0))
        if (const sr::Ref<Chip> chip = Pop())
            DespawnChip(chip.Get());
}

void ChipColumn::RefreshLabels()
{
    // All labels are hidden first because the previous top may now lie under another chip. The top
    // shows the column's total, not its own value.
    for (const sr::Ref<Chip>& chip : chips)
        chip->HideLabel(true);
    if (Chip* top = Top())
    {
        top->HideLabel(false);
        top->SetLabelAmount(total);
    }
}

// Runs as each chip lands, so with staggered delays a trim can take chips from the top before the
// later ones have arrived.
void ChipColumn::OnPlaced()
{
    RefreshLabels();
    TrimToCapacity();
}

// The chips are hidden but stay in both lists, so they still count in the total until trimmed or
// cleared.
void ChipColumn::HideOverflow()
{
    for (const sr::Ref<Chip>& chip : overflow)
    {
        chip->HideBody(true);
        chip->HideLabel(true);
    }
}

void ChipColumn::SetPosition(float x, float y, float z)
{
    get_transform()->set_position(KolviEngine::Vector3(x, y, z));
}

void ChipColumn::PlaceAt(int32_t index, bool snap, float duration, float delay)
{
    if (index < 0 || index >= Count())
        return;
    Chip* chip = chips[size_t(index)].Get();
    chip->HideLabel(true);
    const KolviEngine::Vector3 slot = SlotPosition(index);
    // The slot is relative to the column, so the parent has to be right before the chip is moved
    // or placed.
    Reparent(chip);
    if (!snap)
    {
        MoveTo(chip, slot, duration, delay);
        return;
    }
    const sr::Ref<KolviEngine::Transform> moved = chip->get_transform();
    moved->set_localPosition(slot);
    moved->set_localEulerAngles(KolviEngine::Vector3(0, 0, 0));
    chip->SetSmall(small);
    // Comes after the last use of the chip, since trimming may despawn the very chip just placed.
    TrimToCapacity();
    RefreshLabels();
}

void ChipColumn::PlaceOnTop(Chip* chip, float duration, float delay)
{
    chip->SetShown(true);
    chip->HideLabel(true);
    // The chip itself is already the last entry: the top it lands on is the one below it.
    float y = kSlotBase;
    // Rises by kSlotBase instead of a full slot step: above a chip at 0.175 the new one goes to
    // 0.185. The height is read from where the chip below is now, not from its slot.
    if (chips.size() >= 2)
        y = chips[chips.size() - 2]->get_transform()->get_localPosition().y + kSlotBase;
    // x drawn before z, as in `SlotPosition` (not inside one call, whose arguments go in any order).
    const float jx = KolviEngine::Random::Range(-kJitter, kJitter);
    const float jz = KolviEngine::Random::Range(-kJitter, kJitter);
    const KolviEngine::Vector3 local(jx, y, jz);
    Reparent(chip);
    // Recorded here so that HideOverflow and Clear can find it; DespawnChip takes it out again.
    overflow.emplace_back(chip);
    MoveTo(chip, local, duration, delay);
}
} // namespace Roulette
