/*
 * Turns the numbered messages of a fishing table into events for the rest of the game, and writes
 * the table's scene settings into values shared by the seat, background, fish and configuration
 * classes. A message comes in through the hook, is logged, and is then switched on its sub id; the
 * payload is read into a typed record or list, and an event is posted only when that read
 * succeeds. The scene takes its own path and posts no event. Two variants share all of this
 * through one template, instantiated at the end beside their reflected classes.
 */
#include "Game/Games/Fishing/GameController.h"

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Common/PayloadRecords.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Games/Fishing/CannonSeat.h"
#include "Game/Games/Fishing/FishBackground.h"
#include "Game/Games/Fishing/FishConfig.h"
#include "Game/Games/Fishing/FishEvents.h"
#include "Game/Games/Fishing/FishManager.h"
#include "Game/Games/Fishing/FishCannon.h"
#include "Game/Games/Fishing/FishPlayerController.h"
#include "Game/Games/SharedController.h"
#include "Game/Platform/Threads/ThreadManager.h"

namespace Fishing
{
namespace
{
constexpr const char* kControllerNamespace = "Kolvi.Game.Fishing";

// Each fixed line of a sub id the table logs before handling it.
void LogSubLine(const char* variant, int32_t subId)
{
    GameCore::LogWithStack(std::string("Table message ") + std::to_string(subId), variant);
}

void PostFishEvent(sr::Ref<GameCore::GameEvent> event)
{
    GameCore::EventDispatcher::PostEvent(std::move(event));
}

// The two actions the controller hands to the main thread, made once.
template<class Variant>
const GamePlatform::ThreadAction& SeatResetAction()
{
    // A function-local static in a template: each variant gets its own action, built at the first
    // call, and the returned reference stays valid afterwards.
    static const GamePlatform::ThreadAction action = &FishTableController<Variant>::ResetSeatLevel;
    return action;
}
template<class Variant>
const GamePlatform::ThreadAction& BoostEndAction()
{
    static const GamePlatform::ThreadAction action = &FishTableController<Variant>::EndBoost;
    return action;
}
} // namespace

// The base set-up runs first, then the configuration takes its seats from the chair count. A fixed
// seat count of 0 means the variant has none, so the chair count is used. Half the chairs comes
// from the real chair count even when the seats are fixed, and rounds down: 7 chairs give 3.
template<class Variant>
void FishTableController<Variant>::InitTable()
{
    GameBase::InitTable();
    FishConfig<Variant>& config = FishConfig<Variant>::Instance();
    config.seatCount = Variant::kFixedSeatCount != 0 ? Variant::kFixedSeatCount : get_ChairCount();
    config.halfChairs = get_ChairCount() / 2;
}

template<class Variant>
std::u16string FishTableController<Variant>::GetPlayerName(int32_t chair)
{
    // An empty chair and a player without a name both end as an empty string. The text is copied
    // out, so the result does not depend on the player staying at the table.
    const sr::Ref<GameCore::IUserInfo> player = GetPlayer(chair);
    const sr::Ref<sr::String> name = player ? player->get_NickName() : nullptr;
    return name ? std::u16string(name->View()) : std::u16string();
}

template<class Variant>
void FishTableController<Variant>::ResetSeatLevel()
{
    // Looked up when the action runs, not when it is handed over, so a seat gone by then is simply
    // skipped.
    if (CannonSeatOf<Variant>* seat = CannonSeatOf<Variant>::Current)
        seat->ResetLevel();
}

template<class Variant>
void FishTableController<Variant>::EndBoost()
{
    FishPlayerControllerOf<Variant>* player = FishPlayerControllerOf<Variant>::Current;
    // The boost is the cannon's own state: ended even while its object is gone.
    if (player && player->OwnCannon.Get())
        player->OwnCannon->BoostOff();
}

template<class Variant>
void FishTableController<Variant>::OnMessageHook3(const GamePlatform::NetMessage& message)
{
    GameCore::Log("Received " + std::to_string(message.SubId()), Variant::kName);
    OnMessage(message.Payload(), message.SubId());
}

template<class Variant>
void FishTableController<Variant>::ApplySceneRecord(std::span<const uint8_t> payload)
{
    // Logged before the status check, so a scene that is then ignored still leaves a line with the
    // status that ruled it out.
    GameCore::LogWithStack("Scene under game status " + std::to_string(get_TableStatus()), Variant::kName);
    if (get_TableStatus() != 0)
        return;
    // Nothing shared has been written yet, so a payload that cannot be read leaves the previous
    // settings whole.
    const std::optional<Scene> scene = GameCore::ReadPayloadRecord<Scene>(payload, "Fishing scene");
    if (!scene)
        return;
    const SceneRulesRecord<Variant::kKindCount>& rules = scene->Rules;
    // Levels the seats could not step through keep the table's usual ones.
    const int32_t step = rules.LevelStep, most = rules.MaxLevel;
    // Step 10 with a maximum of 1000 passes, and so does a step equal to the maximum, which leaves
    // one level. Step 0, or step 50 with a maximum of 20, fails.
    const bool steppable = step > 0 && most >= step;
    if (!steppable)
        GameCore::LogWithStack("Scene levels step " + std::to_string(step) + " to " + std::to_string(most) +
                                   " cannot be stepped: 10 to 1000 kept",
                               Variant::kName);
    // Step and maximum are taken or refused as a pair, so a sent step never meets a default
    // maximum. Both are written before the seat is reset below, so the reset runs under the new
    // limits.
    CannonSeatOf<Variant>::LevelStep = steppable ? step : CannonSeatOf<Variant>::kDefaultLevelStep;
    CannonSeatOf<Variant>::MaxLevel = steppable ? most : CannonSeatOf<Variant>::kDefaultMaxLevel;
    if (CannonSeatOf<Variant>::Current)
        GamePlatform::ThreadUtil::RunOnMainThreadAndWait(SeatResetAction<Variant>(), true);
    FishBackgroundOf<Variant>::SceneIndex = scene->Seats.SceneIndex;
    // The tables sit unaligned in the packed record: copied entry by entry.
    std::array<int32_t, Variant::kKindCount> speeds;
    // Sized up front because the loop assigns by index; both are moved into the configuration
    // afterwards and must not be used after that.
    std::vector<int32_t> low(Variant::kKindCount), high(Variant::kKindCount);
    for (size_t kind = 0; kind < Variant::kKindCount; ++kind)
    {
        speeds[kind] = rules.Speeds[kind];
        low[kind] = rules.LowOdds[kind];
        high[kind] = rules.HighOdds[kind];
    }
    FishManager<Variant>::SetSpeedTable(speeds);
    FishConfig<Variant>& config = FishConfig<Variant>::Instance();
    config.lowOdds = std::move(low);
    config.highOdds = std::move(high);
    if constexpr (Variant::kLogsSceneApplied)
        GameCore::Log("Scene applied", Variant::kName);
}

template<class Variant>
template<class Record, class Event>
void FishTableController<Variant>::PostRecord(std::span<const uint8_t> payload, const char* what)
{
    // The label goes to the reader along with the payload; a record that cannot be read posts
    // nothing.
    if (const std::optional<Record> record = GameCore::ReadPayloadRecord<Record>(payload, what))
        PostFishEvent(sr::New<Event>(*record));
}

template<class Variant>
template<class Record, class Event>
bool FishTableController<Variant>::PostList(std::span<const uint8_t> payload, const char* what)
{
    // The whole list is read before the first event goes out, so a failed read posts no rows at
    // all. An empty list is a success: it posts nothing and returns true.
    const std::optional<std::vector<Record>> records = GameCore::ReadPayloadList<Record>(payload, what);
    if (!records)
        return false;
    for (const Record& record : *records)
        PostFishEvent(sr::New<Event>(record));
    return true;
}

template<class Variant>
void FishTableController<Variant>::OnMessage(std::span<const uint8_t> payload, int32_t subId)
{
    switch (subId)
    {
    // These four are only logged; their payload is not looked at.
    case 100:
    case 110:
    case 114:
    case 120: LogSubLine(Variant::kName, subId); break;
    case 101:
        // The batch travels as one event holding all its records, unlike the lists below, which
        // post one event a row.
        if (const auto records = GameCore::ReadPayloadList<FishSpawnRecord>(payload, "Fish spawn batch"))
            PostFishEvent(sr::New<SpawnBatchEvent>(*records));
        break;
    case 102:
        LogSubLine(Variant::kName, subId);
        PostRecord<BurstSpawnRecord, BurstSpawnEvent>(payload, "Burst spawn");
        break;
    case 104: PostRecord<FireRecord, OtherShotEvent>(payload, "Shot"); break;
    case 105: PostRecord<CatchRecord, CatchEvent>(payload, "Catch"); break;
    case 106:
        if constexpr (Variant::kLogsBoostEnd)
            LogSubLine(Variant::kName, subId);
        // Carries no payload to read: the message itself ends the boost, by a direct call instead
        // of an event.
        GamePlatform::ThreadUtil::RunOnMainThreadAndWait(BoostEndAction<Variant>(), true);
        break;
    case 107: PostFishEvent(sr::New<UnfreezeEvent>()); break;
    case 108:
        LogSubLine(Variant::kName, subId);
        PostRecord<ChainCatchRecord, ChainCatchEvent>(payload, "Chain catch");
        break;
    case 109: PostRecord<MultiCatchRecord, MultiCatchEvent>(payload, "Multi catch"); break;
    case 111: PostRecord<TideRecord, TideStartEvent>(payload, "Tide start"); break;
    case 112:
        LogSubLine(Variant::kName, subId);
        PostRecord<PanelNoticeRecord, PanelNoticeEvent>(payload, "Panel notice");
        break;
    case 113:
        LogSubLine(Variant::kName, subId);
        PostFishEvent(sr::New<TideEndEvent>());
        break;
    case 115:
        LogSubLine(Variant::kName, subId);
        PostRecord<NoticeRecord, NoticeEvent>(payload, "Notice");
        break;
    case 121:
        LogSubLine(Variant::kName, subId);
        PostList<TableSettingRecord, ResultRowEvent>(payload, "Result rows");
        break;
    case 123:
        LogSubLine(Variant::kName, subId);
        // The closing event follows the rows and is posted only when the list was read. A list of
        // zero groups still posts it, so listeners learn that the list is complete.
        if (PostList<GroupRecord, GroupRowEvent>(payload, "Group rows"))
            PostFishEvent(sr::New<GroupsDoneEvent>());
        break;
    case 125:
        LogSubLine(Variant::kName, subId);
        // The result is not used: no closing event follows these rows here, whether or not they
        // could be read.
        PostList<PlayerRowRecord, PlayerRowEvent>(payload, "Player rows");
        break;
    case 126:
        LogSubLine(Variant::kName, subId);
        PostFishEvent(sr::New<PanelDoneEvent>());
        break;
    case 127:
        LogSubLine(Variant::kName, subId);
        PostRecord<PanelRightsRecord, PanelRightsEvent>(payload, "Panel rights");
        break;
    case 128:
        LogSubLine(Variant::kName, subId);
        // The record's size depends on the variant. The span views the local record, which lives
        // only until the end of this statement.
        if (const auto block = GameCore::ReadPayloadRecord<PanelBlock>(payload, "Panel block"))
            PostFishEvent(sr::New<PanelBlockEvent>(std::span<const uint8_t>(block->Block)));
        break;
    case 129:
        LogSubLine(Variant::kName, subId);
        if (const auto flag = GameCore::ReadPayloadRecord<FlagRecord>(payload, "Table mode"))
        {
            GameCore::LogWithStack("Table mode " + std::to_string(flag->Value), Variant::kName);
            // The mode is stored before the event is posted, so a listener that reads it from the
            // player finds the new value. Without a player the event is still posted.
            if (FishPlayerControllerOf<Variant>* player = FishPlayerControllerOf<Variant>::Current)
                player->TableMode = flag->Value;
            PostFishEvent(sr::New<ToggleObjectEvent>(*flag));
        }
        break;
    default: break; // 103, 116 to 119, 122, 124 and anything outside the table
    }
}

// The template's larger members are defined in this source file, so other sources link against
// these two instantiations; a further variant needs its own line here.
template class FishTableController<FirstVariant>;
template class FishTableController<SecondVariant>;

namespace
{
template<class Controller>
void ExitShared(Controller& controller, const char* name)
{
    // The controller type is deduced from the caller, so each variant leaves through its own
    // shared instance.
    GameTables::SharedController<Controller>::Exit(controller);
    GameCore::Log("Left the fishing table", name);
}
} // namespace

// Both classes are registered under the same class name and assembly; only the namespace tells
// them apart, so the two namespaces must stay different.
KV_REFLECT(GameController, kControllerNamespace, "GameController", GameCore::kGameAssembly) {}
KV_REFLECT(SecondGameController, "Kolvi.Game.Fishing2", "GameController", GameCore::kGameAssembly) {}

sr::Ref<GameController> GameController::Instance() { return GameTables::SharedController<GameController>::Get(); }
void GameController::Exit() { ExitShared(*this, FirstVariant::kName); }
sr::Ref<SecondGameController> SecondGameController::Instance() { return GameTables::SharedController<SecondGameController>::Get(); }
void SecondGameController::Exit() { ExitShared(*this, SecondVariant::kName); }
} // namespace Fishing
