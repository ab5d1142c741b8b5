#pragma once
// The fifteen-area banker table's wire records: packed structures whose memory is their wire
// image, pinned by `static_assert`ed offsets. Chair lists hold one chair a byte, 255 an empty entry.
#include <cstddef>
#include <cstdint>

namespace Bet15
{
constexpr uint8_t kNoChair = 255;
constexpr size_t kAreaCount = 15;
constexpr size_t kQueueLength = 180;
constexpr size_t kHistoryLength = 10;
constexpr size_t kPieceCount = 6;

#pragma pack(push, 1)
// 57 (apply to become banker) and 59 (give up the banker or the waiting place).
struct Bet15ChairRequest
{
    uint8_t chair;
};

// 61: one chip on one area.
struct Bet15BetRequest
{
    uint8_t chair;
    uint8_t area;
    uint8_t chipIndex;
};

// 64.
struct Bet15ChairValueRequest
{
    uint8_t chair;
    uint8_t value;
};

// The table's scene, one layout for every status.
struct Bet15SceneRecord
{
    uint8_t sceneByte0;
    uint8_t freeSeconds;
    uint8_t betSeconds;
    uint8_t resultSeconds;
    uint8_t countdown;
    uint8_t bankerChair;
    uint8_t statusFlag;
    uint8_t historyKinds[kHistoryLength];
    int32_t historyValues[kHistoryLength];
    int32_t areaNumbers[kAreaCount];
    uint8_t bankerQueue[kQueueLength];
    int32_t bankerRounds;
    int32_t statusCount;
    int64_t bankerScore;
    int64_t bankerValue;
    int64_t statusValue;
};

// 53.
struct Bet15FreeTime
{
    uint8_t byte0;
    uint8_t byte1;
    uint8_t freeSeconds;
    uint8_t bankerChair;
    uint8_t byte4;
    uint8_t bankerRounds;
    uint8_t bankerQueue[kQueueLength];
    int64_t bankerScore;
};

// 54.
struct Bet15RoundStart
{
    uint8_t bankerChair;
    uint8_t bankerRounds;
    uint8_t byte2;
    uint8_t bankerQueue[kQueueLength];
    uint8_t extra[32];
    int64_t bankerScore;
};

// 55: the result pieces; two piece numbers from 1 in the low and high four bits.
struct Bet15ResultShow
{
    uint8_t byte0;
    uint8_t pieceNumbers;
    int32_t resultMoves[kPieceCount];
    int32_t resultSlots[kPieceCount];
};

// 56.
struct Bet15AreaAmounts
{
    int64_t amountsA[kAreaCount];
    int64_t amountsB[kAreaCount];
    int64_t amount;
};

// 58: the answer to 57.
struct Bet15BankerApplyResult
{
    uint8_t byte0;
    uint8_t refused;
    uint8_t applicantChair;
    uint8_t bankerQueue[kQueueLength];
    uint8_t bankerChair;
    uint8_t bankerRounds;
    uint8_t byte185;
    int64_t bankerScore;
};

// 60: the answer to 59, and every banker change.
struct Bet15BankerChanged
{
    uint8_t bankerChair;
    uint8_t leavingChair;
    uint8_t bankerQueue[kQueueLength];
    uint8_t bankerRounds;
    int64_t bankerScore;
};

// 62: the answer to 61; code 0 accepted, 1 to 3 refused.
struct Bet15BetResult
{
    uint8_t byte0;
    uint8_t code;
    uint8_t chair;
    uint8_t byte3;
    uint8_t byte4;
    uint8_t byte5;
    int64_t amount;
    int64_t chairBets[kAreaCount];
    int64_t areaTotals[kAreaCount];
};

// 63: the round's result and settlement.
struct Bet15RoundResult
{
    uint8_t byte0;
    uint8_t historyKinds[kHistoryLength];
    int32_t historyValues[kHistoryLength];
    int64_t pairA[2];
    int64_t pairB[2];
    int64_t pairC[2];
};

// 65: flag 1 on, anything else off.
struct Bet15FlagNotice
{
    uint8_t byte0;
    uint8_t flag;
};

// 66.
struct Bet15ListNotice
{
    uint8_t byte0;
    uint8_t list[kQueueLength];
    uint8_t byte181;
    int64_t amount;
};

// 67: no player is banker any more.
struct Bet15BankerCleared
{
    uint8_t byte0;
};

// 85 (the answer to 84: that chair's stakes) and 87 (the answer to 86: everybody's stakes).
struct Bet15BetsRepeated
{
    uint8_t chair;
    int64_t amounts[kAreaCount];
};
#pragma pack(pop)
using Bet15BetsCleared = Bet15BetsRepeated;

static_assert(sizeof(Bet15ChairRequest) == 1 && sizeof(Bet15BetRequest) == 3 && sizeof(Bet15ChairValueRequest) == 2);
static_assert(offsetof(Bet15SceneRecord, historyKinds) == 7 && offsetof(Bet15SceneRecord, historyValues) == 17);
static_assert(offsetof(Bet15SceneRecord, areaNumbers) == 57 && offsetof(Bet15SceneRecord, bankerQueue) == 117);
static_assert(offsetof(Bet15SceneRecord, bankerRounds) == 297 && offsetof(Bet15SceneRecord, bankerScore) == 305);
static_assert(offsetof(Bet15SceneRecord, statusValue) == 321 && sizeof(Bet15SceneRecord) == 329);
static_assert(offsetof(Bet15FreeTime, bankerQueue) == 6 && offsetof(Bet15FreeTime, bankerScore) == 186 && sizeof(Bet15FreeTime) == 194);
static_assert(offsetof(Bet15RoundStart, extra) == 183 && offsetof(Bet15RoundStart, bankerScore) == 215 && sizeof(Bet15RoundStart) == 223);
static_assert(offsetof(Bet15ResultShow, resultSlots) == 26 && sizeof(Bet15ResultShow) == 50);
static_assert(offsetof(Bet15AreaAmounts, amount) == 240 && sizeof(Bet15AreaAmounts) == 248);
static_assert(offsetof(Bet15BankerApplyResult, bankerChair) == 183 && offsetof(Bet15BankerApplyResult, bankerScore) == 186);
static_assert(sizeof(Bet15BankerApplyResult) == 194);
static_assert(offsetof(Bet15BankerChanged, bankerRounds) == 182 && sizeof(Bet15BankerChanged) == 191);
static_assert(offsetof(Bet15BetResult, chairBets) == 14 && offsetof(Bet15BetResult, areaTotals) == 134 && sizeof(Bet15BetResult) == 254);
static_assert(offsetof(Bet15RoundResult, pairA) == 51 && offsetof(Bet15RoundResult, pairC) == 83 && sizeof(Bet15RoundResult) == 99);
static_assert(sizeof(Bet15FlagNotice) == 2 && sizeof(Bet15BankerCleared) == 1);
static_assert(offsetof(Bet15ListNotice, amount) == 182 && sizeof(Bet15ListNotice) == 190);
static_assert(offsetof(Bet15BetsRepeated, amounts) == 1 && sizeof(Bet15BetsRepeated) == 121);
} // namespace Bet15
