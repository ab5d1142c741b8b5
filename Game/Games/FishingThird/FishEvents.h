/*
 * Ties each event kind to one payload type at compile time, by giving the kind to the event's base
 * class as a template argument. Two classes are written out because they hold a vector and a
 * widened number; the macros declare the others from a kind and, where there is data, a record
 * type.
 */
#pragma once
// The third fishing table's events: one class per key of `FishEventKind`, each holding a copy of
// its record (the spawn list a list of records, the row lists their rows), or nothing.
#include <cstdint>
#include <vector>

#include "Game/Core/Events/GameEvent.h"
#include "Game/Games/FishingThird/FishRecords.h"

namespace FishingThird
{
// The values are explicit and run from 0 to 17 without a gap, so a new kind takes 18 and leaves
// the others as they are.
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
// One more than the highest value, Notice = 17. Nothing ties it to the enum, so it must be raised
// along with it.
constexpr int32_t kFishEventKindCount = 18;

class FishSpawnEvent final : public GameCore::KeyedEvent<FishEventKind, FishEventKind::SpawnList>
{
    KV_CLASS(FishSpawnEvent, GameCore::GameEvent)
public:
    FishSpawnEvent() = default;
    // The list is copied, so the event stays valid after the caller's vector has changed or gone.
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

KV_KEYED_RECORD_EVENT(FishShotEvent, FishEventKind, Shot, FishRecord33);
KV_KEYED_RECORD_EVENT(FishCatchEvent, FishEventKind, Catch, FishRecord27);
KV_KEYED_RECORD_EVENT(FishTideEvent, FishEventKind, Tide, FishGroup245);
// A signal event names no record type: its arrival is the whole message.
KV_KEYED_SIGNAL_EVENT(FishTideEndEvent, FishEventKind, TideEnd);
KV_KEYED_RECORD_EVENT(FishBombEvent, FishEventKind, Bomb, FishRecord15);
KV_KEYED_RECORD_EVENT(FishMultiCatchEvent, FishEventKind, MultiCatch, FishPairList200);
KV_KEYED_RECORD_EVENT(FishBurstEvent, FishEventKind, Burst, FishGroup250);
KV_KEYED_SIGNAL_EVENT(FishUnfreezeEvent, FishEventKind, Unfreeze);
KV_KEYED_RECORD_EVENT(FishMemberRowEvent, FishEventKind, MemberRow, FishRecord71);
KV_KEYED_RECORD_EVENT(FishAmountEvent, FishEventKind, Amount, FishByteLongRecord);
KV_KEYED_RECORD_EVENT(FishPanelRightsEvent, FishEventKind, PanelRights, FishRecord2);
KV_KEYED_RECORD_EVENT(FishChoiceBaseEvent, FishEventKind, ChoiceBase, FishRecord1041);
KV_KEYED_RECORD_EVENT(FishTableListEvent, FishEventKind, TableList, FishRecord40List20);
KV_KEYED_SIGNAL_EVENT(FishMessage127Event, FishEventKind, Message127);
KV_KEYED_RECORD_EVENT(FishRecordListEvent, FishEventKind, RecordList, FishRecord17List40);
KV_KEYED_RECORD_EVENT(FishAnnouncementEvent, FishEventKind, Notice, FishTextRecord);
} // namespace FishingThird
