#pragma once
// The roulette's events: one class per key of `RouletteEventId`, each holding its own copy of
// what the controller read (the scene's bets widened to int64 per chair and area).
#include <cstdint>

#include "Game/Core/Events/GameEvent.h"
#include "Game/Games/Roulette/RouletteRecords.h"

namespace Roulette
{
enum class RouletteEventId : int32_t
{
    TableSnapshot = 0,
    PhaseTime = 1,
    BettingOpen = 2,
    BetPlaced = 3,
    WinningNumber = 4,
    Settlement = 5,
    OwnSeatMark = 6,
    DesignateAnswer = 7,
};
KV_ENUM_DECL(RouletteEventId);
constexpr int32_t kRouletteEventCount = 8;

// A bet of a chair on an area; also what `SendBets` takes (its chair is the own one).
struct SeatBet
{
    int32_t chair = 0;
    int64_t amount = 0;
    int32_t area = 0;
};

struct TableSnapshot
{
    int32_t status = 0; // the table's game status
    uint8_t secondsLeft = 0;
    int64_t ownBetTotal = 0;
    int64_t seatGold[kSeatCount] = {};
    uint8_t history[kHistoryLength] = {};
    uint8_t lastNumber = 0;
    int64_t seatAreaBets[kSeatCount][kBetAreaCount] = {};
    int64_t seatWin[kSeatCount] = {};
    uint8_t settleMark = 0;
};

struct PhaseTime
{
    float seconds = 0;
};

struct BetPlaced
{
    SeatBet bet;
    int64_t seatGold = 0;
    int64_t seatBetTotal = 0;
    int64_t areaTotals[kBetAreaCount] = {};
};

struct WinningNumber
{
    int32_t number = 0;
};

struct Settlement
{
    int64_t seatWin[kSeatCount] = {};
    int64_t seatGold[kSeatCount] = {};
    uint8_t resultByteA = 0;
    uint8_t resultByteB = 0;
};

struct OwnSeatMark
{
    bool marked = false;
};

struct DesignateAnswer
{
    bool accepted = false;
    int32_t number = 51;
};

KV_KEYED_RECORD_EVENT(TableSnapshotEvent, RouletteEventId, TableSnapshot, TableSnapshot);
KV_KEYED_RECORD_EVENT(PhaseTimeEvent, RouletteEventId, PhaseTime, PhaseTime);
KV_KEYED_SIGNAL_EVENT(BettingOpenEvent, RouletteEventId, BettingOpen);
KV_KEYED_RECORD_EVENT(BetPlacedEvent, RouletteEventId, BetPlaced, BetPlaced);
KV_KEYED_RECORD_EVENT(WinningNumberEvent, RouletteEventId, WinningNumber, WinningNumber);
KV_KEYED_RECORD_EVENT(SettlementEvent, RouletteEventId, Settlement, Settlement);
KV_KEYED_RECORD_EVENT(OwnSeatMarkEvent, RouletteEventId, OwnSeatMark, OwnSeatMark);
KV_KEYED_RECORD_EVENT(DesignateAnswerEvent, RouletteEventId, DesignateAnswer, DesignateAnswer);
} // namespace Roulette
