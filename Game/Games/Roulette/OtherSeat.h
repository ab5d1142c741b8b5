#pragma once
// The five seats beside the player's own: their reported bets fly from their stands onto the
// areas, except amounts the table already showed with chips this round. Main thread.
#include <cstdint>
#include <map>
#include <span>

#include "Game/Games/Roulette/RouletteEvents.h"
#include "Game/Games/Roulette/TableSeat.h"

namespace Roulette
{
class OtherSeat final : public TableSeat
{
    KV_CLASS(OtherSeat, TableSeat)
public:
    // Instant bets take chips off the areas only (a negative one's back to the stand); the others
    // fly from the stand's landing place. A bet above `goldBefore`, the seat's gold before these
    // bets (the server reports the gold after them), is one line and skipped.
    void PlaceBets(bool instant, std::span<const SeatBet> bets, int64_t goldBefore);
    // Amounts already on the areas, which the next reports of the same area use up first.
    void RememberBets(std::span<const SeatBet> bets);
    // Betting is over: the shown amounts are forgotten.
    void ClearRound();

    std::map<int32_t, int64_t> shownBets;
};
} // namespace Roulette
