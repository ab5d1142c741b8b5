/*
 * Carries what the server sent from the controller to whoever handles the event. Plain structs
 * hold the data, and a macro line ties each of them to a key and makes the event class; a struct
 * can serve two keys, as BoardDeal does for a deal and for the next stage. Three classes are
 * written out instead: two that own a list and empty it on Dispose, and the clear start, which
 * builds on the core's result event.
 */
#pragma once
// The gem game's events: one class per key of `GemEventId`, each holding its own copy of what the
// controller read (boards and tables as two-dimensional arrays, filled row by row).
#include <cstdint>
#include <vector>

#include "Game/Core/Common/EnumDisplayTexts.h"
#include "Game/Core/Events/GameEvent.h"
#include "Game/Games/GemBoard/GemRecords.h"

namespace GemBoard
{
// The values are fixed and run from 0 to 16 without a gap. A new key also needs an event class
// below, its entries in the source file and a higher count.
enum class GemEventId : int32_t
{
    BetLimits = 0,
    TableState = 1,
    BoardDeal = 2,
    MarkTable = 3,
    MatchGroup = 4,
    ClearStart = 5,
    Refill = 6,
    StageEnd = 7,
    NextStage = 8,
    BetCount = 9,
    BetStake = 10,
    AutoPlay = 11,
    BonusResult = 12,
    AdminValue = 13,
    AdminRecords = 14,
    PlayerListReady = 15,
    BonusPayout = 16,
};
KV_ENUM_DECL(GemEventId);
// The last value plus one, 16 + 1. It is a number of its own and does not follow the enum.
constexpr int32_t kGemEventCount = 17;

struct TableState
{
    int32_t betCount = 0;
    int32_t stake = 0;
    int32_t flag3 = 0;
    int32_t counterValue = 0;
    int64_t gold = 0;
};

// The raw tables, before any check of their kinds. Their array types are the ones that GemGrid's
// SetKinds and SetFill take, so they can be passed on as they are; the grid turns kinds outside 0
// to 16 into empty cells when it copies them.
struct BoardDeal
{
    int32_t fill[kFillRows][kBoardWidth] = {};
    int32_t counterValue = 0;
    int64_t gold = 0;
    int32_t stageType = 0;
    int32_t kinds[kBoardWidth][kBoardWidth] = {};
};

struct MarkTable
{
    int32_t cell = 0;
    uint8_t marks[kMarkRows][kMarkColumns] = {};
};

struct Refill
{
    int32_t fill[kFillRows][kBoardWidth] = {};
};

// The path has the same length as the one in BonusResult, since both use kBonusPathSteps.
struct StageEnd
{
    int32_t stageType = 0;
    int32_t counterValue = 0;
    int64_t gold = 0;
    int32_t path[kBonusPathSteps] = {};
};

// 61 and 62: the flag (1 is true) and the value.
struct FlagAndValue
{
    bool flag = false;
    int32_t value = 0;
};

struct AutoPlay
{
    bool on = false;
};

struct BonusResult
{
    int32_t path[kBonusPathSteps] = {};
    int32_t prize = 0;
};

struct AdminValue
{
    int64_t value = 0;
};

// The amount has 32 bits and the total 64, so a sum of the two has to be made in 64 bits.
struct BonusPayout
{
    int32_t amount = 0;
    int64_t total = 0;
};

KV_KEYED_RECORD_EVENT(BetLimitsEvent, GemEventId, BetLimits, BetLimitsRecord);
KV_KEYED_RECORD_EVENT(TableStateEvent, GemEventId, TableState, TableState);
KV_KEYED_RECORD_EVENT(BoardDealEvent, GemEventId, BoardDeal, BoardDeal);
KV_KEYED_RECORD_EVENT(MarkTableEvent, GemEventId, MarkTable, MarkTable);
KV_KEYED_RECORD_EVENT(RefillEvent, GemEventId, Refill, Refill);
KV_KEYED_RECORD_EVENT(StageEndEvent, GemEventId, StageEnd, StageEnd);
// The same record as a deal: a handler tells the two apart by the event's key or class, not by its
// data.
KV_KEYED_RECORD_EVENT(NextStageEvent, GemEventId, NextStage, BoardDeal);
// The count and the stake share one record type as well, so here too only the key says which value
// was changed.
KV_KEYED_RECORD_EVENT(BetCountEvent, GemEventId, BetCount, FlagAndValue);
KV_KEYED_RECORD_EVENT(BetStakeEvent, GemEventId, BetStake, FlagAndValue);
KV_KEYED_RECORD_EVENT(AutoPlayEvent, GemEventId, AutoPlay, AutoPlay);
KV_KEYED_RECORD_EVENT(BonusResultEvent, GemEventId, BonusResult, BonusResult);
KV_KEYED_RECORD_EVENT(AdminValueEvent, GemEventId, AdminValue, AdminValue);
KV_KEYED_RECORD_EVENT(BonusPayoutEvent, GemEventId, BonusPayout, BonusPayout);
// A signal: it has a key but no record.
KV_KEYED_SIGNAL_EVENT(PlayerListReadyEvent, GemEventId, PlayerListReady);

// 53: the group's kind, its win and its cells in the server's order.
class MatchGroupEvent final : public GameCore::KeyedEvent<GemEventId, GemEventId::MatchGroup>
{
    KV_CLASS(MatchGroupEvent, GameCore::GameEvent)
public:
    MatchGroupEvent() = default;
    // The list is taken by value and moved in, so a caller that hands over a temporary pays for no
    // copy.
    MatchGroupEvent(GameCore::GemKind kind, int32_t win, std::vector<int32_t> cells) : kind(kind), win(win), cells(std::move(cells)) {}
    // The cells are gone after this while the kind and the win stay. A handler that needs the
    // cells later has to copy them first.
    void Dispose() override { cells.clear(); }

    GameCore::GemKind kind{};
    int32_t win = 0;
    std::vector<int32_t> cells;
};

// 54 with its flag set: the core's flag-and-text shape, always true with an empty text.
class ClearStartEvent final : public GameCore::ResultEventBase
{
    KV_CLASS(ClearStartEvent, GameCore::ResultEventBase)
public:
    ClearStartEvent() : ResultEventBase(true, sr::String::Empty()) {}
    // The base class is not tied to a key as KeyedEvent is, so the key and its name in the log are
    // supplied here.
    sr::Ref<sr::Object> GetKey() override { return GameCore::FixedEventKey<GemEventId::ClearStart>(); }
    std::string Describe() override { return GameCore::FixedKeyName<GemEventId::ClearStart>() + " " + DescribeResult(); }
};

// 97: the records whose id is not 0, in order.
class AdminRecordsEvent final : public GameCore::KeyedEvent<GemEventId, GemEventId::AdminRecords>
{
    KV_CLASS(AdminRecordsEvent, GameCore::GameEvent)
public:
    AdminRecordsEvent() = default;
    // Explicit, so that a bare list of records does not turn into an event by accident.
    explicit AdminRecordsEvent(std::vector<AdminRecord> records) : records(std::move(records)) {}
    void Dispose() override { records.clear(); }

    std::vector<AdminRecord> records;
};
} // namespace GemBoard
