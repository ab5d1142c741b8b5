#pragma once
// The chips of one owner off the bet areas (a seat's, or the bank's without an owner) and the
// timed move that carries a seat's pile to its stand. The pile animates nothing itself: it gives
// every chip a start and a target, stacked 20 high (0.04 a chip) on a 0.4 grid of `columns`
// stacks a row, and blends, snaps or returns them. Main thread.
#include <array>
#include <cstdint>
#include <vector>

#include "Game/Games/Roulette/TableTimeline.h"
#include "Host/ScriptRuntime/Core/RefContainers.h"
#include "ScriptAPI/ScriptTypes.h"

namespace Roulette
{
class TableSeat;

class ChipPile final : public sr::Object
{
    KV_CLASS(ChipPile, sr::Object)
public:
    static constexpr int32_t kStackHeight = 20;
    // Stacks whose capacity can be set; the later ones hold kStackHeight.
    static constexpr int32_t kSizedStacks = 20;
    static constexpr int32_t kOwnerColumns = 15;
    // The most chips a pile is built with.
    static constexpr int32_t kChipCap = 420;
    static constexpr float kChipHeight = 0.04f;
    static constexpr float kGridStep = 0.4f;
    static constexpr float kRackStep = 0.055f;
    // The total of chips added without an owner.
    static constexpr int64_t kUnowned = 2147483647;

    ChipPile() { ResetCapacities(); }
    void ResetCapacities() { stackCapacity.fill(kStackHeight); }

    // Into the key's group, bound for its slot in that group above the owner's anchor; the chip
    // shown, its label hidden. Unless silent the total grows (without an owner it is kUnowned).
    void Add(int64_t key, Chip* chip, bool silent);
    // With an owner its `isEmpty`; else whether the total is a real amount.
    bool StatusFlag() const;
    // The owner's anchor, or the rack column of the kind.
    KolviEngine::Vector3 BasePosition(int32_t kind) const;
    KolviEngine::Vector3 StackPosition(int32_t i, bool swapAxes, bool mirror, KolviEngine::Vector3 base) const;
    int32_t StackStart(int32_t k) const;
    int32_t StackIndexOf(int32_t i) const;
    int32_t StackCapacityAt(int32_t i) const;
    int32_t PositionInStack(int32_t i) const { return i - StackStart(StackIndexOf(i)); }

    // Each kind's group from a stack of its own, at table height under the first chip's target.
    void LayoutByKind(bool swapAxes, bool mirror);
    // Every chip from its place onto its kind's rack column, 0.055 apart.
    void GatherToRack();
    // For a seat with chips: every chip shown with its label, bound for the seat's stand.
    void SendToOwnerStack();

    void MoveAll(float t);
    void SnapAll();
    // Every chip back to the pool; the pile keeps none of them (a pooled chip is someone else's next).
    void DespawnAll();

    int32_t GetChipCount() const;
    sr::Vector<sr::Ref<Chip>> GetChipList() const;
    ChipGroup* FindGroupOfKind(int32_t kind) const;
    // The groups keyed by kind 1-5 in that order; a group of no such kind drops out.
    void RekeyByKind();

    sr::Ref<TableSeat> owner;
    bool marked = false;
    // In insertion order, key k of keys[k]'s group groups[k].
    std::vector<int64_t> keys;
    sr::Vector<sr::Ref<ChipGroup>> groups;
    int64_t total = 0;
    bool settled = false;
    int32_t chipCount = 0;
    int32_t columns = kOwnerColumns;
    std::array<int32_t, kSizedStacks> stackCapacity{};
};

// Carries a pile to its seat's stand: the chips travel until 0.3 s before the end, join the stand
// at 90 % of the way, and for the own seat the chip panel's indicators of the pile's kinds pulse
// in the last 0.3 s and a voice line plays once.
class ChipPileMove final : public ScheduledAction
{
    KV_CLASS(ChipPileMove, ScheduledAction)
public:
    static constexpr float kPulseSeconds = 0.3f;
    static constexpr float kJoinAt = 0.9f;

    ChipPileMove() = default;
    ChipPileMove(ChipPile* pile, float startTime, float endTime) : ScheduledAction(startTime, endTime), pile(pile) {}

    void Finish() override;
    void UpdateAt(float time) override { Update(time); }

    void Start() override;
    void Update(float clock);
    void UpdatePulse(float clock);
    // The indicators' value for every kind of the pile.
    void SetPulse(float value);
    void Clear();
    // 1 until the last 0.3 s, then down to 0 at 0.15 s before the end and back to 1 at the end.
    static float PulseAt(float clock, float endTime);

    sr::Ref<ChipPile> pile;
    std::vector<int32_t> kinds;
    bool voicePlayed = false;
    // The indicators' last value, which the chip panel shows for `kinds`; -1 before any.
    float pulse = -1;
};
} // namespace Roulette
