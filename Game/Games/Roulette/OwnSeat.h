#pragma once
// The player's own seat (view index 0): choosing a chip, betting on areas, undoing, cancelling
// and repeating, and the switch between the wheel view and the betting view. Bets are never
// applied here: each accepted action becomes requests for `GameController::SendBets`, and the
// server's reports (`PlaceBets`) make the round's bets. Every action needs the table betting.
// Main thread.
#include <cstdint>
#include <span>

#include "Game/Games/Roulette/OwnBetBook.h"
#include "Game/Games/Roulette/TableSeat.h"

namespace Roulette
{
class OwnSeat final : public TableSeat
{
    KV_CLASS(OwnSeat, TableSeat)
public:
    static constexpr const char* kGoldTip = "Not enough gold for this chip";
    static constexpr float kTipSeconds = 3;

    void OnPlayerSat();
    // The table's chip flag is set unless betting with a chip armed.
    void SetMode(int32_t mode);
    void ShowTable();
    void ShowWheel();
    // Arms the chip; from the wheel view this opens the betting view.
    void SelectChip(int32_t chipId, bool force);
    void DeselectChip();

    // One armed chip on the area, cut to what the area still takes; the part that could not go
    // on (the whole chip on a refusal other than gold or chip) is `refusedAmount`.
    BetError BetOnArea(int32_t area);
    void UndoLast();
    // Every area's bets taken back, in the table's area order.
    void CancelAll();
    // The current bets taken back, then the last round's again, each checked.
    void Repeat();
    bool CanRepeat() const;
    void KeepRoundBets();
    // Also back to the wheel view, the round's bets forgotten.
    void ResetRound() override;
    // The server's reports of the own seat's bets.
    void PlaceBets(std::span<const SeatBet> bets);
    // The game clock; five idle seconds in the betting view return to the wheel.
    void Tick(float now);

    // Code 4 is the hall's tip for three seconds; the others show nothing.
    static void ShowBetError(BetError error);

    int32_t selectedChip = 0;
    int64_t refusedAmount = 0;
    SeatViewMode viewMode;
    OwnBetBook book;

private:
    bool CanAct();
    void Send(std::span<const SeatBet> bets);
    // The book's chair and gold from the seat.
    void SyncBook();
};
} // namespace Roulette
