#pragma once
// The slot machine's events: one class per key of `SlotEventId` (4 is not used), each holding its
// own copy of the record the controller read.
#include <cstdint>

#include "Game/Core/Events/GameEvent.h"
#include "Game/Games/SlotMachine/SlotRecords.h"

namespace SlotMachine
{
enum class SlotEventId : int32_t
{
    Scene = 1,
    SpinResult = 2,
    Notice = 3,
    DiceHistory = 5,
    Credit = 6,
    DiceResult = 7,
    Collect = 8,
    Bet = 9,
    BonusRound = 10,
    PlayerEntryUpdate = 11,
    AdminRecords = 12,
    PlayerListReady = 13,
};
KV_ENUM_DECL(SlotEventId);
// Listeners take keys 0 to this count - 1.
constexpr int32_t kSlotEventCount = 14;

KV_KEYED_RECORD_EVENT(SceneEvent, SlotEventId, Scene, SlotSceneRecord);
KV_KEYED_RECORD_EVENT(SpinResultEvent, SlotEventId, SpinResult, SpinResultRecord);
KV_KEYED_RECORD_EVENT(NoticeEvent, SlotEventId, Notice, NoticeRecord);
KV_KEYED_RECORD_EVENT(DiceHistoryEvent, SlotEventId, DiceHistory, DiceHistoryRecord);
KV_KEYED_RECORD_EVENT(CreditEvent, SlotEventId, Credit, CreditRecord);
KV_KEYED_RECORD_EVENT(DiceResultEvent, SlotEventId, DiceResult, DiceResultRecord);
KV_KEYED_RECORD_EVENT(CollectEvent, SlotEventId, Collect, CollectRecord);
KV_KEYED_RECORD_EVENT(BetEvent, SlotEventId, Bet, BetRecord);
KV_KEYED_RECORD_EVENT(BonusRoundEvent, SlotEventId, BonusRound, BonusRoundRecord);
KV_KEYED_RECORD_EVENT(PlayerEntryUpdateEvent, SlotEventId, PlayerEntryUpdate, PlayerEntryUpdateRecord);
KV_KEYED_RECORD_EVENT(AdminRecordsEvent, SlotEventId, AdminRecords, AdminRecordListRecord);
KV_KEYED_SIGNAL_EVENT(PlayerListReadyEvent, SlotEventId, PlayerListReady);
} // namespace SlotMachine
