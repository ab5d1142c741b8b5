// The application root's way to a table and into a game: the room link's recovery at a table or in
// a game, the game entry after a seat, and the straight entry to a given table (private tables,
// invitations, launch links).
#include <optional>
#include <string>
#include <vector>

#include "Game/Core/Bundles/BundleDownload.h"
#include "Game/Core/Bundles/BundleLoader.h"
#include "Game/Core/Bundles/BundleNames.h"
#include "Game/Core/Bundles/BundlePrefetcher.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Data/GameBase.h"
#include "Game/Core/Data/GameCatalog.h"
#include "Game/Core/Data/RoomList.h"
#include "Game/Core/Data/UserList.h"
#include "Game/Core/Events/CoreEvents.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Core/Events/EventId.h"
#include "Game/Core/Resources/PlatformHelper.h"
#include "Game/Core/Resources/ResourceLoader.h"
#include "Game/Hall/Protocol/HallClient.h"
#include "Game/Hall/Protocol/HallEvents.h"
#include "Game/Hall/Protocol/RoomClient.h"
#include "Game/Hall/Services/GameSession.h"
#include "Game/Hall/Services/HallServices.h"
#include "Game/Hall/UI/AppRoot.h"
#include "Game/Hall/UI/Loading/SceneLoader.h"
#include "Game/Hall/UI/Lobby/HallView.h"
#include "Game/Hall/UI/Lobby/PopupHost.h"
#include "Game/Hall/UI/MessageBox.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "ScriptAPI/Core/Services.h"

