// The game download panel and its rows in the running engine against the core's scripted content
// server: rows in the loader's order, the selection rules, the one-at-a-time queue with its mark,
// the Wi-Fi question, progress and errors; then the confirm: the stored selection, the batch of
// main bundles with its failure box, and the rows going back to the pool.
#include <cctype>
#include <cstring>

#include "Game/Core/Bundles/BundleEvents.h"
#include "Game/Core/Bundles/BundleLoadSequence.h"
#include "Game/Core/Bundles/BundleLoader.h"
#include "Game/Core/Bundles/BundleNames.h"
#include "Game/Core/Bundles/BundlePrefetcher.h"
#include "Game/Core/Bundles/Testing/ContentTestEnvironment.h"
#include "Game/Core/Bundles/Testing/ManifestText.h"
#include "Game/Core/Data/HallRecords.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Hall/Services/AppRoot.h"
#include "Game/Hall/Services/HallServices.h"
#include "Game/Hall/Services/HallView.h"
#include "Game/Hall/UI/AppRoot.h"
#include "Game/Hall/UI/HallUiTestFixture.h"
#include "Game/Hall/UI/Lobby/GameDownloadPanel.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Game/Platform/Sound/PoolHost.h"
#include "Game/Platform/Threads/MainThreadDispatcher.h"
#include "Host/Http/Testing/HttpTestPeer.h"
#include "Host/Http/URLConnection.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/Serialize/Resources/ResourceManager.h"

namespace GameHall::UI
{
namespace
{
using GameCore::BundleLoader;
using GameCore::BundlePaths;
using KolviEngine::GameObject;
using KolviEngine::UI::Button;
using KolviEngine::UI::Slider;
using KolviEngine::UI::Toggle;

// Game 801 is complete, 802 and 803 are not; 804 is listed with no catalog record; 801 and 803
// are the preload games.
constexpr int32_t kComplete = 801, kSecond = 802, kThird = 803, kUncatalogued = 804;

void AddToCatalog(int32_t gameId)
{
    // The catalogue is a singleton that the fixture does not reset, while the fixture is built
    // anew for each test. From the second test on, the games are found here and not added twice.
    if (GameCore::GameCatalog::get_Instance()->FindGame(gameId))
        return;
    GameCore::GameEntryRecord record{};
    // The kind id differs from the game id, 1801 for game 801, so neither can stand in for the
    // other unnoticed.
    record.kindId = gameId + 1000;
    record.gameId = gameId;
    const std::string name = "Game" + std::to_string(gameId);
    // Copies no terminator. The record starts zeroed, so the bytes after the seven of "Game801"
    // stay zero.
    std::memcpy(record.gameName, name.data(), name.size());
    GameCore::GameCatalog::get_Instance()->AddGame(GameCore::GameInfo::FromRecord(record));
}

// The four bundles that make up a game. The order matters to the queue test, which waits for the
// first to arrive while the second, the main bundle, is held back.
std::vector<std::string> BundlesOf(int32_t gameId)
{
    return {BundlePaths::GetBundlePathC(gameId), BundlePaths::GetBundlePathA(gameId), BundlePaths::GetBundlePath(gameId),
            BundlePaths::GetBundlePathB(gameId)};
}

// Builds everything the panel reaches through singletons: event bus, prefetcher, pool host,
// message box and resources. The constructor does the part common to all tests, and Open adds the
// content server, loader, prefab and panel, so that a test can choose its routes first. Nothing
// advances by itself: time, main thread work and events move only when a test runs frames or
// pumps.
class GameDownloadTest : public HallUiTest
{
protected:
    GameDownloadTest()
    {
        EngineRequests::Install();
        AppRoot::ResetForTests();
        // Rows are copies of their prefab.
        sr::RegisterInternalCall("KolviEngine.Object::Internal_CloneSingle", &ICALL_Object_Internal_CloneSingle);
        // The panel's Awake loads the row prefab through this manager; without it no row could be
        // made.
        resources = CreateObject<ResourceManager>(kMemResource);
        SetManagerAt(kResourceManagerSlot, resources);
        GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(bus);
        GameCore::BundlePrefetcher::Install(prefetcher);
        // CreateRow takes its copies from this host's pool.
        GamePlatform::BehaviourSingleton<GamePlatform::PoolHost>::Install(NewObject("Pools")->AddComponent<GamePlatform::PoolHost>());
        BuildMessageLayer(boxLayer);
        for (const int32_t gameId : {kComplete, kSecond, kThird})
            AddToCatalog(gameId);
        GameHall::HallView::PopupOpen = false;
    }
    ~GameDownloadTest() override
    {
        // Downloads are stopped and drained while the bus and the loader are still installed,
        // since their last events go through them. The loop gives up after 2000 rounds, so a stuck
        // download cannot hang the run.
        GameCore::BundleDownloader::StopAll();
        for (int i = 0; i < 2000 && GameCore::BundleDownloader::InProgressCount() != 0; ++i)
            Pump();
        // Destroyed before the pool host is uninstalled, because disabling the panel gives its
        // rows back to that pool.
        if (panelObject)
            KolviEngine::Object::DestroyImmediate(panelObject);
        GameCore::BundlePrefetcher::Install(nullptr);
        GamePlatform::BehaviourSingleton<GamePlatform::PoolHost>::Install(nullptr);
        BundleLoader::Install(nullptr);
        GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(nullptr);
        SetManagerAt(kResourceManagerSlot, nullptr);
        AppRoot::ResetForTests();
    }

