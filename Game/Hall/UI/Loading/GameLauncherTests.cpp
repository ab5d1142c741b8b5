// The single-game launcher on a real canvas: the command line it takes, its bundle chain step by
// step (downloads and loads of the base bundle, then of the game's), the load events of other
// bundles, every failure's box, and the direct client's connection to a port of 0 failing.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Game/Core/Bundles/BundleDownload.h"
#include "Game/Core/Bundles/BundleEvents.h"
#include "Game/Core/Bundles/BundleLoader.h"
#include "Game/Core/Bundles/BundleNames.h"
#include "Game/Core/Events/CoreEvents.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Hall/Protocol/DirectRoomClient.h"
#include "Game/Hall/Protocol/HallNetwork.h"
#include "Game/Hall/Protocol/ServerClient.h"
#include "Game/Hall/Services/GameSession.h"
#include "Game/Hall/UI/AppRoot.h"
#include "Game/Hall/UI/HallUiTestFixture.h"
#include "Game/Hall/UI/Loading/GameLauncher.h"
#include "Game/Platform/TestSupport/HeldSceneLoad.h"
#include "Game/Platform/TestSupport/LogRecorder.h"
#include "Testing/PollUntil.h"
#include "Runtime/Core/Utilities/DocumentsFolderTestSupport.h"
#include "Game/Platform/Log/LogWriter.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Game/Platform/Threads/MainThreadDispatcher.h"
#include "Game/Platform/Threads/PlatformLog.h"
#include "Game/Platform/Threads/ThreadManager.h"
#include "Host/ScriptRuntime/Core/ICall.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "UI/Controls/Slider.h"

