#pragma once
// The gem game's wire records: packed structures whose memory is their wire image, pinned by
// `static_assert`ed offsets. Boards are flat: cell i is row i / 6, column i % 6 (row 0 on top);
// the fill table's 42 entries are its seven rows of six. The administration records are the
// tables' shared ones; 61, 62, 81 and 82 carry the core's flag-and-value record.
#include <cstddef>
#include <cstdint>

#include "Game/Core/Data/FlagValueRecord.h"
#include "Game/Games/AdminRecords.h"

namespace GemBoard
{
constexpr size_t kBoardCells = 36;
constexpr size_t kBoardWidth = 6;
constexpr size_t kFillRows = 7;
constexpr size_t kFillCells = kFillRows * kBoardWidth;
constexpr size_t kMarkRows = 3;
constexpr size_t kMarkColumns = 15;
constexpr size_t kBonusPathSteps = 5;

using GameCore::FlagValueRecord;
using namespace GameTables::AdminWire;

#pragma pack(push, 1)
// The scene.
struct TableStateRecord
{
    uint8_t flag0;
    uint8_t flag1;
    uint8_t flag2;
    uint8_t flag3;
    int32_t betCount;
    int32_t stake;
    int32_t counterValue;
    int64_t gold;
};

// 51 and 57.
struct BoardRecord
{
    uint8_t stageType; // 1 to 5, 4 the bonus stage
    int32_t kinds[kBoardCells];
    int32_t fill[kFillCells];
    int32_t counterValue;
    int64_t gold;
};

// 52.
struct MarkTableRecord
{
    int32_t cell;
    uint8_t marks[kMarkRows * kMarkColumns];
};

// 53: the first `cellCount` cells are the group's.
struct MatchGroupRecord
{
    int32_t kind;
    int32_t win;
    int32_t cellCount;
    int32_t cells[kBoardCells];
};

// 54, 63, requests 83 and 85: 1 is true, anything else false.
struct FlagRecord
{
    uint8_t flag;
};

// 55.
struct FillRecord
{
    int32_t fill[kFillCells];
};

// 56.
struct StageEndRecord
{
    uint8_t unused;
    int32_t stageType;
    int32_t counterValue;
    int64_t gold;
    int32_t path[kBonusPathSteps];
};

// 58.
struct BetLimitsRecord
{
    int32_t minStake;
    int32_t maxStake;
    int32_t stakeStep;
};

// 64 and request 84.
struct BonusRecord
{
    uint8_t flag;
    int32_t path[kBonusPathSteps];
    int32_t prize;
};

// 65.
struct AdminValueRecord
{
    int64_t value;
};

// 100.
struct BonusPayoutRecord
{
    int32_t unused;
    int64_t total;
    int32_t amount;
};

// Request 80.
struct PlayRequestRecord
{
    uint8_t first;
    uint8_t second;
    uint8_t betCount;
    int32_t stake;
};

// Request 91: set 0 queries (value 0), 1 sets.
struct AdminValueRequestRecord
{
    uint8_t chair;
    uint8_t set;
    int64_t value;
};

// Request 92: the count travels before the kind.
struct AdminSetupRecord
{
    uint8_t position;
    uint8_t count;
    uint8_t kind;
};
#pragma pack(pop)

static_assert(sizeof(TableStateRecord) == 24 && offsetof(TableStateRecord, gold) == 16);
static_assert(offsetof(BoardRecord, fill) == 145 && offsetof(BoardRecord, counterValue) == 313 && sizeof(BoardRecord) == 325);
static_assert(sizeof(MarkTableRecord) == 49 && offsetof(MatchGroupRecord, cells) == 12 && sizeof(MatchGroupRecord) == 156);
static_assert(sizeof(FlagRecord) == 1 && sizeof(FillRecord) == 168);
static_assert(offsetof(StageEndRecord, gold) == 9 && offsetof(StageEndRecord, path) == 17 && sizeof(StageEndRecord) == 37);
static_assert(sizeof(BetLimitsRecord) == 12 && offsetof(BonusRecord, prize) == 21 && sizeof(BonusRecord) == 25);
static_assert(sizeof(AdminValueRecord) == 8 && offsetof(BonusPayoutRecord, amount) == 12 && sizeof(BonusPayoutRecord) == 16);
static_assert(sizeof(PlayRequestRecord) == 7 && sizeof(AdminValueRequestRecord) == 10 && sizeof(AdminSetupRecord) == 3);
} // namespace GemBoard
