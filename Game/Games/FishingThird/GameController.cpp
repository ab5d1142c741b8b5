/*
 * Server traffic enters by two routes: messages with a sub id pass through `OnMessageHook3` into
 * the switch of `OnMessage`, and the scene payload goes to `OnGameScene`. The switch mostly reads
 * a payload into a record and posts it as an event, so listeners never see raw bytes; a few
 * messages are only logged, and 106 acts on the cannon directly. The scene posts no event but
 * writes static settings shared with the seat views, the stage and the fish manager. Work on those
 * views is handed to the main thread as argument-free static actions, which find their targets
 * through static pointers.
 */
#include "Game/Games/FishingThird/GameController.h"

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Common/PayloadRecords.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Games/FishingThird/FishEvents.h"
#include "Game/Games/FishingThird/FishTableViews.h"
#include "Game/Games/SharedController.h"
#include "Game/Platform/Threads/ThreadManager.h"

namespace FishingThird
{
namespace
{
constexpr const char* kFishingThirdTag = "Fishing3";

void LogTableMessage(int32_t subId) { GameCore::LogWithStack("Table message " + std::to_string(subId), kFishingThirdTag); }

void PostThirdFishEvent(sr::Ref<GameCore::GameEvent> event) { GameCore::EventDispatcher::PostEvent(std::move(event)); }

// Reads the payload by the size rule and posts the event class's record.
template<class Event>
void PostThirdFishRecord(std::span<const uint8_t> payload, const char* what)
{
    // A payload that cannot be read yields nothing, and then no event is posted. The record type
    // comes from the event class, so a case in the switch names only the event and the two cannot
    // drift apart.
    if (const auto record = GameCore::ReadPayloadRecord<typename Event::RecordType>(payload, what))
        PostThirdFishEvent(sr::New<Event>(*record));
}

// The actions handed to the main thread, made once.
const GamePlatform::ThreadAction& SeatRefreshAction()
{
    // A function-local static is built on the first call and lives until the program ends, so the
    // returned reference stays valid however long the action is held.
    static const GamePlatform::ThreadAction action = &GameController::RefreshLastSeat;
    return action;
}
const GamePlatform::ThreadAction& PowerModeEndAction()
{
    static const GamePlatform::ThreadAction action = &GameController::EndPowerMode;
    return action;
}
} // namespace

KV_REFLECT(GameController, "Kolvi.Game.Fishing3", "GameController", GameCore::kGameAssembly) {}

sr::Ref<GameController> GameController::get_Instance() { return GameTables::SharedController<GameController>::Get(); }

void GameController::Exit() { GameTables::SharedController<GameController>::Exit(*this); }

void GameController::InitTable()
{
    GameBase::InitTable();
    FishGameData& data = FishGameData::get_Instance();
    data.ChairCount = get_ChairCount();
    // Integer division drops a remainder: six chairs give 3, and five would give 2.
    data.HalfChairCount = get_ChairCount() / 2;
}

// A chair without a player and a player without a name both give an empty string. The result owns
// its characters, so it stays usable after the local references are released.
std::u16string GameController::GetSeatName(int32_t chair)
{
    const sr::Ref<GameCore::IUserInfo> player = GetPlayer(chair);
    const sr::Ref<sr::String> name = player ? player->get_NickName() : nullptr;
    return name ? std::u16string(name->View()) : std::u16string();
}

// The action carries no arguments, so the seat is looked up when it runs; with no seat started it
// does nothing.
void GameController::RefreshLastSeat()
{
    if (FishSeatView* seat = FishSeatView::LastStarted)
        seat->RefreshMultiple();
}

void GameController::EndPowerMode()
{
    FishTableView* view = FishTableView::Instance;
    // The view is tested before its cannon is touched; if either is missing, the request is logged
    // and dropped, not kept for later.
    if (!view || !view->OwnCannon.Get())
    {
        GameCore::LogWithStack("No table view cannon: power mode not ended", kFishingThirdTag);
        return;
    }
    view->OwnCannon->ExitPowerMode();
}

void GameController::OnMessageHook3(const GamePlatform::NetMessage& message)
{
    // This line covers every sub id, including those the switch ignores. The frequent-looking
    // cases without `LogTableMessage` (101, 104, 105, 107, 109 and 111) therefore still leave a
    // trace, but without a stack.
    GameCore::Log("Received " + std::to_string(message.SubId()), kFishingThirdTag);
    OnMessage(message.Payload(), message.SubId());
}

void GameController::OnGameScene(std::span<const uint8_t> payload)
{
    GameCore::LogWithStack("Scene under game status " + std::to_string(get_TableStatus()), kFishingThirdTag);
    if (get_TableStatus() != 0)
        return;
    // Nothing has been written yet at this point, so an unreadable scene leaves all the earlier
    // settings in place instead of half replacing them.
    const std::optional<FishSceneRecord> scene = GameCore::ReadPayloadRecord<FishSceneRecord>(payload, "Fishing scene");
    if (!scene)
        return;
    const FishTableConfig& config = scene->Config;
    // Both limits are stored before the seat is refreshed, so `RefreshMultiple` runs with the new
    // values in place. The scene index and the two tables follow only after that call.
    FishSeatView::LargestMultiple = config.LargestMultiple;
    FishSeatView::MultipleStep = config.MultipleStep;
    if (FishSeatView::LastStarted)
        GamePlatform::ThreadUtil::RunOnMainThreadAndWait(SeatRefreshAction(), true);
    FishStage::CurrentScene = scene->Seats.SceneIndex;
    // The tables sit unaligned in the packed record: copied entry by entry.
    for (size_t kind = 0; kind < kFishKindCount; ++kind)
    {
        // The fish kind is the index in both tables: speeds of 7 and 8 at the front of the record
        // put 8 into entry 1.
        FishManager::SpeedTable[kind] = config.Speeds[kind];
        FishManager::OddsTable[kind] = config.Odds[kind];
    }
}

void GameController::OnMessage(std::span<const uint8_t> payload, int32_t subId)
{
    switch (subId)
    {
    case 100:
    case 110:
    case 114:
    case 120: LogTableMessage(subId); break;
    case 101:
        // The whole list travels in one event, so two spawned fish reach a listener as two records
        // of a single `FishSpawnEvent`.
        if (const auto records = GameCore::ReadPayloadList<FishSpawnRecord>(payload, "Fish spawn list"))
            PostThirdFishEvent(sr::New<FishSpawnEvent>(*records));
        break;
    case 102:
        LogTableMessage(subId);
        PostThirdFishRecord<FishBurstEvent>(payload, "Fish burst");
        break;
    case 104: PostThirdFishRecord<FishShotEvent>(payload, "Fish shot"); break;
    case 105: PostThirdFishRecord<FishCatchEvent>(payload, "Fish catch"); break;
    case 106:
        LogTableMessage(subId);
        GamePlatform::ThreadUtil::RunOnMainThreadAndWait(PowerModeEndAction(), true);
        break;
    // The message itself is the signal: its payload is not read, so its content cannot stop the
    // event.
    case 107: PostThirdFishEvent(sr::New<FishUnfreezeEvent>()); break;
    case 108:
        LogTableMessage(subId);
        PostThirdFishRecord<FishBombEvent>(payload, "Fish bomb");
        break;
    case 109: PostThirdFishRecord<FishMultiCatchEvent>(payload, "Fish multi catch"); break;
    case 111: PostThirdFishRecord<FishTideEvent>(payload, "Fish tide"); break;
    case 112:
        LogTableMessage(subId);
        PostThirdFishRecord<FishAmountEvent>(payload, "Fish amount");
        break;
    case 113:
        LogTableMessage(subId);
        PostThirdFishEvent(sr::New<FishTideEndEvent>());
        break;
    case 115:
        LogTableMessage(subId);
        PostThirdFishRecord<FishAnnouncementEvent>(payload, "Fish notice");
        break;
    case 121:
        LogTableMessage(subId);
        PostThirdFishRecord<FishRecordListEvent>(payload, "Fish record list");
        break;
    case 122:
        LogTableMessage(subId);
        PostThirdFishRecord<FishTableListEvent>(payload, "Fish table list");
        break;
    case 123:
        LogTableMessage(subId);
        PostThirdFishRecord<FishMemberRowEvent>(payload, "Fish member row");
        break;
    case 124:
        LogTableMessage(subId);
        PostThirdFishRecord<FishPanelRightsEvent>(payload, "Fish panel rights");
        break;
    case 125:
        LogTableMessage(subId);
        PostThirdFishRecord<FishChoiceBaseEvent>(payload, "Fish choice base");
        break;
    case 126:
        LogTableMessage(subId);
        if (const auto flag = GameCore::ReadPayloadRecord<FishBoolRecord>(payload, "Fish panel switch"))
        {
            GameCore::LogWithStack("Table mode " + std::to_string(flag->Value), kFishingThirdTag);
            // The mode is stored before the event is posted, so a listener that looks at the view
            // finds the new value. Without a view the mode is lost, yet the event still goes out
            // with it.
            if (FishTableView* view = FishTableView::Instance)
                view->Mode = flag->Value;
            else
                GameCore::LogWithStack("No table view: mode not stored", kFishingThirdTag);
            PostThirdFishEvent(sr::New<FishPanelSwitchEvent>(int32_t(flag->Value)));
        }
        break;
    case 127:
        LogTableMessage(subId);
        PostThirdFishEvent(sr::New<FishMessage127Event>());
        break;
    default: break; // 103, 116 to 119 and anything outside the table
    }
}
} // namespace FishingThird
