// The hall's own bundle, as the build writes it (Content/Hall/HallBundle.h), run by the real shell
// in this process: the first scene is the loading screen, whose scene loader binds its widgets and,
// on a first start, shows the busy connecting tip while it asks the entry server.
#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>

#include "Classes/DemoRunTestSupport.h"
#include "Classes/LauncherRunTestSupport.h"
#include "Classes/FailureBoxTestSupport.h"
#include "Classes/HallCarouselTestSupport.h"
#include "Classes/PlayerProcessTestSupport.h"
#include "Content/Hall/DemoGames.h"
#include "Game/Core/Bundles/BundleLoader.h"
#include "Classes/Kolvi/DisplayManager.h"
#include "Content/Hall/HallBundle.h"
#include "Game/Core/Bundles/BundleNames.h"
#include "Game/Core/Bundles/BundleScrambler.h"
#include "ScriptAPI/Application.h"
#include "Game/Platform/TestSupport/LoopbackListener.h"
#include "Game/Platform/TestSupport/PeerProcess.h"
#include "Host/Http/Testing/HttpTestPeer.h"
#include "Runtime/Player/Initialization/StartupTestSupport.h"
#include "UI/Graphics/Text.h"
#include "Game/Hall/Protocol/ServerClient.h"
#include "Game/Hall/UI/AppRoot.h"
#include "Game/Games/Baccarat/BaccaratHud.h"
#include "Game/Games/Baccarat/BaccaratTableView.h"
#include "Game/Hall/UI/GameStubScene.h"
#include "Game/Hall/UI/HallUiNames.h"
#include "Game/Hall/UI/Loading/SceneLoader.h"
#include "Game/Hall/UI/Lobby/GameCarousel.h"
#include "Game/Hall/UI/Lobby/HallView.h"
#include "Game/Hall/UI/Lobby/PopupHost.h"
#include "Game/Hall/UI/Login/LoginPanel.h"
#include "Game/Hall/UI/MessageBox.h"
#include "Game/Hall/UI/TipPanel.h"
#include "Host/EAGL/EAGLLayer.h"
#include "Host/UIKit/Screen.h"
#include "Runtime/Files/ApplicationFolders.h"
#include "Testing/GoldenImage/GoldenImage.h"

