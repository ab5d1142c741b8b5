#pragma once
// The slot machine's wire records: packed structures whose memory is their wire image, pinned by
// `static_assert`ed offsets. Cells are numbered reel by reel: cell = reel x 3 + row. The
// administration records are the tables' shared ones.
#include <cstddef>
#include <cstdint>

#include "Game/Games/AdminRecords.h"

namespace SlotMachine
{
constexpr size_t kReelCount = 5;
constexpr size_t kRowCount = 3;
constexpr size_t kCellCount = kReelCount * kRowCount;
constexpr size_t kLineCount = 9;
constexpr size_t kDiceHistoryLength = 10;
constexpr size_t kCenterSymbolCount = 4;

using namespace GameTables::AdminWire;

#pragma pack(push, 1)
// The scene.
struct SlotSceneRecord
{
    uint8_t sceneByte0;
    uint8_t sceneByte1;
    uint8_t adminFlag; // nonzero: the administration button shows
    uint8_t sceneByte3;
    int32_t lineCount;
    int64_t sceneValue;
};

// 51.
struct NoticeRecord
{
    uint8_t code;
};

// 60.
struct CreditRecord
{
    uint8_t creditByte0;
    int32_t credits;
    int32_t creditValue2;
    int64_t creditValue3;
};

// 61, and request 81.
struct BetRecord
{
    uint8_t betByte0;
    uint8_t betStep;
    int32_t betPerLine;
    int32_t credits;
};

// 62.
struct SpinResultRecord
{
    int32_t credits;
    int32_t win;
    int32_t cells[kCellCount];
};

// 63.
struct BonusRoundRecord
{
    uint8_t more;
    int32_t roundsLeft;
    int32_t centerSymbols[kCenterSymbolCount];
    int32_t stopIndex;
    int32_t win;
};

// 64.
struct DiceHistoryRecord
{
    int32_t history[kDiceHistoryLength];
};

// 65.
struct CollectRecord
{
    int32_t amount;
    int32_t collectValue2;
};

// 66.
struct DiceResultRecord
{
    int32_t die1;
    int32_t die2;
    int32_t win;
};

// Request 80: 1 or 0, the two credit buttons.
struct CreditRequestRecord
{
    uint8_t direction;
};

// Requests 82 (1 starts), 83 and 84 (0).
struct ByteRequestRecord
{
    uint8_t value;
};

// Request 85: `fromDoubleUp` 1 from the double-up, 0 from the bet panel.
struct CollectRequestRecord
{
    uint8_t unused;
    int32_t fromDoubleUp;
};

// Request 86: guess 1, 2 or 0.
struct DiceGuessRecord
{
    int32_t guess;
    int32_t unused;
};
#pragma pack(pop)

static_assert(sizeof(SlotSceneRecord) == 16 && offsetof(SlotSceneRecord, sceneValue) == 8);
static_assert(sizeof(NoticeRecord) == 1 && sizeof(CreditRecord) == 17 && offsetof(CreditRecord, creditValue3) == 9);
static_assert(sizeof(BetRecord) == 10 && offsetof(BetRecord, credits) == 6);
static_assert(sizeof(SpinResultRecord) == 68 && offsetof(BonusRoundRecord, stopIndex) == 21 && sizeof(BonusRoundRecord) == 29);
static_assert(sizeof(DiceHistoryRecord) == 40 && sizeof(CollectRecord) == 8 && sizeof(DiceResultRecord) == 12);
static_assert(sizeof(CreditRequestRecord) == 1 && sizeof(CollectRequestRecord) == 5 && sizeof(DiceGuessRecord) == 8);
} // namespace SlotMachine
