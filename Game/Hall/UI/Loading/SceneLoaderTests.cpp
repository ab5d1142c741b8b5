// The loading screen's bar and texts on a real canvas: the percentage line, the step line, the
// bar's moves per mode (frames of a fixed length), and the desktop window size.
#include <algorithm>
#include <chrono>
#include <thread>

#include "Game/Core/Bundles/BundleDownload.h"
#include "Game/Core/Bundles/BundleEvents.h"
#include "Game/Core/Bundles/BundleLoader.h"
#include "Game/Core/Bundles/BundleNames.h"
#include "Game/Core/Events/CoreEvents.h"
#include "Game/Hall/UI/AppRoot.h"
#include "Game/Hall/UI/HallUiTestFixture.h"
#include "Game/Platform/Threads/MainThreadDispatcher.h"
#include "Game/Platform/Threads/PlatformLog.h"
#include "Game/Platform/Threads/ThreadManager.h"
#include "Runtime/Core/Utilities/DocumentsFolderTestSupport.h"
#include "Game/Hall/UI/Loading/SceneLoader.h"
#include "UI/Controls/Slider.h"

namespace GameHall::UI
{
namespace
{
using KolviEngine::GameObject;

class SceneLoaderTest : public HallUiTest
{
protected:
    SceneLoaderTest()
    {
        EngineRequests::Install();
        // The chain's loads go to a loader of this test's own, gone with the test's objects.
        GameCore::BundleLoader::Install(NewObject("BundleLoader")->AddComponent<GameCore::BundleLoader>().Get());
        BuildMessageLayer(boxLayer);
        bar = Part<KolviEngine::UI::Slider>(Names::kLoadingBar, screen, 800, 20);
        message = TextPart(Names::kLoadingMessage, screen);
        steps = TextPart(Names::kLoadingStep, screen);
        loader = screen->AddComponent<SceneLoader>();
    }
    // A retried preparation starts real downloads on platform threads: they end with the test,
    // not while the process tears its libraries down.
    ~SceneLoaderTest() override
    {
        GameCore::BundleDownloader::StopAll();
        GamePlatform::ThreadManager::Shared().AbortAll();
        GameCore::BundleLoader::Install(nullptr);
    }
    std::string Message() { return message->get_text()->ToUtf8(); }
    std::string Steps() { return steps->get_text()->ToUtf8(); }

    std::vector<std::string> shownSteps;
    // Records the step line each time the message changes.
    void StepAfter(const std::function<void()>& action)
    {
        action();
        shownSteps.push_back(Steps());
    }
    static sr::Ref<GameCore::BundleLoadedEvent> Loaded(const std::string& name, bool success, int32_t code = 0)
    {
        const sr::Ref<GameCore::BundleLoadedEvent> event = sr::New<GameCore::BundleLoadedEvent>();
        event->BundleName = sr::String::FromUtf8(name);
        event->Success = success;
        event->ErrorCode = code;
        return event;
    }
    sr::Ref<MessageBox> Box() { return MessageBox::get_instance(); }
    std::string BoxText() { return Box()->message->get_text()->ToUtf8(); }
    bool CancelShown() { return Box()->cancelButton->get_gameObject()->get_activeSelf(); }

    // The chain's downloads and stored bundles go to this test's own data folder (made before the
    // constructor's loader reads it).
    ScopedDocumentsFolder documents;
    GameObject* boxLayer = NewRectObject("MessageLayer", canvas);
    GameObject* screen = NewRectObject("Loading", canvas);
    sr::Ref<KolviEngine::UI::Slider> bar;
    sr::Ref<KolviEngine::UI::Text> message, steps;
    sr::Ref<SceneLoader> loader;
};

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

TEST_F(SceneLoaderTest, AFailedGameBundleTurnsTheEntryIntoTheLobby)
{
    GameObject* exitLayer = NewRectObject("ExitLayer", canvas);
    BuildExitDialog(exitLayer);
    const sr::Ref<AppRoot> root = exitLayer->AddComponent<AppRoot>();
    AppRoot::ResetForTests();
    RunFrames(1);
    SceneLoader::LoadScene(Text("7"), true);
    EXPECT_EQ(EngineRequests::scenes, std::vector<std::string>{SceneLoader::kTransitionScene});
    loader->OnGameBundleFailed("games/7/scene");
    EXPECT_EQ(SceneLoader::TargetScene(), SceneLoader::kLobbyScene);
    EXPECT_FALSE(SceneLoader::EnterGame());
    ASSERT_TRUE(Box()->IsShown());
    EXPECT_EQ(BoxText(), "游戏资源加载失败：games/7/scene\n");
    EXPECT_TRUE(CancelShown());
    Click(Box()->okButton.Get());
    EXPECT_EQ(EngineRequests::scenes, (std::vector<std::string>{SceneLoader::kTransitionScene, SceneLoader::kLobbyScene}));
    EXPECT_TRUE(loader->sceneMode);
    // Cancel leaves the program through the application root.
    loader->OnGameBundleFailed("games/7/scene");
    Click(Box()->cancelButton.Get());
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

TEST(SceneLoaderWindow, TheDesktopWindowKeepsAMarginAndTheShape)
{
    using Size = SceneLoader::WindowSize;
    EXPECT_EQ(SceneLoader::DesktopWindowSize(1920, 1080), (Size{1387, 867}));
    EXPECT_EQ(SceneLoader::DesktopWindowSize(800, 600), (Size{800, 500}));
    EXPECT_EQ(SceneLoader::DesktopWindowSize(1000, 1000), (Size{1000, 889}));
}
} // namespace
} // namespace GameHall::UI
