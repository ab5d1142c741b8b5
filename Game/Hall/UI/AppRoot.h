#pragma once
// The hall's application root: one behaviour on the persistent root's third layer (the object is
// the exit dialog, shown by scaling it up) that lives from the login screen to the end of the
// process. It keeps the application state every view and game reads, decides what a platform
// quit or a resume after a pause does, and gives the ways out of the current screen: back to the
// lobby (`Restart`), back to the login screen (`BackToLogin`) and out of the program (`QuitGame`).
// Main thread only, except the reconnect body `BackToLogin` starts on a worker.
#include <cstdint>

#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Core/Events/GameEvent.h"
#include "ScriptAPI/Core/Events.h"
#include "ScriptAPI/ScriptTypes.h"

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

private:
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