    // The content server with the routes, the loader with the games' version data, the row
    // prefab in the resources and the panel (opened).
    void Open(const std::string& routes = "{}")
    {
        const std::string script = (environment.Root() / "peer.json").string();
        GameCore::ContentTestEnvironment::WriteFile(script, "{\"paths\": " + routes + "}");
        peer = std::make_unique<HttpTestPeer>(KOLVI_PYTHON, KOLVI_CONTENT_PEER, std::vector<std::string>{script});
        // A fatal assertion leaves only Open, not the test that called it.
        ASSERT_NE(peer->Port(), 0);
        environment.SetServer(peer->Url(""));
        loader = NewObject("BundleLoader")->AddComponent<BundleLoader>();
        BundleLoader::Install(loader.Get());
        GameCore::ManifestText text;
        // The list runs 801, 802, 804, 803, with 801 and 803 enabled. The rows are expected as
        // 801, 803, 802, which tells the loader's order from the plain order of this list.
        text.games = {{.id = kComplete, .enabled = true, .extras = 0},
                      {.id = kSecond, .enabled = false, .extras = 0},
                      {.id = kUncatalogued, .enabled = false, .extras = 0},
                      {.id = kThird, .enabled = true, .extras = 0}};
        // Both sides get the same text, so the local and remote versions agree, and games differ
        // only by which bundles are marked as downloaded below.
        for (auto* side : {&loader->LocalVersions, &loader->RemoteVersions})
        {
            *side = std::make_shared<GameCore::VersionManager>();
            (*side)->LoadXml(text.Text());
            (*side)->BuildIndex();
        }
        for (const std::string& name : BundlesOf(kComplete))
            StoreReady(name);
        // Game 803 gets its main bundle only. Its toggle can therefore be switched on, yet it is
        // incomplete and still offers a download.
        StoreReady(BundlePaths::GetBundlePathA(kThird));
        AddRowPrefab();
        BuildPanel();
        // Activation runs Awake and OnEnable and so builds the rows. Loader data and prefab must
        // be in place by then.
        panelObject->SetActive(true);
        // The box binds its buttons in its first frame.
        Pump();
    }
    void StoreReady(const std::string& name)
    {
        // Writes the file and sets the flag, which makes the bundle downloaded but not loaded.
        // Tests that need it in memory add a loaded entry themselves.
        GameCore::ContentTestEnvironment::WriteFile(BundlePaths::GetLocalPath(name), "stored");
        loader->LocalVersions->SetDownloaded(name, true);
    }
    // The part names must agree with the paths that Init looks up. The prefab carries no
    // GameDownloadItem, so CreateRow has to add it to each new copy.
    void AddRowPrefab()
    {
        GameObject* row = NewRectObject("GameDownloadRow");
        TextPart(Names::kRowName, row);
        GameObject* select = NewRectObject(Names::kRowSelectArea, row);
        Part<Toggle>("Toggle", select);
        GameObject* download = NewRectObject(Names::kRowDownloadArea, row);
        Part<Button>("DownloadButton", download);
        Part<Slider>("Progress", download, 300, 20);
        NewRectObject("Queued", download);
        std::string key = Names::kGameDownloadRowPrefab;
        // The prefab is registered under a lower-case key, while the panel asks for it by the name
        // as written in Names.
        for (char& c : key)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        resources->AddResource(key, PPtr<::Object>(row->m_InstanceID));
    }
    void BuildPanel()
    {
        panelObject = NewRectObject("GameDownloadPanel", canvas);
        // Inactive before the component is added, so that Awake waits until Open has everything
        // ready.
        panelObject->SetActive(false);
        GameObject* body = NewRectObject(Names::kDownloadBody, panelObject);
        // Starts at zero so that the opening tween has something to do and a test can see it end
        // at 1.
        TransformOf(body)->set_localScale(KolviEngine::Vector3::get_zero());
        confirm = Part<Button>("ConfirmButton", body);
        close = Part<Button>("CloseButton", body);
        NewRectObject("Rows", body);
        panel = panelObject->AddComponent<GameDownloadPanel>();
        // Set before Awake, which replaces these actions only if a lobby view exists. Here they
        // record the calls, and their order, in calls.
        panel->onSelectionStored = KolviEngine::EngineAction<>::FromLambda([this] { calls.push_back("reload"); });
        panel->onLobbyRefresh = KolviEngine::EngineAction<>::FromLambda([this] { calls.push_back("reload and refresh"); });
    }