namespace GameHall::UI
{
namespace
{
using KolviEngine::GameObject;

// The fixture builds the launcher's named children on the canvas before adding the component,
// because the constructor reaches through the launcher's message box straight afterwards. No frame
// runs unless a test asks for one, so the tests move the launcher by calling its handlers and
// `Update` themselves and then read its public fields.
class GameLauncherTest : public HallUiTest
{
protected:
    GameLauncherTest()
    {
        EngineRequests::Install();
        // Earlier suites of the run may have replaced the engine's priority call or left the
        // application quitting (which keeps the shared downloader away).
        sr::RegisterInternalCall("KolviEngine.Application::set_backgroundLoadingPriority", &EngineRequests::SetLoadingPriority);
        AppRoot::ResetForTests();
        // The launcher removes itself once the game's scene may come in.
        sr::RegisterInternalCall("KolviEngine.Object::Destroy", &ICALL_Object_Destroy);
        // The bus is process-wide while installed; the destructor takes it out again, so a later
        // suite does not post into a dispatcher whose owner is gone.
        GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(bus);
        // The log writer takes the platform's lines when it is first made (the launcher makes
        // sure of it): made here, the test's sink comes after it.
        GamePlatform::LogWriter::GetInstance();
        // The recorder is an optional because members are built before this body runs: a plain
        // member would install its sink ahead of the log writer made just above.
        log.emplace();
        GameCore::BundleLoader::Install(NewObject("BundleLoader")->AddComponent<GameCore::BundleLoader>().Get());
        Part<KolviEngine::UI::Slider>(GameLauncher::kProgressBar, screen, 800, 20);
        TextPart(GameLauncher::kMessageText, screen);
        GameObject* box = NewRectObject(GameLauncher::kMessageBox, screen);
        GameObject* frame = NewRectObject(Names::kBoxFrame, box);
        TextPart("Message", frame);
        Part<KolviEngine::UI::Button>("OkButton", frame);
        Part<KolviEngine::UI::Button>("CancelButton", frame);
        box->AddComponent<LocalMessageBox>();
        launcher = screen->AddComponent<GameLauncher>();
        // The box's buttons are bound when it starts; no frame runs, so the launcher's own start
        // (the version check) stays out of these steps.
        launcher->messageBox->Start();
    }
    // The body runs before the members are destroyed, so the test's data folder, bus and log
    // recorder still exist while the downloads wind down.
    ~GameLauncherTest() override
    {
        // Stopped downloads end on their own threads: aborting those threads first would leave
        // a download counted as running for the rest of the process.
        GameCore::BundleDownloader::StopAll();
        // Waits up to 30 seconds for the count of running downloads to reach 0, pumping the
        // main-thread dispatcher meanwhile so that results handed to the main thread are still
        // taken.
        PollUntil([] { return GameCore::BundleDownloader::InProgressCount() == 0; },
                  [] { GamePlatform::MainThreadDispatcher::Shared().Pump(); }, std::chrono::seconds(30));
        GamePlatform::ThreadManager::Shared().AbortAll();
        if (DirectRoomClient::HasInstance())
            DirectRoomClient::DisposeInstance();
        // A successful `OnConnection` puts the direct client into the session, which outlives the
        // test. Clearing it keeps the next test from finding a client that was disposed above.
        GameSession::get_Instance()->set_Connection(nullptr);
        GameSession::HallMode = true;
        // `ParseArguments` writes the content address into the shared configuration, so the
        // built-in one is put back for the suites that follow.
        ServerConfig::get_Instance().DownloadBase = ServerConfig::kBuiltinDownloadBase;
        GameCore::BundleLoader::Install(nullptr);
        GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(nullptr);
    }
    // The status text opens the box's message on a failure: "timeout" is shown as
    // "timeout，资源下载失败". It has no part in a successful event.
    static sr::Ref<GameCore::BundleDownloadedEvent> Downloaded(const std::string& name, bool success, const char* status = "")
    {
        const sr::Ref<GameCore::BundleDownloadedEvent> event = sr::New<GameCore::BundleDownloadedEvent>();
        event->Name = sr::String::FromUtf8(name);
        event->Success = success;
        event->StatusText = sr::String::FromUtf8(status);
        return event;
    }
    // The code matters only when the load failed: 1 and 2 pick the first and second of
    // `kLoadCauseTexts`, and 3 has no text of its own.
    static sr::Ref<GameCore::BundleLoadedEvent> Loaded(const std::string& name, bool success, int32_t code = 0)
    {
        const sr::Ref<GameCore::BundleLoadedEvent> event = sr::New<GameCore::BundleLoadedEvent>();
        event->BundleName = sr::String::FromUtf8(name);
        event->Success = success;
        event->ErrorCode = code;
        return event;
    }
    // One event type reports both outcomes, told apart by `Success`. The default kind is the
    // direct client's, the one the launcher listens to; any other kind has to be passed
    // explicitly.
    static sr::Ref<GameCore::ConnectionClosedEvent> Connection(bool connected, ClientKind kind = ClientKind::Fourth)
    {
        const sr::Ref<GameCore::ConnectionClosedEvent> event = sr::New<GameCore::ConnectionClosedEvent>();
        event->Success = connected;
        event->Kind = kind;
        return event;
    }
    std::string Message() { return launcher->messageText->get_text()->ToUtf8(); }
    MessageBox& Box() { return *launcher->messageBox; }
    std::string BoxText() { return Box().message->get_text()->ToUtf8(); }
    bool CancelShown() { return Box().cancelButton->get_gameObject()->get_activeSelf(); }
    bool Logged(std::string_view text) const
    {
        return log->CountContaining(text) > 0;
    }
    std::string Base() const { return GameCore::BundleNames::GetManifestBundleName(); }
    // Worked out from the launcher's current game id on each call, so it follows a test that
    // changes the id.
    std::string Game() const { return GameCore::BundlePaths::GetBundlePathA(launcher->gameId); }

