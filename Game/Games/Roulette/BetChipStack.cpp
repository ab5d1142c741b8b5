/*
 * Keeps the lists, totals and top labels of a bet area's two chip stacks in step as chips come and
 * go. Adding picks a side from the chip's owner, raises that side's total, files the chip as
 * visible or hidden and then restacks, which places the visible chips and writes the total on the
 * last one. Taking and clearing go through the chips instead: Despawn on a chip calls RemoveChip
 * back on this stack, which lowers the total and shortens the list. That round trip needs the
 * stack link set in AddChip and an owner whose side does not change while the chip lies here.
 */
#include "Game/Games/Roulette/BetChipStack.h"

#include <algorithm>
#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Games/Roulette/ChipManager.h"
#include "Game/Games/Roulette/TableSeat.h"
#include "Game/Platform/Bridge/PlatformUtil.h"

namespace Roulette
{
KV_REFLECT(BetChipStack, "Kolvi.Game.Roulette", "BetChipStack", GameCore::kGameAssembly)
{
    KV_F(areaId);
    b.Trace(&BetChipStack::ownChips);
    b.Trace(&BetChipStack::ownHidden);
    b.Trace(&BetChipStack::otherChips);
    b.Trace(&BetChipStack::otherHidden);
    KV_F(ownAnchor);
    KV_F(otherAnchor);
    KV_F(landingMarker);
    KV_F(highlight);
    KV_F(ownTotal);
    KV_F(otherTotal);
    KV_F(ownTop);
    KV_F(otherTop);
    KV_M(Start);
}

namespace
{
constexpr const char* kStackTag = "Roulette";

// Parenting without keeping the world pose leaves the new object's local values as they are, so it
// starts at the parent's origin.
sr::Ref<KolviEngine::Transform> StackChild(const char* name, KolviEngine::Transform* parent)
{
    const sr::Ref<KolviEngine::GameObject> object = KolviEngine::GameObject::Create(sr::String::FromUtf8(name).Get());
    sr::Ref<KolviEngine::Transform> transform = object->get_transform();
    transform->SetParent(parent, false);
    return transform;
}

// A chip without an owner counts as another seat's, so the owner must be set before the chip is
// added.
bool OnOwnStack(const Chip* chip) { return chip->owner && chip->owner->viewIndex == 0; }

// Compares by identity, so another chip of equal kind and value stays; a chip that is not in the
// list changes nothing.
void EraseChip(sr::Vector<sr::Ref<Chip>>& list, const Chip* chip)
{
    const auto at = std::find_if(list.begin(), list.end(), [chip](const sr::Ref<Chip>& in) { return in.Get() == chip; });
    if (at != list.end())
        list.erase(at);
}
} // namespace

void BetChipStack::Start()
{
    EnsureAnchors();
    highlight = GetComponent<KolviEngine::Renderer>();
    if (highlight)
        highlight->set_enabled(false);
}

// The renderer is looked up in Start, so a call before that has no effect.
void BetChipStack::SetHighlight(bool on, float alpha)
{
    if (!highlight)
        return;
    highlight->set_enabled(on);
    if (const sr::Ref<KolviEngine::Material> material = highlight->get_material())
        material->set_color(KolviEngine::Color{1, 1, 1, on ? alpha : 1.0f});
}

// Runs from Start and again from LandingPosition and AddChip, so chips can arrive before Start has
// run; once all three objects exist it does nothing. With the area at x = 1 the own anchor goes to
// 0.87 and the others' to 1.13.
void BetChipStack::EnsureAnchors()
{
    if (ownAnchor && otherAnchor && landingMarker)
        return;
    KolviEngine::Transform* area = get_transform().Get();
    const sr::Ref<KolviEngine::Transform> holder = area->get_parent();
    const KolviEngine::Vector3 centre = area->get_localPosition();
    ownAnchor = StackChild(kOwnAnchorName, holder.Get());
    ownAnchor->set_localPosition(KolviEngine::Vector3(centre.x - kStackOffset, centre.y, centre.z));
    otherAnchor = StackChild(kOtherAnchorName, holder.Get());
    otherAnchor->set_localPosition(KolviEngine::Vector3(centre.x + kStackOffset, centre.y, centre.z));
    landingMarker = StackChild(kLandingName, ownAnchor.Get());
    GamePlatform::PlatformUtil::ResetLocalTransform(landingMarker.Get());
}

// The result refers to this object's fields, so writing through it changes the stack itself, even
// when the Side is const or passed by value. It is chosen from the chip's current owner: clearing
// the owner first would send an own chip's removal to the others' lists.
BetChipStack::Side BetChipStack::SideOf(const Chip* chip)
{
    if (OnOwnStack(chip))
        return {ownChips, ownHidden, ownAnchor, ownTotal, ownTop, true};
    return {otherChips, otherHidden, otherAnchor, otherTotal, otherTop, false};
}

// Uses the same rule as SideOf, but for a seat; a null seat gives the others' side.
BetChipStack::Side BetChipStack::SideOfSeat(const TableSeat* seat)
{
    if (seat && seat->viewIndex == 0)
        return {ownChips, ownHidden, ownAnchor, ownTotal, ownTop, true};
    return {otherChips, otherHidden, otherAnchor, otherTotal, otherTop, false};
}

// Does not add the chip or alter the lists; it only moves the shared marker, so the result holds
// for the stack as it is now. With one visible chip at height 0.0275, a chip of another kind is
// sent to 0.0825, which is where Restack will put the second chip.
KolviEngine::Vector3 BetChipStack::LandingPosition(Chip* chip)
{
    EnsureAnchors();
    const Side side = SideOf(chip);
    if (side.top && side.top->kind == chip->kind)
        return side.top->get_transform()->get_position();
    // The marker may still be under the other side's anchor from an earlier call, and its old
    // local values survive the reparenting, hence the reset.
    landingMarker->SetParent(side.anchor.Get(), false);
    GamePlatform::PlatformUtil::ResetLocalTransform(landingMarker.Get());
    const KolviEngine::Vector3 below = side.top ? side.top->get_transform()->get_localPosition() : KolviEngine::Vector3(0, 0, 0);
    landingMarker->set_localPosition(KolviEngine::Vector3(below.x, below.y + kChipHeight, below.z));
    return landingMarker->get_position();
}

// Kinds 1, 1, 2, 1 added in turn leave 1, 2, 1 visible and the second chip hidden: only the top
// chip's kind is compared, not the kinds further down.
void BetChipStack::AddChip(Chip* chip)
{
    EnsureAnchors();
    const Side side = SideOf(chip);
    if (!side.own && otherTotal < 0)
        GameCore::LogWithStack("[BetChipStack] The others' total on area " + std::to_string(areaId) + " is " +
                                   std::to_string(otherTotal),
                               kStackTag);
    // The total has to rise before the label is written below, since both the top chip here and
    // Restack show side.total.
    side.total += chip->value;
    chip->stack = sr::Ref<BetChipStack>(this);
    chip->get_transform()->SetParent(side.anchor.Get(), true);
    GamePlatform::PlatformUtil::ResetLocalTransform(chip->get_transform().Get());
    chip->SetSmall(false);
    // Such a chip is logged but still stacked.
    if (side.own && chip->kind == 0)
        GameCore::LogWithStack("[BetChipStack] A chip of kind 0 on area " + std::to_string(areaId), kStackTag);
    if (side.top && side.top->kind == chip->kind)
    {
        side.top->SetLabelAmount(side.total);
        // RemoveChip reads the shown flag to choose the list to search, so the flag and the list a
        // chip is in must agree.
        chip->SetShown(false);
        side.hidden.push_back(sr::Ref<Chip>(chip));
    }
    else
        side.visible.push_back(sr::Ref<Chip>(chip));
    Restack(side);
}

// Called from Chip::Despawn, while the owner is still set. The chip only leaves the stack here;
// giving it back to the pool is left to Despawn.
void BetChipStack::RemoveChip(Chip* chip)
{
    // Held here so that the lists' references are not its last.
    const sr::Ref<Chip> held(chip);
    const Side side = SideOf(chip);
    side.total -= chip->value;
    if (chip->shown)
        EraseChip(side.visible, chip);
    else
        EraseChip(side.hidden, chip);
    // Restack returns early on an empty side and would leave the removed chip as top, so it is
    // cleared beforehand.
    if (side.top.Get() == chip)
        side.top = nullptr;
    Restack(side);
    chip->stack = nullptr;
}

// Puts visible chip i at half a chip height plus i full ones: 0.0275, 0.0825, 0.1375. Labels are
// first hidden on all of them, then the last one is made top and shows the total, which also
// counts the hidden chips.
void BetChipStack::Restack(Side side)
{
    const size_t count = side.visible.size();
    for (size_t i = 0; i < count; ++i)
    {
        Chip* chip = side.visible[i].Get();
        chip->SetShown(true);
        chip->HideLabel(true);
        if (!side.own)
            chip->SetSmall(false);
        KolviEngine::Transform* transform = chip->get_transform().Get();
        transform->set_localEulerAngles(KolviEngine::Vector3(0, 0, 0));
        transform->set_localScale(KolviEngine::Vector3(1, 1, 1));
        transform->set_localPosition(KolviEngine::Vector3(0, kChipHeight * (float(i) + 0.5f), 0));
    }
    if (count == 0)
        return;
    Chip* last = side.visible[count - 1].Get();
    last->HideLabel(false);
    last->SetLabelAmount(side.total);
    side.top = sr::Ref<Chip>(last);
}

// Walks both sides, hidden chips included, and returns new references, so the caller may remove
// chips while going through the result.
sr::Vector<sr::Ref<Chip>> BetChipStack::ChipsOf(const TableSeat* seat) const
{
    sr::Vector<sr::Ref<Chip>> found;
    for (const sr::Vector<sr::Ref<Chip>>* list : {&ownChips, &ownHidden, &otherChips, &otherHidden})
        for (const sr::Ref<Chip>& chip : *list)
            if (chip->owner.Get() == seat)
                found.push_back(chip);
    return found;
}

int64_t BetChipStack::ValueOf(const TableSeat* seat) const
{
    int64_t total = 0;
    for (const sr::Ref<Chip>& chip : ChipsOf(seat))
        total += chip->value;
    return total;
}

// Whole chips are taken, so the sum can pass the amount: with two chips of 10 and 15 asked, both
// go and 5 is queued to fly back. An amount of 0 takes nothing and returns 0.
int32_t BetChipStack::Take(TableSeat* seat, int64_t amount)
{
    const Side side = SideOfSeat(seat);
    int64_t sum = 0;
    int32_t removed = 0;
    // The pool's return takes the chip off this stack.
    while (sum < amount && !side.hidden.empty())
    {
        // The local reference keeps the chip alive while Despawn erases it from this list. The
        // loop ends because each Despawn shortens the list through RemoveChip, which needs the
        // chip's stack link to point here.
        const sr::Ref<Chip> chip = side.hidden.back();
        sum += chip->value;
        chip->Despawn();
        ++removed;
    }
    while (sum < amount && !side.visible.empty())
    {
        const sr::Ref<Chip> chip = side.visible.back();
        sum += chip->value;
        chip->Despawn();
        ++removed;
    }
    if (side.visible.empty())
        side.top = nullptr;
    if (sum < amount)
    {
        GameCore::LogWithStack("[BetChipStack] Area " + std::to_string(areaId) + " held " + std::to_string(sum) + " of the " +
                                   std::to_string(amount) + " asked, " + std::to_string(removed) + " chips",
                               kStackTag);
    }
    else if (sum > amount)
    {
        // Without a manager the surplus is not queued.
        if (ChipManager* manager = ChipManager::get_Instance())
            manager->QueueFlightFromStack(seat, this, sum - amount, true, 0);
    }
    return removed;
}

// Lists, top chips and totals are emptied in either case. Without includeVisible the shown chips
// stay spawned and only lose their link to this stack, so a later Despawn no longer calls back
// here.
void BetChipStack::ClearAll(bool includeVisible)
{
    // Copies: each return takes the chip off its list.
    for (sr::Vector<sr::Ref<Chip>>* list : {&ownHidden, &otherHidden})
        for (const sr::Ref<Chip>& chip : sr::Vector<sr::Ref<Chip>>(*list))
            chip->Despawn();
    if (includeVisible)
        for (sr::Vector<sr::Ref<Chip>>* list : {&ownChips, &otherChips})
            for (const sr::Ref<Chip>& chip : sr::Vector<sr::Ref<Chip>>(*list))
                chip->Despawn();
    for (sr::Vector<sr::Ref<Chip>>* list : {&ownChips, &ownHidden, &otherChips, &otherHidden})
    {
        for (const sr::Ref<Chip>& chip : *list)
            chip->stack = nullptr;
        list->clear();
    }
    ownTop = nullptr;
    otherTop = nullptr;
    // Set outright, as chips that were not despawned have not been subtracted.
    ownTotal = 0;
    otherTotal = 0;
}

sr::Vector<sr::Ref<Chip>> BetChipStack::VisibleChips() const
{
    sr::Vector<sr::Ref<Chip>> visible = otherChips;
    for (const sr::Ref<Chip>& chip : ownChips)
        visible.push_back(chip);
    return visible;
}

// Compares instead of subtracting, since a 64-bit difference need not fit the 32-bit result.
int32_t BetChipStack::CompareByValue(const Chip* a, const Chip* b)
{
    return a->value > b->value ? 1 : a->value < b->value ? -1 : 0;
}

// Smallest value first; chips of equal value keep their order.
void BetChipStack::SortByValue(sr::Vector<sr::Ref<Chip>>& chips)
{
    std::stable_sort(chips.begin(), chips.end(),
                     [](const sr::Ref<Chip>& a, const sr::Ref<Chip>& b) { return CompareByValue(a.Get(), b.Get()) < 0; });
}

void BetChipStack::SetAnchorActive(KolviEngine::Transform* anchor, bool active)
{
    if (anchor)
        anchor->get_gameObject()->SetActive(active);
}
} // namespace Roulette