namespace GameHall::UI
{
using namespace KolviEngine;
using GameCore::EventId;

namespace
{
// Recovers a lost room link, takes the user to a seat in a given room, and fetches a game's
// bundles before a private table or an invited room is joined. The work runs in coroutines that
// send a request and then either wait for flags set by event listeners or end and leave the next
// step to a listener. Listeners must therefore be on the bus before the request goes out.
// pendingTable and pendingChair tie entry and recovery together: the entry stores the seat it asks
// for, and the recovery asks for the same one again. pendingCode and pendingGameId carry an
// invitation from its arrival to the hall's answer.
constexpr const char* kTableEntryTag = "AppRoot";
constexpr const char16_t* kRoomReconnectingText = u"与游戏服务器的连接已断开，正在重新连接…";
constexpr const char16_t* kRoomReconnectFailedText = u"无法连接游戏服务器，正在返回大厅";
constexpr const char16_t* kNotLoggedInText = u"登录信息已失效，请重新进入游戏";
constexpr const char16_t* kHallLostText = u"与大厅的连接已断开，正在返回大厅";
constexpr const char16_t* kRoomRecoveredText = u"已重新连接游戏服务器";
constexpr const char16_t* kRoomLoginRefusedText = u"进入房间失败，正在返回大厅";
constexpr const char16_t* kReseatingText = u"正在回到座位…";
constexpr const char16_t* kSeatRestoredText = u"已回到游戏";
constexpr const char16_t* kSeatRestoreRefusedText = u"无法回到座位，正在返回大厅";
constexpr const char16_t* kEnteringGameText = u"正在进入游戏…";
constexpr const char16_t* kNoRoomText = u"房间不存在";
constexpr const char16_t* kEnteringTableText = u"正在进入牌桌…";
constexpr const char16_t* kRoomLinkLostText = u"与房间的连接已断开";
constexpr const char16_t* kNoFreeChairText = u"牌桌已满";
constexpr const char16_t* kJoiningText = u"正在加入牌桌…";
constexpr const char16_t* kNoGameText = u"游戏不存在";
constexpr const char16_t* kBundlesFailedText = u"游戏资源下载失败";
constexpr const char16_t* kJoiningRoomText = u"正在进入房间…";

// Asks Exists() before fetching the instance, so null is an ordinary answer, for instance during
// shutdown, and callers have to test for it.
GameCore::EventDispatcher* EntryBus()
{
    return GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Exists()
               ? GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::get_Instance().Get()
               : nullptr;
}

// Registers a root method under an event id. EntryUnlisten builds its own callback from the same
// method and root, so the two calls pair up just when Method, id and root are the same.
template<auto Method>
void EntryListen(EventId id, AppRoot* root)
{
    if (GameCore::EventDispatcher* bus = EntryBus())
        bus->AddListener(GameCore::EventKey(id).Get(), GameCore::EventCallback::Bind<Method>(root).Get());
}

template<auto Method>
void EntryUnlisten(EventId id, AppRoot* root)
{
    // Nothing to take off once the bus has gone.
    if (GameCore::EventDispatcher* bus = EntryBus())
        bus->RemoveListener(GameCore::EventKey(id).Get(), GameCore::EventCallback::Bind<Method>(root).Get());
}

void EntryNotice(const char16_t* text, float seconds = AppRoot::kNoticeSeconds)
{
    GameHall::TipPanel::Show(sr::String::New(text).Get(), false, true, false, seconds);
}

// Swaps the first two flags of EntryNotice. It marks the start of a longer step, whose later
// notices replace it.
void EntryBusyNotice(const char16_t* text)
{
    GameHall::TipPanel::Show(sr::String::New(text).Get(), true, false, false, AppRoot::kNoticeSeconds);
}

// Returns -1 without user data. The seat listeners compare the result with the user id of an event
// to pick out the user's own seat.
int32_t EntryUserId()
{
    const sr::Ref<GameCore::IUserInfo> me = GameCore::CurrentUser::get_Instance()->get_UserData();
    return me ? me->get_UserId() : -1;
}

// The game id of the lobby's selected room, -1 without one.
int32_t EntrySelectedGameId()
{
    const sr::Ref<HallView> view = HallView::get_Instance();
    const sr::Ref<GameCore::IRoomInfo> room = view ? view->get_SelectedRoom() : nullptr;
    return room ? room->get_GameId() : -1;
}

// Does nothing without a lobby view. The game entry reads its game id back through this selection,
// see EntrySelectedGameId.
void EntrySelectRoom(const sr::Ref<GameCore::IRoomInfo>& room)
{
    if (const sr::Ref<HallView> view = HallView::get_Instance())
        view->set_SelectedRoom(room);
}

void EntryHideLuckyWheel()
{
    if (const sr::Ref<HallView> view = HallView::get_Instance())
        if (const sr::Ref<HallPopupHost> host = view->get_PopupHost())
            host->HideLuckyWheel();
}

// Turns null into an empty string, so that a missing code can be put into a log line.
std::string EntryUtf8(const sr::Ref<sr::String>& text)
{
    return text ? text->ToUtf8() : std::string();
}
} // namespace

// Registers the two listeners that stay on between recoveries and entries; the others are added by
// the step that needs them. Without a bus nothing is registered.
void AppRoot::AddTableEntryListeners()
{
    GameCore::EventDispatcher* bus = EntryBus();
    if (!bus)
        return;
    // Both callbacks are kept in fields, because RemoveTableEntryListeners has to hand the bus the
    // same ones again.
    roomLinkHandler = GameCore::EventCallback::Bind<&AppRoot::OnRoomLinkChanged>(this);
    invitationHandler = GameCore::EventCallback::Bind<&AppRoot::OnInvitation>(this);
    bus->AddPersistentListener(GameCore::EventKey(EventId::ConnectionClosed).Get(), roomLinkHandler.Get());
    bus->AddPersistentListener(GameCore::EventKey(EventId::RoomListChanged).Get(), invitationHandler.Get());
}

// Also takes off the listeners of a recovery or an entry that may be half done. Which of them are
// on is not tracked, so removal is asked for all of them.
void AppRoot::RemoveTableEntryListeners()
{
    GameCore::EventDispatcher* bus = EntryBus();
    if (!bus)
        return;
    bus->RemovePersistentListener(GameCore::EventKey(EventId::ConnectionClosed).Get(), roomLinkHandler.Get());
    bus->RemovePersistentListener(GameCore::EventKey(EventId::RoomListChanged).Get(), invitationHandler.Get());
    bus->RemovePersistentListener(GameCore::EventKey(EventId::RoomLoginResult).Get(), GameCore::EventCallback::Bind<&AppRoot::OnRoomLoginResult>(this).Get());
    RemoveSeatRestoreListeners();
    RemoveRoomEntryListeners();
    RemoveSeatListeners();
    EntryUnlisten<&AppRoot::OnPrivateTableJoined>(EventId::HallResultPair, this);
    if (downloadQueue)
        downloadQueue->Dispose();
    downloadQueue = nullptr;
}

// The room link's recovery.

void AppRoot::OnRoomLinkChanged(sr::Ref<GameCore::GameEvent> event)
{
    // Lets through just the loss of the room link: other event types give null here, hall events
    // have another Kind, and an event with Success set is no loss.
    const auto* link = sr::As<GameCore::ConnectionClosedEvent>(event.Get());
    if (!link || link->Kind != ClientKind::Room || link->Success)
        return;
    // The lobby's home and room views look after their own room link.
    if (s_State == AppState::LobbyHome || s_State == AppState::LobbyRoom)
        return;
    StartRoomReconnect();
}

void AppRoot::StartRoomReconnect()
{
    // One recovery at a time. The routine sets this flag as its first step, so further loss events
    // during the recovery end here.
    if (roomReconnecting)
        return;
    // Clears the results of an earlier recovery, so that the flags read later belong to this one.
    roomReconnectFailed = relogging = reloginGaveUp = false;
    StartCoroutine(RoomReconnectRoutine());
}

// Brings the hall back first and turns to the room link once the hall is connected and the user
// logged in. Without a login it quits the game; with a login but neither hall nor room link it
// restarts.
sr::Enumerator AppRoot::RoomReconnectRoutine()
{
    roomReconnecting = true;
    GameCore::Log("[room] [link] recovery starts", kTableEntryTag);
    const sr::Ref<HallClient> hall = HallClient::PeekInstance();
    if (!hall || !hall->IsConnected())
    {
        StartRelogin();
        // Waits for the end of the relogin, whether it worked or not; the checks below look at the
        // actual state. If StartRelogin() starts none, the loop is passed at once.
        while (relogging)
            co_yield sr::New<WaitForEndOfFrame>();
    }
    const sr::Ref<IGameConnection> connection = GameSession::get_Instance()->get_Connection();
    const bool hallUp = hall && hall->IsConnected();
    const bool loggedIn = GameCore::CurrentUser::get_Instance()->get_LoggedIn();
    if (hallUp && loggedIn)
    {
        // Yielding the started coroutine holds this routine until the room link is up or the
        // attempt has been given up.
        co_yield StartCoroutine(RoomConnectRoutine());
    }
    else if (!loggedIn)
    {
        GameCore::Log("[room] [link] no hall login: quitting", kTableEntryTag);
        ResetRecovery();
        EntryNotice(kNotLoggedInText);
        QuitGame();
        co_return;
    }
    else if (connection && !connection->IsConnected())
    {
        // Logged in, the hall gone and the room link too: nothing to go on with.
        GameHall::TipPanel::Show(sr::String::New(kHallLostText).Get(), false, true, false, kNoticeSeconds);
        co_yield sr::New<WaitForSeconds>(kRoomRetrySeconds);
        Restart();
        ResetRecovery();
        co_return;
    }
    // Also reached when the hall is down but the room link still stands, or when there is no
    // connection at all; nothing is done then. With the flag cleared, another loss can start a new
    // recovery.
    roomReconnecting = false;
}

// Tries to connect the room link until the time budget is used up. Success hands over to
// OnRoomLoginResult, since a connected link is not yet a logged-in one. Failure shows a notice,
// waits and restarts.
sr::Enumerator AppRoot::RoomConnectRoutine()
{
    // Counts the frames spent connecting, not the pauses between attempts. With frames of 0.5 s
    // and connects refused within one frame, each attempt adds 0.5, so a budget of 30 s allows 60
    // attempts and lasts longer than 30 s in all.
    float elapsed = 0;
    const sr::Ref<RoomClient> room = RoomClient::PeekInstance();
    // Without a room client the loop is skipped and the failure branch below runs.
    while (room && !room->IsConnected() && elapsed < kRecoverySeconds)
    {
        GameHall::TipPanel::ShowPersistent(sr::String::New(kRoomReconnectingText).Get());
        // The budget is tested here too, so an attempt that stays in the connecting state cannot
        // hold the routine forever.
        while (room->IsConnecting() && elapsed < kRecoverySeconds)
        {
            co_yield sr::New<WaitForEndOfFrame>();
            elapsed += Time::get_deltaTime();
        }
        // Tells a failed attempt from one that has just succeeded or was cut off by the budget; a
        // new connect is started just for the failed one.
        if (!room->IsConnecting() && !room->IsConnected())
        {
            co_yield sr::New<WaitForSeconds>(kRoomRetrySeconds);
            GameCore::Log("[room] [link] reconnecting", kTableEntryTag);
            room->Connect();
            // The attempt's first frame counts: a refused connect ends within it.
            co_yield sr::New<WaitForEndOfFrame>();
            elapsed += Time::get_deltaTime();
        }
    }
    if (room && room->IsConnected())
    {
        if (GameCore::EventDispatcher* bus = EntryBus())
        {
            bus->AddPersistentListener(GameCore::EventKey(EventId::RoomLoginResult).Get(),
                                       GameCore::EventCallback::Bind<&AppRoot::OnRoomLoginResult>(this).Get());
            // In a game the user's seat matters as well. Listening from here on catches a seat
            // event that arrives ahead of the login answer.
            if (IsInGame())
                EntryListen<&AppRoot::OnSeatRestored>(EventId::UserSat, this);
        }
        co_return;
    }
    roomReconnectFailed = true;
    GameCore::Log("[room] [link] no room link after " + std::to_string(elapsed) + " s", kTableEntryTag);
    EntryNotice(kRoomReconnectFailedText);
    // Leaves the notice on screen for a while before the restart.
    co_yield sr::New<WaitForSeconds>(kRoomRetrySeconds);
    Restart();
    ResetRecovery();
}

// Takes the second step of the recovery, once the room has answered the login. At a table the
// recovery is then complete; in a game the user must also sit down again. A refusal, a link lost
// in the meantime or an event of another type leads to a restart.
void AppRoot::OnRoomLoginResult(sr::Ref<GameCore::GameEvent> event)
{
    // Serves one answer: it removes itself first, so later room logins, such as those of a table
    // entry, do not come through here.
    if (GameCore::EventDispatcher* bus = EntryBus())
        bus->RemovePersistentListener(GameCore::EventKey(EventId::RoomLoginResult).Get(),
                                      GameCore::EventCallback::Bind<&AppRoot::OnRoomLoginResult>(this).Get());
    const auto* result = sr::As<GameCore::ResultEventBase>(event.Get());
    const sr::Ref<RoomClient> room = RoomClient::PeekInstance();
    if (room && room->IsConnected() && result && result->Success)
    {
        roomReconnecting = roomReconnectFailed = false;
        if (!IsInGame())
        {
            EntryNotice(kRoomRecoveredText, kRoomLoginNoticeSeconds);
            return;
        }
        GameHall::TipPanel::ShowPersistent(sr::String::New(kReseatingText).Get());
        // Both possible answers are listened for before the request is sent.
        EntryListen<&AppRoot::OnSeatRestoreRefused>(EventId::RoomMessage, this);
        EntryListen<&AppRoot::OnSeatRestored>(EventId::UserSat, this);
        GameCore::Log("[room] [link] sitting down again at " + std::to_string(pendingTable) + "/" + std::to_string(pendingChair), kTableEntryTag);
        // Table and chair are sent as one byte each, so both must lie between 0 and 255. They are
        // the values EnterTableRoutine stored when it asked for the seat.
        room->SitDown(static_cast<uint8_t>(pendingTable), static_cast<uint8_t>(pendingChair));
        return;
    }
    EntryNotice(kRoomLoginRefusedText);
    Restart();
    ResetRecovery();
}

// A seat request is answered by one of two events, so the listeners for both come off together,
// whichever arrived.
void AppRoot::RemoveSeatRestoreListeners()
{
    EntryUnlisten<&AppRoot::OnSeatRestoreRefused>(EventId::RoomMessage, this);
    EntryUnlisten<&AppRoot::OnSeatRestored>(EventId::UserSat, this);
}

void AppRoot::OnSeatRestored(sr::Ref<GameCore::GameEvent> event)
{
    const auto* seat = sr::As<GameCore::UserSatEvent>(event.Get());
    // Seat events of other users arrive here as well and must not end the recovery.
    if (!seat || seat->UserId != EntryUserId())
        return;
    // A different seat is logged and accepted; the recovery goes on with it.
    if (seat->Chair != pendingChair || seat->TableId != pendingTable)
        GameCore::Log("seated elsewhere than the remembered " + std::to_string(pendingTable) + "/" + std::to_string(pendingChair), kTableEntryTag);
    const sr::Ref<IGameConnection> connection = GameSession::get_Instance()->get_Connection();
    // Without a game on screen or a session connection the normal game entry runs and loads the
    // scene. Otherwise the scene stays, and the code below sends Request2() on the existing
    // connection.
    if (!connection || !IsInGame())
    {
        EnterGame();
        return;
    }
    connection->Request2();
    EntryNotice(kSeatRestoredText);
    ResetRecovery();
    RemoveSeatRestoreListeners();
}

// The event is not looked at: while a seat is being restored, any room message counts as a
// refusal.
void AppRoot::OnSeatRestoreRefused(sr::Ref<GameCore::GameEvent>)
{
    EntryNotice(kSeatRestoreRefusedText);
    ResetRecovery();
    if (IsInGame())
        Restart();
    RemoveSeatRestoreListeners();
}

// The game entry.

void AppRoot::EnterGame()
{
    EntryNotice(kEnteringGameText);
    // The pause given here is spent inside the routine, between asking for the game's bundle and
    // loading its scene.
    StartCoroutine(EnterGameRoutine(kEnterGameSeconds));
}

sr::Enumerator AppRoot::EnterGameRoutine(float delay)
{
    GameCore::BundlePrefetcher::StopExisting();
    // Makes the room client the session's connection, which the seat recovery and
    // RoomReconnectRoutine read later.
    GameSession::get_Instance()->set_Connection(RoomClient::PeekInstance());
    const int32_t gameId = EntrySelectedGameId();
    // With no room selected the id is -1 and no bundle is asked for. The load is started without a
    // callback and is not awaited; it runs on during the pause below.
    if (gameId >= 0)
        GameCore::ResourceLoader::LoadBundle(GameCore::BundlePaths::GetBundlePathC(gameId), nullptr);
    co_yield sr::New<WaitForSeconds>(delay);
    LoadGameScene();
}

// Scenes are named after the game id in decimal, so game 302 loads the scene "302". A room has to
// be selected in the lobby by then, because the id comes from it.
void AppRoot::LoadGameScene()
{
    GameHall::TipPanel::Hide();
    const int32_t gameId = EntrySelectedGameId();
    const std::string scene = std::to_string(static_cast<uint32_t>(gameId));
    GameCore::Log("entering game " + std::to_string(gameId) + ": scene " + scene, kTableEntryTag);
    SceneLoader::LoadScene(sr::String::FromUtf8(scene).Get(), true);
}

// The way to a given table.

void AppRoot::EnterTable(uint32_t roomId, int32_t tableId, sr::Ref<sr::String> code)
{
    StartCoroutine(EnterTableRoutine(roomId, tableId, std::move(code)));
}

// These three events decide how an entry ends: a lost link or a refused login fails it, and the
// user update in the room makes it ready.
void AppRoot::AddRoomEntryListeners()
{
    EntryListen<&AppRoot::OnRoomEntryLinkChanged>(EventId::ConnectionClosed, this);
    EntryListen<&AppRoot::OnRoomEntryLogin>(EventId::RoomLoginResult, this);
    EntryListen<&AppRoot::OnRoomEntryReady>(EventId::RoomUserUpdated, this);
}

void AppRoot::RemoveRoomEntryListeners()
{
    EntryUnlisten<&AppRoot::OnRoomEntryLinkChanged>(EventId::ConnectionClosed, this);
    EntryUnlisten<&AppRoot::OnRoomEntryLogin>(EventId::RoomLoginResult, this);
    EntryUnlisten<&AppRoot::OnRoomEntryReady>(EventId::RoomUserUpdated, this);
}

// Listens for the two answers to a seat request: the user sits, or the room sends a message.
void AppRoot::AddSeatListeners()
{
    EntryListen<&AppRoot::OnSeatTaken>(EventId::UserSat, this);
    EntryListen<&AppRoot::OnSeatRefused>(EventId::RoomMessage, this);
}

void AppRoot::RemoveSeatListeners()
{
    EntryUnlisten<&AppRoot::OnSeatTaken>(EventId::UserSat, this);
    EntryUnlisten<&AppRoot::OnSeatRefused>(EventId::RoomMessage, this);
}

// Gets into the room first, by a login or a new connect, then asks for the first free chair. It
// ends with that request; OnSeatTaken or OnSeatRefused deals with the answer. The parameters are
// passed by value because the routine outlives the call that started it.
sr::Enumerator AppRoot::EnterTableRoutine(uint32_t roomId, int32_t tableId, sr::Ref<sr::String> code)
{
    const sr::Ref<GameCore::IRoomInfo> room = GameCore::RoomList::get_Instance()->GetRoom(static_cast<int32_t>(roomId));
    if (!room)
    {
        EntryNotice(kNoRoomText);
        co_return;
    }
    EntryBusyNotice(kEnteringTableText);
    GameCore::Log("entering table " + std::to_string(tableId) + " of room " + std::to_string(roomId) + " with code \"" + EntryUtf8(code) + "\"", kTableEntryTag);
    // Must be cleared before the listeners are added: a ready flag left from an earlier entry
    // would let the loop below end before this room has answered.
    roomEntryFailed = roomEntryReady = false;
    AddRoomEntryListeners();
    const sr::Ref<RoomClient> client = RoomClient::get_Instance();
    if (!client)
        co_return;
    // An open link to the wanted room just needs a new login. A link to another room is closed,
    // and the next check then opens one to the wanted room.
    if (client->IsConnected())
    {
        const sr::Ref<GameCore::IRoomInfo> current = client->get_Room();
        if (current && current->get_RoomId() == room->get_RoomId())
        {
            GameCore::Log("already in the room: logging in", kTableEntryTag);
            client->SendRoomLogin();
        }
        else
            client->Close();
    }
    // Tested again rather than joined with an else, so that it also covers the link just closed.
    // No frame passes in between, so Close() has to take effect on IsConnected() at once.
    if (!client->IsConnected())
    {
        GameCore::Log("connecting to room " + std::to_string(roomId), kTableEntryTag);
        client->SetRoomAndConnect(room);
    }
    // No time limit: the link and login listeners end the entry when either fails.
    while (!roomEntryReady)
    {
        if (roomEntryFailed)
        {
            RemoveRoomEntryListeners();
            co_return;
        }
        co_yield sr::New<WaitForEndOfFrame>();
    }
    // Has to come before any EnterGame(), which takes the game id from the selected room.
    EntrySelectRoom(room);
    RemoveRoomEntryListeners();
    bool found = false;
    const int32_t chairs = room->get_ChairCount();
    // Goes through the chairs from 0 upwards. With four chairs and others on 0 and 1, chair 2 is
    // asked for and the routine ends there.
    for (int32_t chair = 0; chair < chairs; ++chair)
    {
        const sr::Ref<GameCore::IUserInfo> seated = GameCore::UserList::get_Instance()->FindInTable(tableId, chair);
        // The user already has a seat here, perhaps from a game that was left, so the game is
        // entered without a seat request.
        if (seated && seated->get_UserId() == EntryUserId())
        {
            found = true;
            EnterGame();
            continue;
        }
        if (seated)
        {
            GameCore::Log("chair " + std::to_string(chair) + " is taken", kTableEntryTag);
            continue;
        }
        // Stored for the recovery, which asks for this seat again after a lost room link.
        pendingTable = tableId;
        pendingChair = chair;
        GameCore::Log("sitting down at " + std::to_string(tableId) + "/" + std::to_string(chair), kTableEntryTag);
        AddSeatListeners();
        client->SitDown(static_cast<uint8_t>(tableId), static_cast<uint8_t>(chair));
        co_return;
    }
    // Reached when no chair was free, which includes a room with a chair count of 0.
    if (!found)
        EntryNotice(kNoFreeChairText);
}

// Ends the entry instead of reconnecting. It just sets the flag; the waiting routine sees it when
// it next runs and removes the listeners itself.
void AppRoot::OnRoomEntryLinkChanged(sr::Ref<GameCore::GameEvent> event)
{
    const auto* link = sr::As<GameCore::ConnectionClosedEvent>(event.Get());
    if (!link || link->Kind != ClientKind::Room || link->Success)
        return;
    EntryNotice(kRoomLinkLostText);
    roomEntryFailed = true;
}

void AppRoot::OnRoomEntryLogin(sr::Ref<GameCore::GameEvent> event)
{
    const auto* result = sr::As<GameCore::ResultEventBase>(event.Get());
    // A successful login does not end the wait: the entry becomes ready with the user update that
    // OnRoomEntryReady listens for.
    if (!result || result->Success)
        return;
    MessageBox::ShowShared(result->Message.Get(), nullptr, nullptr, false);
    GameHall::TipPanel::Hide();
    roomEntryFailed = true;
}

void AppRoot::OnRoomEntryReady(sr::Ref<GameCore::GameEvent>)
{
    // Being ready outweighs a failure noted earlier in the same entry.
    roomEntryFailed = false;
    roomEntryReady = true;
}

void AppRoot::OnSeatTaken(sr::Ref<GameCore::GameEvent> event)
{
    const auto* seat = sr::As<GameCore::UserSatEvent>(event.Get());
    // Others sit down in the same room too, so the event counts just when it names the signed-in
    // user and the user list knows that user.
    if (!seat || !GameCore::UserList::get_Instance()->GetUser(seat->UserId) || seat->UserId != EntryUserId())
        return;
    GameHall::TipPanel::Hide();
    RemoveSeatListeners();
    EnterGame();
}

// The entry ends here without trying another chair. A missing or empty message is not shown, but
// the listeners come off either way.
void AppRoot::OnSeatRefused(sr::Ref<GameCore::GameEvent> event)
{
    const auto* refused = sr::As<GameCore::ResultEventBase>(event.Get());
    if (refused && refused->Message && refused->Message->Length() > 0)
        GameHall::TipPanel::Show(refused->Message.Get(), false, true, false, kNoticeSeconds);
    RemoveSeatListeners();
}

// Invitations and launch links.

void AppRoot::OnInvitation(sr::Ref<GameCore::GameEvent> event)
{
    // Other events under the same id are no invitations and stop here.
    const auto* invitation = sr::As<CutRoomFoundEvent>(event.Get());
    if (!invitation)
        return;
    pendingCode = invitation->Message;
    // Despite its name, the event's RoomId is used as a game id from here on: it goes to the game
    // catalog and the bundle paths. A value of 0 ends the handling.
    pendingGameId = invitation->RoomId;
    if (pendingGameId == 0)
        return;
    // With a code the hall must first be asked for the table. Without one the event itself carries
    // the room to join.
    if (!pendingCode || pendingCode->Length() == 0)
        StartCoroutine(JoinRoomRoutine(invitation->Room));
    else
        StartCoroutine(JoinPrivateTableRoutine());
}

// Handles an invitation the application was started with. It needs a game id of 0 or more and a
// code that is not empty; with anything less the start goes on normally and a line is logged.
void AppRoot::CheckLaunchInvite()
{
    const sr::Ref<AppRoot> root = get_Instance();
    int32_t gameId = -1;
    std::optional<std::u16string> code;
    GameCore::PlatformHelper::get_Instance().ReadLaunchInfo(gameId, code);
    if (root)
    {
        // Stored even when there is no invitation, so that no value from before stays behind.
        root->pendingGameId = gameId;
        root->pendingCode = code ? sr::String::New(*code) : nullptr;
    }
    if (root && gameId >= 0 && code && !code->empty())
    {
        root->StartCoroutine(root->JoinPrivateTableRoutine());
        return;
    }
    GameCore::Log("[launch] [invite] none", kTableEntryTag);
}

// Checks the game, fetches its bundles and sends the code to the hall. The hall's answer comes to
// OnPrivateTableJoined, which enters the table.
sr::Enumerator AppRoot::JoinPrivateTableRoutine()
{
    // Copied because the field may be overwritten by another invitation while this routine waits.
    const int32_t gameId = pendingGameId;
    EntryBusyNotice(kJoiningText);
    const sr::Ref<GameCore::IGameInfo> game = GameCore::GameCatalog::get_Instance()->FindGame(gameId);
    if (!game)
    {
        EntryNotice(kNoGameText);
        co_return;
    }
    if (!game->IsAvailable())
    {
        // For a game called X with id 12 the text ends in "X (12)"; a missing name leaves that
        // place empty.
        const std::u16string text = u"游戏暂未开放：" + std::u16string(game->get_Name() ? game->get_Name()->View() : std::u16string_view()) + u" (" +
                                    sr::Utf8ToUtf16(std::to_string(gameId)) + u")";
        GameHall::TipPanel::Show(sr::String::New(text).Get(), false, true, false, kNoticeSeconds);
        co_return;
    }
    GameCore::BundlePrefetcher::StopExisting();
    if (const sr::Ref<HallClient> hall = HallClient::PeekInstance())
        hall->RequestRoomList(game->get_KindId(), gameId);
    co_yield StartCoroutine(CheckGameBundlesRoutine(gameId));
    // An invitation from the launch can get this far before the lobby view exists. There is no
    // time limit on the wait.
    while (!HallView::get_Instance())
        co_yield sr::New<WaitForEndOfFrame>();
    EntryHideLuckyWheel();
    if (!bundlesOk)
    {
        EntryNotice(kBundlesFailedText);
        co_return;
    }
    // Added before the code is sent, so the answer cannot arrive unheard.
    EntryListen<&AppRoot::OnPrivateTableJoined>(EventId::HallResultPair, this);
    if (const sr::Ref<HallClient> hall = HallClient::PeekInstance())
        hall->SendNote(pendingCode ? std::u16string(pendingCode->View()) : std::u16string());
}

void AppRoot::OnPrivateTableJoined(sr::Ref<GameCore::GameEvent> event)
{
    // Other events under this id are ignored and leave the listener on, so the real answer can
    // still come.
    const auto* joined = sr::As<NoteResultEvent>(event.Get());
    if (!joined)
        return;
    // The first value is the room and the second the table: {12, 3} enters table 3 of room 12.
    // With fewer than two values the answer is handled like a refusal, and its text is shown if
    // there is one.
    if (joined->Flag && joined->Values.size() >= 2)
        EnterTable(static_cast<uint32_t>(joined->Values[0]), joined->Values[1], pendingCode);
    else if (joined->Text)
        GameHall::TipPanel::Show(joined->Text.Get(), false, true, false, kNoticeSeconds);
    EntryUnlisten<&AppRoot::OnPrivateTableJoined>(EventId::HallResultPair, this);
    // The entry just started holds its own reference to the code, so the field can be cleared
    // here.
    pendingGameId = -1;
    pendingCode = nullptr;
}

// Joins the room an invitation brought along, without asking the hall for a table. It ends in the
// table view, where the user is not yet seated.
sr::Enumerator AppRoot::JoinRoomRoutine(sr::Ref<GameCore::IRoomInfo> room)
{
    if (!room)
        co_return;
    EntryNotice(kJoiningRoomText);
    co_yield StartCoroutine(CheckGameBundlesRoutine(pendingGameId));
    if (!bundlesOk)
    {
        EntryNotice(kBundlesFailedText);
        co_return;
    }
    while (!HallView::get_Instance())
        co_yield sr::New<WaitForEndOfFrame>();
    EntryHideLuckyWheel();
    // Puts the room into the list, where EnterTableRoutine looks rooms up by id.
    GameCore::RoomList::get_Instance()->Update(room);
    EntrySelectRoom(room);
    if (const sr::Ref<RoomClient> client = RoomClient::get_Instance())
        client->SetRoomAndConnect(room);
    // A fixed wait between starting the connect and opening the table view; the state of the link
    // is not asked.
    co_yield sr::New<WaitForSeconds>(kJoinRoomWaitSeconds);
    if (const sr::Ref<HallView> view = HallView::get_Instance())
        view->LoadTableView();
}

// Makes sure that the game's bundles are present and up to date. A coroutine returns no value, so
// callers yield on it and then read bundlesOk.
sr::Enumerator AppRoot::CheckGameBundlesRoutine(int32_t gameId)
{
    GameSession* session = GameSession::get_Instance();
    // Nothing is downloaded when the bundles are there and need no update; both flags are set and
    // the caller goes on.
    if (session->CheckGameBundles(gameId) && !session->NeedsBundleUpdate(gameId))
    {
        bundlesChecked = bundlesOk = true;
        co_return;
    }
    // Must be reset before the download starts: if a callback sets the flags during DownloadList
    // itself, the loop below ends without waiting.
    bundlesChecked = bundlesOk = false;
    std::vector<std::string> names = {GameCore::BundlePaths::GetBundlePathC(gameId), GameCore::BundlePaths::GetBundlePath(gameId),
                                      GameCore::BundlePaths::GetBundlePathB(gameId)};
    for (std::string& name : GameCore::BundleLoader::get_Instance().GetGameBundles(gameId))
        names.push_back(std::move(name));
    // The queue is created once and used again for later games; its error and completion callbacks
    // are set anew for each list.
    if (!downloadQueue)
        downloadQueue = GameCore::GameBundleDownloader::Create();
    // The callbacks hold a plain pointer and do not keep the root alive. RemoveTableEntryListeners
    // disposes of the queue for the same root.
    AppRoot* self = this;
    downloadQueue->OnError = [self](const std::string& text) { self->OnGameBundlesFailed(text); };
    downloadQueue->DownloadList(names, [self] { self->OnGameBundlesReady(); });
    // No time limit: the queue ends with its completion or its error.
    while (!bundlesChecked)
        co_yield sr::New<WaitForFixedUpdate>();
}

void AppRoot::OnGameBundlesReady()
{
    // The result is written before bundlesChecked, the flag that ends the waiting loop.
    // OnGameBundlesFailed keeps the same order.
    bundlesOk = true;
    bundlesChecked = true;
    GameCore::Log("the game's bundles are ready", kTableEntryTag);
}

void AppRoot::OnGameBundlesFailed(const std::string& text)
{
    // Ends the wait like a success does; the difference shows in bundlesOk, on which the joining
    // routines give up with a notice.
    bundlesOk = false;
    bundlesChecked = true;
    GameCore::Log("[bundles] [failed] " + text, kTableEntryTag);
}

void AppRoot::SendPendingNumber()
{
    const int32_t number = GameCore::CurrentUser::get_Instance()->get_LoginValue();
    GameCore::Log("pending number " + std::to_string(number), kTableEntryTag);
    // A login value of 0 or less means there is nothing to send. Without a hall client the request
    // is dropped, though the number has been logged.
    if (number > 0)
        if (const sr::Ref<HallClient> hall = HallClient::PeekInstance())
            hall->RequestCutRoom(number);
}
} // namespace GameHall::UI