    // Made by its initialiser, hence ready when the constructor's body installs it as the shared
    // dispatcher.
    sr::Ref<GameCore::EventDispatcher> bus = sr::New<GameCore::EventDispatcher>();
    // Recorded under its own lock: request and network threads log while the test runs.
    std::optional<GamePlatform::LogRecorder> log;
    // The launcher's downloads keep their files in this test's own data folder.
    ScopedDocumentsFolder documents;
    GameObject* screen = NewRectObject("Launcher", canvas);
    sr::Ref<GameLauncher> launcher;
};

// Each argument is judged by itself: a bad port does not discard a good game id or address. "90x0"
// leaves the port at 0 while 41000002 and the address beside it are taken, and 99999999999 is
// beyond an int32_t (at most 2147483647), so the default id stays while port 9001 is taken.
TEST_F(GameLauncherTest, TakesPortGameAndAddressOnlyFromFourArguments)
{
    struct Case
    {
        std::vector<std::string> arguments;
        int32_t port, gameId;
        std::string downloadBase;
    };
    const std::string builtin = ServerConfig::kBuiltinDownloadBase;
    // The first three rows have 0, 1 and 3 entries and must change nothing, even where the port
    // and the id would parse. The row with five entries shows that extra arguments are ignored.
    const Case cases[] = {
        {{}, 0, GameLauncher::kDefaultGameId, builtin},
        {{"kolvi-player"}, 0, GameLauncher::kDefaultGameId, builtin},
        {{"kolvi-player", "9000", "41000001"}, 0, GameLauncher::kDefaultGameId, builtin},
        {{"kolvi-player", "9000", "41000001", "http://127.0.0.1:8080/"}, 9000, 41000001, "http://127.0.0.1:8080/"},
        {{"kolvi-player", "90x0", "41000002", "http://a/", "more"}, 0, 41000002, "http://a/"},
        {{"kolvi-player", "9001", "99999999999", "http://b/"}, 9001, GameLauncher::kDefaultGameId, "http://b/"},
        // Outside values are bounded: a port beyond 65535 or negative, an address that is no web address.
        {{"kolvi-player", "65536", "41000003", "ftp://c/"}, 0, 41000003, builtin},
        {{"kolvi-player", "-1", "41000004", "http://d/ e"}, 0, 41000004, builtin},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.arguments.size()) + " arguments");
        // The launcher and the configuration are shared by all rows, and a rejected value means
        // "keep what was there". Without this reset a rejected value would show the previous row's
        // result instead of the default.
        ServerConfig::get_Instance().DownloadBase = builtin;
        launcher->port = 0;
        launcher->gameId = GameLauncher::kDefaultGameId;
        launcher->ParseArguments(c.arguments);
        EXPECT_EQ(launcher->port, c.port);
        EXPECT_EQ(launcher->gameId, c.gameId);
        EXPECT_EQ(ServerConfig::get_Instance().DownloadBase, c.downloadBase);
    }
    // Read once after the table, so these two describe the state that the whole run of rows leaves
    // behind.
    EXPECT_FALSE(GameSession::HallMode) << "the launch skips the version checks";
    EXPECT_FALSE(ServerConfig::get_Instance().PreferServiceUrls);
}

