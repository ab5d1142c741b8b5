/*
 * Binds each key to one event class and, for all but one of them, to the record type that the
 * class carries. The enum comes first because the declarations below it name its constants. A new
 * event touches several places together: a constant, the key limit, a class declaration, and the
 * two registrations in the source file.
 */
#pragma once
// The fifteen-area banker table's events: one class per key of `Bet15EventId` (its own small
// numbers), each holding a copy of the record the controller read; the reveal holds nothing.
#include <cstdint>

#include "Game/Core/Events/GameEvent.h"
#include "Game/Games/Bet15/Bet15Records.h"

namespace Bet15
{
// The values run from 1 to 18 without a gap and 0 is no key, so a valid key satisfies 0 < key <
// kBet15KeyLimit. Adding a key 19 means raising the limit to 20.
enum class Bet15EventId : int32_t
{
    SceneIdle = 1,
    SceneFree = 2,
    SceneBetting = 3,
    SceneResult = 4,
    ListNotice = 5,
    FlagNotice = 6,
    AreaAmounts = 7,
    FreeTime = 8,
    RoundStart = 9,
    ResultShow = 10,
    BankerApplyResult = 11,
    BankerChanged = 12,
    BetResult = 13,
    RoundResult = 14,
    ResultReveal = 15,
    BankerCleared = 16,
    BetsCleared = 17,
    BetsRepeated = 18,
};
// Pairs with the KV_ENUM block in the source file, which supplies the member names.
KV_ENUM_DECL(Bet15EventId);
// One past the largest key.
constexpr int32_t kBet15KeyLimit = 19;

// The four scene events share one record type, so the key and the class tell the scenes apart, not
// the type of the record.
KV_KEYED_RECORD_EVENT(Bet15SceneIdleEvent, Bet15EventId, SceneIdle, Bet15SceneRecord);
KV_KEYED_RECORD_EVENT(Bet15SceneFreeEvent, Bet15EventId, SceneFree, Bet15SceneRecord);
KV_KEYED_RECORD_EVENT(Bet15SceneBettingEvent, Bet15EventId, SceneBetting, Bet15SceneRecord);
KV_KEYED_RECORD_EVENT(Bet15SceneResultEvent, Bet15EventId, SceneResult, Bet15SceneRecord);
KV_KEYED_RECORD_EVENT(Bet15ListNoticeEvent, Bet15EventId, ListNotice, Bet15ListNotice);
KV_KEYED_RECORD_EVENT(Bet15FlagNoticeEvent, Bet15EventId, FlagNotice, Bet15FlagNotice);
KV_KEYED_RECORD_EVENT(Bet15AreaAmountsEvent, Bet15EventId, AreaAmounts, Bet15AreaAmounts);
KV_KEYED_RECORD_EVENT(Bet15FreeTimeEvent, Bet15EventId, FreeTime, Bet15FreeTime);
KV_KEYED_RECORD_EVENT(Bet15RoundStartEvent, Bet15EventId, RoundStart, Bet15RoundStart);
KV_KEYED_RECORD_EVENT(Bet15ResultShowEvent, Bet15EventId, ResultShow, Bet15ResultShow);
KV_KEYED_RECORD_EVENT(Bet15BankerApplyResultEvent, Bet15EventId, BankerApplyResult, Bet15BankerApplyResult);
KV_KEYED_RECORD_EVENT(Bet15BankerChangedEvent, Bet15EventId, BankerChanged, Bet15BankerChanged);
KV_KEYED_RECORD_EVENT(Bet15BetResultEvent, Bet15EventId, BetResult, Bet15BetResult);
KV_KEYED_RECORD_EVENT(Bet15RoundResultEvent, Bet15EventId, RoundResult, Bet15RoundResult);
KV_KEYED_SIGNAL_EVENT(Bet15ResultRevealEvent, Bet15EventId, ResultReveal);
KV_KEYED_RECORD_EVENT(Bet15BankerClearedEvent, Bet15EventId, BankerCleared, Bet15BankerCleared);
KV_KEYED_RECORD_EVENT(Bet15BetsClearedEvent, Bet15EventId, BetsCleared, Bet15BetsCleared);
KV_KEYED_RECORD_EVENT(Bet15BetsRepeatedEvent, Bet15EventId, BetsRepeated, Bet15BetsRepeated);
} // namespace Bet15
