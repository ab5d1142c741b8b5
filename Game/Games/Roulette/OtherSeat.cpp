/*
 * Turns the bets reported for another player's seat into chip flights on the table. `PlaceBets`
 * takes each bet through the gold check, then through the amounts remembered in `shownBets`, and
 * queues a flight only for what passes both. `RememberBets` must therefore run before the reports
 * that repeat those amounts, and `ClearRound` before the next round's bets, or old amounts would
 * swallow new chips.
 */
#include "Game/Games/Roulette/OtherSeat.h"

#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Games/Roulette/ChipManager.h"
#include "Game/Games/Roulette/RouletteTable.h"
#include "Game/Games/Roulette/SeatPanel.h"
#include "Game/Games/Roulette/TableUi.h"

namespace Roulette
{
KV_REFLECT(OtherSeat, "Kolvi.Game.Roulette", "OtherSeat", GameCore::kGameAssembly)
{
}

void OtherSeat::PlaceBets(bool instant, std::span<const SeatBet> bets, int64_t goldBefore)
{
    if (bets.empty())
        return;
    if (TableUi* ui = TableUi::get_Instance())
        if (SeatPanel* panel = ui->get_SeatPanel())
            panel->SetAmountMode(viewIndex, SeatPanelEntry::kBetMode);
    // Without a table or chip manager the loop still runs: remembered amounts are used up as usual
    // and only the flights are left out.
    RouletteTable* table = RouletteTable::get_Instance();
    ChipManager* chips = table ? table->chipManager.Get() : nullptr;
    for (const SeatBet& bet : bets)
    {
        if (goldBefore < bet.amount)
        {
            GameCore::LogWithStack("bet of " + std::to_string(bet.amount) + " on area " + std::to_string(bet.area) + " above chair " +
                                       std::to_string(chair) + "'s gold",
                                   "Roulette");
            continue;
        }
        // Already on the area from an earlier report: used up, not flown again.
        if (auto shown = shownBets.find(bet.area); shown != shownBets.end() && shown->second > 0)
        {
            // With 300 remembered, a report of 100 leaves 200 and one of 200 leaves 0; the next
            // report on that area flies.
            shown->second -= bet.amount;
            continue;
        }
        BetChipStack* stack = table ? table->BetAreaById(bet.area) : nullptr;
        if (!stack || !chips)
            continue;
        if (instant)
            chips->QueueFlightFromStack(this, stack, bet.amount, false, bet.amount < 0 ? -bet.amount : 0);
        else if (bet.amount < 0)
            chips->QueueFlightFromStack(this, stack, bet.amount, true, -bet.amount);
        else
        {
            // A seat without a view starts its chips at the origin, which is logged, but the
            // flight is queued all the same.
            const KolviEngine::Vector3 start = view ? view->LandingPosition() : KolviEngine::Vector3(0, 0, 0);
            if (start.get_sqrMagnitude() == 0)
                GameCore::LogWithStack("chair " + std::to_string(chair) + "'s chips start at the origin", "Roulette");
            chips->QueueFlight(this, bet.amount, stack, 0, RouletteTable::kBetSpacing, false, true, 0, start,
                               RouletteTable::kBetSpeedFactor);
        }
    }
}

void OtherSeat::RememberBets(std::span<const SeatBet> bets)
{
    for (const SeatBet& bet : bets)
        shownBets[bet.area] += bet.amount;
}

void OtherSeat::ClearRound() { shownBets.clear(); }
} // namespace Roulette
