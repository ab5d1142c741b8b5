#pragma once
// The banker-versus-areas table's wire records: packed structures whose memory is their wire
// image, pinned by `static_assert`ed offsets. Chairs are the server's, -1 none; the queue's empty
// entries are -1. The four scenes share one 1,161-byte prefix.
#include <cstddef>
#include <cstdint>

namespace BankerAreas
{
constexpr int32_t kNoChair = -1;
constexpr size_t kAreaCount = 4;
constexpr size_t kHandCount = 5;
constexpr size_t kQueueLength = 362;
constexpr size_t kHistoryLength = 288;
constexpr size_t kChipCount = 6;
constexpr size_t kRateTableLength = 11;
constexpr size_t kPasswordDigestLength = 50;

#pragma pack(push, 1)
// 111.
struct GameStartRecord
{
    uint8_t flagA;
    uint8_t flagB;
    // [0] banker chair, [1] banker gold to show (0: the seated player's), [2] score, [3] rounds.
    int64_t bankerInfo[4];
    int64_t valueA;
    int64_t valueB;
    int64_t myGold;
    int64_t valuesC[6];
    int16_t bankerQueue[kQueueLength];
    int32_t counterB;
    int32_t valueD;
    int32_t bankerChair;
    int32_t counterA;
    int32_t valuesE[3];
};

// 112: card c of hand h at h * 5 + c.
struct SendCardsRecord
{
    uint8_t cards[kHandCount * 5];
    int32_t handValuesA[kHandCount];
    int32_t handValuesB[kHandCount];
    int32_t areaNumbers[kAreaCount];
};

// 113.
struct GameEndRecord
{
    uint8_t bytesA[kHistoryLength];
    uint8_t areaFlags[kAreaCount];
    int8_t bytesB[kHistoryLength];
    int64_t settleFigure;
    int64_t valueG;
    int64_t ownWin;
    int64_t bankerScore;
    int64_t areaAmounts[kAreaCount];
};

// 114 and 115.
struct GameFreeRecord
{
    int16_t bankerQueue[kQueueLength];
    int32_t bankerRounds;
    int32_t bankerChair;
    int64_t bankerScore;
};

// 120.
struct ChairFlagRecord
{
    uint8_t chair;
    uint8_t flag;
};

// 121, both ways.
struct RepeatBetsRecord
{
    uint8_t chair;
    uint8_t success;
    int32_t areaBets[kAreaCount];
};

// 130, both ways.
struct PlaceBetRecord
{
    uint8_t flagA;
    uint8_t flagB;
    uint8_t chair;
    int32_t area;
    int32_t chipIndex;
    int32_t chipAmount;
    int64_t myGold;
    int64_t roundValue;
    int64_t areaSums[5];
    int64_t areaValuesA[kAreaCount];
    int64_t areaValuesB[kAreaCount];
};

// 131, both ways: apply 1 asks for the banker seat, 0 leaves the queue or the seat.
struct BankerRequestRecord
{
    int32_t valueA;
    uint8_t apply;
    uint8_t flagB;
    int64_t valueC;
    int16_t bankerQueue[kQueueLength];
    uint8_t flagD;
    int32_t valueE;
};

// 133: the hand that gets the first card is the value modulo 5.
struct DealStartRecord
{
    int32_t value;
};

// 136.
struct PlayerAmountRecord
{
    int32_t chair;
    int64_t amount;
};

// The bank's answers (main 107, 9 and 11).
struct BankResultRecord
{
    int32_t userId;
    int64_t valueA;
    int64_t goldInBank;
    int64_t goldInHand;
    int32_t valueB;
};

// Bank requests: deposit (11), withdraw (9), query (8).
struct BankDepositRecord
{
    int64_t amount;
    int32_t userId;
};

struct BankWithdrawRecord
{
    int64_t amount;
    int32_t userId;
    // The lower-case MD5 hex text of the bank password, zero-filled.
    uint8_t passwordDigest[kPasswordDigestLength];
};

struct BankQueryRecord
{
    int64_t value;
};

// Statuses 0, 1, 20 and 24: the shared prefix alone.
struct SceneFreeRecord
{
    uint8_t status;
    uint8_t sceneFlag;
    uint8_t rateTable[kRateTableLength];
    int32_t betSeconds;
    int32_t dealSeconds;
    int32_t freeSeconds;
    int32_t secondsLeft;
    int32_t bankerChair;
    int32_t counterB;
    int32_t bankerRounds;
    int32_t counterA;
    int64_t bankerScore;
    // 72 rows of four areas: above 0 won, below 0 lost, four zeros no round.
    int8_t history[kHistoryLength];
    int16_t bankerQueue[kQueueLength];
    int64_t bankerMinGold;
    int64_t myGold;
    int64_t areaValues[kAreaCount];
    int64_t chipValues[kChipCount];
};

// Status 21.
struct SceneBetRecord
{
    SceneFreeRecord free;
    int64_t roundValue;
    int64_t valuesA[kAreaCount];
    int64_t valuesB[kAreaCount];
    int64_t valuesC[kAreaCount];
};

// Status 22.
struct SceneDealRecord
{
    SceneBetRecord bet;
    uint8_t cards[kHandCount * 5];
    uint8_t handFlags[kHandCount];
    int32_t areaNumbers[kAreaCount];
};

// Status 23.
struct SceneEndRecord
{
    SceneBetRecord bet;
    uint8_t cards[kHandCount * 5];
    uint8_t handFlags[kHandCount];
    int64_t settleFigure;
    int64_t valueG;
    int64_t ownWin;
};
#pragma pack(pop)

static_assert(offsetof(GameStartRecord, myGold) == 50 && offsetof(GameStartRecord, bankerQueue) == 106);
static_assert(offsetof(GameStartRecord, bankerChair) == 838 && sizeof(GameStartRecord) == 858);
static_assert(offsetof(SendCardsRecord, areaNumbers) == 65 && sizeof(SendCardsRecord) == 81);
static_assert(offsetof(GameEndRecord, bytesB) == 292 && offsetof(GameEndRecord, areaAmounts) == 612 && sizeof(GameEndRecord) == 644);
static_assert(offsetof(GameFreeRecord, bankerChair) == 728 && sizeof(GameFreeRecord) == 740);
static_assert(sizeof(ChairFlagRecord) == 2 && sizeof(RepeatBetsRecord) == 18);
static_assert(offsetof(PlaceBetRecord, area) == 3 && offsetof(PlaceBetRecord, chipIndex) == 7);
static_assert(offsetof(PlaceBetRecord, areaSums) == 31 && offsetof(PlaceBetRecord, areaValuesB) == 103 && sizeof(PlaceBetRecord) == 135);
static_assert(offsetof(BankerRequestRecord, apply) == 4 && offsetof(BankerRequestRecord, bankerQueue) == 14);
static_assert(offsetof(BankerRequestRecord, flagD) == 738 && sizeof(BankerRequestRecord) == 743);
static_assert(sizeof(DealStartRecord) == 4 && sizeof(PlayerAmountRecord) == 12 && sizeof(BankResultRecord) == 32);
static_assert(sizeof(BankDepositRecord) == 12 && sizeof(BankWithdrawRecord) == 62 && sizeof(BankQueryRecord) == 8);
static_assert(offsetof(SceneFreeRecord, betSeconds) == 13 && offsetof(SceneFreeRecord, bankerScore) == 45);
static_assert(offsetof(SceneFreeRecord, history) == 53 && offsetof(SceneFreeRecord, bankerQueue) == 341);
static_assert(offsetof(SceneFreeRecord, bankerMinGold) == 1065 && offsetof(SceneFreeRecord, chipValues) == 1113);
static_assert(sizeof(SceneFreeRecord) == 1161 && sizeof(SceneBetRecord) == 1265);
static_assert(offsetof(SceneDealRecord, handFlags) == 1290 && offsetof(SceneDealRecord, areaNumbers) == 1295 && sizeof(SceneDealRecord) == 1311);
static_assert(offsetof(SceneEndRecord, settleFigure) == 1295 && offsetof(SceneEndRecord, ownWin) == 1311 && sizeof(SceneEndRecord) == 1319);
} // namespace BankerAreas
