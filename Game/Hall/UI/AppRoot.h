#pragma once
// The hall's application root: one behaviour on the persistent root's third layer (the object is
// the exit dialog, shown by scaling it up) that lives from the login screen to the end of the
// process. It keeps the application state every view and game reads, decides what a platform
// quit or a resume after a pause does, and gives the ways out of the current screen: back to the
// lobby (`Restart`), back to the login screen (`BackToLogin`) and out of the program (`QuitGame`).
// Main thread only, except the reconnect body `BackToLogin` starts on a worker.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Core/Events/GameEvent.h"
#include "ScriptAPI/Core/Events.h"
#include "ScriptAPI/ScriptTypes.h"

namespace GameCore
{
class GameBundleDownloader;
class IRoomInfo;
} // namespace GameCore

namespace GameHall::UI
{
enum class AppState : int32_t
{
    None = 0,
    Login = 1,
    LobbyHome = 2,
    LobbyRoom = 3,
    LobbyTable = 4,
    LobbyMatch = 5,
    InGame = 6,
};

class AppRoot final : public KolviEngine::UserBehaviour
{
    KV_CLASS(AppRoot, KolviEngine::UserBehaviour)
public:
    static constexpr float kDialogSeconds = 1.0f;
    static constexpr float kResumeCallSeconds = 1.0f;
    static constexpr float kLeaveWaitSeconds = 2.0f;
    // The method scheduled after a resume that followed a long pause in a game.
    static constexpr const char* kResumeMethod = "OnResumedInGame";

    AppRoot();

    // The live root, or null.
    static sr::Ref<AppRoot> get_Instance();
    static AppState GetState() { return s_State; }
    static AppState GetPreviousState() { return s_PreviousState; }
    // Keeps the current state as the previous one.
    static void SetState(AppState state);
    static bool IsInGame() { return s_State == AppState::InGame; }
    static bool IsInTableView() { return s_State == AppState::LobbyTable; }
    static bool IsBackFromLobby();
    // The quit path has released the clients and closed the log.
    static bool IsClosed() { return s_Closed; }
    // Clears the bus's scene listeners and queue, tells an attached game to close and detaches
    // it, and empties the room and user lists.
    static void CleanupRoom();
    // The attached game's exit runs (it lets go of what it holds) before the connection drops it.
    static void CloseAttachedGame();
    // The lobby view, when there is one, re-enters the current lobby mode (home, room or table).
    static void RestoreLobbyMode();
    // Forgets the process-wide state; for a test that starts a new process's life.
    static void ResetForTests();

    void Awake();
    void Start();
    // The hall's frame step: the hall's connections hand their received messages to their
    // handlers, on the main thread, once a frame.
    void Update();
    void OnDestroy();
    void OnApplicationQuit();
    void OnApplicationPause(bool paused);

    void ShowExitDialog();
    void HideExitDialog();
    void OnClickClose();
    void QuitGame();
    void Restart();
    void StartLeaveRoom();
    void BackToLogin();
    void AskReturnToLobby(sr::Ref<GameCore::GameEvent> event);
    void OnUserStatus(sr::Ref<GameCore::GameEvent> event);
    void OnResumedInGame();
    void OnDialogShown();

    // The hall link's supervision: a drop outside a table or a game reconnects and logs in again
    // with the saved account within `kRecoverySeconds` of waited frames, or tells the player and
    // quits; with no server address yet only quitting is offered.
    static constexpr float kRecoverySeconds = 30;
    static constexpr float kReconnectPauseSeconds = 2;
    static constexpr float kNoticeSeconds = 3;
    void OnHallLinkChanged(sr::Ref<GameCore::GameEvent> event);
    void StartRelogin();
    // Sends the account logon with the signed-in user's account and saved digest.
    static void SendSavedLogin();
    void OnLoginResult(sr::Ref<GameCore::GameEvent> event);
    void OnGameListReady(sr::Ref<GameCore::GameEvent> event);
    // Stops the root's coroutines and delayed calls and clears every recovery flag.
    void ResetRecovery();
    bool IsRelogging() const { return relogging; }
    bool HasReloginGivenUp() const { return reloginGaveUp; }

    // The room link's recovery and the way into a game. A room drop at a table or in a game
    // makes sure of the hall login, reconnects the room client every `kRoomRetrySeconds` within
    // `kRecoverySeconds` of waited frames and waits for the room login; in a game the player sits
    // down again on the remembered chair and the game is asked for its status.
    static constexpr float kRoomRetrySeconds = 1.0f;
    static constexpr float kEnterGameSeconds = 2.0f;
    static constexpr float kRoomLoginNoticeSeconds = 5.0f;
    void OnRoomLinkChanged(sr::Ref<GameCore::GameEvent> event);
    void StartRoomReconnect();
    void OnRoomLoginResult(sr::Ref<GameCore::GameEvent> event);
    void OnSeatRestored(sr::Ref<GameCore::GameEvent> event);
    void OnSeatRestoreRefused(sr::Ref<GameCore::GameEvent> event);
    // A notice, then the game's scene after `kEnterGameSeconds`.
    void EnterGame();
    // The scene named by the selected room's game id.
    static void LoadGameScene();
    bool IsRoomReconnecting() const { return roomReconnecting; }

