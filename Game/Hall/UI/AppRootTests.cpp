// The application root on a real canvas: the platform's quit and pause reach it as engine
// messages (the local clock injected), and its ways out of a screen run against a room
// connection double, with the engine's quit, quit cancel and scene loads recorded.
#include <chrono>
#include <thread>

#include "Game/Core/Data/GameBase.h"
#include "Game/Core/Data/GameCatalog.h"
#include "Game/Core/Data/RoomList.h"
#include "Game/Core/Data/UserList.h"
#include "Game/Core/Events/CoreEvents.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Hall/Protocol/HallClient.h"
#include "Game/Hall/Protocol/RoomClient.h"
#include "Game/Hall/Services/AppRoot.h"
#include "Game/Hall/Services/GameSession.h"
#include "Game/Hall/Services/HallServices.h"
#include "Game/Hall/UI/CountdownText.h"
#include "Game/Hall/UI/AppRoot.h"
#include "Game/Hall/UI/HallUiTestFixture.h"
#include "Game/Hall/UI/Loading/SceneLoader.h"
#include "Game/Hall/UI/MessageBox.h"
#include "Game/Platform/TestSupport/LogRecorder.h"
#include "Game/Platform/Threads/PlatformLog.h"
#include "Game/Platform/Threads/ThreadManager.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/GameObjects/MessageIdentifiers.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"

namespace GameHall::UI
{
namespace
{
using KolviEngine::GameObject;

// A room connection that records the calls the root makes.
class ConnectionDouble final : public IGameConnection
{
    KV_CLASS(ConnectionDouble, IGameConnection)
public:
    // Filled in the order of the calls, so a test can compare the whole sequence. Arguments are
    // not kept, apart from the seat flag, and the three ways to send all leave the same word.
    std::vector<std::string> calls;
    bool connected = true;
    // Decides which way out Restart takes: true gives a detach and a close at once, false a
    // stand-up and a leave with the close two seconds later.
    bool closeAtOnce = false;
    GameCore::IGameHandler* game = nullptr;

    bool IsConnected() override { return connected; }
    // The root never needs the room; the double has none.
    const sr::Ref<GameCore::IRoomInfo>& GetRoomInfo() override
    {
        // The interface returns a reference, so the empty room has to outlive the call.
        static const sr::Ref<GameCore::IRoomInfo> noRoom;
        return noRoom;
    }
    void AttachGame(GameCore::IGameHandler* handler) override { game = handler; }
    bool CanCloseAtOnce() override { return closeAtOnce; }
    void DetachGame() override
    {
        calls.push_back("detach");
        game = nullptr;
    }
    GameCore::IGameHandler* GetGame() override { return game; }
    void SendEmpty(int32_t) override { calls.push_back("send"); }
    void Send(int32_t, std::span<const uint8_t>) override { calls.push_back("send"); }
    void SendMain(int32_t, int32_t, std::span<const uint8_t>) override { calls.push_back("send"); }
    // The words "stand up" and "leave" are what the restart test compares, so they must change
    // there too.
    void Request0() override { calls.push_back("stand up"); }
    void Request1() override { calls.push_back("leave"); }
    void Request2() override { calls.push_back("request2"); }
    void Request3() override { calls.push_back("request3"); }
    void RequestTable(int32_t) override { calls.push_back("table"); }
    void RequestWithMyId(int32_t, int32_t) override { calls.push_back("with id"); }
    void Request4(int32_t) override { calls.push_back("request4"); }
    void SendChat(sr::String*, int32_t, int32_t, bool) override { calls.push_back("chat"); }
    void Request5(int32_t, int32_t) override { calls.push_back("request5"); }
    void Request6() override { calls.push_back("request6"); }
    void SetSeatFlag(bool flag) override { calls.push_back(flag ? "seat flag 1" : "seat flag 0"); }
    bool HasRoomFlagA() override { return false; }
    bool HasRoomFlagB() override { return false; }
    void Close() override { calls.push_back("close"); }
};
KV_REFLECT(ConnectionDouble, "Kolvi.Tests", "ConnectionDouble", GameCore::kGameAssembly) {}

// Builds the exit dialog, the message layer and a live root with a connection double in the
// session. Tests send engine messages or call the root, advance the frames, then read the recorded
// requests, the double's calls and the log.
class ApplicationRootTest : public HallUiTest
{
protected:
    ApplicationRootTest()
    {
        // Recording and a fresh root state come before the component is added, so nothing the root
        // does on waking is missed or meets the state of an earlier test.
        EngineRequests::Install();
        AppRoot::ResetForTests();
        BuildExitDialog(dialog);
        // Scale zero is the dialog's closed state, to which it also returns when it is dismissed.
        TransformOf(dialog)->set_localScale(KolviEngine::Vector3::get_zero());
        BuildMessageLayer(box);
        // Added after both layers are built, as the root works with the panels under the dialog.
        root = dialog->AddComponent<AppRoot>();
        RunFrames(1);
        connection = sr::New<ConnectionDouble>();
        GameSession::get_Instance()->set_Connection(connection);
    }
    ~ApplicationRootTest() override
    {
        GameSession::get_Instance()->ClearConnection();
        // A static that one test switches off. Restoring it here also covers a test that ends
        // early.
        GameSession::HallMode = true;
        AppRoot::ResetForTests();
    }
    // The platform's two entry points, as the engine sends them to every object.
    void SendQuit()
    {
        MessageData none;
        // The message goes through the engine object and not to the root directly, so the root's
        // handling of engine messages is tested too.
        EngineObjectOf(dialog).SendMessageAny(kOnApplicationQuit, none);
    }
    void SendPause(bool paused)
    {
        MessageData flag = MessageData::Bool(paused);
        EngineObjectOf(dialog).SendMessageAny(kOnApplicationPause, flag);
    }
    void PauseFor(std::chrono::seconds seconds)
    {
        // No real time passes: the injected clock is moved between the two messages, and the root
        // sees only the difference.
        SendPause(true);
        localTime += seconds;
        SendPause(false);
    }
    static Kolvi::GameObject& EngineObjectOf(GameObject* object)
    {
        // The result of the lookup is used unchecked, so the object has to be alive.
        return *static_cast<Kolvi::GameObject*>(LookUpLiveObject(object->m_InstanceID));
    }
    KolviEngine::UI::Button* ButtonAt(const char* panel, const char* button)
    {
        // The path is relative to the dialog, and both names must exist there, as the found
        // transform is used directly.
        const sr::Ref<KolviEngine::Transform> found =
            TransformOf(dialog)->Find(sr::String::FromUtf8(std::string(panel) + "/" + button).Get());
        return found->GetComponent<KolviEngine::UI::Button>().Get();
    }
    float Scale() { return TransformOf(dialog)->get_localScale().x; }
    bool Logged(std::string_view text)
    {
        return log.CountContaining(text) > 0;
    }

