#pragma once
// The fishing table's events: one class per key of the game's own key type, each holding a copy
// of its record. Both variants post the same classes.
#include <cstdint>
#include <vector>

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

// An event carrying its record; the log text is the key's name.
template<FishEventId Key, class Record>
using FishRecordEvent = GameCore::KeyedRecordEvent<FishEventId, Key, Record>;

class SpawnBatchEvent final : public FishEvent<FishEventId::SpawnBatch>
{
    KV_CLASS(SpawnBatchEvent, GameCore::GameEvent)
public:
    SpawnBatchEvent() = default;
    explicit SpawnBatchEvent(const std::vector<FishSpawnRecord>& records) : Records(records) {}
    std::vector<FishSpawnRecord> Records;
    void Dispose() override { Records.clear(); }
};

#define KV_FISH_RECORD_EVENT(Name, Key, Record)                                                                       \
    class Name final : public FishRecordEvent<FishEventId::Key, Record>                                               \
    {                                                                                                                 \
        KV_CLASS(Name, GameCore::GameEvent)                                                                           \
    public:                                                                                                           \
        using KeyedRecordEvent::KeyedRecordEvent;                                                                   \
    }
#define KV_FISH_SIGNAL_EVENT(Name, Key)                                                                               \
    class Name final : public FishEvent<FishEventId::Key>                                                             \
    {                                                                                                                 \
        KV_CLASS(Name, GameCore::GameEvent)                                                                           \
    }

KV_FISH_RECORD_EVENT(OtherShotEvent, OtherShot, FireRecord);
KV_FISH_RECORD_EVENT(CatchEvent, Catch, CatchRecord);
KV_FISH_RECORD_EVENT(TideStartEvent, TideStart, TideRecord);
KV_FISH_SIGNAL_EVENT(TideEndEvent, TideEnd);
KV_FISH_RECORD_EVENT(ChainCatchEvent, ChainCatch, ChainCatchRecord);
KV_FISH_RECORD_EVENT(MultiCatchEvent, MultiCatch, MultiCatchRecord);
KV_FISH_RECORD_EVENT(BurstSpawnEvent, BurstSpawn, BurstSpawnRecord);
KV_FISH_SIGNAL_EVENT(UnfreezeEvent, Unfreeze);
KV_FISH_RECORD_EVENT(ToggleObjectEvent, ToggleObject, FlagRecord);
KV_FISH_RECORD_EVENT(PlayerRowEvent, PlayerRow, PlayerRowRecord);
KV_FISH_RECORD_EVENT(PanelNoticeEvent, PanelNotice, PanelNoticeRecord);
KV_FISH_RECORD_EVENT(PanelRightsEvent, PanelRights, PanelRightsRecord);
KV_FISH_RECORD_EVENT(GroupRowEvent, GroupRow, GroupRecord);
KV_FISH_SIGNAL_EVENT(PanelDoneEvent, PanelDone);
KV_FISH_RECORD_EVENT(ResultRowEvent, ResultRow, TableSettingRecord);
KV_FISH_RECORD_EVENT(NoticeEvent, Notice, NoticeRecord);
#undef KV_FISH_RECORD_EVENT
#undef KV_FISH_SIGNAL_EVENT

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
} // namespace Fishing
