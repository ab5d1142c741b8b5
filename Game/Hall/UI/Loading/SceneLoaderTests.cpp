// The loading screen's bar and texts on a real canvas: the percentage line, the step line, the
// bar's moves per mode (frames of a fixed length), and the desktop window size; the preparation's
// failures, the preload games and a failed game bundle against the core's content server.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "Game/Hall/Protocol/HallTestSupport.h"
#include "Game/Hall/UI/Loading/SceneLoaderTestFixture.h"

namespace GameHall::UI
{
namespace
{
using KolviEngine::GameObject;

TEST_F(SceneLoaderTest, TheProgressLineShowsTheBarAsAWholePercentageRoundedUp)
{
    loader->SetProgress(0.421f);
    EXPECT_FLOAT_EQ(bar->get_value(), 0.421f);
    EXPECT_NE(Message().find("43%"), std::string::npos) << Message();
    EXPECT_EQ(Steps(), "");
    // Zero leaves the bar where it is.
    loader->SetProgress(0);
    EXPECT_FLOAT_EQ(bar->get_value(), 0.421f);
    EXPECT_NE(Message().find("43%"), std::string::npos) << Message();
}

TEST_F(SceneLoaderTest, TheMessageLineAndTheStepLine)
{
    loader->SetSteppedMode(5, 3);
    loader->SetMessage(Text("preparing"));
    EXPECT_EQ(Message(), "preparing");
    EXPECT_EQ(Steps(), "3/5");
}

TEST_F(SceneLoaderTest, TheStepsPullTheBarTowardsTheNextStep)
{
    loader->SetSteppedMode(5, 0);
    bar->set_value(0.05f);
    loader->ProgressTick();
    // Towards (0 + 1) / 5 by three times the gap per second.
    EXPECT_NEAR(bar->get_value(), 0.05f + 0.15f * 3 * kFrameSeconds, 1e-6f);
    // Past the step's share it still creeps on, by its own value per second.
    bar->set_value(0.5f);
    loader->ProgressTick();
    EXPECT_NEAR(bar->get_value(), 0.5f + 0.5f * kFrameSeconds, 1e-6f);
    // No steps: the bar stays.
    loader->SetSteppedMode(0, 0);
    loader->ProgressTick();
    EXPECT_NEAR(bar->get_value(), 0.5f + 0.5f * kFrameSeconds, 1e-6f);
}

TEST_F(SceneLoaderTest, ADownloadWithoutProgressShowsTenFramesWorth)
{
    loader->SetDownloadMode("hall/shared");
    bar->set_value(0.7f);
    loader->ProgressTick();
    EXPECT_NEAR(bar->get_value(), 10 * kFrameSeconds, 1e-6f);
}

TEST_F(SceneLoaderTest, DownloadModeWithoutABundleLogsAnErrorAndKeepsTheBar)
{
    std::vector<std::string> errors;
    const GamePlatform::LogSink previous = GamePlatform::SetLogSink([&errors](GamePlatform::LogLevel level, std::string_view, std::string_view text) {
        if (level == GamePlatform::LogLevel::Error)
            errors.emplace_back(text);
    });
    loader->SetDownloadMode("");
    bar->set_value(0.3f);
    loader->ProgressTick();
    GamePlatform::SetLogSink(previous);
    EXPECT_FLOAT_EQ(bar->get_value(), 0.3f);
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(SceneLoaderTest, TheHallChainStepsThroughTheFiveGroupsAndStartsTheTarget)
{
    const std::string manifest = GameCore::BundleNames::GetManifestBundleName();
    loader->SetSteppedMode(5, 0);
    loader->stageName = manifest;
    StepAfter([&] { loader->OnBundleLoaded(Loaded(manifest, true)); });
    EXPECT_EQ(loader->stageName, SceneLoader::kHallGroups[0]);
    // A late event of another bundle moves nothing.
    loader->OnBundleLoaded(Loaded(manifest, true));
    EXPECT_EQ(loader->stageName, SceneLoader::kHallGroups[0]);
    for (const char* group : SceneLoader::kHallGroups)
        StepAfter([&] { loader->OnBundleLoaded(Loaded(group, true)); });
    EXPECT_EQ(shownSteps, (std::vector<std::string>{"0/5", "1/5", "3/5", "4/5", "5/5"}));
    EXPECT_TRUE(loader->stageName.empty());
    EXPECT_TRUE(loader->sceneMode);
    EXPECT_EQ(EngineRequests::scenes, std::vector<std::string>{SceneLoader::TargetScene()});
    EXPECT_EQ(EngineRequests::loadingPriority, 0);
    // The groups' loads (of files this test has not got) end before the test's loader goes.
    loader->set_enabled(false);
    const auto loading = [] {
        return std::any_of(std::begin(SceneLoader::kHallGroups), std::end(SceneLoader::kHallGroups),
                           [](const char* group) { return GameCore::BundleLoader::get_Instance().HasTask(group); });
    };
    for (int i = 0; i < 400 && loading(); ++i)
    {
        GamePlatform::MainThreadDispatcher::Shared().Pump();
        RunFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(loading());
}

TEST_F(SceneLoaderTest, FailuresAskThePlayer)
{
    RunFrames(1);
    // Started: the screen never dims.
    EXPECT_EQ(EngineRequests::sleepTimeout, -1);
    struct Case
    {
        const char* name;
        std::function<void(SceneLoader&)> fail;
        std::string text;
        bool cancelShown;
        int quitsOnOk;
    };
    const auto downloadFailed = [](SceneLoader& l) {
        const sr::Ref<GameCore::BundleDownloadedEvent> event = sr::New<GameCore::BundleDownloadedEvent>();
        event->StatusText = sr::String::FromUtf8("timeout");
        l.OnBundleDownloaded(event);
    };
    const auto groupFailed = [](int32_t kind) {
        return [kind](SceneLoader& l) {
            l.stageName = SceneLoader::kHallGroups[0];
            l.stepIndex = 2;
            l.OnBundleLoaded(Loaded(SceneLoader::kHallGroups[0], false, kind));
        };
    };
    const Case cases[] = {
        {"entry", [](SceneLoader& l) { l.OnEntryResult(sr::New<GameCore::ServerAddressEvent>(false, sr::String::Empty())); },
         "连接服务器失败，请检查网络后重试\n", false, 1},
        {"download", downloadFailed, "timeout，资源下载失败\n", false, 1},
        {"group 1", groupFailed(1), "资源文件无法读取，请重新下载\n", true, 0},
        {"group 2", groupFailed(2), "资源文件已损坏，请重新下载\n", true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EngineRequests::quits = 0;
        c.fail(*loader);
        ASSERT_TRUE(Box()->IsShown());
        EXPECT_EQ(BoxText(), c.text);
        EXPECT_EQ(CancelShown(), c.cancelShown);
        Click(Box()->okButton.Get());
        EXPECT_EQ(EngineRequests::quits, c.quitsOnOk);
        if (c.cancelShown)
        {
            // OK retried from step 0; cancel quits.
            EXPECT_EQ(loader->stepIndex, 0);
            c.fail(*loader);
            Click(Box()->cancelButton.Get());
            EXPECT_EQ(EngineRequests::quits, 1);
        }
    }
}

TEST_F(SceneLoaderContentTest, ThePreloadListIsTheEnabledGamesMainBundlesInTheVersionDatasOrder)
{
    EXPECT_EQ(SceneLoader::PreloadBundleNames(), (std::vector<std::string>{GameCore::BundlePaths::GetBundlePathA(kFirst),
                                                                           GameCore::BundlePaths::GetBundlePathA(kSecond)}));
}

TEST_F(SceneLoaderContentTest, AFailedPreloadBundleAsksAndCancelGoesOnWithTheNextUntilTheTargetLoads)
{
    Pump();
    const std::string first = GameCore::BundlePaths::GetBundlePathA(kFirst);
    const std::string second = GameCore::BundlePaths::GetBundlePathA(kSecond);
    FinishHallChain();
    EXPECT_EQ(Steps(), "5/5");
    EXPECT_EQ(loader->Batch()->GetCurrentName(), first);
    EXPECT_TRUE(EngineRequests::scenes.empty()) << "the target waits for the preload games";
    ASSERT_TRUE(PumpUntil([&] { return BoxShownFor(first); })) << BoxText();
    EXPECT_TRUE(CancelShown());
    // Cancel goes on without it: the next game's bundle loads (and fails as well).
    Click(Box()->cancelButton.Get());
    EXPECT_EQ(loader->Batch()->GetCurrentName(), second);
    ASSERT_TRUE(PumpUntil([&] { return BoxShownFor(second); })) << BoxText();
    EXPECT_TRUE(EngineRequests::scenes.empty());
    // Past the last one the target loads.
    Click(Box()->cancelButton.Get());
    EXPECT_EQ(EngineRequests::scenes, std::vector<std::string>{SceneLoader::TargetScene()});
    EXPECT_TRUE(loader->sceneMode);
    EXPECT_EQ(EngineRequests::quits, 0);
}

TEST_F(SceneLoaderContentTest, OkOnAFailedPreloadBundleDeletesItsCopyDownloadsItAgainAndRunsTheChainAgain)
{
    const std::string first = GameCore::BundlePaths::GetBundlePathA(kFirst);
    StartPeer(R"({"/content/ios/)" + first + R"(": {"size": 3000, "faults": [{"hold": 1}]}})");
    // A stored copy no load can read: a folder in the file's place.
    const std::string stored = GameCore::BundlePaths::GetLocalPath(first);
    std::filesystem::create_directories(stored);
    Pump();
    FinishHallChain();
    ASSERT_TRUE(PumpUntil([&] { return BoxShownFor(first); })) << BoxText();
    Click(Box()->okButton.Get());
    EXPECT_EQ(loader->stepIndex, 0);
    EXPECT_FALSE(std::filesystem::is_directory(stored)) << "deleted before the download";
    ASSERT_TRUE(PumpUntil([&] { return PeerGet("/log").find("/content/ios/" + first) != std::string::npos; }));
    PeerGet("/release");
    // Downloaded again as the server has it; its end starts the hall's chain from the manifest.
    ASSERT_TRUE(PumpUntil([&] { return loader->stageName == GameCore::BundleNames::GetManifestBundleName(); }));
    // The whole file from its first byte (the server's pattern).
    const std::string downloaded = GameCore::ContentTestEnvironment::ReadFile(stored);
    ASSERT_EQ(downloaded.size(), 3000u);
    EXPECT_EQ(downloaded[0], char(3));
    EXPECT_EQ(downloaded[1], char(10));
    EXPECT_EQ(loader->stepCount, 5);
    EXPECT_TRUE(loader->steppedMode);
    EXPECT_TRUE(EngineRequests::scenes.empty());
}

TEST_F(SceneLoaderContentTest, AFailedGameBundleUnloadsTheGamesInterfaceBundleAndOffersTheLobbyOrTheQuit)
{
    GameObject* exitLayer = NewRectObject("ExitLayer", canvas);
    BuildExitDialog(exitLayer);
    exitLayer->AddComponent<AppRoot>();
    AppRoot::ResetForTests();
    Pump();
    // The game's interface bundle is the one PrepareGame keeps; its failure unloads it.
    const std::string kept = GameCore::BundlePaths::GetBundlePathC(kFirst);
    GameCore::BundleLoader& bundles = GameCore::BundleLoader::get_Instance();
    ASSERT_TRUE(bundles.AddLoaded(GameCore::LoadedBundleEntry::Create(kept).Get()));
    SceneLoader::LoadScene(Text(std::to_string(kFirst).c_str()), true);
    loader->PrepareGame();
    EXPECT_EQ(AppRoot::GetState(), AppState::InGame);
    EXPECT_EQ(loader->stepCount, 2);
    EXPECT_TRUE(bundles.IsLoaded(kept)) << "kept while the game's bundles load";
    const std::string extra = GameCore::BundlePaths::GetBundleName(kFirst, 0);
    ASSERT_EQ(bundles.GetGameBundles(kFirst), std::vector<std::string>{extra});
    ASSERT_TRUE(PumpUntil([&] { return Box()->IsShown(); }));
    EXPECT_EQ(BoxText(), "游戏资源加载失败：" + extra + "\n");
    EXPECT_TRUE(CancelShown());
    EXPECT_FALSE(bundles.IsLoaded(kept)) << "unloaded before the player answers";
    EXPECT_EQ(SceneLoader::TargetScene(), SceneLoader::kLobbyScene);
    EXPECT_FALSE(SceneLoader::EnterGame());
    // OK: the lobby loads.
    Click(Box()->okButton.Get());
    EXPECT_EQ(EngineRequests::scenes, (std::vector<std::string>{SceneLoader::kTransitionScene, SceneLoader::kLobbyScene}));
    EXPECT_TRUE(loader->sceneMode);
    // Cancel: the application root's quit.
    loader->OnGameBundleFailed(extra);
    Click(Box()->cancelButton.Get());
    EXPECT_TRUE(AppRoot::IsClosed());
    EXPECT_EQ(EngineRequests::quits, 1);
    AppRoot::ResetForTests();
}

TEST_F(SceneLoaderTest, ReturningToTheHallStartsTheChainAtTheManifestBundle)
{
    AppRoot::ResetForTests();
    loader->PrepareHall();
    EXPECT_EQ(AppRoot::GetState(), AppState::LobbyHome);
    EXPECT_EQ(loader->stepCount, 5);
    EXPECT_EQ(Steps(), "0/5");
    EXPECT_TRUE(loader->steppedMode);
    EXPECT_EQ(loader->stageName, GameCore::BundleNames::GetManifestBundleName());
    AppRoot::ResetForTests();
}

// A game still attached when the loading screen wakes (back to the hall without the room's
// clean-up) runs its exit before the connection lets go of it; without one nothing is closed.
TEST_F(SceneLoaderTest, WakingClosesAGameStillAttachedBeforeDroppingIt)
{
    const sr::Ref<RoomClient> room = sr::New<RoomClient>();
    const sr::Ref<GameHall::Testing::RecordingGame> game = sr::New<GameHall::Testing::RecordingGame>();
    room->AttachGame(game.Get());
    GameSession::get_Instance()->set_Connection(room);
    NewObject("WakingLoader")->AddComponent<SceneLoader>();
    EXPECT_EQ(game->calls, std::vector<std::string>{"close"});
    EXPECT_EQ(room->GetGame(), nullptr);

    NewObject("LoaderWithoutGame")->AddComponent<SceneLoader>();
    EXPECT_EQ(game->calls, std::vector<std::string>{"close"});
    GameSession::get_Instance()->ClearConnection();
}

TEST(SceneLoaderWindow, TheDesktopWindowKeepsAMarginAndTheShape)
{
    using Size = SceneLoader::WindowSize;
    EXPECT_EQ(SceneLoader::DesktopWindowSize(1920, 1080), (Size{1387, 867}));
    EXPECT_EQ(SceneLoader::DesktopWindowSize(800, 600), (Size{800, 500}));
    EXPECT_EQ(SceneLoader::DesktopWindowSize(1000, 1000), (Size{1000, 889}));
}
} // namespace
} // namespace GameHall::UI
