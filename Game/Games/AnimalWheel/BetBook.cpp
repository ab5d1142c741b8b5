#include "Game/Games/AnimalWheel/BetBook.h"

#include <algorithm>

#include "Game/Core/Common/GameLog.h"
#include "Game/Games/AnimalWheel/GameController.h"
#include "Game/Games/AnimalWheel/WheelGameData.h"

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
    gold -= amount;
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
    SetShownGold(shownGold - amount);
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
    (*bets)[size_t(area)] += amount;
    (*bets)[kAreaCount] += amount;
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
    std::copy_n(values.begin(), std::min(values.size(), kBetEntries), bets->begin());
}

void BetBook::CancelBets()
{
    SetShownGold(shownGold + GetTotal());
    bets = std::make_shared<BetArray>();
}

void BetBook::EndRound()
{
    lastBets = bets;
    bets = std::make_shared<BetArray>();
}

void BetBook::RepeatLastBets()
{
    SetShownGold(shownGold + GetTotal());
    bets = lastBets;
    if (shownGold >= GetTotal())
        SetShownGold(shownGold - GetTotal());
    else
        bets = std::make_shared<BetArray>();
}
} // namespace AnimalWheel
