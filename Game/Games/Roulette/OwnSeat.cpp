/*
 * Turns the player's chip choices and area bets into bet requests and keeps the seat's view in
 * step. Betting actions first pass CanAct, which refreshes the bet book from the seat; the book
 * then works out the requests and Send hands them to the controller. The book's round bets grow
 * through PlaceBets, so sending a bet records nothing here. SetMode ties the view mode, the
 * table's chip flag and the camera together, while Tick watches for idleness.
 */
#include "Game/Games/Roulette/OwnSeat.h"

#include <numeric>
#include <string>
#include <vector>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Games/Roulette/GameController.h"
#include "Game/Games/Roulette/RouletteTable.h"
#include "Game/Games/Roulette/TableCamera.h"
#include "Game/Games/Roulette/TableUi.h"
#include "Game/Hall/Services/HallServices.h"
#include "ScriptAPI/Core/Services.h"

namespace Roulette
{
KV_REFLECT(OwnSeat, "Kolvi.Game.Roulette", "OwnSeat", GameCore::kGameAssembly)
{
    KV_F(selectedChip);
    KV_F(refusedAmount);
    KV_M(Awake);
}

namespace OwnSeatParts
{
constexpr const char* kSeatTag = "OwnSeat";

RouletteTable* Table() { return RouletteTable::get_Instance(); }
} // namespace OwnSeatParts

// The gate for betting actions. It also has effects: passing it counts as activity for the idle
// timer and copies the seat's current chair, gold and total into the book, so book checks made
// right after it use fresh values.
bool OwnSeat::CanAct()
{
    RouletteTable* table = OwnSeatParts::Table();
    if (!table || !table->IsBetting())
        return false;
    viewMode.Act();
    SyncBook();
    return true;
}

void OwnSeat::SyncBook()
{
    book.chair = chair;
    book.gold = gold;
    book.roundTotal = betTotal;
}

void OwnSeat::Send(std::span<const SeatBet> bets)
{
    if (!bets.empty())
        GameController::get_Instance()->SendBets(bets);
}

void OwnSeat::OnPlayerSat()
{
    SetPlayer();
    SetMode(0);
}

void OwnSeat::SetMode(int32_t mode)
{
    if (RouletteTable* table = OwnSeatParts::Table())
        table->chipFlag = mode != SeatViewMode::kBetting;
    // Mode 0 (seated, round over) and the wheel view both show the overview.
    if (TableCamera* camera = TableCamera::get_Instance(); camera && (mode == 0 || mode == SeatViewMode::kWheel))
        camera->SetMode(TableCamera::kOverview);
    else if (camera && mode == SeatViewMode::kBetting)
        camera->SetMode(TableCamera::kBoardView);
    viewMode.mode = mode;
    viewMode.Act();
}

// Acts from the wheel view alone; mode 0 stays as it is.
void OwnSeat::ShowTable()
{
    if (viewMode.mode == SeatViewMode::kWheel)
        SetMode(SeatViewMode::kBetting);
}

void OwnSeat::ShowWheel()
{
    if (viewMode.mode == SeatViewMode::kBetting)
        SetMode(SeatViewMode::kWheel);
}

void OwnSeat::SelectChip(int32_t chipId, bool force)
{
    if (!CanAct())
        return;
    // Choosing the armed chip again does nothing unless forced, so it does not reopen the betting
    // view either.
    if (!force && chipId == selectedChip)
        return;
    if (RouletteTable::ChipValueOf(chipId) <= 0)
    {
        GameCore::LogWithStack("chip " + std::to_string(chipId) + " is not among the five", OwnSeatParts::kSeatTag);
        return;
    }
    selectedChip = chipId;
    if (TableUi* ui = TableUi::get_Instance(); ui && ui->chipPanel)
        ui->chipPanel->SetSelectedKind(chipId);
    if (viewMode.mode == SeatViewMode::kWheel)
        SetMode(SeatViewMode::kBetting);
}

void OwnSeat::DeselectChip()
{
    // Id 0 means no chip is armed, which BetOnArea answers with NoChip.
    selectedChip = 0;
    ShowWheel();
}

BetError OwnSeat::BetOnArea(int32_t area)
{
    // Cleared before the guards, so an early return never leaves the remainder of an earlier bet
    // behind.
    refusedAmount = 0;
    // Accepted here means there is no refusal to show, not that a request went out.
    if (!CanAct())
        return BetError::Accepted;
    SetMode(SeatViewMode::kBetting);
    if (area < 0 || area >= int32_t(kBetAreaCount))
    {
        GameCore::LogWithStack("no bet area " + std::to_string(area), OwnSeatParts::kSeatTag);
        return BetError::NothingToAdd;
    }
    // Stays NoChip when no chip with a value is armed, because CheckBet, which sets the real
    // result, is then skipped.
    BetError error = BetError::NoChip;
    const int64_t value = selectedChip > 0 ? RouletteTable::ChipValueOf(selectedChip) : 0;
    const int64_t amount = value > 0 ? book.CheckBet(area, value, error, BetLimits::FromController()) : 0;
    if (error != BetError::Accepted)
    {
        if (error != BetError::NotEnoughGold && error != BetError::NoChip)
            refusedAmount = value;
        GameCore::Log("bet on area " + std::to_string(area) + " refused with " + std::to_string(int32_t(error)),
                      OwnSeatParts::kSeatTag);
        ShowBetError(error);
        return error;
    }
    const SeatBet bet{chair, amount, area};
    Send({&bet, 1});
    // With a chip of 500 and room for 100, amount is 100 and 400 is left as refused; a chip that
    // fits whole leaves 0.
    refusedAmount = value - amount;
    return error;
}

void OwnSeat::UndoLast()
{
    if (CanAct())
        Send(book.UndoLast());
}

void OwnSeat::CancelAll()
{
    if (!CanAct())
        return;
    RouletteTable* table = OwnSeatParts::Table();
    Send(book.CancelAll(table->areaOrder));
    // CanAct copied the old total into the book above; zeroing it here lets the next SyncBook
    // report an empty round.
    betTotal = 0;
}

void OwnSeat::Repeat()
{
    if (!CanAct())
        return;
    // Checked before anything is cancelled, so a player short of gold keeps the current bets.
    if (book.gold < book.lastRoundTotal)
    {
        GameCore::Log("gold " + std::to_string(book.gold) + " does not cover the last round's " + std::to_string(book.lastRoundTotal),
                      OwnSeatParts::kSeatTag);
        return;
    }
    CancelAll();
    // Needed again after CancelAll, which zeroes betTotal only after its own sync; without it the
    // repeated bets would be checked against the cancelled total.
    SyncBook();
    Send(book.Repeat(BetLimits::FromController()));
}

bool OwnSeat::CanRepeat() const
{
    return !book.lastRoundBets.empty() && gold >= book.lastRoundTotal;
}

void OwnSeat::KeepRoundBets()
{
    if (!CanAct())
        return;
    book.KeepRoundBets();
    SetMode(0);
    if (RouletteTable* table = OwnSeatParts::Table())
        table->chipFlag = true;
}

void OwnSeat::ResetRound()
{
    SetMode(SeatViewMode::kWheel);
    // Cleared after SetMode, because SetMode ends by marking an action on viewMode.
    viewMode.lastActionTime = 0;
    viewMode.now = 0;
    // Only this round's bets go; lastRoundBets stays for Repeat.
    book.bets.clear();
    TableSeat::ResetRound();
}

// Has no CanAct check, so reports are recorded in whatever phase they arrive.
void OwnSeat::PlaceBets(std::span<const SeatBet> bets)
{
    for (const SeatBet& bet : bets)
        book.Record(bet);
}

void OwnSeat::Tick(float now)
{
    RouletteTable* table = OwnSeatParts::Table();
    // viewMode.Tick comes first in the condition, so its clock advances even when there is no
    // table.
    if (viewMode.Tick(now, table && table->keepBettingView) && table)
        table->chipFlag = true;
}

void OwnSeat::ShowBetError(BetError error)
{
    if (error == BetError::NotEnoughGold)
        GameHall::TipPanel::ShowFor(sr::String::FromUtf8(kGoldTip).Get(), kTipSeconds);
}
} // namespace Roulette
