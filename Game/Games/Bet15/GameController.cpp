/*
 * Turns the table's raw payloads into events: the sub id or the table status picks a record type,
 * the payload is read as that type, and a payload that fails the read posts nothing. Two paths do
 * work before they post. The flag notice stores its flag in `Bet15State`, and the idle scene
 * stores the area numbers and has the labels refreshed, so listeners of those events find the
 * state already written. The chair getters replace a missing player by zero or an empty name.
 */
#include "Game/Games/Bet15/GameController.h"

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/PayloadRecords.h"
#include "Game/Core/Data/UserData.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Games/Bet15/Bet15Events.h"
#include "Game/Games/Bet15/Bet15State.h"
#include "Game/Games/Bet15/Bet15Views.h"
#include "Game/Games/SharedController.h"
#include "Game/Platform/Threads/ThreadManager.h"

namespace Bet15
{
namespace
{
constexpr const char* kBet15Tag = "Bet15";

// Reads the payload by the size rule; the record, or none with one line.
template<class Event>
std::optional<typename Event::RecordType> ReadRecord(std::span<const uint8_t> payload, const char* what)
{
    return GameCore::ReadPayloadRecord<typename Event::RecordType>(payload, what);
}

// The path for messages that need no state write here. The event type alone decides which record
// is read, through its `RecordType`, and the same type is then built from it.
template<class Event>
void PostRecord(std::span<const uint8_t> payload, const char* what)
{
    if (const auto record = ReadRecord<Event>(payload, what))
        GameCore::EventDispatcher::PostEvent(sr::New<Event>(*record));
}

void ApplyFlagNotice(std::span<const uint8_t> payload)
{
    const std::optional<Bet15FlagNotice> notice = ReadRecord<Bet15FlagNoticeEvent>(payload, "Bet15 flag");
    if (!notice)
        return;
    // Just 1 turns the flag on: 0, 2 or another number stores false, while the posted event still
    // carries the number as received.
    Bet15State::get_Instance().featureFlag = notice->flag == 1;
    GameCore::LogWithStack("Bet15 flag notice " + std::to_string(notice->flag), kBet15Tag);
    GameCore::EventDispatcher::PostEvent(sr::New<Bet15FlagNoticeEvent>(*notice));
}

// Looks the view up when it runs, not when the action is made, because the view may have come or
// gone in between. Without a view it does nothing, and the numbers stay in the state.
void RefreshAreaNumbers()
{
    if (Bet15TableView* view = Bet15TableView::get_Instance())
        view->RefreshAreaNumbers();
}

// The action handed to the main thread, made once.
const GamePlatform::ThreadAction& RefreshAreaNumbersAction()
{
    // Built on the first call and then shared by reference; it captures nothing, so it cannot hold
    // a stale view.
    static const GamePlatform::ThreadAction action = &RefreshAreaNumbers;
    return action;
}

// The idle scene brings the table's area numbers; the labels follow at once on the main thread.
void ApplyIdleScene(std::span<const uint8_t> payload)
{
    const std::optional<Bet15SceneRecord> scene = ReadRecord<Bet15SceneIdleEvent>(payload, "Bet15 scene");
    if (!scene)
        return;
    const sr::Ref<Bet15SceneIdleEvent> event = sr::New<Bet15SceneIdleEvent>(*scene);
    Bet15State::get_Instance().areaNumbers = CopyOf(*scene, &Bet15SceneRecord::areaNumbers);
    // The action carries no numbers, so the state has to be filled before it is handed over.
    GamePlatform::ThreadUtil::RunOnMainThreadAndWait(RefreshAreaNumbersAction(), true);
    GameCore::EventDispatcher::PostEvent(event);
}
} // namespace

KV_REFLECT(GameController, "Kolvi.Game.Bet15", "GameController", GameCore::kGameAssembly) {}

sr::Ref<GameController> GameController::get_Instance() { return GameTables::SharedController<GameController>::Get(); }

void GameController::Exit()
{
    // However the table is left (the back button's question, a kick, a lost room), the hall's room
    // clean-up runs this: the feature flag and the phase do not outlive the visit.
    Bet15State::get_Instance().Reset();
    // Comes last because the shared reference to this controller is dropped here; nothing after it
    // touches a member.
    GameTables::SharedController<GameController>::Exit(*this);
}

// Needs no controller object: it works on the payload, the state and the bus alone. The template
// argument ties a sub id to its record, so a wrong event type here would read the payload in
// another record's layout.
void GameController::OnMessage(std::span<const uint8_t> payload, int32_t subId)
{
    switch (subId)
    {
    case 53: PostRecord<Bet15FreeTimeEvent>(payload, "Bet15 free time"); break;
    case 54: PostRecord<Bet15RoundStartEvent>(payload, "Bet15 round start"); break;
    case 55: PostRecord<Bet15ResultShowEvent>(payload, "Bet15 result show"); break;
    case 56: PostRecord<Bet15AreaAmountsEvent>(payload, "Bet15 area amounts"); break;
    case 58: PostRecord<Bet15BankerApplyResultEvent>(payload, "Bet15 banker apply"); break;
    case 60: PostRecord<Bet15BankerChangedEvent>(payload, "Bet15 banker change"); break;
    case 62: PostRecord<Bet15BetResultEvent>(payload, "Bet15 bet"); break;
    case 63: PostRecord<Bet15RoundResultEvent>(payload, "Bet15 round result"); break;
    case 65: ApplyFlagNotice(payload); break;
    case 66: PostRecord<Bet15ListNoticeEvent>(payload, "Bet15 list"); break;
    case 67: PostRecord<Bet15BankerClearedEvent>(payload, "Bet15 banker cleared"); break;
    case 69: GameCore::EventDispatcher::PostEvent(sr::New<Bet15ResultRevealEvent>()); break; // no payload read
    case 85: PostRecord<Bet15BetsRepeatedEvent>(payload, "Bet15 bets repeated"); break;
    case 87: PostRecord<Bet15BetsClearedEvent>(payload, "Bet15 bets cleared"); break;
    default: break; // the requests' sub ids and anything else
    }
}

// The layout is chosen by the table status, not by anything read from the payload, so the status
// has to be current first: with 20 still stored, a betting scene would be read as the free record.
void GameController::OnGameScene(std::span<const uint8_t> payload)
{
    switch (get_TableStatus())
    {
    // Three statuses share the idle record. A status outside the six listed leaves the scene
    // unread, with no event.
    case 0:
    case 1:
    case 23: ApplyIdleScene(payload); break;
    case 20: PostRecord<Bet15SceneFreeEvent>(payload, "Bet15 scene"); break;
    case 21: PostRecord<Bet15SceneBettingEvent>(payload, "Bet15 scene"); break;
    case 22: PostRecord<Bet15SceneResultEvent>(payload, "Bet15 scene"); break;
    default: break;
    }
}

int32_t GameController::GetPlayerUserId(int32_t chair)
{
    const sr::Ref<GameCore::IUserInfo> player = GetPlayer(chair);
    return player ? player->get_UserId() : 0;
}

std::u16string GameController::GetPlayerName(int32_t chair)
{
    const sr::Ref<GameCore::IUserInfo> player = GetPlayer(chair);
    // The player can be missing, and so can the name of a player who is there; both give an empty
    // string.
    const sr::Ref<sr::String> name = player ? player->get_NickName() : nullptr;
    return name ? std::u16string(name->View()) : std::u16string();
}

// A result of 0 does not tell an empty chair from a player without coins.
int64_t GameController::GetPlayerScore(int32_t chair)
{
    const sr::Ref<GameCore::IUserInfo> player = GetPlayer(chair);
    return player ? player->get_Balance() : 0;
}

// Asks the current user's record, not `GetPlayer`, so it needs no controller. Compare the result
// with `kNoChair` before using it as a chair.
uint8_t OwnChair()
{
    const sr::Ref<GameCore::IUserInfo> me = GameCore::CurrentUser::get_Instance()->get_UserData();
    return me ? me->get_ChairId() : kNoChair;
}
} // namespace Bet15
