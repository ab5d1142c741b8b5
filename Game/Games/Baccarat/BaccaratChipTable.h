#pragma once
// The chips on the bet areas: every bet the server reports stacks one chip of its amount's kind
// on its area, chips of a kind piling upwards on that kind's anchor ("Stack<kind>", kinds 1 to 7,
// kind k cloned from the table view's chip template k - 1). The table also passes each bet's
// totals to the totals board and keeps the areas' remaining limits. Main thread.
#include <cstdint>

#include "Host/ScriptRuntime/ClassLib/Dictionary.h"
#include "Host/ScriptRuntime/ClassLib/List.h"
#include "ScriptAPI/ScriptTypes.h"

namespace GameCore
{
class GameEvent;
}

namespace Baccarat
{
class BaccaratChipStack final : public KolviEngine::UserBehaviour
{
    KV_CLASS(BaccaratChipStack, KolviEngine::UserBehaviour)
public:
    static constexpr int32_t kKindCount = 7;
    static constexpr const char* kAnchorPrefix = "Stack";
    static constexpr float kChipHeight = 0.2f;

    // The chip count of the kind's stack, 0 when none.
    int32_t CountOf(int32_t kind);
    // One chip of the kind on top of its stack; the area picks the chip's scale.
    void PlaceChip(int32_t kind, int32_t area);
    void ClearCounts() { StackCounts->Clear(); }

    sr::Ref<sr::Dictionary<int32_t, int32_t>> StackCounts = sr::New<sr::Dictionary<int32_t, int32_t>>();
};

class BaccaratChipTable final : public KolviEngine::UserBehaviour
{
    KV_CLASS(BaccaratChipTable, KolviEngine::UserBehaviour)
public:
    // In every chip clone's name (the templates' names carry it), never in an anchor's.
    static constexpr const char* kChipMarker = "BetChip";

    // The last table awakened; it stays after the table goes.
    static BaccaratChipTable* Current() { return s_Current; }
    // The stack kind of a bet amount: 1 for any amount without a chip of its own.
    static int32_t KindForAmount(int64_t amount);

    void Awake();
    void OnDestroy();
    void OnBetPlaced(sr::Ref<GameCore::GameEvent> event);
    // An area outside the table is one line and no chip.
    void AddChipForBet(int32_t area, int64_t amount);
    // Every chip off every area; the stacks start from their anchors again.
    void ClearChips();
    // The area's stack component, null when the area or its component is missing.
    sr::Ref<BaccaratChipStack> StackOf(int32_t area) const;

    // The bet-area objects in area order, set in the scene.
    sr::Ref<sr::List<sr::Ref<KolviEngine::GameObject>>> Areas = sr::New<sr::List<sr::Ref<KolviEngine::GameObject>>>();

private:
    template<class Visit>
    void ForEachListener(Visit visit);

    static inline BaccaratChipTable* s_Current = nullptr;
};
} // namespace Baccarat
