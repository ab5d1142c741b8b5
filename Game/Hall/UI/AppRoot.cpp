/*
 * Runs the application's state, the exit dialog, the ways out of a screen and the recovery of a
 * lost hall link. `Start` binds the dialog's buttons and puts persistent listeners on the event
 * bus; from then on button clicks, platform callbacks and bus events drive the rest. The state and
 * the quit flags are static, so views read them without an instance, while the dialog and recovery
 * flags belong to the root. Recovery is split between `ReloginRoutine`, which waits frame by
 * frame, and the bus handlers, which set the flags it polls. Leaving a room works the same way in
 * a coroutine, because the server needs time before the link closes.
 */
#include "Game/Hall/UI/AppRoot.h"

#include <chrono>
#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Data/GameBase.h"
#include "Game/Core/Data/GameCatalog.h"
#include "Game/Core/Data/RoomList.h"
#include "Game/Core/Data/UserList.h"
#include "Game/Core/Events/CoreEvents.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Core/Events/EventId.h"
#include "Game/Hall/Protocol/DirectRoomClient.h"
#include "Game/Hall/Protocol/HallClient.h"
#include "Game/Hall/Protocol/HallNetwork.h"
#include "Game/Hall/Protocol/RoomClient.h"
#include "Game/Hall/Services/AppRoot.h"
#include "Game/Hall/Services/GameSession.h"
#include "Game/Hall/Services/HallServices.h"
#include "Game/Hall/UI/CountdownText.h"
#include "Game/Hall/UI/HallClocks.h"
#include "Game/Hall/UI/HallUiNames.h"
#include "Game/Hall/UI/Loading/SceneLoader.h"
#include "Game/Hall/UI/MessageBox.h"
#include "Game/Hall/UI/UiUtil.h"
#include "Game/Platform/Log/LogWriter.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Game/Platform/Threads/ThreadManager.h"
#include "Host/Tween/Tween.h"
#include "ScriptAPI/Application.h"
#include "ScriptAPI/Core/Services.h"
#include "UI/Controls/Button.h"