    // One frame, the main thread's queued work and the bus's events.
    void Pump()
    {
        RunFrames(1);
        GamePlatform::MainThreadDispatcher::Shared().Pump();
        // Runs until the queue is empty, so events posted by a handler are delivered in the same
        // pump.
        while (bus->QueuedCount() > 0)
            bus->DispatchOne();
        // Gives the server and the network threads real time to get on between frames.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    bool PumpUntil(const std::function<bool()>& done)
    {
        // With at least 2 ms a round, 6000 rounds wait 12 seconds or more before giving up. The
        // check after the loop counts the effect of the last pump.
        for (int i = 0; i < 6000; ++i)
        {
            if (done())
                return true;
            Pump();
        }
        return done();
    }
    void Release() const
    {
        // The answer is not looked at; the request only has to reach the peer, which then lets the
        // held responses go. The call blocks until it is done.
        std::optional<http::URLResponse> response;
        std::optional<http::URLError> error;
        http::URLRequest request;
        request.url = peer->Url("/release");
        http::URLConnection::SendSynchronousRequest(request, response, error);
    }

    sr::Ref<GameDownloadItem> Row(int32_t gameId)
    {
        // Gives null for a game without a row, so tests ask only for ids they know are listed.
        for (const sr::Ref<GameDownloadItem>& row : panel->Rows())
            if (row->GameId() == gameId)
                return row;
        return nullptr;
    }
    std::vector<int32_t> RowIds()
    {
        std::vector<int32_t> ids;
        for (const sr::Ref<GameDownloadItem>& row : panel->Rows())
            ids.push_back(row->GameId());
        return ids;
    }
    // Looks at the object's own flag and not at its parents', so a part inside a hidden area can
    // still count as shown.
    static bool Shown(KolviEngine::Transform* transform) { return transform->get_gameObject()->get_activeSelf(); }
    sr::Ref<MessageBox> Box() { return MessageBox::get_instance(); }
    // The box's text less the line end its formatting adds.
    std::string BoxText()
    {
        std::string text = Box()->message->get_text()->ToUtf8();
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        return text;
    }
    static std::string Utf8(const char16_t* text) { return sr::String::New(text)->ToUtf8(); }

    // Members are destroyed in reverse order, so the peer goes before the environment whose folder
    // holds its script.
    GameCore::ContentTestEnvironment environment;
    sr::Ref<GameCore::EventDispatcher> bus = sr::New<GameCore::EventDispatcher>();
    std::shared_ptr<GameCore::BundlePrefetcher> prefetcher = GameCore::BundlePrefetcher::Create();
    std::unique_ptr<HttpTestPeer> peer;
    ResourceManager* resources = nullptr;
    // Made by a member initialiser, so the layer exists when the constructor body builds the
    // message box in it.
    GameObject* boxLayer = NewRectObject("MessageLayer", canvas);
    GameObject* panelObject = nullptr;
    sr::Ref<BundleLoader> loader;
    sr::Ref<GameDownloadPanel> panel;
    sr::Ref<Button> confirm, close;
    std::vector<std::string> calls;
};

TEST_F(GameDownloadTest, RowsFollowTheLoadersOrderAndACompleteGameShowsNoDownloadArea)
{
    Open();
    EXPECT_TRUE(GameHall::HallView::PopupOpen);
    // Preload games first; the id without a catalog record has no row.
    EXPECT_EQ(RowIds(), (std::vector<int32_t>{kComplete, kThird, kSecond}));
    const sr::Ref<GameDownloadItem> complete = Row(kComplete), second = Row(kSecond);
    EXPECT_EQ(complete->nameText->get_text()->ToUtf8(), "Game801");
    EXPECT_TRUE(complete->IsSelected());
    EXPECT_TRUE(complete->selectToggle->get_isOn());
    // All four bundles of 801 are stored, so Refresh hides the whole download area.
    EXPECT_FALSE(Shown(complete->downloadArea.Get()));
    EXPECT_FALSE(second->IsSelected());
    EXPECT_TRUE(Shown(second->downloadArea.Get()));
    EXPECT_TRUE(second->downloadButton->get_interactable());
    EXPECT_FALSE(Shown(second->progressSlider->get_transform().Get()));
    // Longer than the opening tween of 0.5 seconds, so the body has reached full size.
    RunSeconds(0.6f);
    EXPECT_FLOAT_EQ(TransformOf(panel->body->get_gameObject().Get())->get_localScale().x, 1.0f);
}

TEST_F(GameDownloadTest, SelectionNeedsTheMainBundleAndOneGameAlwaysStaysSelected)
{
    Open();
    const sr::Ref<GameDownloadItem> second = Row(kSecond), third = Row(kThird), complete = Row(kComplete);
    // Game 802 has no main bundle, so OnToggle shows the tip and switches the toggle back
    // silently.
    second->selectToggle->set_isOn(true);
    EXPECT_EQ(GameHall::TipPanel::Current().text, Utf8(GameDownloadItem::kNeedsMainBundleTip));
    EXPECT_FALSE(second->selectToggle->get_isOn());
    EXPECT_FALSE(second->IsSelected());

    // Game 801 is still selected, so 803 may be switched off without a tip.
    third->selectToggle->set_isOn(false);
    EXPECT_FALSE(third->IsSelected());
    const int32_t tips = GameHall::TipPanel::ShownCount();
    complete->selectToggle->set_isOn(false);
    // Exactly one more tip: setting the toggle back on calls OnToggle again, but by then the panel
    // finds a selection.
    EXPECT_EQ(GameHall::TipPanel::ShownCount(), tips + 1);
    EXPECT_EQ(GameHall::TipPanel::Current().text, Utf8(GameDownloadPanel::kNoSelectionTip));
    EXPECT_TRUE(complete->selectToggle->get_isOn()) << "the toggle goes back on";
    EXPECT_TRUE(complete->IsSelected());
    EXPECT_EQ(panel->GetSelectedIds(), std::vector<int32_t>{kComplete});
}

TEST_F(GameDownloadTest, ASecondDownloadWaitsWithItsMarkUntilTheFirstHasFinished)
{
    // The second game's main bundle waits for the release; every other bundle is served.
    std::string routes = "{";
    // Makes eight routes, four for each game. The comma is left out only while the text is still
    // the single opening brace.
    for (const int32_t gameId : {kSecond, kThird})
        for (const std::string& name : BundlesOf(gameId))
            routes += std::string(routes.size() > 1 ? "," : "") + "\"/content/ios/" + name + "\": {\"size\": 300" +
                      (name == BundlePaths::GetBundlePathA(kSecond) ? ", \"faults\": [{\"hold\": 1}]" : "") + "}";
    routes += "}";
    Open(routes);
    const sr::Ref<GameDownloadItem> second = Row(kSecond), third = Row(kThird);
    // The queue is empty, so the panel starts this row within the click and notStarted is already
    // false on the next lines.
    Click(second->downloadButton.Get());
    EXPECT_TRUE(second->IsQueued());
    EXPECT_FALSE(second->IsNotStarted());
    EXPECT_FALSE(second->downloadButton->get_interactable());
    // The first bundle arrives; the held main bundle keeps the slider at 1 of 4.
    ASSERT_TRUE(PumpUntil([&] { return loader->IsDownloaded(BundlePaths::GetBundlePathC(kSecond)); }));
    // The task counts the bundle when its downloaded event reaches the main thread, which a
    // loaded machine may take more than a frame or two to deliver.
    ASSERT_TRUE(PumpUntil([&] { return second->Task()->GetProgress() >= 0.24f; }));
    // One more frame lets ProgressRoutine copy the task's new progress to the slider; the two
    // could otherwise differ by a step.
    Pump();
    EXPECT_NEAR(second->progressSlider->get_value(), second->Task()->GetProgress(), 1e-6f);
    EXPECT_NEAR(second->progressSlider->get_value(), 0.25f, 0.01f);

    // Game 802 is queued, so 803 only joins the queue and shows its mark; its task is not touched.
    Click(third->downloadButton.Get());
    EXPECT_TRUE(third->IsQueued());
    EXPECT_TRUE(third->IsNotStarted());
    EXPECT_TRUE(third->Task()->IsIdle());
    // As long as the mark's own tween, so it has grown to full size.
    RunSeconds(0.5f);
    EXPECT_FLOAT_EQ(third->queuedMark->get_localScale().x, 1.0f);
    EXPECT_EQ(panel->Queue().size(), 2u);

    Release();
    // The first row's finish routine takes it out of the queue, which starts the second.
    ASSERT_TRUE(PumpUntil([&] { return !third->IsNotStarted(); }));
    // FinishRoutine leaves the queue, fills the slider and clears the flag without a pause
    // between, so all three show as soon as the third row has started.
    EXPECT_FALSE(second->IsQueued());
    EXPECT_FLOAT_EQ(second->progressSlider->get_value(), 1.0f);
    EXPECT_EQ(panel->Queue().size(), 1u);
    EXPECT_TRUE(loader->IsDownloaded(BundlePaths::GetBundlePathB(kSecond)));
    RunSeconds(0.5f);
    EXPECT_FLOAT_EQ(third->queuedMark->get_localScale().x, 0.0f);
    // A second later the finished game's row has no download area.
    ASSERT_TRUE(PumpUntil([&] { return !Shown(second->downloadArea.Get()); }));
    // The last row takes itself out as well, which leaves nothing to start.
    ASSERT_TRUE(PumpUntil([&] { return panel->Queue().empty(); }));
}

TEST_F(GameDownloadTest, OffWifiNothingStartsUntilTheWarningIsConfirmed)
{
    Open();
    // With this value CheckWifi reports no Wi-Fi, so the click leads to the question instead of
    // the queue.
    environment.reachability = 1;
    const sr::Ref<GameDownloadItem> second = Row(kSecond);
    Click(second->downloadButton.Get());
    ASSERT_TRUE(Box()->IsShown());
    EXPECT_EQ(BoxText(), Utf8(GameDownloadItem::kWifiWarning));
    EXPECT_TRUE(Box()->cancelButton->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(second->IsQueued());
    EXPECT_TRUE(second->Task()->IsIdle());
    // Cancel has no handler, so the row stays out of the queue and a second click asks again.
    Click(Box()->cancelButton.Get());
    EXPECT_FALSE(second->IsQueued());

    Click(second->downloadButton.Get());
    Click(Box()->okButton.Get());
    EXPECT_TRUE(second->IsQueued());
    // OK calls Enqueue, and with nothing else in the queue the download starts at once.
    EXPECT_FALSE(second->IsNotStarted());
    EXPECT_FALSE(second->Task()->IsIdle());
}

TEST_F(GameDownloadTest, AnErrorShowsTheBoxWithThePrefixAndRecomputesTheRow)
{
    // One bundle is held, so the task is still busy when the error arrives.
    Open(R"({"/content/ios/games/802/interface": {"size": 100, "faults": [{"hold": 1}]}})");
    const sr::Ref<GameDownloadItem> second = Row(kSecond);
    Click(second->downloadButton.Get());
    // Another downloader's failure for the bundle it waits on.
    GameCore::BundleDownloadedEvent::Post(BundlePaths::GetBundlePathC(kSecond), false, true, "not found", nullptr, 9);
    // The posted event reaches the task only through the bus, hence the wait.
    ASSERT_TRUE(PumpUntil([&] { return Box()->IsShown(); }));
    EXPECT_EQ(BoxText(), Utf8(GameDownloadItem::kErrorPrefix) + "not found");
    EXPECT_TRUE(Shown(second->downloadArea.Get()));
    EXPECT_TRUE(Shown(second->progressSlider->get_transform().Get())) << "the task still holds its bundles";
    // Refresh finds the task still downloading and takes that branch: slider shown and button off,
    // so the same game cannot be started twice.
    EXPECT_FALSE(second->downloadButton->get_interactable());
    // Lets the held request end, so the teardown does not have to wait for it.
    Release();
}

TEST_F(GameDownloadTest, ConfirmWithEveryMainBundleLoadedOnlyStoresRefreshesAndCloses)
{
    Open();
    AppRoot::SetState(AppState::LobbyHome);
    // Downloaded is not enough for the confirm, which asks for bundles in memory, so loaded
    // entries are added by hand.
    for (const int32_t gameId : {kComplete, kThird})
        loader->AddLoaded(GameCore::LoadedBundleEntry::Create(BundlePaths::GetBundlePathA(gameId)).Get());
    Row(kThird)->selectToggle->set_isOn(false);
    Click(confirm.Get());
    EXPECT_EQ(loader->GetEnabledGameIds(), std::vector<int32_t>{kComplete});
    EXPECT_TRUE(panel->Missing().empty());
    // Both calls happen inside the click. With nothing missing no batch is started, and the home
    // state adds the second call after the first.
    EXPECT_EQ(calls, (std::vector<std::string>{"reload", "reload and refresh"}));
    RunSeconds(0.6f);
    // The panel goes inactive only after its closing tween, and that is what clears PopupOpen and
    // the rows.
    EXPECT_FALSE(panelObject->get_activeSelf());
    EXPECT_FALSE(GameHall::HallView::PopupOpen);
    EXPECT_TRUE(panel->Rows().empty()) << "closing gives the rows back to the pool";
}

TEST_F(GameDownloadTest, MissingMainBundlesLoadInOneBatchAndAFailureAsks)
{
    Open();
    // Any state but LobbyHome would do: FinishConfirm must skip the refresh, so calls keeps its
    // single entry to the end.
    AppRoot::SetState(AppState::LobbyRoom);
    Click(confirm.Get());
    EXPECT_EQ(calls, std::vector<std::string>{"reload"});
    // Both bundles are on disk but not in memory, so both are missing, in the order of the enabled
    // games.
    const std::vector<std::string> expected = {BundlePaths::GetBundlePathA(kComplete), BundlePaths::GetBundlePathA(kThird)};
    EXPECT_EQ(panel->Missing(), expected);
    EXPECT_EQ(GameHall::TipPanel::Current().text, Utf8(GameDownloadPanel::kLoadingTip));
    EXPECT_TRUE(GameHall::TipPanel::Current().flag1) << "the busy tip";

    // The test posts the loading results itself. The first is a failure, which takes 801's bundle
    // out of missing and leaves 803's.
    GameCore::BundleLoadedEvent::Post(expected[0], false, 1);
    ASSERT_TRUE(PumpUntil([&] { return Box()->IsShown(); }));
    EXPECT_NE(BoxText().find(expected[0]), std::string::npos) << BoxText();
    EXPECT_EQ(panel->Missing(), std::vector<std::string>{expected[1]});
    // OK goes on with the next bundle.
    Click(Box()->okButton.Get());
    // By now the OK handler has handed the rest, 803's bundle alone, to the batch, so this success
    // completes it and the panel closes.
    GameCore::BundleLoadedEvent::Post(expected[1], true, 0);
    ASSERT_TRUE(PumpUntil([&] { return !panelObject->get_activeSelf(); }));
    EXPECT_EQ(calls, std::vector<std::string>{"reload"}) << "not in the lobby's home mode";
    EXPECT_EQ(EngineRequests::quits, 0);
}

TEST_F(GameDownloadTest, CancelAfterAFailedBundleQuits)
{
    // The cancel handler quits through the AppRoot instance and does nothing without one, so this
    // test has to make one, with its exit dialog.
    GameObject* exitLayer = NewRectObject("ExitLayer", canvas);
    BuildExitDialog(exitLayer);
    exitLayer->AddComponent<AppRoot>();
    Open();
    Click(confirm.Get());
    GameCore::BundleLoadedEvent::Post(BundlePaths::GetBundlePathA(kComplete), false, 2);
    ASSERT_TRUE(PumpUntil([&] { return Box()->IsShown(); }));
    Click(Box()->cancelButton.Get());
    // Quitting is recorded by the installed engine requests and does not end the test process.
    EXPECT_EQ(EngineRequests::quits, 1);
    EXPECT_TRUE(AppRoot::IsClosed());
}

TEST_F(GameDownloadTest, ClosingWithARowDownloadingDespawnsTheRows)
{
    Open(R"({"/content/ios/games/802/interface": {"size": 100, "faults": [{"hold": 1}]}})");
    // Keeps a reference of its own, because the panel's list is empty after closing and Row could
    // no longer find it.
    const sr::Ref<GameDownloadItem> downloading = Row(kSecond);
    Click(downloading->downloadButton.Get());
    ASSERT_TRUE(downloading->IsDownloading());
    Click(close.Get());
    RunSeconds(0.6f);
    EXPECT_FALSE(panelObject->get_activeSelf());
    EXPECT_TRUE(panel->Rows().empty());
    EXPECT_FALSE(downloading->get_gameObject()->get_activeSelf()) << "despawned into the pool";
    // Despawning deactivates the row but does not destroy it, so OnDestroy, which disposes of the
    // task, has not run.
    EXPECT_TRUE(downloading->IsDownloading()) << "its task stays with the pooled row";
    Release();
}
TEST_F(GameDownloadTest, WhileTheApplicationQuitsNoRowIsMade)
{
    Open();
    // Quitting, the behaviour singletons give nothing: no pool host, so no row.
    GameHall::AppRoot::SetQuitting(true);
    // Called directly to empty the list made by Open, so that rows found afterwards could only
    // come from the Populate below.
    panel->OnDisable();
    panel->Populate();
    EXPECT_TRUE(panel->Rows().empty());
    // Set back before the fixture's destructor, which still has a panel to destroy and singletons
    // to uninstall.
    GameHall::AppRoot::SetQuitting(false);
}
} // namespace
} // namespace GameHall::UI
