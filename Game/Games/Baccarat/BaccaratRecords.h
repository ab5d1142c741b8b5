#pragma once
// The baccarat table's wire records: packed structures whose memory is their wire image, pinned by
// `static_assert`ed offsets. The four scene records share one 402-byte header; the round scenes
// add the per-area totals and limits.
#include <cstddef>
#include <cstdint>

namespace Baccarat
{
// A chair list's empty entry.
constexpr uint8_t kNoChairEntry = 255;
constexpr size_t kAreaCount = 8;
constexpr size_t kQueueLength = 180;
constexpr size_t kHistoryLength = 50;
// A history entry's outcome that is a round's result (0, 1 or 2); any other marks an empty entry.
constexpr bool IsResultOutcome(uint8_t outcome) { return outcome <= 2; }

#pragma pack(push, 1)
struct BaccaratHistoryEntry
{
    uint8_t FirstValue;
    uint8_t SecondValue;
    uint8_t Outcome; // 0, 1 or 2; anything else is an unused entry
};

struct BaccaratSceneHeader
{
    uint8_t BankerQueue[kQueueLength];
    BaccaratHistoryEntry History[kHistoryLength];
    int32_t BetSeconds;
    int32_t ResultSeconds;
    int32_t ThirdSeconds;
    int32_t WinSeconds;
    int32_t BankerChair;
    int32_t BankerCount;
    int64_t BankerValueA;
    int64_t BankerValueB;
    int64_t OwnAmountB;
    int64_t OwnGold;
    int64_t Reserved5;
    int64_t BankerMinimum;
};

// What the scenes of a round (statuses 20 to 22) carry after the header.
struct BaccaratSceneBets
{
    int64_t Reserved7;
    int64_t AreaTotalsA[kAreaCount];
    int64_t AreaTotalsB[kAreaCount];
    int64_t AreaTotalsC[kAreaCount];
    int64_t AreaLimits[kAreaCount];
};

// Statuses 23, 0 and 1.
struct BaccaratScene23
{
    BaccaratSceneHeader Header;
};

struct BaccaratScene20
{
    BaccaratSceneHeader Header;
    BaccaratSceneBets Bets;
};

struct BaccaratScene21
{
    BaccaratSceneHeader Header;
    BaccaratSceneBets Bets;
    uint8_t CardSlots[6][8]; // never read
    int32_t SceneValuesA[5];
    int32_t SceneValuesB[5];
};

struct BaccaratScene22
{
    BaccaratSceneHeader Header;
    BaccaratSceneBets Bets;
    int32_t Extra;
};

// 78.
struct BaccaratMsg78
{
    uint8_t Chair;
    uint8_t Value;
};

// 80, and request 79.
struct BaccaratOptions
{
    uint8_t Mode;
    int32_t Flags[8];
};

// 91.
struct BaccaratBankerList
{
    uint8_t Value0;
    uint8_t Value1;
    uint8_t BankerQueue[kQueueLength];
    int32_t BankerChair;
    int32_t BankerCount;
    int64_t BankerValueA;
    int64_t BankerValueB;
};

// 93, a bet a chair has placed. Chair and area come from the server unchecked: the views check.
struct BaccaratBetPlaced
{
    uint8_t Chair;
    int32_t Area;
    int64_t Amount;
    int64_t Reserved;
    int64_t AreaTotalsA[kAreaCount];
    int64_t AreaTotalsB[kAreaCount];
    int64_t AreaTotalsC[kAreaCount];
    int64_t AreaLimits[kAreaCount];
};

// 100.
struct BaccaratBankerInfo
{
    int32_t BankerChair; // -1: no banker
    int32_t BankerCount;
    int64_t BankerValueA;
    int64_t BankerValueB;
};

// 101, betting starts.
struct BaccaratBetStart
{
    uint8_t BankerQueue[kQueueLength];
    int32_t Value0;
    int32_t Value1;
    int32_t BankerChair;
    int32_t BankerCount;
    int64_t BankerValueA;
    int64_t BankerValueB;
    int64_t Reserved2;
    int64_t Reserved3;
    int64_t AreaLimits[kAreaCount];
};

// 102, the round's cards: 0 to 2 for side 0, 3 to 5 for side 1; 0 is no card.
struct BaccaratRoundResult
{
    uint8_t Cards[6];
    int32_t ResultA[5];
    int32_t ResultB[5];
    int32_t ResultC[8];
};

// 104.
struct BaccaratWinAreas
{
    int32_t Won[kAreaCount];
};

// 105.
struct BaccaratRoundEnd
{
    uint8_t BankerQueue[kQueueLength];
    float OwnResult;
    int64_t Amounts[8];
    int64_t Values[6];
    BaccaratHistoryEntry History[kHistoryLength];
};

// Request 90: 1 to join the banker queue, 0 to leave it.
struct BaccaratBankerRequest
{
    uint8_t Join;
};

// Request 92.
struct BaccaratBetRequest
{
    uint8_t Chair;
    int32_t ChipIndex;
    int32_t Area;
};
#pragma pack(pop)

static_assert(sizeof(BaccaratHistoryEntry) == 3);
static_assert(offsetof(BaccaratSceneHeader, History) == 180 && offsetof(BaccaratSceneHeader, BetSeconds) == 330);
static_assert(offsetof(BaccaratSceneHeader, BankerChair) == 346 && offsetof(BaccaratSceneHeader, BankerValueA) == 354);
static_assert(offsetof(BaccaratSceneHeader, OwnGold) == 378 && offsetof(BaccaratSceneHeader, BankerMinimum) == 394);
static_assert(sizeof(BaccaratScene23) == 402 && sizeof(BaccaratScene20) == 666);
static_assert(offsetof(BaccaratScene20, Bets) + offsetof(BaccaratSceneBets, AreaTotalsA) == 410);
static_assert(offsetof(BaccaratScene20, Bets) + offsetof(BaccaratSceneBets, AreaLimits) == 602);
static_assert(offsetof(BaccaratScene21, CardSlots) == 666 && offsetof(BaccaratScene21, SceneValuesB) == 734);
static_assert(sizeof(BaccaratScene21) == 754 && sizeof(BaccaratScene22) == 670 && offsetof(BaccaratScene22, Extra) == 666);
static_assert(sizeof(BaccaratMsg78) == 2 && sizeof(BaccaratOptions) == 33);
static_assert(offsetof(BaccaratBankerList, BankerChair) == 182 && sizeof(BaccaratBankerList) == 206);
static_assert(offsetof(BaccaratBetPlaced, Amount) == 5 && offsetof(BaccaratBetPlaced, AreaTotalsA) == 21);
static_assert(offsetof(BaccaratBetPlaced, AreaTotalsB) == 85 && offsetof(BaccaratBetPlaced, AreaTotalsC) == 149);
static_assert(offsetof(BaccaratBetPlaced, AreaLimits) == 213 && sizeof(BaccaratBetPlaced) == 277);
static_assert(sizeof(BaccaratBankerInfo) == 24);
static_assert(offsetof(BaccaratBetStart, BankerChair) == 188 && offsetof(BaccaratBetStart, AreaLimits) == 228);
static_assert(sizeof(BaccaratBetStart) == 292);
static_assert(offsetof(BaccaratRoundResult, ResultB) == 26 && offsetof(BaccaratRoundResult, ResultC) == 46);
static_assert(sizeof(BaccaratRoundResult) == 78 && sizeof(BaccaratWinAreas) == 32);
static_assert(offsetof(BaccaratRoundEnd, OwnResult) == 180 && offsetof(BaccaratRoundEnd, Amounts) == 184);
static_assert(offsetof(BaccaratRoundEnd, Values) == 248 && offsetof(BaccaratRoundEnd, History) == 296);
static_assert(sizeof(BaccaratRoundEnd) == 446);
static_assert(sizeof(BaccaratBankerRequest) == 1 && sizeof(BaccaratBetRequest) == 9);
} // namespace Baccarat
