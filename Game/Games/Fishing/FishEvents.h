#pragma once
// The fishing table's events: one class per key of the game's own key type, each holding a copy
// of its record. Both variants post the same classes.
#include <cstdint>
#include <vector>

#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Core/Events/GameEvent.h"
#include "Game/Games/Fishing/FishRecords.h"

namespace Fishing
{
enum class FishEventId : int32_t
{
    SpawnBatch = 0,
    OtherShot = 1,
    Catch = 2,
    TideStart = 3,
    TideEnd = 4,
    ChainCatch = 5,
    MultiCatch = 6,
    BurstSpawn = 7,
    Unfreeze = 8,
    ToggleObject = 9,
    PlayerRow = 10,
    PanelNotice = 11,
    PanelRights = 12,
    PanelBlock = 13,
    GroupRow = 14,
    GroupsDone = 15,
    PanelDone = 16,
    ResultRow = 17,
    Notice = 18,
};
KV_ENUM_DECL(FishEventId);

template<FishEventId Key>
using FishEvent = GameCore::KeyedEvent<FishEventId, Key>;

class SpawnBatchEvent final : public FishEvent<FishEventId::SpawnBatch>
{
    KV_CLASS(SpawnBatchEvent, GameCore::GameEvent)
public:
    SpawnBatchEvent() = default;
    explicit SpawnBatchEvent(const std::vector<FishSpawnRecord>& records) : Records(records) {}
    std::vector<FishSpawnRecord> Records;
    void Dispose() override { Records.clear(); }
};

KV_KEYED_RECORD_EVENT(OtherShotEvent, FishEventId, OtherShot, FireRecord);
KV_KEYED_RECORD_EVENT(CatchEvent, FishEventId, Catch, CatchRecord);
KV_KEYED_RECORD_EVENT(TideStartEvent, FishEventId, TideStart, TideRecord);
KV_KEYED_SIGNAL_EVENT(TideEndEvent, FishEventId, TideEnd);
KV_KEYED_RECORD_EVENT(ChainCatchEvent, FishEventId, ChainCatch, ChainCatchRecord);
KV_KEYED_RECORD_EVENT(MultiCatchEvent, FishEventId, MultiCatch, MultiCatchRecord);
KV_KEYED_RECORD_EVENT(BurstSpawnEvent, FishEventId, BurstSpawn, BurstSpawnRecord);
KV_KEYED_SIGNAL_EVENT(UnfreezeEvent, FishEventId, Unfreeze);
KV_KEYED_RECORD_EVENT(ToggleObjectEvent, FishEventId, ToggleObject, FlagRecord);
KV_KEYED_RECORD_EVENT(PlayerRowEvent, FishEventId, PlayerRow, PlayerRowRecord);
KV_KEYED_RECORD_EVENT(PanelNoticeEvent, FishEventId, PanelNotice, PanelNoticeRecord);
KV_KEYED_RECORD_EVENT(PanelRightsEvent, FishEventId, PanelRights, PanelRightsRecord);
KV_KEYED_RECORD_EVENT(GroupRowEvent, FishEventId, GroupRow, GroupRecord);
KV_KEYED_SIGNAL_EVENT(PanelDoneEvent, FishEventId, PanelDone);
KV_KEYED_RECORD_EVENT(ResultRowEvent, FishEventId, ResultRow, TableSettingRecord);
KV_KEYED_RECORD_EVENT(NoticeEvent, FishEventId, Notice, NoticeRecord);

// The panel block of either variant, whole (nobody reads it).
class PanelBlockEvent final : public FishEvent<FishEventId::PanelBlock>
{
    KV_CLASS(PanelBlockEvent, GameCore::GameEvent)
public:
    PanelBlockEvent() = default;
    explicit PanelBlockEvent(std::span<const uint8_t> block) : Block(block.begin(), block.end()) {}
    std::vector<uint8_t> Block;
};

// The end of a group list: always 1.
class GroupsDoneEvent final : public FishEvent<FishEventId::GroupsDone>
{
    KV_CLASS(GroupsDoneEvent, GameCore::GameEvent)
public:
    int32_t Value = 1;
};

// A listener handing the events of one class to the owner's handler; an event of another class
// is left alone.
template<class Event, auto Handler, class Owner>
sr::Ref<GameCore::EventCallback> ListenerOf(Owner* owner)
{
    return GameCore::EventCallback::FromLambda([owner](sr::Ref<GameCore::GameEvent> event) {
        if (const auto* typed = sr::As<Event>(event.Get()))
            (owner->*Handler)(*typed);
    });
}
} // namespace Fishing
