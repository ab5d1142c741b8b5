#include "Game/Games/Roulette/RoundStates.h"

#include <algorithm>

#include "Game/Core/Common/GameLog.h"
#include "Game/Games/Roulette/Chip.h"
#include "Game/Games/Roulette/ChipBreakdown.h"
#include "Game/Games/Roulette/ChipManager.h"
#include "Game/Games/Roulette/GameController.h"
#include "Game/Games/Roulette/OwnSeat.h"
#include "Game/Games/Roulette/RouletteTable.h"
#include "Game/Games/Roulette/TableSeat.h"
#include "Game/Games/Roulette/TableVoice.h"
#include "ScriptAPI/Core/Services.h"

namespace Roulette
{
namespace RoundStateParts
{
constexpr const char* kStateTag = "RouletteRound";
// The chip the own seat holds when betting opens without one armed (the chip panel's first choice).
constexpr int32_t kFirstArmedChip = 3;
constexpr float kSettleStep = 2.0f;
constexpr float kCollectSeconds = 0.5f;
constexpr float kCollectSpacing = 0.01f;
} // namespace RoundStateParts

void RoundState::Tick() { Tick(KolviEngine::Time::get_deltaTime()); }

void RoundState::Tick(float seconds)
{
    elapsed += seconds;
    GameClock::clock += seconds;
}

InitialState& InitialState::Instance()
{
    static InitialState state;
    return state;
}

void InitialState::Enter(RouletteTable& table) { table.phase = 0; }

void InitialState::Execute(RouletteTable&) { Tick(); }

IdleState& IdleState::Instance()
{
    static IdleState state;
    return state;
}

void IdleState::Enter(RouletteTable& table)
{
    elapsed = 0;
    table.phase = 1;
}

void IdleState::Execute(RouletteTable& table)
{
    Tick();
    if (table.proceed == 0)
        return;
    BettingState::Instance().length = GameController::get_Instance()->BetSeconds;
    table.ChangeState(&BettingState::Instance());
}

BettingState& BettingState::Instance()
{
    static BettingState state;
    return state;
}

void BettingState::Enter(RouletteTable& table)
{
    elapsed = 0;
    table.phase = RouletteTable::kBettingPhase;
    table.proceed = 0;
    GameCore::Log("betting for " + std::to_string(length) + " s", RoundStateParts::kStateTag);
    if (OwnSeat* own = dynamic_cast<OwnSeat*>(table.SeatAt(0)); own && !own->isEmpty && own->selectedChip <= 0)
        own->SelectChip(RoundStateParts::kFirstArmedChip, false);
}

void BettingState::Execute(RouletteTable& table)
{
    Tick();
    if (OwnSeat* own = dynamic_cast<OwnSeat*>(table.SeatAt(0)); own && !own->isEmpty)
        own->Tick(GameClock::clock);
    table.rotor.PlaceAt(GameClock::clock);
}

PathSpinState& PathSpinState::Instance()
{
    static PathSpinState state;
    return state;
}

void PathSpinState::Enter(RouletteTable& table)
{
    elapsed = 0;
    table.phase = 3;
    if (!table.recording || !table.recording->path)
    {
        GameCore::LogWithStack("no recording to spin for " + std::to_string(table.winningNumber), RoundStateParts::kStateTag);
        length = 0;
        return;
    }
    const float pocket = table.PocketAngle().x;
    const int32_t offset = table.WheelOffset(table.recording->path.get(), table.winningNumber);
    const float duration = table.recording->path->Duration();
    // Joined late: the spin ends with the phase.
    if (duration > length)
        GameClock::clock += duration - length;
    const float startClock = GameClock::clock - std::max(0.0f, duration - length);
    table.rotor.Begin(table.recording->path, startClock, pocket * float(offset));
    table.rotor.PlaceAt(GameClock::clock);
}

void PathSpinState::Execute(RouletteTable& table)
{
    Tick();
    if (elapsed >= length)
    {
        table.ChangeState(&ResultState::Instance());
        return;
    }
    table.rotor.PlaceAt(GameClock::clock);
}

void PathSpinState::Exit(RouletteTable& table) { table.rotor.PlaceAt(GameClock::clock); }

ResultState& ResultState::Instance()
{
    static ResultState state;
    return state;
}

void ResultState::Enter(RouletteTable& table)
{
    elapsed = 0;
    table.phase = 4;
    GameCore::Log("the ball rests on " + std::to_string(table.winningNumber), RoundStateParts::kStateTag);
    if (TableVoice::get_Instance())
        table.AnnounceNumber();
}

void ResultState::Execute(RouletteTable& table)
{
    Tick();
    table.rotor.PlaceAt(GameClock::clock);
    if (table.settled)
        table.ChangeState(&CollectState::Instance());
}

CollectState& CollectState::Instance()
{
    static CollectState state;
    return state;
}

void CollectState::Enter(RouletteTable& table)
{
    elapsed = 0;
    soundPlayed = false;
    table.phase = 7;
    const sr::Vector<sr::Ref<Chip>> chips = table.CollectAllChips();
    collected = int32_t(chips.size());
    ChipManager* manager = table.chipManager.Get();
    for (size_t i = 0; i < chips.size(); ++i)
    {
        const sr::Ref<Chip>& chip = chips[i];
        chip->HideLabel(true);
        if (manager && int32_t(i) < kBankPile)
            manager->PutInCollection(chip.Get(), RoundStateParts::kCollectSeconds, RoundStateParts::kCollectSpacing * float(i));
        else
            chip->Despawn();
    }
    length = RoundStateParts::kSettleStep;
    GameCore::Log("collecting " + std::to_string(chips.size()) + " chips for " + std::to_string(length) + " s", RoundStateParts::kStateTag);
}

void CollectState::Execute(RouletteTable& table)
{
    Tick();
    table.rotor.PlaceAt(GameClock::clock);
    if (elapsed > length * 0.5f && !soundPlayed)
    {
        if (TableVoice* voice = TableVoice::get_Instance())
            voice->PlayChipsLanding(collected);
        soundPlayed = true;
    }
    if (length <= elapsed)
        table.ChangeState(&RackReturnState::Instance());
}

RackReturnState& RackReturnState::Instance()
{
    static RackReturnState state;
    return state;
}

void RackReturnState::Enter(RouletteTable& table)
{
    elapsed = 0;
    soundPlayed = false;
    table.phase = 8;
    if (table.chipManager)
        table.chipManager->CollectToRack();
    length = RoundStateParts::kSettleStep;
}

void RackReturnState::Execute(RouletteTable& table)
{
    Tick();
    table.rotor.PlaceAt(GameClock::clock);
    if (elapsed > length * 0.5f && !soundPlayed)
    {
        if (TableVoice* voice = TableVoice::get_Instance())
            voice->PlayVoice6();
        soundPlayed = true;
    }
    if (length <= elapsed)
        table.ChangeState(&PayoutState::Instance());
}

PayoutState& PayoutState::Instance()
{
    static PayoutState state;
    return state;
}

void PayoutState::Enter(RouletteTable& table)
{
    elapsed = 0;
    paidChips = 0;
    table.phase = 9;
    float last = 0;
    float start = 0;
    for (int32_t i = 0; i < RouletteTable::kSeatSlots; ++i)
    {
        TableSeat* seat = table.SeatAt(i);
        if (!seat || seat->isEmpty || seat->chair < 0 || seat->chair >= int32_t(kSeatCount))
            continue;
        const int64_t won = table.settlement.seatWin[size_t(seat->chair)];
        seat->winnings = std::max<int64_t>(won, 0);
        seat->hasWinnings = won > 0;
        if (!seat->hasWinnings || !seat->view || !table.chipManager)
            continue;
        // Large values first; a remainder no chip fits is not drawn (the gold shown is the server's).
        const std::vector<int32_t> ids = ChipBreakdown::LargestChipsFor(won, kChipsPerSeat);
        for (size_t k = 0; k < ids.size(); ++k)
        {
            const sr::Ref<Chip> chip = table.chipManager->TakeFromRack(ids[k]);
            if (!chip)
                continue;
            chip->SetSmall(true);
            const float delay = start + kChipSpacing * float(k);
            seat->view->GetColumn()->Add(chip.Get(), false, kFlightSeconds, delay);
            last = std::max(last, delay + kFlightSeconds);
            ++paidChips;
        }
        GameCore::Log("paying seat " + std::to_string(i) + " " + std::to_string(won) + " in " + std::to_string(ids.size()) + " chips",
                      RoundStateParts::kStateTag);
        start = last;
    }
    length = paidChips > 0 ? std::max(last, kShortest) : 0;
}

void PayoutState::Execute(RouletteTable& table)
{
    Tick();
    table.rotor.PlaceAt(GameClock::clock);
    if (length <= elapsed)
        table.ChangeState(&IdleState::Instance());
}

void PayoutState::Exit(RouletteTable& table)
{
    for (int32_t i = 0; i < RouletteTable::kSeatSlots; ++i)
    {
        TableSeat* seat = table.SeatAt(i);
        if (!seat || seat->isEmpty || seat->chair < 0 || seat->chair >= int32_t(kSeatCount))
            continue;
        const int64_t gold = table.settlement.seatGold[size_t(seat->chair)];
        seat->SetGold(gold);
        seat->hasWinnings = false;
    }
    table.settled = false;
    if (table.chipManager)
        table.chipManager->RefillRack();
}
} // namespace Roulette
