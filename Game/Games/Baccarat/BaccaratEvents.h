#pragma once
// The baccarat table's events: one class per key of `BaccaratEvent`, each holding a copy of the
// record the controller read, taken when the event is built.
#include <cstdint>

#include "Game/Core/Events/GameEvent.h"
#include "Game/Games/Baccarat/BaccaratRecords.h"

namespace Baccarat
{
enum class BaccaratEvent : int32_t
{
    Scene23 = 0,
    Scene20 = 1,
    Scene21 = 2,
    Scene22 = 3,
    ChairFlag = 4,
    Options = 5,
    BankerList = 6,
    BetPlaced = 7,
    BankerInfo = 8,
    BetStart = 9,
    RoundResult = 10,
    WinAreas = 11,
    RoundEnd = 12,
};
KV_ENUM_DECL(BaccaratEvent);
constexpr int32_t kBaccaratEventCount = 13;

KV_KEYED_RECORD_EVENT(BaccaratScene23Event, BaccaratEvent, Scene23, BaccaratScene23);
KV_KEYED_RECORD_EVENT(BaccaratScene20Event, BaccaratEvent, Scene20, BaccaratScene20);
KV_KEYED_RECORD_EVENT(BaccaratScene21Event, BaccaratEvent, Scene21, BaccaratScene21);
KV_KEYED_RECORD_EVENT(BaccaratScene22Event, BaccaratEvent, Scene22, BaccaratScene22);
KV_KEYED_RECORD_EVENT(BaccaratMsg78Event, BaccaratEvent, ChairFlag, BaccaratMsg78);
KV_KEYED_RECORD_EVENT(BaccaratOptionsEvent, BaccaratEvent, Options, BaccaratOptions);
KV_KEYED_RECORD_EVENT(BaccaratBankerListEvent, BaccaratEvent, BankerList, BaccaratBankerList);
KV_KEYED_RECORD_EVENT(BaccaratBetPlacedEvent, BaccaratEvent, BetPlaced, BaccaratBetPlaced);
KV_KEYED_RECORD_EVENT(BaccaratBankerInfoEvent, BaccaratEvent, BankerInfo, BaccaratBankerInfo);
KV_KEYED_RECORD_EVENT(BaccaratBetStartEvent, BaccaratEvent, BetStart, BaccaratBetStart);
KV_KEYED_RECORD_EVENT(BaccaratRoundResultEvent, BaccaratEvent, RoundResult, BaccaratRoundResult);
KV_KEYED_RECORD_EVENT(BaccaratWinAreasEvent, BaccaratEvent, WinAreas, BaccaratWinAreas);
KV_KEYED_RECORD_EVENT(BaccaratRoundEndEvent, BaccaratEvent, RoundEnd, BaccaratRoundEnd);

// The header every scene event (keys 0 to 3) carries; an event of any other class throws as
// `ExpectEvent` does, which abandons that one handler.
const BaccaratSceneHeader& SceneHeaderOf(const sr::Ref<GameCore::GameEvent>& event);
// The bets part of a round scene (keys 1 to 3), the same way.
const BaccaratSceneBets& SceneBetsOf(const sr::Ref<GameCore::GameEvent>& event);
} // namespace Baccarat
