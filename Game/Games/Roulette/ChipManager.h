#pragma once
// The table's chips outside the bet areas: the dealer's rack of five columns, one per chip id,
// that payouts are taken from, and the five collection columns that lost chips are sorted into
// before they fly back to the rack. The amount-to-chips breakdown is ChipBreakdown's. One
// instance per table scene. Main thread.
#include <array>
#include <cstdint>
#include <vector>

#include "Game/Games/Roulette/ChipBreakdown.h"
#include "Game/Games/Roulette/ChipColumn.h"
#include "ScriptAPI/ScriptTypes.h"

namespace Roulette
{
class BetChipStack;
class ChipMoveRequest;
class ChipPile;
class TableSeat;

class ChipManager final : public KolviEngine::UserBehaviour
{
    KV_CLASS(ChipManager, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kRackName = "Rack";
    static constexpr const char* kRackColumnPrefix = "RackColumn";
    static constexpr const char* kCollectionName = "Collection";
    static constexpr const char* kPoolHolderName = "PoolHolder";
    // The home of the table's pool column, the bank's hand that carries a payout: by the rack.
    static constexpr const char* kPayStackName = "PayStack";
    static constexpr const char* kSpareRootName = "Spare";
    // The collection holder's children, one per chip id 1-5.
    static constexpr std::array<const char*, kChipCount> kChipIdNames{"White", "Red", "Blue", "Green", "Black"};
    static constexpr int32_t kColumnCapacity = 20;
    static constexpr int32_t kRefillBelow = 4;
    static constexpr int32_t kRefillCount = 10;
    static constexpr float kTableHeight = 6.56f;

    static ChipManager* get_Instance() { return s_Instance; }

    // The holders Awake looks for, under parent: what the table's start-up builds.
    static void BuildHolders(KolviEngine::Transform* parent);

    // Becomes the instance and puts a column on each rack and collection holder; a missing
    // holder is one line and made, so that the rack still works.
    void Awake();
    void Start() { ResetRack(); }
    void OnDestroy();

    // 20 chips of its id in every rack column.
    void ResetRack();
    // A rack column down to 4 chips gets 10 more; every top label shows.
    void RefillRack();

    // The entry of the id, else the first.
    ChipColumn* RackColumn(int32_t id) const;
    ChipColumn* CollectionColumn(int32_t id) const;
    KolviEngine::Vector3 RackSlotPosition(int32_t id) const;
    // Zero when no entry has the id.
    KolviEngine::Vector3 RackSlotPositionOrZero(int32_t id) const;
    // Above the rack column of the chip's kind at table height; zero without one.
    KolviEngine::Vector3 RackTopTarget(const Chip* chip) const;

    // A new chip posed as the rack column's top chip, its label hidden; null without a pool.
    sr::Ref<Chip> TakeFromRack(int32_t id) const;
    // Animated into the collection column of its kind.
    void PutInCollection(Chip* chip, float duration, float delay);
    void RelayoutCollection();
    void RelayoutRack();
    // Flies every collected chip onto its rack column's top and back into the pool there; the
    // seconds until the last one lands.
    float CollectToRack();

    // Chip moves onto the bet-area stacks, queued for the betting state: single chips to fly and
    // piles to build. Each request is one line.
    void QueueFlight(TableSeat* source, int64_t value, BetChipStack* target, int32_t chipKind, float spacing, bool loggedFlag,
                     bool showOnLanding, int64_t returnAmount, KolviEngine::Vector3 startPosition, float speedFactor);
    // From the stack's own place, every other number 0.
    void QueueFlightFromStack(TableSeat* source, BetChipStack* target, int64_t value, bool showOnLanding, int64_t returnAmount);
    void QueuePile(TableSeat* source, int64_t value, BetChipStack* target, bool aboveStack, const std::vector<int32_t>& chipKinds,
                   KolviEngine::Vector3 endPosition);
    // The first queued flight, or null.
    sr::Ref<ChipMoveRequest> NextFlight();
    // The first queued pile built: the request's kinds (else its amount split, large chips
    // first) spawned for its seat in a column on the target stack, raised above the stack's
    // chips when asked; null on an empty queue.
    sr::Ref<ChipPile> NextPile();
    // Both queues emptied.
    void Clear();

    // Where a seat's pile gathers: its name anchor; without a seat the rack column of the id.
    static KolviEngine::Vector3 SeatAnchor(TableSeat* seat);
    // The table's chip display: with `mode` each area holding others' chips shows those, else
    // (the player betting) every area shows the own stack alone.
    static void SetAreaMode(bool mode);
    static bool AnyAreaHasOthers();
    KolviEngine::Vector3 OwnerAnchor(TableSeat* seat, int32_t id) const;

    sr::Vector<sr::Ref<ChipMoveRequest>> flightQueue;
    sr::Vector<sr::Ref<ChipMoveRequest>> pileQueue;
    sr::Ref<KolviEngine::Transform> spareRoot;
    sr::Ref<KolviEngine::Transform> poolHolder;
    sr::Ref<KolviEngine::Transform> payStackHome;
    bool modeSwitch = false;
    bool modePending = false;
    bool pendingMode = true;
    bool areasOpen = false;

private:
    friend class sr::ClassBuilder<ChipManager>;
    static inline ChipManager* s_Instance = nullptr;
    // Index k holds chip id k + 1.
    sr::Vector<sr::Ref<ChipColumn>> rack;
    sr::Vector<sr::Ref<ChipColumn>> collection;
};
} // namespace Roulette
