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

#define KV_BACCARAT_EVENT(Name, Key, Record)                                                                          \
    class Name final : public GameCore::KeyedRecordEvent<BaccaratEvent, BaccaratEvent::Key, Record>                   \
    {                                                                                                                 \
        KV_CLASS(Name, GameCore::GameEvent)                                                                           \
    public:                                                                                                           \
        using KeyedRecordEvent::KeyedRecordEvent;                                                                     \
    }

KV_BACCARAT_EVENT(BaccaratScene23Event, Scene23, BaccaratScene23);
KV_BACCARAT_EVENT(BaccaratScene20Event, Scene20, BaccaratScene20);
KV_BACCARAT_EVENT(BaccaratScene21Event, Scene21, BaccaratScene21);
KV_BACCARAT_EVENT(BaccaratScene22Event, Scene22, BaccaratScene22);
KV_BACCARAT_EVENT(BaccaratMsg78Event, ChairFlag, BaccaratMsg78);
KV_BACCARAT_EVENT(BaccaratOptionsEvent, Options, BaccaratOptions);
KV_BACCARAT_EVENT(BaccaratBankerListEvent, BankerList, BaccaratBankerList);
KV_BACCARAT_EVENT(BaccaratBetPlacedEvent, BetPlaced, BaccaratBetPlaced);
KV_BACCARAT_EVENT(BaccaratBankerInfoEvent, BankerInfo, BaccaratBankerInfo);
KV_BACCARAT_EVENT(BaccaratBetStartEvent, BetStart, BaccaratBetStart);
KV_BACCARAT_EVENT(BaccaratRoundResultEvent, RoundResult, BaccaratRoundResult);
KV_BACCARAT_EVENT(BaccaratWinAreasEvent, WinAreas, BaccaratWinAreas);
KV_BACCARAT_EVENT(BaccaratRoundEndEvent, RoundEnd, BaccaratRoundEnd);
#undef KV_BACCARAT_EVENT
} // namespace Baccarat
