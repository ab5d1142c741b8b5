#pragma once
// What the fifteen-area banker table knows and shows: the round's phase and countdown, the chip,
// the per-area stakes (own and everybody's), the player's coins, the banker and the waiting queue,
// the last results and the built-in tables. Made on first use; the controller and the scene's
// handlers write it on the main thread. The arrays are copies of the records' arrays.
#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "Game/Games/Bet15/Bet15Records.h"
#include "Game/Platform/Runtime/Singleton.h"

namespace Bet15
{
class Bet15State final : public GamePlatform::Singleton<Bet15State>
{
public:
    static constexpr size_t kChipCount = 5;
    static constexpr std::array<int32_t, kChipCount> kChipValues = {1000, 5000, 10000, 50000, 100000};
    // The areas' numbers until the first idle scene brings the table's own.
    static constexpr std::array<int32_t, kAreaCount> kAreaNumbers = {46, 23, 13, 23, 12, 7, 17, 8, 5, 12, 6, 4, 2, 8, 2};

    // 0 free, 1 betting, 2 result showing, 3 result revealed.
    int32_t phase = 0;
    std::u16string myName;
    int32_t chipValue = 1000;
    std::array<int32_t, kChipCount> chipValues = kChipValues;
    int32_t chipIndex = 0;
    int64_t tableTotal = 0;
    int64_t statusValue = 0;
    bool isBanker = false;
    int64_t bankerValue = 0;
    int64_t resultC1 = 0;
    uint8_t countdown = 0;
    uint8_t resultSeconds = 0;
    uint8_t betSeconds = 20;
    uint8_t freeSeconds = 0;
    std::array<int64_t, kAreaCount> myBets{};
    std::array<int64_t, kAreaCount> areaTotals{};
    int64_t myScore = 0;
    int64_t resultB1 = 0;
    uint8_t statusFlag = 0;
    uint8_t bankerChair = kNoChair;
    int64_t bankerScore = 0;
    int64_t resultB2 = 0;
    int64_t resultC2 = 0;
    int32_t bankerRounds = 0;
    int32_t statusCount = 0;
    std::array<uint8_t, kQueueLength> bankerQueue{};
    std::array<uint8_t, kHistoryLength> historyKinds{};
    std::array<int32_t, kHistoryLength> historyValues{};
    int32_t lastResultKind = 0;
    bool featureFlag = false;
    std::array<int32_t, kPieceCount> resultMoves{};
    std::array<int32_t, kPieceCount> resultSlots{};
    std::array<int32_t, kAreaCount> areaNumbers = kAreaNumbers;
    // The areas' display texts in `AnimalResult` order.
    std::array<std::u16string, kAreaCount> areaNames;

    // Leaving the table does the same.
    void Reset()
    {
        phase = 0;
        featureFlag = false;
    }

private:
    friend class GamePlatform::Singleton<Bet15State>;
    Bet15State();
};

// A record's fixed array as the state's copy. The record is packed, so its array may sit at any
// address: it is copied as bytes, never read through a pointer to its entries.
template<class Record, class T, size_t N>
std::array<T, N> CopyOf(const Record& record, T (Record::*field)[N])
{
    std::array<T, N> copy;
    std::memcpy(copy.data(), static_cast<const void*>(&(record.*field)), sizeof copy);
    return copy;
}
} // namespace Bet15
