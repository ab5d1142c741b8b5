/*
 * Plays one seat's payout as scheduled actions that share a chip column. The builder takes chips
 * from the rack when constructed and drops them into the column on Start, the move carries the
 * column to the seat, the hand-over empties it onto the seat's stand, and the reset brings it
 * home. Times are fixed in the constructors, while the column's contents are read when each action
 * starts, so the actions must run in that order. Sounds play once, past the middle of an action.
 */
#include "Game/Games/Roulette/PayoutActions.h"

#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Games/Roulette/Chip.h"
#include "Game/Games/Roulette/ChipBreakdown.h"
#include "Game/Games/Roulette/ChipManager.h"
#include "Game/Games/Roulette/RouletteTable.h"
#include "Game/Games/Roulette/SeatPanel.h"
#include "Game/Games/Roulette/TableSeat.h"
#include "Game/Games/Roulette/TableUi.h"
#include "Game/Games/Roulette/TableVoice.h"
#include "Host/Tween/Tween.h"

namespace Roulette
{
KV_REFLECT(PayoutChipBuilder, "Kolvi.Game.Roulette", "PayoutChipBuilder", GameCore::kGameAssembly)
{
    KV_F(chipCount);
    KV_F(column);
    KV_F(seat);
    b.Trace(&PayoutChipBuilder::chips);
    KV_F(soundPlayed);
}

KV_REFLECT(PayStackMoveAction, "Kolvi.Game.Roulette", "PayStackMoveAction", GameCore::kGameAssembly)
{
    KV_F(column);
    KV_F(seat);
    KV_F(soundPlayed);
}

KV_REFLECT(ChipHandOverAction, "Kolvi.Game.Roulette", "ChipHandOverAction", GameCore::kGameAssembly)
{
    KV_F(count);
    KV_F(column);
    KV_F(seat);
    KV_F(soundPlayed);
}

KV_REFLECT(PayStackResetAction, "Kolvi.Game.Roulette", "PayStackResetAction", GameCore::kGameAssembly) { KV_F(column); }

namespace
{
constexpr const char* kPayoutTag = "RoulettePayout";

// Strictly past the middle: an action from 10 to 12 answers true only after 11.
bool PastHalf(const ScheduledAction& action, float clock) { return clock > action.startTime + (action.endTime - action.startTime) * 0.5f; }

void PlayChipsLanding(int32_t count)
{
    if (TableVoice* voice = TableVoice::get_Instance())
        voice->PlayChipsLanding(count);
}

std::string Times(const ScheduledAction& action)
{
    return std::to_string(action.startTime) + " to " + std::to_string(action.endTime) + " (" +
           std::to_string(action.endTime - action.startTime) + " s)";
}
} // namespace

// The action starts with no length; endTime is set once the chips are known. Chips leave the rack
// here, not in Start, so chipCount and endTime are settled before the action runs. With no
// winnings or no chip manager no chip is taken and the end equals the start.
PayoutChipBuilder::PayoutChipBuilder(TableSeat* seat, ChipColumn* column, float start, int32_t maxChips)
    : ScheduledAction(start, start), column(column), seat(seat)
{
    const int64_t winnings = seat ? seat->winnings : 0;
    const std::vector<int32_t> ids = ChipBreakdown::LargestChipsFor(winnings, maxChips);
    // A full list may fall short merely because of the cap, so the remainder is logged only when
    // there was still room for more chips.
    if (ChipBreakdown::SumChips(ids, ChipBreakdown::TableValues()) != winnings && int32_t(ids.size()) < maxChips)
        GameCore::Log("winnings of " + std::to_string(winnings) + " leave a remainder no chip fits; it is not drawn", kPayoutTag);
    const RouletteTable* table = RouletteTable::get_Instance();
    ChipManager* manager = table ? table->chipManager.Get() : nullptr;
    const int32_t inColumn = column ? column->Count() : 0;
    StaggeredDelays drops(kDropInterval);
    for (const int32_t id : ids)
    {
        const sr::Ref<Chip> chip = manager ? manager->TakeFromRack(id) : nullptr;
        // A chip the rack cannot give is skipped and adds no time.
        if (!chip)
            continue;
        chips.push_back(chip);
        // Only the running total matters here; Start works out the delays again. In an empty
        // column the first chip brings the total to 0.03 s and the second to 0.5 * 0.03 + 0.03 =
        // 0.045 s.
        drops.Next(kDepthFactor * float(inColumn));
    }
    chipCount = int32_t(chips.size());
    endTime = start + drops.Total();
    GameCore::Log("drawing " + Times(*this), kPayoutTag);
    GameCore::Log("seat " + std::to_string(seat ? seat->viewIndex : -1) + " wins " + std::to_string(winnings) + " in " +
                      std::to_string(chipCount) + " chips",
                  kPayoutTag);
}

void PayoutChipBuilder::Start()
{
    if (!column)
        return;
    StaggeredDelays drops(kDropInterval);
    for (const sr::Ref<Chip>& chip : chips)
        column->Add(chip.Get(), false, kDropInterval, drops.Next(kDepthFactor * float(column->Count())));
}

void PayoutChipBuilder::UpdateAt(float clock)
{
    if (soundPlayed || !PastHalf(*this, clock))
        return;
    soundPlayed = true;
    PlayChipsLanding(int32_t(chips.size()));
}

// Lets go of the chips and the seat but keeps the column. The landing sound reads the size of
// chips, so it has to play before this.
void PayoutChipBuilder::Finish()
{
    chips.clear();
    seat = nullptr;
}

PayStackMoveAction::PayStackMoveAction(ChipColumn* column, TableSeat* seat, float start, float end)
    : ScheduledAction(start, end), column(column), seat(seat)
{
    GameCore::Log("carrying " + Times(*this), kPayoutTag);
}

void PayStackMoveAction::Start()
{
    soundPlayed = false;
    if (!column)
        return;
    const sr::Ref<KolviEngine::Transform> moved = column->get_transform();
    // Back to its home first, so the carry starts there wherever the column stood; without an
    // anchor it simply remains there.
    moved->set_localPosition(KolviEngine::Vector3(0, 0, 0));
    if (!seat || !seat->nameAnchor)
    {
        GameCore::Log("a seat without its anchor: the pay stack stays", kPayoutTag);
        return;
    }
    // Lasts exactly as long as the action, so the column arrives when the action ends.
    Tweening::DOMove(moved.Get(), seat->nameAnchor->get_position(), endTime - startTime);
}

void PayStackMoveAction::UpdateAt(float clock)
{
    if (soundPlayed || !PastHalf(*this, clock))
        return;
    soundPlayed = true;
    if (TableVoice* voice = TableVoice::get_Instance())
        voice->PlayVoice10B();
}

void PayStackMoveAction::Finish()
{
    column = nullptr;
    seat = nullptr;
}

// Adds a term for every second chip only, each longer by the stagger. For 5 chips k is 0, 2 and 4,
// giving 0.15 + 0.25 + 0.35 = 0.75 s; 0 chips take no time.
float ChipHandOverAction::SpanOf(int32_t count)
{
    float span = 0;
    for (int32_t k = 0; k < count; k += 2)
        span += kHandInterval + kHandStagger * float(k);
    return span;
}

ChipHandOverAction::ChipHandOverAction(ChipColumn* column, TableSeat* seat, int32_t count, float start)
    : ScheduledAction(start, start + SpanOf(count)), count(count), column(column), seat(seat)
{
    GameCore::Log("handing over " + Times(*this), kPayoutTag);
}

void ChipHandOverAction::Start()
{
    soundPlayed = false;
    delays.clear();
    ChipColumn* target = seat && seat->view ? seat->view->GetColumn() : nullptr;
    if (!column || !target)
    {
        GameCore::Log("a seat without its stand: nothing is handed over", kPayoutTag);
        return;
    }
    StaggeredDelays hands(kHandInterval);
    // Runs until the column is empty, so the chips handed over are those actually in it; count
    // only sets the action's length and the landing sound.
    while (const sr::Ref<Chip> chip = column->Pop())
    {
        // The number of delays already stored serves as the chip's index. The first three chips
        // start at 0, 0.5 * 0.15 + 0.05 = 0.125 and 0.5 * 0.275 + 0.1 = 0.2375 s.
        delays.push_back(hands.Next(kHandStagger * float(delays.size())));
        target->Add(chip.Get(), false, kHandInterval, delays.back());
    }
    // The seat cannot be null here, since the target column was reached through it.
    seat->shownWinnings = seat->winnings;
    TableUi* ui = TableUi::get_Instance();
    if (SeatPanel* panel = ui ? ui->get_SeatPanel() : nullptr)
    {
        panel->SetAmountMode(seat->viewIndex, SeatPanelEntry::kWinningsMode);
        panel->MarkTextCurrent(seat->viewIndex);
    }
}

void ChipHandOverAction::UpdateAt(float clock)
{
    if (soundPlayed || !PastHalf(*this, clock))
        return;
    soundPlayed = true;
    PlayChipsLanding(count);
}

void ChipHandOverAction::Finish()
{
    column = nullptr;
    seat = nullptr;
}

PayStackResetAction::PayStackResetAction(ChipColumn* column, float start, float end) : ScheduledAction(start, end), column(column)
{
    GameCore::Log("resetting " + Times(*this), kPayoutTag);
}

// All the work happens at the start; the rest of the interval only takes up time in the schedule.
void PayStackResetAction::Start()
{
    if (!column)
        return;
    column->get_transform()->set_localPosition(KolviEngine::Vector3(0, 0, 0));
    column->Clear(false);
}
} // namespace Roulette
