#pragma once
// The player's money at the wheel table and his bets of the running round (entries 0 to 14 the
// areas, entry 15 their total). Every chip added sends the whole bet list to the server. The last
// round's bets are an array of their own: a repeat copies them, so chips added or cancelled after
// a repeat leave what the next repeat places as it was.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "Game/Games/AnimalWheel/AnimalWheelRecords.h"
#include "Game/Platform/Runtime/Singleton.h"
#include "Game/Core/Common/ServerAmounts.h"

namespace AnimalWheel
{
using BetArray = std::array<int32_t, kBetEntries>;

class BetBook : public GamePlatform::Singleton<BetBook>
{
public:
    static BetBook& Instance() { return get_Instance(); }
    static void Release() { ReleaseInstance(); }
    // The betting phase's send of the whole list.
    static void SendBetsNow() { Instance().SendBets(); }

    int64_t GetGold() const { return gold; }
    void SetGold(int64_t value) { gold = value; }
    void AddGold(int64_t amount) { gold = GameCore::AddAmounts(gold, amount, "Wheel gold"); }
    bool TrySpendGold(int64_t amount);
    int64_t GetShownGold() const { return shownGold; }
    void SetShownGold(int64_t value);
    void AddShownGold(int64_t amount) { SetShownGold(GameCore::AddAmounts(shownGold, amount, "Wheel shown gold")); }
    bool TryPay(int64_t amount);

    int32_t GetBet(int32_t area) const;
    int32_t GetTotal() const { return (*bets)[kAreaCount]; }
    // An area outside 0 to 14 is logged and changes nothing.
    void AddBet(int32_t area, int32_t amount);
    void SendBets();
    void SetBets(std::span<const int32_t> values);
    void CancelBets();
    void EndRound();
    void RepeatLastBets();

    std::string playerName = "Player";
    int64_t gold = 0;
    int64_t shownGold = 0;
    std::shared_ptr<BetArray> bets = std::make_shared<BetArray>();
    std::shared_ptr<BetArray> lastBets = std::make_shared<BetArray>();

private:
    friend class GamePlatform::Singleton<BetBook>;
    BetBook() = default;
};
} // namespace AnimalWheel
