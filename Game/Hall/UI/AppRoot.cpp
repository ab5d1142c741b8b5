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
#include "Game/Hall/UI/HallClocks.h"
#include "Game/Hall/UI/HallUiNames.h"
#include "Game/Hall/UI/Loading/SceneLoader.h"
#include "Game/Hall/UI/MessageBox.h"
#include "Game/Hall/UI/UiUtil.h"
#include "Game/Platform/Log/LogWriter.h"
#include "Game/Platform/Threads/ThreadManager.h"
#include "Host/Tween/Tween.h"
#include "ScriptAPI/Application.h"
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
    return "?";
}

int64_t LocalTicks()
{
    // Ticks of 100 ns, as the local clock counts them.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(HallClocks::Local().time_since_epoch()).count() / 100;
}

// The connection's own client when it is the room client, else the direct one: both release
// through their class.
void ReleaseRoomClients()
{
    if (RoomClient::PeekInstance())
        RoomClient::DisposeInstance();
    if (!GameSession::HallMode && DirectRoomClient::HasInstance())
        DirectRoomClient::DisposeInstance();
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
}

AppRoot::AppRoot() = default;

sr::Ref<AppRoot> AppRoot::get_Instance()
{
    AppRoot* root = LiveAppRoot().Get();
    return Object::IsTruthy(root) ? sr::Ref<AppRoot>(root) : nullptr;
}

void AppRoot::SetState(AppState state)
{
    s_PreviousState = s_State;
    s_State = state;
    GameCore::Log(std::string("application state: ") + StateName(state), kAppRootTag);
}

bool AppRoot::IsBackFromLobby()
{
    return s_State == AppState::Login &&
           (s_PreviousState == AppState::LobbyHome || s_PreviousState == AppState::LobbyRoom ||
            s_PreviousState == AppState::LobbyTable);
}

void AppRoot::ResetForTests()
{
    s_State = s_PreviousState = AppState::None;
    s_Closed = false;
    s_QuitChosen = false;
    GameHall::AppRoot::SetQuitting(false);
}

void AppRoot::Awake()
{
    LiveAppRoot() = sr::Ref<AppRoot>(this);
}

void AppRoot::OnDestroy()
{
    if (LiveAppRoot().Get() == this)
        LiveAppRoot() = nullptr;
    if (!GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Exists())
        return;
    const sr::Ref<GameCore::EventDispatcher> bus = GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::get_Instance();
    bus->RemovePersistentListener(GameCore::EventKey(EventId::UserStood).Get(), userStatusHandler.Get());
    bus->RemovePersistentListener(GameCore::EventKey(EventId::LeaveGame).Get(), leaveGameHandler.Get());
}

void AppRoot::Start()
{
    BindDialogButtons();
    HideExitDialog();
    // Persistent listeners: they outlive the bus's clearing at every scene change.
    const sr::Ref<GameCore::EventDispatcher> bus = GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::get_Instance();
    if (!bus)
        return;
    userStatusHandler = GameCore::EventCallback::Bind<&AppRoot::OnUserStatus>(this);
    leaveGameHandler = GameCore::EventCallback::Bind<&AppRoot::AskReturnToLobby>(this);
    bus->AddPersistentListener(GameCore::EventKey(EventId::UserStood).Get(), userStatusHandler.Get());
    bus->AddPersistentListener(GameCore::EventKey(EventId::LeaveGame).Get(), leaveGameHandler.Get());
}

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
    if (dialogShown)
        return;
    dialogShown = true;
    GameCore::Log("exit dialog shown", kAppRootTag);
    const bool inGame = IsInGame();
    if (inGamePanel)
        inGamePanel->get_gameObject()->SetActive(inGame);
    if (lobbyPanel)
        lobbyPanel->get_gameObject()->SetActive(!inGame);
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
    if (dialogAnimating)
        return;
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
    if (s_State == AppState::Login)
    {
        // Not held: the process ends, but the clients, the threads and the log still go once.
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
    GameHall::AppRoot::SetQuitting(true);
    s_QuitChosen = true;
    if (s_Closed)
        return;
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
    StopAllCoroutines();
    if (!GameSession::HallMode)
    {
        // A game on its own connection has no hall to return to.
        QuitGame();
        return;
    }
    StartCoroutine(LeaveRoomRoutine());
    SceneLoader::LoadScene(sr::String::FromUtf8(SceneLoader::kLobbyScene).Get(), false);
}

void AppRoot::Update()
{
    PumpHallClients();
}

void AppRoot::StartLeaveRoom()
{
    StartCoroutine(LeaveRoomRoutine());
}

void AppRoot::CleanupRoom()
{
    if (GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Exists())
    {
        const sr::Ref<GameCore::EventDispatcher> bus = GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::get_Instance();
        bus->ClearListeners();
        bus->ClearQueue();
    }
    if (const sr::Ref<IGameConnection> connection = GameSession::get_Instance()->get_Connection())
    {
        if (GameCore::IGameHandler* game = connection->GetGame())
        {
            GameCore::Log("closing the attached game", kAppRootTag);
            game->CloseGame();
        }
        else
            GameCore::Log("no game attached", kAppRootTag);
        connection->DetachGame();
    }
    GameCore::RoomList::get_Instance()->Clear();
    GameCore::UserList::get_Instance()->Clear();
}

sr::Enumerator AppRoot::LeaveRoomRoutine()
{
    const sr::Ref<IGameConnection> connection = GameSession::get_Instance()->get_Connection();
    CleanupRoom();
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
    const sr::Ref<AppRoot> self(this);
    MessageBox::ShowShared(sr::String::New(kReturnToLobbyText).Get(), [self] { self->Restart(); }, nullptr, false);
}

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
    const int64_t elapsed = (LocalTicks() - pauseTicks) / 10'000'000;
    GameCore::Log("resumed after " + std::to_string(elapsed) + " s", kAppRootTag);
    if (elapsed < pauseThreshold || !IsInGame())
        return;
    if (GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Exists())
        GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::get_Instance()->DispatchAll();
    if (const sr::Ref<IGameConnection> connection = GameSession::get_Instance()->get_Connection())
        if (connection->IsConnected())
        {
            GameCore::Log("closing the room link after a long pause", kAppRootTag);
            connection->Close();
        }
    Invoke(sr::String::FromUtf8(kResumeMethod).Get(), kResumeCallSeconds);
}

void AppRoot::OnResumedInGame()
{
    GameCore::Log("resumed in a game", kAppRootTag);
}
} // namespace GameHall::UI
