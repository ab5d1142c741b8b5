/*
 * Keeps the own seat's bets of the round and works out which requests may follow from them. The
 * checks measure a wish against the recorded bets, `gold` and `roundTotal`, while undo and cancel
 * remove bets from the list at once and return the negated amounts to send. `KeepRoundBets` has to
 * run before the list is emptied, since `Repeat` works from that copy.
 */
#include "Game/Games/Roulette/OwnBetBook.h"

#include <algorithm>
#include <map>

#include "Game/Core/Common/GameLog.h"
#include "Game/Games/Roulette/GameController.h"

namespace Roulette
{
namespace
{
constexpr const char* kBookTag = "OwnBetBook";

void LogRefusal(BetError error, int32_t area)
{
    GameCore::Log("bet on area " + std::to_string(area) + " refused: " + std::to_string(int32_t(error)), kBookTag);
}
} // namespace

bool SeatViewMode::Tick(float time, bool keepBettingView)
{
    now = time;
    // The comparison is strict, so exactly five idle seconds still keep the betting view. A view
    // in mode 0 never falls back here.
    if (now - lastActionTime <= kIdleSeconds || mode != kBetting || keepBettingView)
        return false;
    mode = kWheel;
    return true;
}

BetLimits BetLimits::FromController()
{
    const sr::Ref<GameController> game = GameController::get_Instance();
    return {game->MinAreaBet, game->MaxAreaBet, game->MaxPlayerBet, game->MaxTableBet};
}

int64_t OwnBetBook::AreaTotal(int32_t area) const
{
    int64_t total = 0;
    for (const SeatBet& bet : bets)
        if (bet.area == area)
            total += bet.amount;
    return total;
}

int64_t OwnBetBook::BetsTotal() const
{
    int64_t total = 0;
    for (const SeatBet& bet : bets)
        total += bet.amount;
    return total;
}

// The order of the tests decides which error is reported. The minimum applies to the area's new
// total before the amount is cut; gold and round limit apply to the cut amount.
int64_t OwnBetBook::CheckBet(int32_t area, int64_t amount, BetError& error, const BetLimits& limits) const
{
    const int64_t onArea = AreaTotal(area);
    if (amount + onArea != 0 && amount + onArea < limits.minArea)
        error = BetError::BelowAreaMinimum;
    else if (const int64_t room = std::min(limits.maxArea - onArea, amount); room <= 0)
        error = BetError::AreaFull;
    else if (gold < room)
        error = BetError::NotEnoughGold;
    else if (limits.maxPlayer - roundTotal >= room)
        return error = BetError::Accepted, room;
    else
        error = BetError::OverRoundLimit;
    LogRefusal(error, area);
    return 0;
}

// Counts how often each area is named, so that its room is used once and not once per member.
// Unlike `CheckBet`, it tests the round limit before the gold, and against `maxTable`.
BetError OwnBetBook::CheckMultiBet(std::span<const int32_t> members, int64_t value, const BetLimits& limits) const
{
    std::map<int32_t, int64_t> perArea;
    for (const int32_t area : members)
        ++perArea[area];
    int64_t sum = 0;
    for (const auto& [area, count] : perArea)
        sum += std::min(limits.maxArea - AreaTotal(area), count * value);
    BetError error = BetError::Accepted;
    if (sum == 0)
        error = BetError::NothingToAdd;
    else if (limits.maxTable - roundTotal < sum)
        error = BetError::OverRoundLimit;
    else if (gold < sum)
        error = BetError::NotEnoughGold;
    if (error != BetError::Accepted)
        LogRefusal(error, members.empty() ? -1 : members.front());
    return error;
}

std::vector<SeatBet> OwnBetBook::UndoLast()
{
    if (bets.empty())
        return {};
    const SeatBet last = bets.back();
    // The bet is gone before the server answers, but `roundTotal` stays as it was.
    bets.pop_back();
    return {{chair, -last.amount, last.area}};
}

// `areaOrder` must name each area with bets exactly once. The list is cleared after the loop, so a
// repeated area would be requested twice and an omitted one never.
std::vector<SeatBet> OwnBetBook::CancelAll(std::span<const int32_t> areaOrder)
{
    std::vector<SeatBet> requests;
    for (const int32_t area : areaOrder)
        if (const int64_t sum = AreaTotal(area); sum != 0)
            requests.push_back({chair, -sum, area});
    bets.clear();
    roundTotal = 0;
    return requests;
}

std::vector<SeatBet> OwnBetBook::Repeat(const BetLimits& limits) const
{
    if (gold < lastRoundTotal)
    {
        GameCore::Log("the gold does not cover the last round's bets", kBookTag);
        return {};
    }
    std::vector<SeatBet> requests;
    for (const SeatBet& bet : lastRoundBets)
    {
        BetError error = BetError::Accepted;
        const int64_t amount = CheckBet(bet.area, bet.amount, error, limits);
        if (error == BetError::Accepted)
            requests.push_back({chair, amount, bet.area});
    }
    return requests;
}

void OwnBetBook::KeepRoundBets()
{
    lastRoundBets = bets;
    lastRoundTotal = roundTotal;
}

// Leaves `gold` and `roundTotal` alone; the caller sets those.
void OwnBetBook::Record(const SeatBet& bet)
{
    if (bet.amount > 0)
        bets.push_back(bet);
}
} // namespace Roulette
