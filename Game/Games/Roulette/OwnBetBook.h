#pragma once
// The player's bets of a round at the own seat: the checks against the table's limits and the
// gold, and the requests that bet, undo, cancel and repeat. Nothing is applied locally: every
// accepted action becomes requests for `GameController::SendBets`, and the server's answers show
// the chips. Main thread.
#include <cstdint>
#include <span>
#include <vector>

#include "Game/Games/Roulette/RouletteEvents.h"

namespace Roulette
{
enum class BetError : int32_t
{
    Accepted = 0,
    BelowAreaMinimum = 1,
    AreaFull = 2,
    OverRoundLimit = 3,
    NotEnoughGold = 4,
    NothingToAdd = 5,
    NoChip = 6,
};

struct BetLimits
{
    int64_t minArea = 1;
    int64_t maxArea = 0;
    int64_t maxPlayer = 0;
    int64_t maxTable = 0;
    // The controller's current limits.
    static BetLimits FromController();
};

// The own seat's view: 2 the wheel, 3 betting with a chip armed, 0 betting entered at the round's
// start. Betting falls back to the wheel after five idle seconds unless the table keeps it.
struct SeatViewMode
{
    static constexpr int32_t kWheel = 2;
    static constexpr int32_t kBetting = 3;
    static constexpr float kIdleSeconds = 5;

    // Any player action.
    void Act() { lastActionTime = now; }
    // True when this tick returned the view to the wheel.
    bool Tick(float time, bool keepBettingView);

    int32_t mode = kWheel;
    float lastActionTime = 0;
    float now = 0;
};

class OwnBetBook
{
public:
    int64_t AreaTotal(int32_t area) const;
    int64_t BetsTotal() const;
    // What may go on the area of the amount (cut to what the area still takes); 0 with the error.
    int64_t CheckBet(int32_t area, int64_t amount, BetError& error, const BetLimits& limits) const;
    // The check of value on every member of a group (several members may name one area).
    BetError CheckMultiBet(std::span<const int32_t> members, int64_t value, const BetLimits& limits) const;
    // The request taking the last bet back; none without bets.
    std::vector<SeatBet> UndoLast();
    // One request per area holding bets, in the table's area order; the bets are gone.
    std::vector<SeatBet> CancelAll(std::span<const int32_t> areaOrder);
    // The last round's bets again, each checked; none when the gold does not cover them.
    std::vector<SeatBet> Repeat(const BetLimits& limits) const;
    bool CanRepeat() const { return !lastRoundBets.empty() && gold >= lastRoundTotal; }
    void KeepRoundBets();
    // A bet the server reported for the own seat; positive ones are the round's bets.
    void Record(const SeatBet& bet);

    int32_t chair = 0;
    int64_t gold = 0;
    int64_t roundTotal = 0; // the seat's round total as the server last gave it
    std::vector<SeatBet> bets;
    std::vector<SeatBet> lastRoundBets;
    int64_t lastRoundTotal = 0;
};
} // namespace Roulette
