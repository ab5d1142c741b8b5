#pragma once
// The animal wheel table's wire records: packed structures whose memory is their wire image,
// pinned by `static_assert`ed offsets and sizes. Arrays are fixed, so a request always carries its
// whole array.
#include <cstddef>
#include <cstdint>

namespace AnimalWheel
{
constexpr size_t kAreaCount = 15;
constexpr size_t kBetEntries = 16; // the 15 areas and their total
constexpr size_t kSlotCount = 24;
constexpr size_t kChipCount = 5;
constexpr size_t kHistoryLength = 10;
constexpr size_t kSpinSlots = 12;   // per-spin ring and pointer targets
constexpr size_t kSpinResults = 11; // per-spin animal and colour kinds
constexpr size_t kStockCount = 12;
constexpr uint8_t kExtraSpinKind = 5;
constexpr uint8_t kExtraSpinsNotDrawn = 255;

#pragma pack(push, 1)
struct WheelHistoryEntry
{
    uint8_t result;
    uint8_t multiplier;
    uint8_t kind;
    uint8_t index;
};

// 55.
struct WheelNextRoundNotice
{
    uint8_t value;
};

// 57: read and dropped.
struct WheelValuePair
{
    int64_t first;
    int64_t second;
};

// 58.
struct WheelRoundResult
{
    uint8_t head;
    int32_t serial;
    uint8_t kind;
    uint8_t spinCount;
    uint8_t extraSpinNumber;
    uint8_t subKind;
    uint8_t spinResults[kSpinSlots];
    uint8_t ringSlots[kSpinSlots];
    uint8_t pointerSlots[kSpinSlots];
    uint8_t extra[11];
    uint8_t flagB;
    uint8_t historyCount;
    WheelHistoryEntry history[kHistoryLength];
    uint8_t animalResults[kSpinResults];
    uint8_t colourResults[kSpinResults];
};

// 59.
struct WheelRoundLayout
{
    uint8_t colourOrder[kSlotCount];
    uint8_t animalOrder[kSlotCount];
    uint8_t pointerSlot;
    int64_t value0;
    int64_t value1;
    int64_t shownGold;
    int64_t gold;
};

// 61.
struct WheelGoldUpdate
{
    int64_t shownGold;
    int64_t gold;
};

// 62.
struct WheelFeatureNotice
{
    uint8_t enabled;
};

// 64.
struct WheelActionReply
{
    uint8_t result;
    uint8_t reason;
};

// 66.
struct WheelAreaTotals
{
    int32_t areaTotals[kAreaCount];
};

// 167.
struct WheelNotice
{
    uint8_t kind;
    int32_t value;
};

// 168.
struct WheelStockList
{
    int64_t stock[kStockCount];
};

// 169.
struct WheelStockInfo
{
    int64_t stock[15];
    int64_t stockValue1;
    int32_t stockValue2;
    int32_t spare;
};

// The scene of statuses 0, 23 (`WheelFreeScene`) and 20, 21 (`WheelBetScene`), and the head of 22.
struct WheelTableInfo
{
    uint8_t head0;
    uint8_t head1;
    uint8_t showSeconds;
    uint8_t betSeconds;
    uint8_t head4;
    uint8_t head5;
    uint8_t settleSeconds;
    int32_t secondsLeft;
    uint8_t colourOrder[kSlotCount];
    uint8_t animalOrder[kSlotCount];
    uint8_t historyCount;
    int32_t areaLimit;
    int32_t exchangeRate;
    int32_t spare;
    int32_t areaTotals[kAreaCount];
    int32_t chipValues[kChipCount];
    WheelHistoryEntry history[kHistoryLength];
    uint8_t extraSpinMark;
    uint8_t extraSpinSeconds;
};
using WheelFreeScene = WheelTableInfo;
using WheelBetScene = WheelTableInfo;

// The scene of status 22: a round in progress.
struct WheelPlayScene
{
    WheelTableInfo table;
    WheelRoundResult result;
    int32_t bets[kBetEntries];
};

// 56.
struct WheelPlaceBets
{
    int32_t bets[kBetEntries];
};

// 60.
struct WheelExchangeRequest
{
    int64_t amount;
};

// 63 (15 bytes): a result setting. `Init` gives the default list (every entry none) and option 2;
// the panel's submit puts its own option index (255 until an option toggle was on) in its place.
struct ResultControlRecord
{
    static constexpr uint8_t kNoEntry = 255;
    static constexpr uint8_t kInitialOption = 2;