// Walks the order base download, game download, base load, game load. `currentBundle` therefore
// goes base, game, base, game while the message moves through `kStepTexts` 0 to 3. The events are
// handed to the handlers directly and the bus is not updated in between, so each step is caused by
// the line before it.
TEST_F(GameLauncherTest, TheChainDownloadsThenLoadsTheBaseAndTheGameBundleAndStartsTheScene)
{
    launcher->OnDownloadListReady(sr::New<GameCore::VersionCheckedEvent>(true, sr::String::Empty()));
    EXPECT_EQ(Message(), GameLauncher::kStepTexts[0]);
    EXPECT_EQ(launcher->currentBundle, Base());
    EXPECT_TRUE(launcher->downloading);
    launcher->OnBundleDownloaded(Downloaded(Base(), true));
    EXPECT_EQ(Message(), GameLauncher::kStepTexts[1]);
    EXPECT_EQ(launcher->currentBundle, Game()) << "the game's main bundle follows the base";
    launcher->OnBundleDownloaded(Downloaded("games/other/main", true));
    EXPECT_EQ(launcher->currentBundle, Game()) << "another bundle's download moves nothing";
    launcher->OnBundleDownloaded(Downloaded(Game(), true));
    EXPECT_EQ(Message(), GameLauncher::kStepTexts[2]);
    EXPECT_EQ(launcher->currentBundle, Base()) << "then the base bundle loads";

    // The game's bundle is reported too early on purpose: the base bundle has to be loaded first,
    // so the launcher logs the mismatch and keeps waiting with `loadingBundle` still set.
    launcher->OnBundleLoaded(Loaded(Game(), true));
    EXPECT_EQ(launcher->currentBundle, Base()) << "a load event of another bundle is ignored";
    EXPECT_TRUE(Logged("loaded " + Game() + " while waiting for " + Base()));
    EXPECT_TRUE(launcher->loadingBundle);
    launcher->OnBundleLoaded(Loaded(Base(), true));
    EXPECT_EQ(Message(), GameLauncher::kStepTexts[3]);
    EXPECT_EQ(launcher->currentBundle, Game());
    // With only the base bundle loaded no scene may be requested yet; the request follows the game
    // bundle's own event.
    EXPECT_TRUE(EngineRequests::scenes.empty());
    launcher->OnBundleLoaded(Loaded(Game(), true));
    // The scene is named by the game id in decimal, here "41000000".
    EXPECT_EQ(EngineRequests::scenes, std::vector<std::string>{std::to_string(GameLauncher::kDefaultGameId)});
    EXPECT_EQ(EngineRequests::loadingPriority, 0);
    EXPECT_TRUE(launcher->loadingScene);
    // Starting the client does not count as being connected: the flag waits for a connection
    // event, and none has been delivered here.
    EXPECT_FALSE(launcher->connected);

    EXPECT_TRUE(DirectRoomClient::HasInstance()) << "the direct client is connecting";
}

// Two conditions have to hold together, the load at 0.9 and the connection. Only `Update` tests
// them, so each is brought in separately and the activation is checked after every step.
TEST_F(GameLauncherTest, TheSceneActivatesInTheFirstUpdateWithTheLoadAt09AndTheClientConnected)
{
    HeldSceneLoad load;
    launcher->LoadGameScene();
    // The launcher must keep the very operation the load returned, since `Update` reads its
    // progress and later releases its activation.
    ASSERT_EQ(launcher->sceneLoad.Get(), HeldSceneLoad::operation.Get());
    EXPECT_FALSE(HeldSceneLoad::allowed) << "the activation is held";
    HeldSceneLoad::progress = 0.5f;
    launcher->Update();
    EXPECT_FLOAT_EQ(launcher->progressBar->get_value(), 0.5f) << "the bar follows the scene load";
    // Exactly `kActivationProgress`, so this also checks that reaching the limit is enough and
    // that it need not be passed.
    HeldSceneLoad::progress = 0.9f;
    launcher->Update();
    EXPECT_FALSE(HeldSceneLoad::allowed) << "not without the connection";
    launcher->OnConnection(Connection(true));
    EXPECT_FALSE(HeldSceneLoad::allowed) << "not before the next update";
    launcher->Update();
    EXPECT_TRUE(HeldSceneLoad::allowed);
    // Destruction takes effect with the frame, so one has to run. The reference itself stays
    // non-null afterwards, which is why the next line asks `IsTruthy` instead of comparing with
    // null.
    RunFrames(1);
    EXPECT_FALSE(KolviEngine::Object::IsTruthy(launcher.Get())) << "the launcher removes itself";
}

