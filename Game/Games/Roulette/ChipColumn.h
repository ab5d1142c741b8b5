#pragma once
// A vertical column of chips with the column's total on its top chip: the dealer's rack, the
// collection columns and the table's pool column. Each chip sits in a slot 0.055 above the one
// below with a little horizontal jitter; new chips move into their slots, at most `capacity`
// are kept and chips that leave for good go back to the chip pool. Main thread.
#include <cstdint>
#include <vector>

#include "Game/Games/Roulette/Chip.h"
#include "ScriptAPI/ScriptTypes.h"

namespace Roulette
{
class ChipColumn final : public KolviEngine::UserBehaviour
{
    KV_CLASS(ChipColumn, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kObjectName = "ChipColumn";
    static constexpr float kSlotStep = 0.055f;
    static constexpr float kSlotBase = 0.01f;
    static constexpr float kJitter = 0.005f;
    static constexpr float kMoveSeconds = 0.5f;

    // A new column under parent (none: at the top) with its local transform reset.
    static sr::Ref<ChipColumn> Create(KolviEngine::Transform* parent);

    int32_t Count() const { return int32_t(chips.size()); }
    Chip* Top() const { return chips.empty() ? nullptr : chips.back().Get(); }
    sr::Ref<KolviEngine::TextMesh> TopLabel() const;
    int32_t CountOfKind(int32_t kind) const;

    // Past the capacity the chip goes on top into `overflow`, else into its slot. No chip is an
    // error line.
    void Add(Chip* chip, bool snap, float duration, float delay);
    void AddAnimated(Chip* chip, bool animate) { Add(chip, !animate, kMoveSeconds, 0.0f); }
    void AddList(const sr::Vector<sr::Ref<Chip>>& list, bool animate);
    void AddOne(Chip* chip, bool animate);
    void AddListAt(const sr::Vector<sr::Ref<Chip>>& list, float x, float y, float z);
    // Count chips of the id from the pool.
    void Fill(int32_t id, int32_t count);
    void FillWith(const std::vector<int32_t>& ids);

    // The top chip, which stays in the scene; null when empty.
    sr::Ref<Chip> Pop();
    sr::Ref<Chip> PopOfKind(int32_t kind);
    // Leaves the chip in the scene; false when it is not in the column.
    bool RemoveChip(Chip* chip);
    // As PopOfKind, the chip going back to the pool.
    bool RemoveOfKind(int32_t kind);
    // Overflow chips always go back to the pool; `total` starts again from 0.
    void Clear(bool despawnChips);

    void Relayout(bool snap);
    void RelayoutNow() { Relayout(true); }
    void TrimToCapacity();
    void RefreshLabels();
    // Where a move into a slot ends.
    void OnPlaced();
    void HideOverflow();
    void SetPosition(float x, float y, float z);

    void PlaceAt(int32_t index, bool snap, float duration, float delay);
    void PlaceOnTop(Chip* chip, float duration, float delay);
    // A slot's local position, jittered afresh each time.
    static KolviEngine::Vector3 SlotPosition(int32_t index);

    sr::Vector<sr::Ref<Chip>> chips;
    sr::Vector<sr::Ref<Chip>> overflow;
    bool small = false;
    int32_t capacity = 2147483647;
    int64_t total = 0;

private:
    // Out of `overflow` too, so that a despawned chip is never despawned again.
    void DespawnChip(Chip* chip);
    void Reparent(Chip* chip);
    void MoveTo(Chip* chip, const KolviEngine::Vector3& local, float duration, float delay);
    sr::Ref<Chip> TakeAt(size_t index);
};
} // namespace Roulette
