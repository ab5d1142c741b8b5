/*
 * Binds each event key to a class and, except for the server notice, to a record type, so a
 * receiver that knows the key knows which record to read. The macros generate the classes; the
 * controller posts them on the event bus, where listeners are found by key.
 */
#pragma once
// The banker-versus-areas table's events: one class per key of `BankerEventId`, each holding a
// copy of the record the controller read; the server notice holds nothing.
#include <cstdint>

#include "Game/Core/Events/GameEvent.h"
#include "Game/Games/BankerAreas/BankerRecords.h"

namespace BankerAreas
{
// The keys are the table's own numbering, not the message sub ids: 111 becomes 0, while 114 and
// 115 both become 4.
enum class BankerEventId : int32_t
{
    GameStart = 0,
    SendCards = 1,
    GameEnd = 2,
    OpenRateTable = 3,
    GameFree = 4,
    RepeatBetsResult = 5,
    PlaceBet = 6,
    BankerRequest = 7,
    PlayerAmountNotice = 8,
    BankResult = 9,
    ServerNotice = 10,
    DealStart = 11,
    SceneFree = 12,
    SceneBet = 13,
    SceneDeal = 14,
    SceneEnd = 15,
};
KV_ENUM_DECL(BankerEventId);
// One more than the last key, 15. It has to grow with the enum, since the keys run from 0 without
// gaps.
constexpr int32_t kBankerEventCount = 16;

KV_KEYED_RECORD_EVENT(GameStartEvent, BankerEventId, GameStart, GameStartRecord);
KV_KEYED_RECORD_EVENT(SendCardsEvent, BankerEventId, SendCards, SendCardsRecord);
KV_KEYED_RECORD_EVENT(GameEndEvent, BankerEventId, GameEnd, GameEndRecord);
KV_KEYED_RECORD_EVENT(OpenRateTableEvent, BankerEventId, OpenRateTable, ChairFlagRecord);
KV_KEYED_RECORD_EVENT(GameFreeEvent, BankerEventId, GameFree, GameFreeRecord);
KV_KEYED_RECORD_EVENT(RepeatBetsResultEvent, BankerEventId, RepeatBetsResult, RepeatBetsRecord);
KV_KEYED_RECORD_EVENT(PlaceBetEvent, BankerEventId, PlaceBet, PlaceBetRecord);
KV_KEYED_RECORD_EVENT(BankerRequestEvent, BankerEventId, BankerRequest, BankerRequestRecord);
KV_KEYED_RECORD_EVENT(PlayerAmountNoticeEvent, BankerEventId, PlayerAmountNotice, PlayerAmountRecord);
KV_KEYED_RECORD_EVENT(BankResultEvent, BankerEventId, BankResult, BankResultRecord);
// A signal and not a record event, because message 134 comes without a payload.
KV_KEYED_SIGNAL_EVENT(ServerNoticeEvent, BankerEventId, ServerNotice);
KV_KEYED_RECORD_EVENT(DealStartEvent, BankerEventId, DealStart, DealStartRecord);
KV_KEYED_RECORD_EVENT(SceneFreeEvent, BankerEventId, SceneFree, SceneFreeRecord);
KV_KEYED_RECORD_EVENT(SceneBetEvent, BankerEventId, SceneBet, SceneBetRecord);
KV_KEYED_RECORD_EVENT(SceneDealEvent, BankerEventId, SceneDeal, SceneDealRecord);
KV_KEYED_RECORD_EVENT(SceneEndEvent, BankerEventId, SceneEnd, SceneEndRecord);
} // namespace BankerAreas
