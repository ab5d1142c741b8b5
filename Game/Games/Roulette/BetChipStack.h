#pragma once
// The chips lying on one bet area, in two stacks side by side: the own seat's and the other
// seats'. A stack shows one chip per change of chip kind; a chip of the top chip's kind is kept
// hidden, and only the top chip shows a label, with the stack's total. Main thread.
#include <cstdint>

#include "Game/Games/Roulette/Chip.h"
#include "Host/ScriptRuntime/Core/RefContainers.h"
#include "ScriptAPI/ScriptTypes.h"

namespace Roulette
{
class TableSeat;

class BetChipStack final : public KolviEngine::UserBehaviour
{
    KV_CLASS(BetChipStack, KolviEngine::UserBehaviour)
public:
    static constexpr float kChipHeight = 0.055f;
    static constexpr const char* kOwnAnchorName = "OwnChips";
    static constexpr const char* kOtherAnchorName = "OtherChips";
    static constexpr const char* kLandingName = "Landing";
    // The two stacks' distance from the area's centre along x.
    static constexpr float kStackOffset = 0.13f;

    // The two anchors and the landing marker. The area's own object is scaled to its rectangle,
    // so the anchors sit beside it under the areas' holder, at its centre, unscaled.
    void Start();
    // The area's own quad lights it: shown when on, its colour white at the level's alpha (1 off).
    // An area drawn without a renderer has no light.
    void SetHighlight(bool on, float alpha);

    // Where a flying chip ends: on its stack's top chip when that has the chip's kind, else one
    // chip height above the top (or the anchor without one).
    KolviEngine::Vector3 LandingPosition(Chip* chip);
    void AddChip(Chip* chip);
    void RemoveChip(Chip* chip);
    sr::Vector<sr::Ref<Chip>> ChipsOf(const TableSeat* seat) const;
    int64_t ValueOf(const TableSeat* seat) const;
    // Returns the seat's chips worth at least the amount to the pool, hidden ones first; what
    // was taken beyond the amount flies back onto the stack. The number of chips removed.
    int32_t Take(TableSeat* seat, int64_t amount);
    void ClearAll(bool includeVisible);

    // The others' visible chips, then the own.
    sr::Vector<sr::Ref<Chip>> VisibleChips() const;
    int32_t VisibleCount() const { return int32_t(ownChips.size() + otherChips.size()); }
    int32_t OtherVisibleCount() const { return int32_t(otherChips.size()); }
    bool OthersEmpty() const { return otherChips.empty(); }
    void ShowOwnStack() { SetAnchorActive(ownAnchor.Get(), true); }
    void HideOwnStack() { SetAnchorActive(ownAnchor.Get(), false); }
    void ShowOtherStack() { SetAnchorActive(otherAnchor.Get(), true); }
    void HideOtherStack() { SetAnchorActive(otherAnchor.Get(), false); }

    // 1 when a's value is larger, -1 when smaller, 0 when equal.
    static int32_t CompareByValue(const Chip* a, const Chip* b);
    static void SortByValue(sr::Vector<sr::Ref<Chip>>& chips);

    int32_t areaId = -1;
    sr::Vector<sr::Ref<Chip>> ownChips;
    sr::Vector<sr::Ref<Chip>> ownHidden;
    sr::Vector<sr::Ref<Chip>> otherChips;
    sr::Vector<sr::Ref<Chip>> otherHidden;
    sr::Ref<KolviEngine::Transform> ownAnchor;
    sr::Ref<KolviEngine::Transform> otherAnchor;
    sr::Ref<KolviEngine::Transform> landingMarker;
    sr::Ref<KolviEngine::Renderer> highlight;
    int64_t ownTotal = 0;
    int64_t otherTotal = 0;
    sr::Ref<Chip> ownTop;
    sr::Ref<Chip> otherTop;

private:
    // One of the two stacks, by reference to its fields.
    struct Side
    {
        sr::Vector<sr::Ref<Chip>>& visible;
        sr::Vector<sr::Ref<Chip>>& hidden;
        sr::Ref<KolviEngine::Transform>& anchor;
        int64_t& total;
        sr::Ref<Chip>& top;
        bool own;
    };
    Side SideOf(const Chip* chip);
    Side SideOfSeat(const TableSeat* seat);
    void Restack(Side side);
    void EnsureAnchors();
    static void SetAnchorActive(KolviEngine::Transform* anchor, bool active);
};
} // namespace Roulette