    // These initializers run after the base fixture's constructor, which provides the canvas, and
    // before this constructor's body, which fills the objects.
    GameObject* dialog = NewRectObject("ExitLayer", canvas);
    GameObject* box = NewRectObject("MessageLayer", canvas);
    sr::Ref<AppRoot> root;
    sr::Ref<ConnectionDouble> connection;
    // Recorded under its own lock: request and network threads log while the test runs.
    GamePlatform::LogRecorder log;
};

TEST_F(ApplicationRootTest, AQuitOnTheLoginScreenQuitsAndReleasesEverythingOnce)
{
    AppRoot::SetState(AppState::Login);
    // get_Instance creates the client, so there is one for the quit to release; PeekInstance below
    // looks without creating one.
    ASSERT_TRUE(HallClient::get_Instance());
    SendQuit();
    EXPECT_EQ(EngineRequests::quits, 1);
    EXPECT_EQ(EngineRequests::cancels, 0);
    EXPECT_FALSE(root->IsDialogShown());
    EXPECT_TRUE(AppRoot::IsClosed());
    EXPECT_FALSE(HallClient::PeekInstance());
    // Quitting: the clients do not come back, and a second quit releases nothing more.
    EXPECT_FALSE(HallClient::get_Instance());
    root->QuitGame();
    EXPECT_EQ(EngineRequests::quits, 1);
}

TEST_F(ApplicationRootTest, AQuitInTheLobbyIsHeldAndTheDialogSpringsOpenIgnoringRequests)
{
    AppRoot::SetState(AppState::LobbyHome);
    // A singleton that got the quit message first has marked the quit already.
    GameHall::AppRoot::SetQuitting(true);
    SendQuit();
    // Holding the quit has to clear the mark as well, since the clients are not created again
    // while it is set.
    EXPECT_FALSE(GameHall::AppRoot::IsQuitting());
    EXPECT_EQ(EngineRequests::cancels, 1);
    EXPECT_EQ(EngineRequests::quits, 0);
    EXPECT_TRUE(root->IsDialogShown());
    EXPECT_TRUE(root->IsDialogAnimating());
    EXPECT_TRUE(root->lobbyPanel->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(root->inGamePanel->get_gameObject()->get_activeSelf());
    // Half a second is still inside the opening. With the 0.6 s further down, 1.1 s have passed
    // and the same buttons work.
    RunSeconds(0.5f);
    // While it springs open, quit, close and logout are dropped.
    Click(ButtonAt(Names::kExitLobbyPanel, Names::kExitQuitButton));
    Click(ButtonAt(Names::kExitLobbyPanel, Names::kExitContinueButton));
    Click(ButtonAt(Names::kExitLobbyPanel, Names::kExitSwitchButton));
    EXPECT_EQ(EngineRequests::quits, 0);
    EXPECT_TRUE(EngineRequests::scenes.empty());
    EXPECT_TRUE(root->IsDialogShown());
    RunSeconds(0.6f);
    EXPECT_FALSE(root->IsDialogAnimating());
    EXPECT_FLOAT_EQ(Scale(), 1.0f);
    Click(ButtonAt(Names::kExitLobbyPanel, Names::kExitContinueButton));
    EXPECT_FALSE(root->IsDialogShown());
    EXPECT_EQ(Scale(), 0.0f);
}

// A closed window terminates the shell, whose quit no dialog can hold: in every state the player
// ends as a chosen quit does, the clients released and nothing cancelled or shown.
TEST_F(ApplicationRootTest, AQuitTheShellForcesEndsThePlayerInEveryStateWithoutTheDialog)
{
    for (const AppState state : {AppState::LobbyHome, AppState::LobbyRoom, AppState::LobbyTable, AppState::InGame})
    {
        SCOPED_TRACE(int(state));
        // Each pass has to undo the quit of the one before: while the quit mark is set,
        // get_Instance gives no hall client and the check below would fail.
        AppRoot::ResetForTests();
        EngineRequests::Install();
        // Set after Install, which prepares the recorded requests for this pass.
        EngineRequests::quitForced = true;
        ASSERT_TRUE(HallClient::get_Instance());
        AppRoot::SetState(state);
        SendQuit();
        EXPECT_EQ(EngineRequests::cancels, 0);
        EXPECT_EQ(EngineRequests::quits, 1);
        EXPECT_FALSE(root->IsDialogShown());
        EXPECT_EQ(Scale(), 0.0f);
        EXPECT_TRUE(GameHall::AppRoot::IsQuitting());
        EXPECT_TRUE(AppRoot::IsClosed());
        EXPECT_FALSE(HallClient::PeekInstance());
        EXPECT_FALSE(RoomClient::PeekInstance());
    }
    // Looks at the log of all four states together, as it is not cleared in the loop.
    EXPECT_FALSE(Logged("quit held"));
}

TEST_F(ApplicationRootTest, InAGameTheDialogShowsTheGamesPanel)
{
    AppRoot::SetState(AppState::InGame);
    SendQuit();
    EXPECT_TRUE(root->inGamePanel->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(root->lobbyPanel->get_gameObject()->get_activeSelf());
    // Long enough for the dialog to finish opening; a click before that is dropped.
    RunSeconds(1.1f);
    Click(ButtonAt(Names::kExitInGamePanel, Names::kExitQuitButton));
    EXPECT_EQ(EngineRequests::quits, 1);
}

TEST_F(ApplicationRootTest, QuitGameTwiceReleasesTheRoomThenTheHallClientOnce)
{
    // Both clients are created first, so the empty results after the quit show a release and not
    // clients that never existed.
    ASSERT_TRUE(RoomClient::get_Instance());
    ASSERT_TRUE(HallClient::get_Instance());
    root->QuitGame();
    EXPECT_FALSE(RoomClient::PeekInstance());
    EXPECT_FALSE(HallClient::PeekInstance());
    EXPECT_TRUE(GameHall::AppRoot::IsQuitting());
    root->QuitGame();
    EXPECT_EQ(EngineRequests::quits, 1);
    EXPECT_TRUE(AppRoot::IsClosed());
}

TEST_F(ApplicationRootTest, AResumeActsOnlyAfterTwoSecondsInAGame)
{
    struct Case
    {
        AppState state;
        int seconds;
        bool acts;
    };
    // One second is too short, five seconds count for nothing in the lobby, and exactly two
    // seconds in a game is the boundary that already acts.
    for (const Case& c : {Case{AppState::InGame, 1, false}, Case{AppState::LobbyHome, 5, false}, Case{AppState::InGame, 2, true}})
    {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.state)) + " " + std::to_string(c.seconds));
        AppRoot::SetState(c.state);
        connection->calls.clear();
        log.Clear();
        const sr::Ref<GameCore::EventDispatcher> bus = GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::get_Instance();
        int delivered = 0;
        const sr::Ref<GameCore::EventCallback> counter =
            GameCore::EventCallback::FromLambda([&delivered](sr::Ref<GameCore::GameEvent>) { ++delivered; });
        bus->AddPersistentListener(GameCore::EventKey(GameCore::EventId::ServerAddressChanged).Get(), counter.Get());
        // The event is only queued here. It is delivered during the resume when the root acts, so
        // the counter tells whether the queue was run: 1 in the third case, 0 in the others.
        bus->Post(sr::New<GameCore::ServerAddressEvent>());
        PauseFor(std::chrono::seconds(c.seconds));
        EXPECT_TRUE(Logged("resumed after " + std::to_string(c.seconds) + " s"));
        EXPECT_EQ(delivered, c.acts ? 1 : 0);
        EXPECT_EQ(connection->calls, c.acts ? std::vector<std::string>{"close"} : std::vector<std::string>{});
        // The two runs lie on either side of one second, when the follow-up of an acting resume is
        // logged.
        RunSeconds(0.9f);
        EXPECT_FALSE(Logged("resumed in a game"));
        RunSeconds(0.2f);
        EXPECT_EQ(Logged("resumed in a game"), c.acts);
        // The callback refers to this pass's local counter, so it has to be removed before the
        // pass ends.
        bus->RemovePersistentListener(GameCore::EventKey(GameCore::EventId::ServerAddressChanged).Get(), counter.Get());
        // In the cases that do not act, the posted event is still waiting and would be counted in
        // the next pass.
        bus->ClearQueue();
    }
}

TEST_F(ApplicationRootTest, TheStateKeepsItsPrevious)
{
    AppRoot::SetState(AppState::LobbyRoom);
    AppRoot::SetState(AppState::LobbyTable);
    EXPECT_EQ(AppRoot::GetPreviousState(), AppState::LobbyRoom);
    EXPECT_TRUE(AppRoot::IsInTableView());
    EXPECT_FALSE(AppRoot::IsBackFromLobby());
    AppRoot::SetState(AppState::Login);
    // Login directly after a lobby state is what counts as coming back, so the answer changes with
    // this one state change.
    EXPECT_TRUE(AppRoot::IsBackFromLobby());
    EXPECT_TRUE(Logged("application state: Login"));
}

TEST_F(ApplicationRootTest, RestartLeavesTheRoomAndLoadsTheLobbyThroughTheLoader)
{
    struct Case
    {
        bool closeAtOnce;
        std::vector<std::string> atOnce;
        std::vector<std::string> after;
    };
    // A connection that can close at once gets no stand-up or leave, and its list does not grow
    // later. The other one is asked to leave first, and its close is still to come.
    for (const Case& c : {Case{false, {"detach", "stand up", "leave"}, {"detach", "stand up", "leave", "close"}},
                          Case{true, {"detach", "close"}, {"detach", "close"}}})
    {
        SCOPED_TRACE(c.closeAtOnce);
        connection->calls.clear();
        connection->closeAtOnce = c.closeAtOnce;
        EngineRequests::scenes.clear();
        root->Restart();
        EXPECT_EQ(connection->calls, c.atOnce);
        // 1.9 s and then 0.2 s more enclose the two-second delay before the close.
        RunSeconds(1.9f);
        EXPECT_EQ(connection->calls, c.atOnce);
        RunSeconds(0.2f);
        EXPECT_EQ(connection->calls, c.after);
        // The scene that is loaded is the transition; the loader keeps the lobby as its target,
        // and EnterGame being false tells this from an entry into a game.
        EXPECT_EQ(EngineRequests::scenes, std::vector<std::string>{SceneLoader::kTransitionScene});
        EXPECT_EQ(SceneLoader::TargetScene(), SceneLoader::kLobbyScene);
        EXPECT_FALSE(SceneLoader::EnterGame());
    }
}

// The games reach the root's restart and the countdown through the core's services: the root
// installs both when it wakes and takes them away when it goes.
TEST_F(ApplicationRootTest, TheHallInterfaceRestartsThroughTheLiveRootAndCountsDownOnALabel)
{
    EngineRequests::scenes.clear();
    HallInterface::Restart();
    EXPECT_EQ(EngineRequests::scenes, std::vector<std::string>{SceneLoader::kTransitionScene});
    EXPECT_EQ(SceneLoader::TargetScene(), SceneLoader::kLobbyScene);
    // Lets the restart's delayed close pass before the countdown is measured.
    RunSeconds(2.5f);

    const sr::Ref<KolviEngine::UI::Text> label = TextPart("Countdown", canvas);
    int32_t finished = 0;
    HallInterface::StartCountdown(label.Get(), 3, [&finished] { ++finished; });
    // StartCountdown puts the component on the label's own object, which is where it is looked up.
    const sr::Ref<CountdownText> countdown = label->get_gameObject()->GetComponent<CountdownText>();
    ASSERT_TRUE(countdown.Get());
    EXPECT_EQ(countdown->label.Get(), label.Get());
    EXPECT_TRUE(countdown->running);
    // Three counted seconds are not over after exactly three seconds of frames, but they are
    // within the next two.
    RunSeconds(3);
    EXPECT_EQ(finished, 0);
    RunSeconds(2);
    EXPECT_EQ(finished, 1);
    RunSeconds(3);
    EXPECT_EQ(finished, 1) << "once";
    // With zero seconds the callback runs inside the call, so the count is 2 without a frame.
    HallInterface::StartCountdown(label.Get(), 0, [&finished] { ++finished; });
    EXPECT_EQ(finished, 2) << "no seconds: at once";

    // Destroying the root takes the installed services away; the calls below then each log an
    // error and do nothing else.
    KolviEngine::Object::DestroyImmediate(root.Get());
    // A second recorder, created only now, counts just the errors of the two calls that follow.
    GamePlatform::LogRecorder errors(GamePlatform::LogLevel::Error);
    EngineRequests::scenes.clear();
    HallInterface::Restart();
    HallInterface::StartCountdown(label.Get(), 1, [&finished] { ++finished; });
    EXPECT_TRUE(EngineRequests::scenes.empty());
    EXPECT_EQ(errors.CountContaining("no application root"), 2u);
    // Longer than the one second asked for, so a countdown started by mistake would have finished.
    RunSeconds(3);
    EXPECT_EQ(finished, 2);
}

TEST_F(ApplicationRootTest, RestartWithoutTheHallQuits)
{
    // Without the hall there is no lobby to go back to, so the restart ends in a quit and loads no
    // scene.
    GameSession::HallMode = false;
    root->Restart();
    EXPECT_EQ(EngineRequests::quits, 1);
    EXPECT_TRUE(EngineRequests::scenes.empty());
}

TEST_F(ApplicationRootTest, BackToLoginReconnectsOnAWorkerOverEmptyLists)
{
    ASSERT_TRUE(RoomClient::get_Instance());
    // Gives the table states an entry, so that the zero count at the end shows they were cleared.
    GameCore::TableStates::get_Instance()->Add(GameCore::TableState::Free);
    root->BackToLogin();
    EXPECT_EQ(EngineRequests::scenes, std::vector<std::string>{SceneLoader::kStartScene});
    // The release happens on a worker thread, so real time has to pass and frames would not help.
    // The loop waits at most 200 times 10 ms, about two seconds; as it also ends by running out,
    // the checks after it decide.
    for (int i = 0; i < 200 && (RoomClient::PeekInstance() || GameCore::TableStates::get_Instance()->get_Count() != 0); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(RoomClient::PeekInstance());
    EXPECT_EQ(GameCore::TableStates::get_Instance()->get_Count(), 0);
}

TEST_F(ApplicationRootTest, TheLeaveGameEventAsksAndOkReturnsToTheLobby)
{
    const sr::Ref<GameCore::EventDispatcher> bus = GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::get_Instance();
    bus->Post(sr::New<GameCore::LeaveGameEvent>());
    // Post only queues the event; this delivers it without running a frame.
    bus->DispatchAll();
    const sr::Ref<MessageBox> shared = MessageBox::get_instance();
    ASSERT_TRUE(shared);
    EXPECT_TRUE(shared->IsShown());
    // A visible cancel button makes the box a question, so the lobby is loaded only after the
    // click on OK.
    EXPECT_TRUE(shared->cancelButton->get_gameObject()->get_activeSelf());
    Click(shared->okButton.Get());
    EXPECT_EQ(EngineRequests::scenes, std::vector<std::string>{SceneLoader::kTransitionScene});
}
} // namespace
} // namespace GameHall::UI