    // Straight to a table: a private table made or joined, an invitation, a launch link. The
    // game's bundles are made present, the room client is brought to the room, and the first
    // free chair of the table is asked for; the server's seat for the player enters the game.
    static constexpr float kJoinRoomWaitSeconds = 0.5f;
    void EnterTable(uint32_t roomId, int32_t tableId, sr::Ref<sr::String> code);
    // Called once by the login screen after it entered the lobby.
    static void CheckLaunchInvite();
    static void SendPendingNumber();
    void OnInvitation(sr::Ref<GameCore::GameEvent> event);
    void OnPrivateTableJoined(sr::Ref<GameCore::GameEvent> event);
    void OnRoomEntryLinkChanged(sr::Ref<GameCore::GameEvent> event);
    void OnRoomEntryLogin(sr::Ref<GameCore::GameEvent> event);
    void OnRoomEntryReady(sr::Ref<GameCore::GameEvent> event);
    void OnSeatTaken(sr::Ref<GameCore::GameEvent> event);
    void OnSeatRefused(sr::Ref<GameCore::GameEvent> event);
    // The download queue's callbacks; they may run on a download's thread and only set the two
    // flags the bundle check polls.
    void OnGameBundlesReady();
    void OnGameBundlesFailed(const std::string& text);
    bool AreBundlesChecked() const { return bundlesChecked; }
    bool AreBundlesOk() const { return bundlesOk; }

    bool IsDialogShown() const { return dialogShown; }
    bool IsDialogAnimating() const { return dialogAnimating; }

    int32_t pendingChair = 0;
    int32_t pendingTable = 0;
    bool dialogAnimating = false;
    bool dialogShown = false;
    sr::Ref<KolviEngine::Transform> inGamePanel;
    sr::Ref<KolviEngine::Transform> lobbyPanel;
    int64_t pauseTicks = 0;
    int32_t pauseThreshold = 2;
    int32_t pendingGameId = -1;
    // The persistent listeners, taken off when the root goes.
    sr::Ref<GameCore::EventCallback> userStatusHandler;
    sr::Ref<GameCore::EventCallback> leaveGameHandler;
    sr::Ref<GameCore::EventCallback> hallLinkHandler;
    bool relogging = false;
    bool reloginGaveUp = false;
    bool loginSucceeded = false;
    bool loginFailed = false;
    int32_t loginAttempts = 0;
    bool gameListReceived = false;
    bool roomReconnecting = false;
    bool roomReconnectFailed = false;
    // The table entry's state.
    sr::Ref<sr::String> pendingCode;
    bool roomEntryFailed = false;
    bool roomEntryReady = false;
    sr::Ref<GameCore::EventCallback> roomLinkHandler;
    sr::Ref<GameCore::EventCallback> invitationHandler;

private:
    sr::Enumerator RoomReconnectRoutine();
    sr::Enumerator RoomConnectRoutine();
    sr::Enumerator EnterGameRoutine(float delay);
    sr::Enumerator EnterTableRoutine(uint32_t roomId, int32_t tableId, sr::Ref<sr::String> code);
    sr::Enumerator JoinPrivateTableRoutine();
    sr::Enumerator JoinRoomRoutine(sr::Ref<GameCore::IRoomInfo> room);
    sr::Enumerator CheckGameBundlesRoutine(int32_t gameId);
    // Gives up the room recovery: a notice, a second, back to the lobby.
    sr::Enumerator GiveUpRoomRoutine(const char16_t* text);
    void AddRoomEntryListeners();
    void RemoveRoomEntryListeners();
    void AddSeatListeners();
    void RemoveSeatListeners();
    void RemoveSeatRestoreListeners();
    // Registers the two persistent listeners of the table entry and the room recovery.
    void AddTableEntryListeners();
    void RemoveTableEntryListeners();
    std::atomic<bool> bundlesChecked = false;
    std::atomic<bool> bundlesOk = false;
    std::shared_ptr<GameCore::GameBundleDownloader> downloadQueue;

    void BindDialogButtons();
    void BindButton(KolviEngine::Transform* parent, const char* path, sr::Ref<KolviEngine::EngineAction<>> action);
    sr::Enumerator LeaveRoomRoutine();
    sr::Enumerator ReloginRoutine();
    // Logs the text with the elapsed seconds; outside a game a notice, then the quit.
    void FailRelogin(const char* text, float elapsed);
    // The reconnect thread's body: drops the room client, reconnects the hall client over empty
    // lists.
    static void ReconnectHall();

    static inline AppState s_State = AppState::None;
    static inline AppState s_PreviousState = AppState::None;
    static inline bool s_Closed = false;
    // `QuitGame` ran and no hide of the dialog has cleared it since.
    static inline bool s_QuitChosen = false;
};
} // namespace GameHall::UI