namespace GameHall::UI
{
using namespace KolviEngine;
using GameCore::EventId;

namespace
{
constexpr const char* kAppRootTag = "AppRoot";
constexpr const char16_t* kReturnToLobbyText = u"您已离开游戏，请返回大厅";
constexpr const char16_t* kKickedText = u"您已被请出游戏，请返回大厅";
// The hall link's recovery.
constexpr const char* kLinkTag = "[hall] [link]";
constexpr const char16_t* kNoAddressText = u"无法连接服务器，请检查网络后重新进入游戏";
constexpr const char16_t* kReconnectingText = u"网络连接已断开，正在重新连接…";
constexpr const char16_t* kWaitingHallText = u"正在等待大厅响应…";
constexpr const char16_t* kReloggingText = u"正在重新登录…";
constexpr const char16_t* kReloadingListText = u"正在重新获取游戏列表…";
constexpr const char16_t* kRecoveredText = u"已重新连接大厅";
constexpr const char16_t* kRecoveryFailedText = u"重新连接失败，游戏即将退出";
constexpr const char16_t* kReloginRefusedInGameText = u"重新登录失败，正在返回大厅";
constexpr const char16_t* kReloginRefusedText = u"重新登录失败，请重新登录";

// The slot is built on the first call, so it does not depend on the order in which static objects
// of different source files are initialised. `Awake` fills it and `OnDestroy` empties it.
sr::StaticRef<AppRoot>& LiveAppRoot()
{
    static sr::StaticRef<AppRoot> root;
    return root;
}

const char* StateName(AppState state)
{
    switch (state)
    {
    case AppState::None: return "None";
    case AppState::Login: return "Login";
    case AppState::LobbyHome: return "LobbyHome";
    case AppState::LobbyRoom: return "LobbyRoom";
    case AppState::LobbyTable: return "LobbyTable";
    case AppState::LobbyMatch: return "LobbyMatch";
    case AppState::InGame: return "InGame";
    }
    // Reached only by a value outside the enumerators, such as 7 cast to `AppState`. The switch
    // has no default, so a compiler can warn when a new state is not named here.
    return "?";
}

// One second is 10,000,000 of these ticks, which is the divisor `OnApplicationPause` uses. Only
// the difference of two readings is used here.
int64_t LocalTicks()
{
    // Ticks of 100 ns, as the local clock counts them.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(HallClocks::Local().time_since_epoch()).count() / 100;
}

// The connection's own client when it is the room client, else the direct one: both release
// through their class.
void ReleaseRoomClients()
{
    // The two tests are independent: outside hall mode both clients are released if both exist.
    // Each is looked for first, so nothing is disposed of that is not there.
    if (RoomClient::PeekInstance())
        RoomClient::DisposeInstance();
    if (!GameSession::HallMode && DirectRoomClient::HasInstance())
        DirectRoomClient::DisposeInstance();
}

// The hall interface's way back to the lobby, which the games reach through the core's services.
void RestartOnLiveRoot()
{
    // With no live root the request is dropped, so a game may ask for the lobby while the root is
    // going away.
    if (const sr::Ref<AppRoot> root = AppRoot::get_Instance())
        root->Restart();
}
} // namespace

KV_REFLECT(AppRoot, kUiNamespace, "AppRoot", GameCore::kGameAssembly)
{
    KV_F(pendingChair);
    KV_F(pendingTable);
    KV_F(dialogAnimating);
    KV_F(dialogShown);
    KV_F(inGamePanel);
    KV_F(lobbyPanel);
    KV_F(pauseTicks);
    KV_F(pauseThreshold);
    KV_F(pendingGameId);
    KV_F(userStatusHandler);
    KV_F(leaveGameHandler);
    KV_F(hallLinkHandler);
    KV_F(relogging);
    KV_F(reloginGaveUp);
    KV_F(loginSucceeded);
    KV_F(loginFailed);
    KV_F(loginAttempts);
    KV_F(gameListReceived);
    KV_F(roomReconnecting);
    KV_F(roomReconnectFailed);
    KV_F(pendingCode);
    KV_F(roomEntryFailed);
    KV_F(roomEntryReady);
    KV_F(roomLinkHandler);
    KV_F(invitationHandler);
    KV_M(Awake);
    KV_M(Start);
    KV_M(Update);
    KV_M(OnDestroy);
    KV_M(OnApplicationQuit);
    KV_M(OnApplicationPause);
    KV_M(OnClickClose);
    KV_M(QuitGame);
    KV_M(Restart);
    KV_M(BackToLogin);
    KV_M(AskReturnToLobby);
    KV_M(OnUserStatus);
    KV_M(OnResumedInGame);
    KV_M(OnDialogShown);
    KV_M(OnHallLinkChanged);
    KV_M(StartRelogin);
    KV_M(OnLoginResult);
    KV_M(OnGameListReady);
    KV_M(ResetRecovery);
    KV_M(OnRoomLinkChanged);
    KV_M(StartRoomReconnect);
    KV_M(OnRoomLoginResult);
    KV_M(OnSeatRestored);
    KV_M(OnSeatRestoreRefused);
    KV_M(EnterGame);
    KV_M(OnInvitation);
    KV_M(OnPrivateTableJoined);
    KV_M(OnRoomEntryLinkChanged);
    KV_M(OnRoomEntryLogin);
    KV_M(OnRoomEntryReady);
    KV_M(OnSeatTaken);
    KV_M(OnSeatRefused);
}

AppRoot::AppRoot() = default;

sr::Ref<AppRoot> AppRoot::get_Instance()
{
    // A reference that is set but fails `IsTruthy` is reported as null too, so callers need only
    // one null test.
    AppRoot* root = LiveAppRoot().Get();
    return Object::IsTruthy(root) ? sr::Ref<AppRoot>(root) : nullptr;
}

// The old state is saved before it is overwritten. Setting the same state twice loses the history:
// after LobbyHome, Login the previous state is LobbyHome, and a second Login makes it Login.
void AppRoot::SetState(AppState state)
{
    s_PreviousState = s_State;
    s_State = state;
    GameCore::Log(std::string("application state: ") + StateName(state), kAppRootTag);
}

// True only for a direct step from the home, room or table view to the login screen. LobbyMatch to
// Login and InGame to Login give false. `OnHallLinkChanged` uses it to leave the login screen
// without an automatic relogin.
bool AppRoot::IsBackFromLobby()
{
    return s_State == AppState::Login &&
           (s_PreviousState == AppState::LobbyHome || s_PreviousState == AppState::LobbyRoom ||
            s_PreviousState == AppState::LobbyTable);
}

// Resets the static flags only; the live root's slot and the fields of a root instance stay as
// they are.
void AppRoot::ResetForTests()
{
    s_State = s_PreviousState = AppState::None;
    s_Closed = false;
    s_QuitChosen = false;
    GameHall::AppRoot::SetQuitting(false);
}

void AppRoot::Awake()
{
    // The root that awakes last takes the slot, and the hall interface's callbacks are installed
    // with it.
    LiveAppRoot() = sr::Ref<AppRoot>(this);
    HallInterface::InstallLive({&RestartOnLiveRoot, &CountdownText::StartOn});
}

void AppRoot::OnDestroy()
{
    // Only the root that holds the slot clears it. An older root destroyed after a newer one has
    // awakened must not take away the newer one's slot and callbacks.
    if (LiveAppRoot().Get() == this)
    {
        LiveAppRoot() = nullptr;
        HallInterface::InstallLive({});
    }
    if (!GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Exists())
        return;
    const sr::Ref<GameCore::EventDispatcher> bus = GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::get_Instance();
    bus->RemovePersistentListener(GameCore::EventKey(EventId::UserStood).Get(), userStatusHandler.Get());
    bus->RemovePersistentListener(GameCore::EventKey(EventId::LeaveGame).Get(), leaveGameHandler.Get());
    bus->RemovePersistentListener(GameCore::EventKey(EventId::ConnectionClosed).Get(), hallLinkHandler.Get());
    // These two were added as plain listeners during a relogin and no callback object was kept.
    // The removal binds a new one, so it relies on the bus matching callbacks by target and
    // method.
    bus->RemoveListener(GameCore::EventKey(EventId::LoginResult).Get(), GameCore::EventCallback::Bind<&AppRoot::OnLoginResult>(this).Get());
    bus->RemoveListener(GameCore::EventKey(EventId::GameListReady).Get(), GameCore::EventCallback::Bind<&AppRoot::OnGameListReady>(this).Get());
    RemoveTableEntryListeners();
}

void AppRoot::Start()
{
    // The binding also finds the two panels that `ShowExitDialog` switches. Hiding comes next, so
    // the dialog starts at scale zero whatever scale the scene gave it.
    BindDialogButtons();
    HideExitDialog();
    // Persistent listeners: they outlive the bus's clearing at every scene change.
    const sr::Ref<GameCore::EventDispatcher> bus = GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::get_Instance();
    // Without a bus the dialog and its buttons still work, but nothing reacts to a dropped link or
    // a lost seat.
    if (!bus)
        return;
    userStatusHandler = GameCore::EventCallback::Bind<&AppRoot::OnUserStatus>(this);
    leaveGameHandler = GameCore::EventCallback::Bind<&AppRoot::AskReturnToLobby>(this);
    bus->AddPersistentListener(GameCore::EventKey(EventId::UserStood).Get(), userStatusHandler.Get());
    bus->AddPersistentListener(GameCore::EventKey(EventId::LeaveGame).Get(), leaveGameHandler.Get());
    hallLinkHandler = GameCore::EventCallback::Bind<&AppRoot::OnHallLinkChanged>(this);
    bus->AddPersistentListener(GameCore::EventKey(EventId::ConnectionClosed).Get(), hallLinkHandler.Get());
    AddTableEntryListeners();
}

// A missing parent, path or button component leaves that button unbound and does not stop the
// others. The null test on the parent is what lets `BindDialogButtons` pass a panel that was not
// found.
void AppRoot::BindButton(Transform* parent, const char* path, sr::Ref<EngineAction<>> action)
{
    if (!parent)
        return;
    const sr::Ref<Transform> found = TransformUtil::FindRequired(parent, path, kAppRootTag);
    if (!found)
        return;
    if (const sr::Ref<KolviEngine::UI::Button> button = found->GetComponent<KolviEngine::UI::Button>())
        button->get_onClick()->AddListener(action);
}

// Both panels use the same button names, so each lookup starts from its own panel. The switch
// button differs by panel: in a game it runs `Restart`, in the lobby `BackToLogin`.
void AppRoot::BindDialogButtons()
{
    Transform* own = get_transform().Get();
    BindButton(own, Names::kExitCloseButton, EngineAction<>::Bind<&AppRoot::OnClickClose>(this));
    inGamePanel = TransformUtil::FindRequired(own, Names::kExitInGamePanel, kAppRootTag);
    BindButton(inGamePanel.Get(), Names::kExitQuitButton, EngineAction<>::Bind<&AppRoot::QuitGame>(this));
    BindButton(inGamePanel.Get(), Names::kExitContinueButton, EngineAction<>::Bind<&AppRoot::OnClickClose>(this));
    BindButton(inGamePanel.Get(), Names::kExitSwitchButton, EngineAction<>::Bind<&AppRoot::Restart>(this));
    lobbyPanel = TransformUtil::FindRequired(own, Names::kExitLobbyPanel, kAppRootTag);
    BindButton(lobbyPanel.Get(), Names::kExitQuitButton, EngineAction<>::Bind<&AppRoot::QuitGame>(this));
    BindButton(lobbyPanel.Get(), Names::kExitSwitchButton, EngineAction<>::Bind<&AppRoot::BackToLogin>(this));
    BindButton(lobbyPanel.Get(), Names::kExitContinueButton, EngineAction<>::Bind<&AppRoot::OnClickClose>(this));
}

void AppRoot::ShowExitDialog()
{
    // A second quit request while the dialog is open changes nothing. The panel is therefore
    // chosen once, from the state at the moment of opening.
    if (dialogShown)
        return;
    dialogShown = true;
    GameCore::Log("exit dialog shown", kAppRootTag);
    const bool inGame = IsInGame();
    if (inGamePanel)
        inGamePanel->get_gameObject()->SetActive(inGame);
    if (lobbyPanel)
        lobbyPanel->get_gameObject()->SetActive(!inGame);
    // Set before the tween starts, so that its completion in `OnDialogShown` is the last write.
    // Until then closing, quitting and going back to login from the dialog are ignored.
    dialogAnimating = true;
    Tweening::DOScale(get_transform().Get(), 1, kDialogSeconds)
        ->SetEase(Tweening::Ease::OutElastic)
        ->OnComplete(Tweening::TweenCallback::Bind<&AppRoot::OnDialogShown>(this));
}

void AppRoot::OnDialogShown()
{
    dialogAnimating = false;
}

void AppRoot::HideExitDialog()
{
    // Refused while the opening tween runs, since the tween would go on scaling up what is set to
    // zero here.
    if (dialogAnimating)
        return;
    // Hiding the dialog also withdraws the quit: with both flags cleared, the next platform quit
    // asks the player again.
    GameHall::AppRoot::SetQuitting(false);
    s_QuitChosen = false;
    dialogShown = false;
    get_transform()->set_localScale(Vector3::get_zero());
}

void AppRoot::OnClickClose()
{
    if (!dialogAnimating)
        HideExitDialog();
}

// Ends in one of two ways: the quit goes through by `QuitGame`, or it is cancelled and the dialog
// is shown. For example, a platform quit in LobbyHome that is neither forced nor chosen is held,
// and the same one in Login passes.
void AppRoot::OnApplicationQuit()
{
    GameCore::Log("the platform asks to quit", kAppRootTag);
    // The quitting flag alone does not say the player chose to quit: the behaviour singletons set
    // it when the same quit message reaches them first.
    if (s_QuitChosen)
    {
        QuitGame();
        return;
    }
    // Not held on the login screen, nor when the shell terminates (a closed window): no dialog
    // could keep the process, which ends, but the clients, the threads and the log still go once.
    if (s_State == AppState::Login || Application::get_isQuitForced())
    {
        QuitGame();
        return;
    }
    Application::CancelQuit();
    // The process goes on: the services may be made again.
    GameHall::AppRoot::SetQuitting(false);
    GameCore::Log("quit held; asking the player", kAppRootTag);
    ShowExitDialog();
}

void AppRoot::QuitGame()
{
    if (dialogAnimating)
        return;
    GameCore::Log("[quit] [game] the player quits", kAppRootTag);
    // Both flags are set before `Application::Quit`, so a quit message that follows from it finds
    // the choice made and does not open the dialog.
    GameHall::AppRoot::SetQuitting(true);
    s_QuitChosen = true;
    // The release below runs once. A later call only sets the flags again and returns.
    if (s_Closed)
        return;
    // The clients go first, while the threads still run, and the log closes last so that the
    // earlier steps can still write to it.
    ReleaseRoomClients();
    if (HallClient::PeekInstance())
        HallClient::DestroyInstance();
    Application::Quit();
    GamePlatform::ThreadUtil::AbortAllThreads();
    s_Closed = true;
    GamePlatform::LogWriter::GetInstance().Close();
}

void AppRoot::Restart()
{
    HideExitDialog();
    // Must come before `LeaveRoomRoutine` is started below, or it would stop that routine as well.
    StopAllCoroutines();
    if (!GameSession::HallMode)
    {
        // A game on its own connection has no hall to return to.
        QuitGame();
        return;
    }
    // The routine may still be waiting for the server when the lobby scene loads. It can finish
    // because the root outlives the scene change.
    StartCoroutine(LeaveRoomRoutine());
    SceneLoader::LoadScene(sr::String::FromUtf8(SceneLoader::kLobbyScene).Get(), false);
}

void AppRoot::Update()
{
    PumpHallClients();
}

// Leaves the room without the rest of `Restart`: other coroutines keep running and no scene is
// loaded.
void AppRoot::StartLeaveRoom()
{
    StartCoroutine(LeaveRoomRoutine());
}

void AppRoot::CleanupRoom()
{
    if (GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Exists())
    {
        const sr::Ref<GameCore::EventDispatcher> bus = GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::get_Instance();
        // Listeners and queued events go before the game closes, so that nothing its exit raises
        // reaches a listener of the old scene. Any plain listener is dropped here, the root's own
        // included; the persistent ones stay.
        bus->ClearListeners();
        bus->ClearQueue();
    }
    CloseAttachedGame();
    GameCore::RoomList::get_Instance()->Clear();
    GameCore::UserList::get_Instance()->Clear();
}

void AppRoot::CloseAttachedGame()
{
    const sr::Ref<IGameConnection> connection = GameSession::get_Instance()->get_Connection();
    if (!connection)
        return;
    // Held while it closes: its exit lets go of the room's and its own shared reference.
    if (const sr::Ref<GameCore::IGameHandler> game(connection->GetGame()); game)
    {
        GameCore::Log("closing the attached game", kAppRootTag);
        game->CloseGame();
    }
    else
        GameCore::Log("no game attached", kAppRootTag);
    // Runs whether or not a game was attached, and after `CloseGame`, so the game still has its
    // connection during its exit.
    connection->DetachGame();
}

sr::Enumerator AppRoot::LeaveRoomRoutine()
{
    // Taken before the cleanup and held across the wait, so the link closed at the end is the one
    // that was left, even if the session has another connection by then.
    const sr::Ref<IGameConnection> connection = GameSession::get_Instance()->get_Connection();
    CleanupRoom();
    // The lists and listeners are already cleared at this point, so leaving without a connection
    // still cleans up.
    if (!connection)
        co_return;
    if (!connection->CanCloseAtOnce())
    {
        // Stand up, leave, and give the server the time to answer before the link goes.
        connection->Request0();
        connection->Request1();
        co_yield sr::New<WaitForSeconds>(kLeaveWaitSeconds);
    }
    connection->Close();
}

// Runs on a worker and uses no member of the root. The old link closes before the lists are
// cleared, and the new one opens after that, so the new session starts from empty lists. Without a
// hall client only the room clients and the lists are dealt with.
void AppRoot::ReconnectHall()
{
    ReleaseRoomClients();
    const sr::Ref<HallClient> hall = HallClient::PeekInstance();
    if (hall)
        hall->Close();
    GameCore::TableStates::get_Instance()->Clear();
    GameCore::RoomList::get_Instance()->Clear();
    GameCore::UserList::get_Instance()->Clear();
    if (hall)
        hall->Connect();
}

void AppRoot::BackToLogin()
{
    if (dialogAnimating)
        return;
    // The lambda captures nothing, so the thread does not depend on the root staying alive.
    GamePlatform::ThreadUtil::StartThread([] { ReconnectHall(); }, GamePlatform::ThreadPriority::Normal, true);
    Application::LoadLevel(sr::String::FromUtf8(SceneLoader::kStartScene).Get());
    HideExitDialog();
}

void AppRoot::AskReturnToLobby(sr::Ref<GameCore::GameEvent>)
{
    if (dialogAnimating)
        return;
    GameCore::Log("asked to return to the lobby", kAppRootTag);
    HideExitDialog();
    // The box calls back later, so the callback holds a reference to the root and not a bare
    // `this`.
    const sr::Ref<AppRoot> self(this);
    MessageBox::ShowShared(sr::String::New(kReturnToLobbyText).Get(), [self] { self->Restart(); }, nullptr, false);
}

// Shows the notice only when the player's own seat was lost in a game over a room link that is
// still up. With the player's id 5, an event for user 7 is ignored. A dropped link is not treated
// as being removed from the game.
void AppRoot::OnUserStatus(sr::Ref<GameCore::GameEvent> event)
{
    const auto* stood = sr::As<GameCore::UserStoodEvent>(event.Get());
    if (!stood || !IsInGame())
        return;
    const sr::Ref<GameCore::IUserInfo> me = GameCore::CurrentUser::get_Instance()->get_UserData();
    if (!me || me->get_UserId() != stood->UserId)
        return;
    const sr::Ref<RoomClient> room = RoomClient::PeekInstance();
    if (!room || !room->IsConnected())
        return;
    GameCore::IGameHandler* game = room->GetGame();
    // A game that deals with its own player standing up shows its own result. With no game
    // attached the notice is shown.
    if (game && game->HandlesSelfStandUp())
        return;
    const sr::Ref<AppRoot> self(this);
    MessageBox::ShowShared(sr::String::New(kKickedText).Get(), [self] { self->Restart(); }, nullptr, true);
}

void AppRoot::OnApplicationPause(bool paused)
{
    GameCore::Log(std::string("application paused: ") + (paused ? "true" : "false"), kAppRootTag);
    if (paused)
    {
        pauseTicks = LocalTicks();
        return;
    }
    // Whole seconds, rounded down: 35,000,000 ticks give 3, which reaches the default threshold of
    // 2, while 19,999,999 give 1 and end the method. A clock set back gives a negative value,
    // which counts as short.
    const int64_t elapsed = (LocalTicks() - pauseTicks) / 10'000'000;
    GameCore::Log("resumed after " + std::to_string(elapsed) + " s", kAppRootTag);
    if (elapsed < pauseThreshold || !IsInGame())
        return;
    // Events queued before or during the pause are delivered while the link is still open, before
    // it is closed below.
    if (GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Exists())
        GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::get_Instance()->DispatchAll();
    if (const sr::Ref<IGameConnection> connection = GameSession::get_Instance()->get_Connection())
        if (connection->IsConnected())
        {
            GameCore::Log("closing the room link after a long pause", kAppRootTag);
            connection->Close();
        }
    // The call is made by name, so `kResumeMethod` has to match the method's spelling; renaming
    // one means changing both.
    Invoke(sr::String::FromUtf8(kResumeMethod).Get(), kResumeCallSeconds);
}

void AppRoot::OnResumedInGame()
{
    GameCore::Log("resumed in a game", kAppRootTag);
}

// The hall link's supervision.

void AppRoot::OnHallLinkChanged(sr::Ref<GameCore::GameEvent> event)
{
    const auto* link = sr::As<GameCore::ConnectionClosedEvent>(event.Get());
    if (!link || link->Kind != ClientKind::Hall || link->Success)
        return;
    // Done before the state tests below, so a drop during a game is recorded too and a later
    // `StartRelogin` does not take the old login for a valid one.
    GameCore::CurrentUser::get_Instance()->set_LoggedIn(false);
    const sr::Ref<HallClient> hall = HallClient::PeekInstance();
    if (hall)
        hall->ClearReady();
    GameCore::Log(std::string(kLinkTag) + " the hall link is down", kAppRootTag);
    // While a relogin runs, its own loop handles a further drop; starting from here again would
    // put two routines on the same flags.
    if (IsInGame() || IsInTableView() || relogging)
        return;
    if (hall && hall->get_HasServer())
    {
        if (IsBackFromLobby())
        {
            GameCore::Log("back on the login screen: no relogin", kAppRootTag);
            return;
        }
        // After a recovery has given up, another drop does not start one by itself. A direct call
        // of `StartRelogin` still can, and it clears the flag.
        if (reloginGaveUp)
            return;
        StartRelogin();
        return;
    }
    GameHall::TipPanel::Hide();
    const sr::Ref<AppRoot> self(this);
    MessageBox::ShowShared(sr::String::New(kNoAddressText).Get(), [self] { self->QuitGame(); }, nullptr, true);
}

void AppRoot::StartRelogin()
{
    const sr::Ref<HallClient> hall = HallClient::PeekInstance();
    // Both parts are needed: a link that is up with the user logged out still goes through the
    // routine, which then skips the connecting and only logs in.
    if (hall && hall->IsConnected() && GameCore::CurrentUser::get_Instance()->get_LoggedIn())
    {
        GameCore::Log("the hall login is intact: no relogin", kAppRootTag);
        return;
    }
    if (relogging)
        return;
    reloginGaveUp = false;
    StartCoroutine(ReloginRoutine());
}

// Used for the first logon of a recovery and for each repeat after a refusal. Without a user
// record or hall client nothing is sent, and the waiting routine runs to its limit.
void AppRoot::SendSavedLogin()
{
    GameHall::TipPanel::ShowPersistent(sr::String::New(kReloggingText).Get());
    const sr::Ref<GameCore::IUserInfo> user = GameCore::CurrentUser::get_Instance()->get_UserData();
    const sr::Ref<HallClient> hall = HallClient::PeekInstance();
    if (!user || !hall)
        return;
    // A null string becomes an empty one, so the logon call gets a valid text in both places.
    const auto text = [](const sr::Ref<sr::String>& value) { return value ? std::u16string(value->View()) : std::u16string(); };
    hall->SendLogon(text(user->get_AccountName()), text(user->get_Credential()));
}

void AppRoot::FailRelogin(const char* text, float elapsed)
{
    GameCore::Log(std::string(text) + std::to_string(elapsed), kAppRootTag);
    // In a game the failure is only logged, so losing the hall does not end a game in progress.
    if (IsInGame())
        return;
    GameHall::TipPanel::Show(sr::String::New(kRecoveryFailedText).Get(), false, true, false, kNoticeSeconds);
    QuitGame();
}

// Goes through four waits: link up, hall ready, logon answered, game list received. They share one
// budget: 12 s for the link and 5 s for readiness leave 13 of the 30 s for the other two.
sr::Enumerator AppRoot::ReloginRoutine()
{
    GameCore::Log(std::string(kLinkTag) + " relogin starts", kAppRootTag);
    float elapsed = 0;
    relogging = true;
    // Only the frames waited count; the pauses between connects do not.
    const auto frame = [] { return sr::New<WaitForEndOfFrame>(); };
    for (;;)
    {
        // Looked up again on each pass, because the client may have been destroyed while the
        // routine was suspended.
        const sr::Ref<HallClient> hall = HallClient::PeekInstance();
        if (elapsed >= kRecoverySeconds || !hall)
        {
            reloginGaveUp = true;
            FailRelogin("the hall did not come back after ", elapsed);
            co_return;
        }
        if (hall->IsConnected())
            break;
        GameHall::TipPanel::ShowPersistent(sr::String::New(kReconnectingText).Get());
        while (hall->IsConnecting() && elapsed < kRecoverySeconds)
        {
            co_yield frame();
            elapsed += Time::get_deltaTime();
        }
        // If the wait above ended on the limit, the client is still connecting: no second connect
        // is made and the next pass gives up.
        if (!hall->IsConnecting() && !hall->IsConnected())
        {
            // Not added to `elapsed`, so with three such pauses a full 30 s of waited frames takes
            // about 36 s.
            co_yield sr::New<WaitForSeconds>(kReconnectPauseSeconds);
            hall->Connect();
        }
    }
    // Not null here: the loop is left only with a connected client, and there is no suspension
    // between that test and this line.
    sr::Ref<HallClient> hall = HallClient::PeekInstance();
    if (hall->IsConnected() && !hall->IsReady())
    {
        GameHall::TipPanel::ShowPersistent(sr::String::New(kWaitingHallText).Get());
        while (hall->IsConnected() && !hall->IsReady() && elapsed < kRecoverySeconds)
        {
            co_yield frame();
            elapsed += Time::get_deltaTime();
        }
        if (elapsed >= kRecoverySeconds)
        {
            reloginGaveUp = true;
            FailRelogin("the hall did not accept the link after ", elapsed);
            co_return;
        }
    }
    GameCore::CurrentUser* current = GameCore::CurrentUser::get_Instance();
    // Without a signed-in record there is nothing to log in with: the login screen signs in.
    if (hall->IsConnected() && hall->IsReady() && !current->get_LoggedIn() && current->get_UserData() && elapsed < kRecoverySeconds)
    {
        // Cleared before the logon is sent, so a result left from an earlier recovery cannot end
        // the wait. `gameListReceived` is cleared later, by `OnLoginResult`.
        loginSucceeded = loginFailed = false;
        loginAttempts = 0;
        // Registered before the logon goes out, so that the answer cannot arrive unheard.
        if (const sr::Ref<GameCore::EventDispatcher> bus = GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::get_Instance())
            bus->AddListener(GameCore::EventKey(EventId::LoginResult).Get(), GameCore::EventCallback::Bind<&AppRoot::OnLoginResult>(this).Get());
        SendSavedLogin();
        // A refusal does not end this wait by itself, since `OnLoginResult` answers it by sending
        // the logon again.
        while (!loginSucceeded && !loginFailed && elapsed < kRecoverySeconds)
        {
            co_yield frame();
            elapsed += Time::get_deltaTime();
        }
        if (elapsed >= kRecoverySeconds)
        {
            // A refusal that arrives after this finds the flag set, and `OnLoginResult` then
            // leaves the recovery instead of sending again.
            reloginGaveUp = true;
            relogging = false;
            FailRelogin("the hall did not answer the relogin after ", elapsed);
            co_return;
        }
        while (loginSucceeded && !gameListReceived && elapsed < kRecoverySeconds)
        {
            co_yield frame();
            elapsed += Time::get_deltaTime();
        }
        if (elapsed >= kRecoverySeconds)
        {
            reloginGaveUp = true;
            relogging = false;
            FailRelogin("the game list did not come after ", elapsed);
            co_return;
        }
    }
    relogging = false;
    GameCore::Log(std::string(kLinkTag) + " relogin done", kAppRootTag);
}

// An event of another type counts as a refusal. Success moves on to the game list, a refusal
// repeats the logon while the recovery still runs, and a refusal after it gave up leads out of the
// current screen.
void AppRoot::OnLoginResult(sr::Ref<GameCore::GameEvent> event)
{
    const auto* result = sr::As<GameCore::ResultEventBase>(event.Get());
    const bool ok = result && result->Success;
    GameCore::Log(std::string("relogin answer: ") + (ok ? "true" : "false"), kAppRootTag);
    const sr::Ref<GameCore::EventDispatcher> bus = GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::get_Instance();
    if (ok)
    {
        loginSucceeded = true;
        loginFailed = false;
        GameHall::TipPanel::ShowPersistent(sr::String::New(kReloadingListText).Get());
        // The flag is cleared and the listener added before the list is requested, so
        // `ReloginRoutine` waits for this answer and not for an older list.
        gameListReceived = false;
        if (bus)
        {
            bus->AddListener(GameCore::EventKey(EventId::GameListReady).Get(), GameCore::EventCallback::Bind<&AppRoot::OnGameListReady>(this).Get());
            bus->RemoveListener(GameCore::EventKey(EventId::LoginResult).Get(), GameCore::EventCallback::Bind<&AppRoot::OnLoginResult>(this).Get());
        }
        if (const sr::Ref<HallClient> hall = HallClient::PeekInstance())
            hall->RequestGameList();
        return;
    }
    ++loginAttempts;
    if (!reloginGaveUp)
    {
        SendSavedLogin();
        return;
    }
    if (bus)
        bus->RemoveListener(GameCore::EventKey(EventId::LoginResult).Get(), GameCore::EventCallback::Bind<&AppRoot::OnLoginResult>(this).Get());
    // Comes before `Restart`, because it stops every coroutine of the root and would otherwise
    // stop the leaving routine that `Restart` begins.
    ResetRecovery();
    if (IsInGame())
    {
        GameHall::TipPanel::Show(sr::String::New(kReloginRefusedInGameText).Get(), false, true, false, kNoticeSeconds);
        Restart();
        return;
    }
    GameHall::TipPanel::Show(sr::String::New(kReloginRefusedText).Get(), false, true, false, kNoticeSeconds);
    BackToLogin();
}

// Answers one list only: the listener takes itself off, and the flag lets `ReloginRoutine` finish.
void AppRoot::OnGameListReady(sr::Ref<GameCore::GameEvent>)
{
    gameListReceived = true;
    if (const sr::Ref<GameCore::EventDispatcher> bus = GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::get_Instance())
        bus->RemoveListener(GameCore::EventKey(EventId::GameListReady).Get(), GameCore::EventCallback::Bind<&AppRoot::OnGameListReady>(this).Get());
    GameHall::TipPanel::Show(sr::String::New(kRecoveredText).Get(), false, true, false, kNoticeSeconds);
}

void AppRoot::ResetRecovery()
{
    StopAllCoroutines();
    // Also drops a pending `OnResumedInGame` call. The attempt count and `gameListReceived` are
    // left alone, since the next recovery sets them itself.
    CancelInvoke();
    loginFailed = loginSucceeded = relogging = reloginGaveUp = false;
    roomReconnecting = roomReconnectFailed = false;
}
} // namespace GameHall::UI
