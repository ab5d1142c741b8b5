/*
 * Keeps the running round's stakes in a shared array that is replaced, not wiped, when a round
 * ends or the bets are withdrawn, so the last round's array stays intact. Shown gold pays for
 * stakes: the area button takes the chip from it before AddBet, while cancel and repeat settle it
 * here. Each change of shown gold raises a flag that the info panel polls.
 */
#include "Game/Games/AnimalWheel/BetBook.h"

#include <algorithm>

#include "Game/Core/Common/GameLog.h"
#include "Game/Games/AnimalWheel/GameController.h"
#include "Game/Games/AnimalWheel/WheelGameData.h"
#include "Game/Core/Common/ServerAmounts.h"

namespace AnimalWheel
{
namespace
{
constexpr const char* kBookTag = "BetBook";

bool IsArea(int32_t area) { return area >= 0 && area < int32_t(kAreaCount); }
} // namespace

bool BetBook::TrySpendGold(int64_t amount)
{
    if (gold < amount)
        return false;
    gold = GameCore::SubtractAmounts(gold, amount, "Wheel gold spent");
    return true;
}

void BetBook::SetShownGold(int64_t value)
{
    shownGold = value;
    WheelRoundStatus::Instance().panelFlag = true;
}

bool BetBook::TryPay(int64_t amount)
{
    if (shownGold < amount)
        return false;
    SetShownGold(GameCore::SubtractAmounts(shownGold, amount, "Wheel gold paid"));
    return true;
}

int32_t BetBook::GetBet(int32_t area) const
{
    if (!IsArea(area))
    {
        GameCore::Log("No bet area " + std::to_string(area), kBookTag);
        return 0;
    }
    return (*bets)[size_t(area)];
}

void BetBook::AddBet(int32_t area, int32_t amount)
{
    if (!IsArea(area))
    {
        GameCore::Log("A bet on area " + std::to_string(area) + " is no bet: nothing placed", kBookTag);
        return;
    }
    (*bets)[size_t(area)] = GameCore::AddAmounts((*bets)[size_t(area)], amount, "Wheel area bet");
    (*bets)[kAreaCount] = GameCore::AddAmounts((*bets)[kAreaCount], amount, "Wheel bet total");
    // Area and total are both updated by now, so the list sent always agrees with itself.
    SendBets();
}

void BetBook::SendBets()
{
    WheelPlaceBets record{};
    for (size_t i = 0; i < kBetEntries; ++i)
        record.bets[i] = (*bets)[i];
    GameController::get_Instance()->Send(GameController::kPlaceBetsSubId, record);
}

void BetBook::SetBets(std::span<const int32_t> values)
{
    // A shorter list leaves the remaining entries as they were and a longer one is cut. The total
    // comes from entry 15 of the list; it is not summed here.
    std::copy_n(values.begin(), std::min(values.size(), kBetEntries), bets->begin());
}

void BetBook::CancelBets()
{
    AddShownGold(GetTotal());
    bets = std::make_shared<BetArray>();
}

void BetBook::EndRound()
{
    lastBets = bets;
    bets = std::make_shared<BetArray>();
}

void BetBook::RepeatLastBets()
{
    // The refund comes first so that present stakes help pay: with 700 shown, 300 staked and a
    // last total of 500, 1000 covers the repeat and 500 remains. When it falls short, the refund
    // stays and the bets end empty.
    AddShownGold(GetTotal());
    bets = std::make_shared<BetArray>(*lastBets);
    if (shownGold >= GetTotal())
        AddShownGold(-int64_t(GetTotal()));
    else
        bets = std::make_shared<BetArray>();
}
} // namespace AnimalWheel
