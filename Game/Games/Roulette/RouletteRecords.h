#pragma once
// The roulette's wire records: packed structures whose memory is their wire image, pinned by
// `static_assert`ed offsets. A chair is the server's (0 to 5); an area is a `BetArea` byte: 0 to
// 36 the numbers, 37 the double zero, 38 to 49 the outside bets, 50 none.
#include <cstddef>
#include <cstdint>

namespace Roulette
{
constexpr size_t kSeatCount = 6;
constexpr size_t kBetAreaCount = 50;
constexpr size_t kHistoryLength = 10;
constexpr size_t kChipCount = 5;
constexpr uint8_t kNoNumber = 255; // an empty history slot; a refused designate answer

#pragma pack(push, 1)
// The scene: the whole table.
struct TableSceneRecord
{
    uint8_t sceneByte;
    uint8_t settleSeconds;
    uint8_t betSeconds;
    uint8_t spinSeconds;
    uint8_t secondsLeft;
    uint8_t settleMark;
    uint8_t history[kHistoryLength];
    int64_t seatWin[kSeatCount];
    int64_t tableLimit;
    int64_t ownBetTotal;
    int32_t seatAreaBets[kSeatCount * kBetAreaCount]; // element chair * 50 + area
    int64_t seatGold[kSeatCount];
    uint8_t lastNumber; // 50 or more: none
    int64_t chipValues[kChipCount];
};

// Request 54.
struct BetRequestRecord
{
    uint8_t chair;
    uint8_t area;
    int64_t amount;
};

// 55.
struct BetPlacedRecord
{
    uint8_t chair;
    uint8_t area;
    int64_t amount;
    int64_t seatBetTotal;
    int64_t seatGold;
    int64_t areaTotals[kBetAreaCount];
};

// 56.
struct SettlementRecord
{
    int64_t seatWin[kSeatCount];
    int64_t seatGold[kSeatCount];
    uint8_t areaFlags[kBetAreaCount];
    uint8_t resultByteA;
    uint8_t resultByteB;
};

// 51, 53, 64 (and request 65) and 70: a byte and a byte.
struct TwoByteRecord
{
    uint8_t byte0;
    uint8_t byte1;
};
using PhaseTimeRecord = TwoByteRecord;        // -, seconds
using WinningNumberRecord = TwoByteRecord;    // -, number
using DesignateNumberRecord = TwoByteRecord;  // chair, number (255 refused)
using OwnSeatMarkRecord = TwoByteRecord;      // chair, logged
#pragma pack(pop)

static_assert(offsetof(TableSceneRecord, history) == 6 && offsetof(TableSceneRecord, seatWin) == 16);
static_assert(offsetof(TableSceneRecord, tableLimit) == 64 && offsetof(TableSceneRecord, seatAreaBets) == 80);
static_assert(offsetof(TableSceneRecord, seatGold) == 1280 && offsetof(TableSceneRecord, lastNumber) == 1328);
static_assert(offsetof(TableSceneRecord, chipValues) == 1329 && sizeof(TableSceneRecord) == 1369);
static_assert(sizeof(BetRequestRecord) == 10 && offsetof(BetPlacedRecord, areaTotals) == 26 && sizeof(BetPlacedRecord) == 426);
static_assert(offsetof(SettlementRecord, areaFlags) == 96 && offsetof(SettlementRecord, resultByteA) == 146);
static_assert(sizeof(SettlementRecord) == 148 && sizeof(TwoByteRecord) == 2);
} // namespace Roulette