    void Init()
    {
        for (uint8_t& entry : list)
            entry = kNoEntry;
        optionIndex = kInitialOption;
    }

    uint8_t mode;
    uint8_t value;
    uint8_t optionIndex;
    uint8_t list[12];
};

// 63 (12 bytes).
struct WheelResultList
{
    uint8_t results[12];
};

// 67.
struct WheelStockSetting
{
    int64_t stockValue1;
    int32_t stockValue2;
};

// 68.
struct WheelTargetRecord
{
    uint8_t target;
    uint8_t targetChair;
};

// 69.
struct WheelPanelRecord
{
    uint8_t target;
    uint8_t open;
};
#pragma pack(pop)

static_assert(sizeof(WheelHistoryEntry) == 4);

// A history entry as one little-endian 32-bit value (byte 0 the low byte).
inline int32_t PackedHistoryEntry(const WheelHistoryEntry& entry)
{
    return static_cast<int32_t>(uint32_t(entry.result) | uint32_t(entry.multiplier) << 8 | uint32_t(entry.kind) << 16 |
                                uint32_t(entry.index) << 24);
}
static_assert(sizeof(WheelNextRoundNotice) == 1 && sizeof(WheelValuePair) == 16);
static_assert(sizeof(WheelRoundResult) == 120 && offsetof(WheelRoundResult, kind) == 5 &&
              offsetof(WheelRoundResult, ringSlots) == 21 && offsetof(WheelRoundResult, pointerSlots) == 33 &&
              offsetof(WheelRoundResult, flagB) == 56 && offsetof(WheelRoundResult, history) == 58 &&
              offsetof(WheelRoundResult, animalResults) == 98 && offsetof(WheelRoundResult, colourResults) == 109);
static_assert(sizeof(WheelRoundLayout) == 81 && offsetof(WheelRoundLayout, pointerSlot) == 48 &&
              offsetof(WheelRoundLayout, value0) == 49 && offsetof(WheelRoundLayout, shownGold) == 65 &&
              offsetof(WheelRoundLayout, gold) == 73);
static_assert(sizeof(WheelGoldUpdate) == 16 && sizeof(WheelFeatureNotice) == 1 && sizeof(WheelActionReply) == 2);
static_assert(sizeof(WheelAreaTotals) == 60 && sizeof(WheelNotice) == 5 && offsetof(WheelNotice, value) == 1);
static_assert(sizeof(WheelStockList) == 96 && sizeof(WheelStockInfo) == 136 && offsetof(WheelStockInfo, stockValue1) == 120 &&
              offsetof(WheelStockInfo, stockValue2) == 128);
static_assert(sizeof(WheelTableInfo) == 194 && offsetof(WheelTableInfo, secondsLeft) == 7 &&
              offsetof(WheelTableInfo, colourOrder) == 11 && offsetof(WheelTableInfo, animalOrder) == 35 &&
              offsetof(WheelTableInfo, historyCount) == 59 && offsetof(WheelTableInfo, areaLimit) == 60 &&
              offsetof(WheelTableInfo, areaTotals) == 72 && offsetof(WheelTableInfo, chipValues) == 132 &&
              offsetof(WheelTableInfo, history) == 152 && offsetof(WheelTableInfo, extraSpinMark) == 192 &&
              offsetof(WheelTableInfo, extraSpinSeconds) == 193);
static_assert(sizeof(WheelPlayScene) == 378 && offsetof(WheelPlayScene, result) == 194 && offsetof(WheelPlayScene, bets) == 314);
static_assert(sizeof(WheelPlaceBets) == 64 && sizeof(WheelExchangeRequest) == 8);
static_assert(sizeof(ResultControlRecord) == 15 && sizeof(WheelResultList) == 12 && sizeof(WheelStockSetting) == 12);
static_assert(sizeof(WheelTargetRecord) == 2 && sizeof(WheelPanelRecord) == 2);
} // namespace AnimalWheel
