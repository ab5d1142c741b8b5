#pragma once
// The third fishing table's events: one class per key of `FishEventKind`, each holding a copy of
// its record (the spawn list a list of records, the row lists their rows), or nothing.
#include <cstdint>
#include <vector>

#include "Game/Core/Events/GameEvent.h"
#include "Game/Games/FishingThird/FishRecords.h"

namespace FishingThird
{
enum class FishEventKind : int32_t
{
    SpawnList = 0,
    Shot = 1,
    Catch = 2,
    Tide = 3,
    TideEnd = 4,
    Bomb = 5,
    MultiCatch = 6,
    Burst = 7,
    Unfreeze = 8,
    PanelSwitch = 9,
    MemberRow = 10,
    Amount = 11,
    PanelRights = 12,
    ChoiceBase = 13,
    TableList = 14,
    Message127 = 15,
    RecordList = 16,
    Notice = 17,
};
KV_ENUM_DECL(FishEventKind);
constexpr int32_t kFishEventKindCount = 18;

class FishSpawnEvent final : public GameCore::KeyedEvent<FishEventKind, FishEventKind::SpawnList>
{
    KV_CLASS(FishSpawnEvent, GameCore::GameEvent)
public:
    FishSpawnEvent() = default;
    explicit FishSpawnEvent(const std::vector<FishSpawnRecord>& records) : Records(records) {}
    std::vector<FishSpawnRecord> Records;
};

// Key 9: the byte of 126, widened.
class FishPanelSwitchEvent final : public GameCore::KeyedEvent<FishEventKind, FishEventKind::PanelSwitch>
{
    KV_CLASS(FishPanelSwitchEvent, GameCore::GameEvent)
public:
    FishPanelSwitchEvent() = default;
    explicit FishPanelSwitchEvent(int32_t value) : Value(value) {}
    int32_t Value = 0;
};

#define KV_FISH3_RECORD_EVENT(Name, Key, Record)                                                                      \
    class Name final : public GameCore::KeyedRecordEvent<FishEventKind, FishEventKind::Key, Record>                   \
    {                                                                                                                 \
        KV_CLASS(Name, GameCore::GameEvent)                                                                           \
    public:                                                                                                           \
        using KeyedRecordEvent::KeyedRecordEvent;                                                                     \
    }
#define KV_FISH3_SIGNAL_EVENT(Name, Key)                                                                              \
    class Name final : public GameCore::KeyedEvent<FishEventKind, FishEventKind::Key>                                 \
    {                                                                                                                 \
        KV_CLASS(Name, GameCore::GameEvent)                                                                           \
    }

KV_FISH3_RECORD_EVENT(FishShotEvent, Shot, FishRecord33);
KV_FISH3_RECORD_EVENT(FishCatchEvent, Catch, FishRecord27);
KV_FISH3_RECORD_EVENT(FishTideEvent, Tide, FishGroup245);
KV_FISH3_SIGNAL_EVENT(FishTideEndEvent, TideEnd);
KV_FISH3_RECORD_EVENT(FishBombEvent, Bomb, FishRecord15);
KV_FISH3_RECORD_EVENT(FishMultiCatchEvent, MultiCatch, FishPairList200);
KV_FISH3_RECORD_EVENT(FishBurstEvent, Burst, FishGroup250);
KV_FISH3_SIGNAL_EVENT(FishUnfreezeEvent, Unfreeze);
KV_FISH3_RECORD_EVENT(FishMemberRowEvent, MemberRow, FishRecord71);
KV_FISH3_RECORD_EVENT(FishAmountEvent, Amount, FishByteLongRecord);
KV_FISH3_RECORD_EVENT(FishPanelRightsEvent, PanelRights, FishRecord2);
KV_FISH3_RECORD_EVENT(FishChoiceBaseEvent, ChoiceBase, FishRecord1041);
KV_FISH3_RECORD_EVENT(FishTableListEvent, TableList, FishRecord40List20);
KV_FISH3_SIGNAL_EVENT(FishMessage127Event, Message127);
KV_FISH3_RECORD_EVENT(FishRecordListEvent, RecordList, FishRecord17List40);
KV_FISH3_RECORD_EVENT(FishAnnouncementEvent, Notice, FishTextRecord);
#undef KV_FISH3_RECORD_EVENT
#undef KV_FISH3_SIGNAL_EVENT
} // namespace FishingThird