namespace playerhallbundletest
{
constexpr const char16_t kConnectingText[] = u"正在连接服务器...";

// A loopback port that takes connections and never says a word: listening, never accepting. The
// socket stays open for the rest of the process.
int32_t SilentPort()
{
    int port = 0;
    GamePlatform::OpenLoopbackListener(port, 4);
    return port;
}

void Fail(std::string& failure, const std::string& what)
{
    if (failure.empty())
        failure = what;
    uikit::RunLoop::Main().Stop();
}

// On a 720 x 405 point screen at scale 2 (1440 x 810 pixels), with an entry server that never answers:
// by frame 10 the loader of the first scene has bound its bar and two lines and the busy
// connecting tip is shown. 0 when all of it held.
int RunFirstStart()
{
    GameHall::ServerConfig::get_Instance().Port = SilentPort();
    uikit::Screen::SetMain({720, 405}, 2);
    std::string failure;
    uint64_t drawnFrames = 0;
    SetDisplayLinkFrameObserver([&](const DisplayLinkFrameReport& report) {
        if (!report.drawn || ++drawnFrames != 10)
            return;
        const sr::Ref<GameHall::UI::SceneLoader> loader = GameHall::UI::SceneLoader::get_Instance();
        const sr::Ref<GameHall::UI::TipPanel> tip = GameHall::UI::TipPanel::get_instance();
        if (!loader)
            return Fail(failure, "no scene loader");
        if (!loader->progressBar || !loader->messageText || !loader->stepText)
            return Fail(failure, "the loading scene's loader did not bind its widgets");
        if (!loader->bundleConfig || !loader->bundleConfig->Key ||
            loader->bundleConfig->Key->View() != std::u16string_view(GameCore::BundleScrambler::kDefaultKey))
            return Fail(failure, "the loader did not take the bundle key of the configuration prefab");
        if (!tip || !tip->IsShown() || !tip->busyIcon || !tip->busyIcon->get_gameObject()->get_activeSelf() ||
            tip->message->get_text()->View() != std::u16string_view(kConnectingText))
            return Fail(failure, "no busy connecting tip");
        uikit::RunLoop::Main().Stop();
    });
    if (!RunBundleInProcess(KOLVI_HALL_BUNDLE_PATH))
        return 3;
    SetDisplayLinkFrameObserver(nullptr);
    std::fprintf(stderr, "first start: %s\n", failure.empty() ? "connecting" : failure.c_str());
    return failure.empty() ? 0 : 4;
}

TEST(KolviPlayerHallBundleDeathTest, TheFirstSceneIsTheLoadingScreenWhoseLoaderConnectsUnderTheBusyTip)
{
    EXPECT_EXIT(std::_Exit(RunFirstStart()), testing::ExitedWithCode(0), "first start: connecting");
}

// What the loading screen shows, each change on a line of its own.
void NoteChange(const char* what, std::string& last, const std::string& now)
{
    if (now == last)
        return;
    last = now;
    std::fprintf(stderr, "%s: %s\n", what, now.c_str());
}

std::string TextOf(const sr::Ref<KolviEngine::UI::Text>& text)
{
    return text && text->get_text() ? text->get_text()->ToUtf8() : std::string();
}

// Whether every bundle of the hall's content and every preload game's main bundle is stored below
// the persistent data folder as the content server offers it.
bool HoldsTheHallsBundles(const std::string& persistent)
{
    std::vector<std::string> names{"ios"};
    names.insert(names.end(), std::begin(HallContent::kHallContentBundles), std::end(HallContent::kHallContentBundles));
    for (const HallContent::DemoGame& game : HallContent::kDemoGames)
        names.push_back(GameCore::BundlePaths::GetBundlePathA(game.id));
    for (const std::string& name : names)
    {
        const std::string stored = persistent + "/content/ios/" + name;
        const std::string served = std::string(KOLVI_HALL_CONTENT_PATH) + "/content/ios/" + name;
        std::error_code failed;
        if (!std::filesystem::exists(stored, failed) ||
            std::filesystem::file_size(stored, failed) != std::filesystem::file_size(served, failed))
            return false;
    }
    return true;
}

// The first start against the demo's scripted entry and hall servers and a content server
// offering the hall's content as the build wrote it: the connecting tip goes once the entry server
// answered, the version check's line follows, then the download line with a step a download (eight
// of them: the manifest, the hall's four groups and the three demo games' main bundles, all preload
// games), the eight bundles stored in the sandbox's Documents folder (the persistent data path);
// then the hall's chain from the manifest bundle (steps 0, 1, 3, 4 and 5 of 5), the start scene
// "Login" and the loader gone. 0 when the bundles were stored and the loader went.
int RunFirstStartAgainstServers(int32_t entryPort, const std::string& contentBase, const std::string& sandbox)
{
    // A sandbox of its own: nothing is stored yet.
    SetLibraryFolderPath(sandbox + "/Library");
    GameHall::ServerConfig::get_Instance().Port = entryPort;
    GameHall::ServerConfig::get_Instance().DownloadBase = contentBase;
    uikit::Screen::SetMain({720, 405}, 2);
    std::string tipShown, messageShown, stepShown, countShown, persistent;
    bool stored = false, seen = false;
    uint64_t goneAt = 0;
    uint64_t drawnFrames = 0;
    SetDisplayLinkFrameObserver([&](const DisplayLinkFrameReport& report) {
        if (!report.drawn)
            return;
        ++drawnFrames;
        const sr::Ref<GameHall::UI::SceneLoader> loader = GameHall::UI::SceneLoader::get_Instance();
        const sr::Ref<GameHall::UI::TipPanel> tip = GameHall::UI::TipPanel::get_instance();
        if (tip)
            NoteChange("tip", tipShown, tip->IsShown() ? TextOf(tip->message) : std::string("hidden"));
        if (loader)
        {
            NoteChange("message", messageShown, TextOf(loader->messageText));
            NoteChange("step", stepShown, TextOf(loader->stepText));
            NoteChange("stepCount", countShown, std::to_string(loader->stepCount));
            seen = true;
        }
        else if (seen && !goneAt)
        {
            goneAt = drawnFrames;
            const sr::Ref<sr::String> canvas = sr::String::FromUtf8("LoginCanvas");
            std::fprintf(stderr, "loader gone, start scene %s\n",
                         KolviEngine::GameObject::Find(canvas.Get()) ? "shown" : "MISSING");
        }
        if (persistent.empty())
            persistent = KolviEngine::Application::get_persistentDataPath()->ToUtf8();
        stored = !persistent.empty() && HoldsTheHallsBundles(persistent);
        if ((stored && goneAt && drawnFrames > goneAt + 3) || drawnFrames == 900)
            uikit::RunLoop::Main().Stop();
    });
    if (!RunBundleInProcess(KOLVI_HALL_BUNDLE_PATH))
        return 3;
    SetDisplayLinkFrameObserver(nullptr);
    std::fprintf(stderr, "first start: %s in %s\n", stored ? "stored" : "not stored", persistent.c_str());
    return stored && goneAt ? 0 : 4;
}

TEST(KolviPlayerHallBundleDeathTest, AFirstStartAgainstTheDemoServersDownloadsLoadsTheHallsBundlesStepByStepAndOpensTheStartScene)
{
    GamePlatform::PeerProcess hall(R"({"demo": {"entry_port": 0}})");
    ASSERT_NE(hall.Port("entry"), 0);
    TemporaryFolder folder("player-hall-content");
    HttpTestPeer content(KOLVI_PYTHON, KOLVI_CONTENT_PEER, {ContentFolderScript(folder.Path(), KOLVI_HALL_CONTENT_PATH)});
    ASSERT_NE(content.Port(), 0);
    EXPECT_EXIT(std::_Exit(RunFirstStartAgainstServers(hall.Port("entry"), content.Url("/"), folder.Path())),
                testing::ExitedWithCode(0),
                "tip: 正在连接服务器(.|\n)*tip: hidden\n(.|\n)*message: 正在检查版本...\n(.|\n)*"
                "message: 正在下载资源...\n(.|\n)*step: 1/16\n(.|\n)*step: 15/16\n(.|\n)*"
                "message: 正在准备资源...\nstep: 0/5\n(.|\n)*step: 1/5\n(.|\n)*step: 3/5\n(.|\n)*step: 4/5\n"
                "(.|\n)*step: 5/5\n(.|\n)*loader gone, start scene shown\n(.|\n)*"
                "first start: stored in " + folder.Path() + "/Documents");
    // The entry server was asked once for the hall server's address (102/0).
    const auto& headers = hall.Finish();
    EXPECT_EQ(std::count_if(headers.begin(), headers.end(),
                            [](const auto& header) { return header.listener == "entry" && header.fields[1] == 102; }),
              1);
}

// Where the road is in the demo game's stand-in scene: since when it waits for the scene, then for
// the lobby again once the back button was tapped.
struct GameRoad
{
    uint64_t enteredAt = 0, backTappedAt = 0, lobbyAgainAt = 0;
};

// The game's scene: its title and state 6 (in a game); its back button restarts the hall, which
// loads the lobby again (state 2 once it started). Stops the run when the lobby is back.
void FollowTheGameAndBack(GameRoad& road, uint64_t frame, std::string& failure)
{
    using namespace GameHall::UI;
    if (!road.backTappedAt)
    {
        const sr::Ref<GameStubScene> scene = KolviEngine::Object::FindObjectOfType<GameStubScene>();
        // A game whose table is written opens the table, which has no way out of its own yet: the
        // hall root's restart, as the stand-in's back button runs it.
        if (!scene && Baccarat::BaccaratHud::Current() && Baccarat::BaccaratTableView::Current())
        {
            std::fprintf(stderr, "game scene: Baccarat table, state %d, back through the hall root\n", int(AppRoot::GetState()));
            road.backTappedAt = frame;
            if (const sr::Ref<AppRoot> root = AppRoot::get_Instance())
                root->Restart();
            return;
        }
        if (!scene)
            return frame > road.enteredAt + 900 ? Fail(failure, "no game scene after entering the game") : void();
        const sr::Ref<KolviEngine::Transform> title = scene->get_transform()->Find(sr::String::FromUtf8(Names::kGameStubTitle).Get());
        std::fprintf(stderr, "game scene: %s, state %d, back %s\n",
                     title ? TextOf(title->GetComponent<KolviEngine::UI::Text>()).c_str() : "no title", int(AppRoot::GetState()),
                     scene->backButton ? "bound" : "MISSING");
        if (!scene->backButton)
            return Fail(failure, "the game scene has no back button");
        road.backTappedAt = frame;
        scene->backButton->get_onClick()->Invoke();
        return;
    }
    if (!HallView::get_Instance())
        return frame > road.backTappedAt + 900 ? Fail(failure, "no lobby after the game") : void();
    if (!road.lobbyAgainAt)
        road.lobbyAgainAt = frame;
    if (frame < road.lobbyAgainAt + 30)
        return;
    std::fprintf(stderr, "back in the lobby: state %d\n", int(AppRoot::GetState()));
    uikit::RunLoop::Main().Stop();
}

// The first demo game entered as a seated player enters it, its scene through the loader, once
// its icon is no longer greyed: a seat is only reached from a ready icon, and the loader loads the
// game's bundles without downloading them (one still being prefetched fails the entry).
void EnterTheFirstGameOnceReady(GameRoad& road, uint64_t frame, uint64_t waitingSince, std::string& failure)
{
    using namespace GameHall::UI;
    const int32_t gameId = HallContent::kDemoGames[0].id;
    const sr::Ref<HallView> view = HallView::get_Instance();
    const sr::Ref<GameCarousel> carousel = view ? view->carousel : nullptr;
    const bool ready = carousel && std::ranges::any_of(carousel->Icons(), [gameId](const sr::Ref<GameIcon>& icon) {
        return icon && icon->GameId == gameId && !icon->IsGreyed();
    });
    if (!ready)
        return frame > waitingSince + 1800 ? Fail(failure, "the first game's icon stayed greyed") : void();
    std::fprintf(stderr, "icon of game %d ready\n", gameId);
    SceneLoader::LoadScene(sr::String::FromUtf8(std::to_string(gameId)).Get(), true);
    road.enteredAt = frame;
}

// The road of a signed-in player in the whole player: the loading screen downloads the hall's
// content from the demo's servers and loads the start scene, whose login panel flies in (its top
// at 278 and its bottom at -300 once its moves ended); a guest tap signs in against the demo hall
// and the lobby scene opens: the hall view over the lobby prefab, its popup host, the carousel in
// the home mode, the badge with the demo's gold, and the three demo games' icons made from the main
// bundles the loader preloaded (greyed until the
// background prefetch, started on the login screen, has their other bundles), the first game
// centred on the middle pose; then every popup the lobby wires opens from the host with its own
// behaviour; then, once its icon is ready, the first demo game is entered through the loader: its
// table (or a stand-in scene showing the game's name) in state 6, and the way back brings the
// lobby back. 0 when all of it held.
int RunGuestRoadToTheLobby(int32_t entryPort, const std::string& contentBase, const std::string& sandbox)
{
    SetLibraryFolderPath(sandbox + "/Library");
    GameHall::ServerConfig::get_Instance().Port = entryPort;
    GameHall::ServerConfig::get_Instance().DownloadBase = contentBase;
    uikit::Screen::SetMain({720, 405}, 2);
    std::string failure;
    uint64_t drawnFrames = 0, loginSeenAt = 0, lobbySeenAt = 0, carouselShownAt = 0, popupsOpenedAt = 0;
    GameRoad game;
    bool tapped = false, lobbyReported = false;
    SetDisplayLinkFrameObserver([&](const DisplayLinkFrameReport& report) {
        if (!report.drawn)
            return;
        if (++drawnFrames == 4000)
            return Fail(failure, "no lobby, game and lobby again by frame 4000");
        using namespace GameHall::UI;
        if (!tapped)
        {
            const sr::Ref<LoginPanel> login = KolviEngine::Object::FindObjectOfType<LoginPanel>();
            if (!login)
                return;
            if (!loginSeenAt)
            {
                loginSeenAt = drawnFrames;
                std::fprintf(stderr, "login panel under %s\n",
                             login->get_transform()->get_parent()->get_name()->ToUtf8().c_str());
            }
            // Past both 0.5 s moves and the pause between them.
            if (drawnFrames < loginSeenAt + 120)
                return;
            const auto placed = [&](const char* path) {
                const sr::Ref<KolviEngine::Transform> part = login->get_transform()->Find(sr::String::FromUtf8(path).Get());
                return part ? part->get_localPosition().y : -1.0f;
            };
            std::fprintf(stderr, "login flown in: top %.0f, bottom %.0f\n", placed(Names::kLoginTop),
                         placed(Names::kLoginBottom));
            if (!login->guestButton)
                return Fail(failure, "the login panel has no guest button");
            tapped = true;
            login->guestButton->get_onClick()->Invoke();
            return;
        }
        if (game.enteredAt)
            return FollowTheGameAndBack(game, drawnFrames, failure);
        const sr::Ref<HallView> view = HallView::get_Instance();
        if (!view)
            return;
        if (!lobbySeenAt)
            lobbySeenAt = drawnFrames;
        // The badge shows the gold once the view started.
        if (drawnFrames < lobbySeenAt + 30)
            return;
        const sr::Ref<KolviEngine::Transform> gold =
            view->get_transform()->Find(sr::String::FromUtf8((std::string(Names::kLobbyBadge) + "/" + Names::kBadgeGold).c_str()).Get());
        const sr::Ref<KolviEngine::UI::Text> goldText = gold ? gold->GetComponent<KolviEngine::UI::Text>() : nullptr;
        const sr::Ref<GameCarousel> carousel =
            view->gameCarousel ? view->gameCarousel->GetComponentInChildren<GameCarousel>() : nullptr;
        if (!lobbyReported)
            std::fprintf(stderr, "lobby: %s, state %d, badge %s, carousel %s, host %s\n",
                     view->get_transform()->get_parent()->get_name()->ToUtf8().c_str(), int(AppRoot::GetState()),
                         TextOf(goldText).c_str(), carousel && carousel->OnGameChosen ? "home" : "MISSING",
                         view->get_PopupHost() ? "made" : "MISSING");
        lobbyReported = true;
        if (!carouselShownAt)
        {
            // The loader preloaded the enabled games' main bundles on its way to the login screen,
            // so the lobby made its icons from them.
            for (const HallContent::DemoGame& game : HallContent::kDemoGames)
                if (!GameCore::BundleLoader::get_Instance().IsLoaded(GameCore::BundlePaths::GetBundlePathA(game.id)))
                    return Fail(failure, "the main bundle of game " + std::to_string(game.id) + " was not preloaded");
            carouselShownAt = drawnFrames;
            return;
        }
        // Past the icons' move to the centre (0.25 s).
        if (drawnFrames < carouselShownAt + 30)
            return;
        if (popupsOpenedAt)
            return EnterTheFirstGameOnceReady(game, drawnFrames, popupsOpenedAt, failure);
        if (std::string missing; !ReportCarousel(missing))
            return Fail(failure, missing);
        const sr::Ref<HallPopupHost> host = view->get_PopupHost();
        if (!host)
            return Fail(failure, "no popup host");
        for (const int32_t slot : {1, 3, 5, 6, 9, 12, 17, 19})
        {
            host->ShowPopup(slot);
            const PopupSlot& entry = HallPopupHost::Slots()[slot - 1];
            const sr::Ref<KolviEngine::Component> component = host->PopupComponent(slot);
            std::fprintf(stderr, "popup %d: %s\n", slot,
                         !host->PopupObject(slot)   ? "no object"
                         : !component               ? "no behaviour"
                         : component->GetClass()->name == std::string_view(entry.className) ? "opened"
                                                                                          : "another behaviour");
        }
        popupsOpenedAt = drawnFrames;
    });
    if (!RunBundleInProcess(KOLVI_HALL_BUNDLE_PATH))
        return 3;
    SetDisplayLinkFrameObserver(nullptr);
    std::fprintf(stderr, "guest road: %s\n", failure.empty() ? "done" : failure.c_str());
    return failure.empty() ? 0 : 4;
}

TEST(KolviPlayerHallBundleDeathTest, AGuestTapOnTheWrittenLoginScreenReachesTheLobbyWhosePopupsOpenAndWhoseGameSceneLeadsBack)
{
    GamePlatform::PeerProcess hall(R"({"demo": {"entry_port": 0}})");
    ASSERT_NE(hall.Port("entry"), 0);
    TemporaryFolder folder("player-hall-guest");
    HttpTestPeer content(KOLVI_PYTHON, KOLVI_CONTENT_PEER, {ContentFolderScript(folder.Path(), KOLVI_HALL_CONTENT_PATH)});
    ASSERT_NE(content.Port(), 0);
    std::string popups;
    for (const int32_t slot : {1, 3, 5, 6, 9, 12, 17, 19})
        popups += "(.|\n)*popup " + std::to_string(slot) + ": opened\n";
    EXPECT_EXIT(std::_Exit(RunGuestRoadToTheLobby(hall.Port("entry"), content.Url("/"), folder.Path())),
                testing::ExitedWithCode(0),
                "login panel under LoginCanvas\n(.|\n)*login flown in: top 278, bottom -300\n(.|\n)*"
                "lobby: LobbyCanvas, state 2, badge 123456789, carousel home, host made\n(.|\n)*"
                "icon of game 111 at x -300 scale 0.8( greyed)?\nicon of game 101 at x 0 scale 1.0( greyed)?\n"
                "icon of game 102 at x 300 scale 0.8( greyed)?\nicon of game 103 at x 600 scale 0.6( greyed)?\n"
                "centre: game 101\n" +
                    popups + "(.|\n)*icon of game 101 ready\n(.|\n)*game scene: Baccarat table, state 6, back through the hall root\n(.|\n)*back in the lobby: state 2\n"
                             "(.|\n)*guest road: done");
    // The guest road: 99/0, the logon 100/1, the game list 101/1, then the lobby's 136/4.
    const auto& headers = hall.Finish();
    const std::pair<int32_t, int32_t> requests[] = {{99, 0}, {100, 1}, {101, 1}, {136, 4}};
    for (const std::pair<int32_t, int32_t>& request : requests)
        EXPECT_TRUE(std::ranges::any_of(headers, [request](const auto& header) {
            return header.listener == "hall" && header.fields[1] == request.first && header.fields[2] == request.second;
        })) << request.first << "/" << request.second;
}

constexpr const char16_t kVersionCheckText[] = u"正在检查版本...";
constexpr const char kLoadingScreenFileName[] = "loading-screen.png";

// The loading screen on a first start whose entry server answered and whose content server
// takes the version file's request and never answers: the connecting tip has come and gone, the
// version check's line stays. Both servers are named by the sandbox's service settings
// ("hall.entry", "hall.content"), not by the built-in addresses. Frame 20 after that line was set
// is written as a PNG in the folder; 0 when it was taken.
int RunVersionCheckScreen(int32_t entryPort, const std::string& folder)
{
    SetLibraryFolderPath(folder + "/Library");
    std::filesystem::create_directories(folder + "/Library");
    const std::string contentBase = "http://127.0.0.1:" + std::to_string(SilentPort());
    std::ofstream(folder + "/Library/ServiceSettings.conf")
        << "hall.entry = 127.0.0.1:" << entryPort << "\nhall.content = " << contentBase << "\n";
    uikit::Screen::SetMain({720, 405}, 2);
    std::string failure;
    EAGLPresentedImage taken;
    uint64_t drawnFrames = 0, checkingSince = 0;
    SetDisplayLinkFrameObserver([&](const DisplayLinkFrameReport& report) {
        if (!report.drawn)
            return;
        if (++drawnFrames == 600)
            return Fail(failure, "the version check's line never showed");
        const sr::Ref<GameHall::UI::SceneLoader> loader = GameHall::UI::SceneLoader::get_Instance();
        if (!checkingSince && loader && loader->messageText &&
            loader->messageText->get_text()->View() == std::u16string_view(kVersionCheckText))
            checkingSince = drawnFrames;
        if (!checkingSince || drawnFrames < checkingSince + 20)
            return;
        if (GameCore::ContentEnvironment::Current().contentBaseAddress != contentBase)
            return Fail(failure, "the content address is not the settings' one");
        DisplayConnection* main = DisplayManager::Instance().mainDisplay();
        if (!main || !main->surfaceGLES())
            return Fail(failure, "no main display");
        taken = main->surfaceGLES()->layer->GetPresentedImage();
        uikit::RunLoop::Main().Stop();
    });
    if (!RunBundleInProcess(KOLVI_HALL_BUNDLE_PATH))
        return 3;
    SetDisplayLinkFrameObserver(nullptr);
    std::fprintf(stderr, "loading screen: %s, %dx%d\n", failure.empty() ? "taken" : failure.c_str(), taken.width,
                 taken.height);
    if (!failure.empty() || taken.width != 1440 || taken.height != 810)
        return 4;
    return WritePNG(folder + "/" + kLoadingScreenFileName, GoldenImage{taken.width, taken.height, taken.rgba}).empty()
               ? 0
               : 5;
}

// The version check's screen as drawn: the bar's frame, its line in the built-in font's glyphs.
// The servers are reached through the service settings' addresses.
// Two hall runs of the real player side by side, each with a sandbox of its own whose service
// settings name its own servers: each run's game log (UTF-16) lies in its own sandbox's Documents
// and names its own content server; none lies in HOME's.
TEST(KolviPlayerHallBundleTest, RunsSideBySideWriteTheirGameLogsIntoTheirOwnSandboxes)
{
    TemporaryFolder home("player-hall-home");
    struct Run
    {
        GamePlatform::PeerProcess hall{R"({"demo": {"entry_port": 0}})"};
        TemporaryFolder sandbox{"player-hall-sandbox"};
        std::string content = "127.0.0.1:" + std::to_string(SilentPort());
        std::unique_ptr<PlayerProcess> player;
    };
    std::vector<std::unique_ptr<Run>> runs;
    for (int i = 0; i < 2; ++i)
    {
        auto run = std::make_unique<Run>();
        ASSERT_NE(run->hall.Port("entry"), 0);
        std::filesystem::create_directories(run->sandbox.Path() + "/Library");
        std::ofstream(run->sandbox.Path() + "/Library/ServiceSettings.conf")
            << "hall.entry = 127.0.0.1:" << run->hall.Port("entry") << "\nhall.content = http://" << run->content
            << "\n";
        runs.push_back(std::move(run));
    }
    for (const std::unique_ptr<Run>& run : runs)
        run->player = std::make_unique<PlayerProcess>(
            std::vector<std::string>{"-headless", "-bundle", KOLVI_HALL_BUNDLE_PATH, "-frames", "120", "-sandbox",
                                     run->sandbox.Path()},
            PlayerProcess::Environment{{"HOME", home.Path()}});
    for (const std::unique_ptr<Run>& run : runs)
    {
        ASSERT_EQ(run->player->Finish(), 0) << run->player->Output();
        std::ifstream file(run->sandbox.Path() + "/Documents/GameLog.txt", std::ios::binary);
        ASSERT_TRUE(file) << run->sandbox.Path();
        const std::string log{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        std::string server;
        for (const char c : run->content)
            server += {c, '\0'};
        EXPECT_NE(log.find(server), std::string::npos) << "its own content server, " << run->content;
    }
    EXPECT_FALSE(std::filesystem::exists(home.Path() + "/Documents/GameLog.txt"));
}

TEST(KolviPlayerHallBundleDeathTest, TheServersNamedByTheServiceSettingsBringTheVersionCheckScreenDrawnInTheFontsGlyphsAsItsGoldenShows)
{
    GamePlatform::PeerProcess hall(R"({"demo": {"entry_port": 0}})");
    ASSERT_NE(hall.Port("entry"), 0);
    TemporaryFolder folder("player-hall-loading");
    EXPECT_EXIT(std::_Exit(RunVersionCheckScreen(hall.Port("entry"), folder.Path())), testing::ExitedWithCode(0),
                "loading screen: taken, 1440x810");
    ExpectPNGMatchesGolden("PlayerHallLoadingScreen", folder.Path() + "/" + kLoadingScreenFileName);
}

// One failure of a first start: the box it ends in, and whether its OK quits.
struct FirstStartFailure
{
    const char* what;
    // The entry server refuses (no demo entry server), else the demo's.
    bool entryRefused;
    // Routes of the content server before its folder (a JSON object text).
    const char* contentRoutes;
    // The box's text starts with this.
    const char* boxText;
    // Whether the box offers cancel; that then is the button that must quit, else OK.
    bool cancelShown;
    // A bundle whose stored copy is made unreadable (a folder in its place) each time its download
    // has been stored, before the hall's chain reads it.
    const char* unreadableBundle = nullptr;
};

// The bundle's stored copy once it is complete (the size the content server offers) becomes an
// empty folder of its name, which no load can read but the retry can delete.
void MakeStoredCopyUnreadable(const char* bundle)
{
    const std::string stored = KolviEngine::Application::get_persistentDataPath()->ToUtf8() + "/content/ios/" + bundle;
    const std::string served = std::string(KOLVI_HALL_CONTENT_PATH) + "/content/ios/" + bundle;
    std::error_code failed;
    if (!std::filesystem::is_regular_file(stored, failed) ||
        std::filesystem::file_size(stored, failed) != std::filesystem::file_size(served, failed))
        return;
    std::filesystem::remove(stored, failed);
    std::filesystem::create_directory(stored, failed);
    std::fprintf(stderr, "%s made unreadable\n", bundle);
}

// The first start until the shared box shows: its text, its cancel button, then the button that
// must quit (cancel where the box offers it, else OK): the shell then ends the process with status 0. A run that goes on (no box, or an OK
// that does not quit) ends with 4.
int RunFirstStartFailure(const FirstStartFailure& failure, int32_t entryPort, const std::string& contentBase,
                         const std::string& sandbox)
{
    SetLibraryFolderPath(sandbox + "/Library");
    GameHall::ServerConfig::get_Instance().Port = entryPort;
    GameHall::ServerConfig::get_Instance().DownloadBase = contentBase;
    uikit::Screen::SetMain({720, 405}, 2);
    FailureBoxPresser presser(failure.what, failure.boxText, failure.cancelShown, true);
    uint64_t drawnFrames = 0;
    SetDisplayLinkFrameObserver([&](const DisplayLinkFrameReport& report) {
        if (failure.unreadableBundle)
            MakeStoredCopyUnreadable(failure.unreadableBundle);
        if (!report.drawn || ++drawnFrames == 900)
            return uikit::RunLoop::Main().Stop();
        presser.Frame(GameHall::UI::MessageBox::get_instance(), [&] {
            const sr::Ref<GameHall::UI::SceneLoader> loader = GameHall::UI::SceneLoader::get_Instance();
            std::fprintf(stderr, "%s: OK retries from step %d\n", failure.what, loader ? loader->stepIndex : -1);
        });
    });
    RunBundleInProcess(KOLVI_HALL_BUNDLE_PATH);
    SetDisplayLinkFrameObserver(nullptr);
    presser.SayTheRunWentOn();
    return 4;
}

TEST(KolviPlayerHallBundleDeathTest, AFirstStartThatFailsShowsItsBoxWhoseQuittingButtonQuits)
{
    // A group stored as the server offers it, its bytes no bundle: the load fails as damaged.
    const std::string interface = std::string(KOLVI_HALL_CONTENT_PATH) + "/content/ios/common/interface";
    const std::string damaged = R"({"/content/ios/common/interface": {"text": ")" +
                                std::string(std::filesystem::file_size(interface), 'x') + R"("}})";
    const FirstStartFailure failures[] = {
        {"entry refused", true, "{}", "连接服务器失败", false},
        {"download failed", false, R"({"/content/ios/common/fonts": {"text": "gone", "faults": [{"status": 404}]}})",
         "not found，资源下载失败", false},
        {"group load failed", false, damaged.c_str(), "资源文件已损坏，请重新下载", true},
        {"group unreadable", false, "{}", "资源文件无法读取，请重新下载", true, "common/base"},
    };
    for (const FirstStartFailure& failure : failures)
    {
        GamePlatform::PeerProcess hall(R"({"demo": {"entry_port": 0}})");
        TemporaryFolder folder("player-hall-failure");
        HttpTestPeer content(KOLVI_PYTHON, KOLVI_CONTENT_PEER,
                             {ContentFolderScript(folder.Path(), KOLVI_HALL_CONTENT_PATH, failure.contentRoutes)});
        ASSERT_NE(content.Port(), 0);
        // A refused entry: a port held bound but not listening for the case's life.
        const std::optional<GamePlatform::RefusingPort> refusing =
            failure.entryRefused ? std::make_optional<GamePlatform::RefusingPort>() : std::nullopt;
        const int32_t entryPort = refusing ? refusing->Port() : hall.Port("entry");
        EXPECT_EXIT(std::_Exit(RunFirstStartFailure(failure, entryPort, content.Url("/"), folder.Path())),
                    testing::ExitedWithCode(0),
                    (failure.cancelShown ? std::string(failure.what) + ": OK retries from step 0\n(.|\n)*" : "") +
                        failure.what + ": the failure's box\n")
            << failure.what;
    }
}
} // namespace playerhallbundletest
