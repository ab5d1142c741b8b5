#pragma once
// A seat of the roulette table and the chip stand in front of it. A seat shows one server chair
// (view index 0 is the player's own) with its player's gold; the stand shows that gold as a row
// of small chips laid on their sides, an equal share per affordable chip value cut down to the
// table's pile cap. Bets take chips from the stand and winnings land on it. Main thread.
#include <cstdint>
#include <string>

#include "Game/Games/Roulette/ChipColumn.h"
#include "ScriptAPI/ScriptTypes.h"

namespace Roulette
{
class TableSeat;

class SeatChipStand final : public KolviEngine::UserBehaviour
{
    KV_CLASS(SeatChipStand, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kColumnName = "StandColumn";
    static constexpr int32_t kColumnCapacity = 20;
    static constexpr int32_t kRefillAtMost = 4;
    static constexpr float kChipStep = 0.055f;
    static constexpr float kDropHeight = 0.3f;
    static constexpr float kLandingOffsetX = 0.2f;
    static constexpr float kLandingHeight = 6.77f;
    static constexpr float kLandingOffsetZ = 0.07f;

    // The column on its child (a missing child is a line and made) and the seat above.
    void Awake();

    void Clear();
    // The chips again from the seat's gold; an empty or missing seat clears the stand.
    void Refill();
    int32_t AffordableKinds() const;
    int32_t CountOfKind(int32_t id) const;
    // One new chip dropped into the next place; nothing once the stand holds more than the cap.
    void AddNewChip(int32_t id);
    // The topmost chip of the id, else a new one posed as the top; a stand down to 4 chips
    // refills first.
    sr::Ref<Chip> TakeChip(int32_t id);
    // The topmost chip of the id back to the pool; without one the stand refills.
    void RemoveChip(int32_t id);
    void AddChip(Chip* chip);
    // Where chips for this seat land: beside the top chip at the table's landing height.
    KolviEngine::Vector3 LandingPosition();
    ChipColumn* GetColumn() const { return column.Get(); }
    KolviEngine::Vector3 ColumnPosition() const;

    sr::Ref<ChipColumn> column;
    sr::Ref<TableSeat> seat;
};

class TableSeat : public KolviEngine::UserBehaviour
{
    KV_CLASS(TableSeat, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kViewName = "Stand";
    static constexpr const char* kNameAnchorName = "NameAnchor";
    static constexpr int64_t kUnknownGold = 10000000000;

    // Finds the anchor and the stand child; a missing stand child is an error line and the seat
    // works without a view.
    void Awake();

    // The controller's player on the seat's chair: its gold, the stand refilled.
    void SetPlayer();
    // Empty again, the stand's chips gone.
    void Release();
    bool IsOwn() const { return viewIndex == 0; }
    // Refills the stand from a new gold.
    void SetGold(int64_t value);
    // A new round: no bets, no winnings.
    virtual void ResetRound();
    // The room's text for another seat's chair (else its player's nickname), the own player's
    // nickname; empty for an empty seat.
    std::string DisplayName() const;
    // The colour the seat panel shows the seat's bets in: one of five for the other seats.
    int32_t AmountColorIndex() const { return viewIndex - 1; }

    int32_t viewIndex = -1;
    int32_t chair = -1;
    int64_t gold = kUnknownGold;
    bool isEmpty = true;
    // Set by the server's mark of the own chair; cleared when the seat is released.
    bool isMarked = false;
    int64_t betTotal = 0;
    int64_t winnings = 0;
    bool hasWinnings = false;
    // The winnings as the payout hands them over, for the panels.
    int64_t shownWinnings = 0;
    sr::Ref<SeatChipStand> view;
    sr::Ref<KolviEngine::Transform> nameAnchor;
};
} // namespace Roulette