TEST_F(GameLauncherTest, APortOf0FailsToConnectAndOffersOnlyQuitting)
{
    // `ParseArguments` was never called, so the port is still 0. Loading the scene also starts the
    // direct client, and that attempt is what fails here.
    launcher->LoadGameScene();
    // Port 0 (no arguments) goes to the connection unchanged: it fails, and the box offers only
    // quitting.
    for (int i = 0; i < 400 && !Box().IsShown(); ++i)
    {
        // No frames run, so the work a frame would do is done by hand: main-thread results, then
        // the hall's clients, then the bus that delivers the event to the launcher. With 10 ms of
        // sleep a pass, 400 passes give the failure at least 4 seconds to arrive.
        GamePlatform::MainThreadDispatcher::Shared().Pump();
        PumpHallClients();
        bus->Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // An assertion that ends the test, because the lines below read and click the box.
    ASSERT_TRUE(Box().IsShown());
    EXPECT_EQ(BoxText(), std::string(GameLauncher::kConnectionFailedText) + "\n");
    EXPECT_FALSE(CancelShown());
    Click(Box().okButton.Get());
    EXPECT_EQ(EngineRequests::quits, 1);
}

// The room client reports through the same event type, so the launcher has to filter by kind;
// otherwise another client's success would let the scene in.
TEST_F(GameLauncherTest, OnlyTheDirectClientsConnectionCounts)
{
    launcher->OnConnection(Connection(true, ClientKind::Room));
    EXPECT_FALSE(launcher->connected);
    launcher->OnConnection(Connection(true));
    EXPECT_TRUE(launcher->connected);
    // The session holds the connection as its interface, so the client is cast to that type and
    // the two pointers are compared like for like.
    EXPECT_EQ(GameSession::get_Instance()->get_Connection().Get(), static_cast<IGameConnection*>(DirectRoomClient::get_Instance().Get()));
    EXPECT_FALSE(Box().IsShown());
}

// The two kinds of box differ in what OK does. After a failed download or connection OK quits and
// there is no cancel; after a failed load OK fetches the bundle again and cancel quits.
TEST_F(GameLauncherTest, FailuresEndInTheLaunchersBox)
{
    struct Case
    {
        const char* name;
        std::function<void(GameLauncher&)> fail;
        std::string text;
        bool cancelShown;
        int quitsOnOk;
    };
    // The current bundle is set first because a load event of any other bundle is ignored and
    // would show no box. The error code is captured by value, so each row keeps its own.
    const auto loadFailed = [this](int32_t kind) {
        return [this, kind](GameLauncher& l) {
            l.currentBundle = Game();
            l.OnBundleLoaded(Loaded(Game(), false, kind));
        };
    };
    // The download row names "x", which is not the current bundle: a failed download brings up the
    // box all the same, whereas a successful one of another bundle changes nothing. Code 3 has no
    // cause text, so only the line break remains.
    const Case cases[] = {
        {"download", [](GameLauncher& l) { l.OnBundleDownloaded(Downloaded("x", false, "timeout")); }, "timeout，资源下载失败\n", false, 1},
        {"load 1", loadFailed(1), "资源文件无法读取，请重新下载\n", true, 0},
        {"load 2", loadFailed(2), "资源文件已损坏，请重新下载\n", true, 0},
        {"load 3", loadFailed(3), "\n", true, 0},
        {"connection", [](GameLauncher& l) { l.OnConnection(Connection(false)); }, std::string(GameLauncher::kConnectionFailedText) + "\n",
         false, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // All rows share one launcher and one box, so the quit count starts from 0 for each.
        EngineRequests::quits = 0;
        c.fail(*launcher);
        ASSERT_TRUE(Box().IsShown());
        EXPECT_EQ(BoxText(), c.text);
        EXPECT_EQ(CancelShown(), c.cancelShown);
        Click(Box().okButton.Get());
        EXPECT_EQ(EngineRequests::quits, c.quitsOnOk);
        if (c.cancelShown)
        {
            // OK deleted the copy and downloads it again; cancel quits.
            EXPECT_TRUE(GameCore::BundleDownloader::IsDownloading(Game()));
            // OK has already answered the first box, so the failure is raised again to try cancel.
            // OK added no quit, hence the count of 1 below is cancel's alone.
            c.fail(*launcher);
            Click(Box().cancelButton.Get());
            EXPECT_EQ(EngineRequests::quits, 1);
        }
    }
}
} // namespace
} // namespace GameHall::UI
