#pragma once
// Test support: the loading screen's loader on a real canvas with its bar, two lines and the shared
// message box; and, for the preparation's real loads and downloads, the version data of three
// games, the bus and the core's scripted content server.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Game/Core/Bundles/BundleDownload.h"
#include "Game/Core/Bundles/BundleEvents.h"
#include "Game/Core/Bundles/BundleLoader.h"
#include "Game/Core/Bundles/BundleLoadSequence.h"
#include "Game/Core/Bundles/BundleNames.h"
#include "Game/Core/Bundles/Testing/ContentTestEnvironment.h"
#include "Game/Core/Bundles/Testing/ManifestText.h"
#include "Game/Core/Events/CoreEvents.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Hall/UI/AppRoot.h"
#include "Game/Hall/UI/HallUiTestFixture.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Game/Platform/Threads/MainThreadDispatcher.h"
#include "Game/Platform/Threads/PlatformLog.h"
#include "Game/Platform/Threads/ThreadManager.h"
#include "Host/Http/Testing/HttpTestPeer.h"
#include "Host/Http/URLConnection.h"
#include "Game/Hall/UI/Loading/SceneLoader.h"
#include "Runtime/Core/Utilities/DocumentsFolderTestSupport.h"
#include "Runtime/Serialize/Persistent/PreloadManager.h"
#include "UI/Controls/Slider.h"

namespace GameHall::UI
{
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
    KolviEngine::GameObject* boxLayer = NewRectObject("MessageLayer", canvas);
    KolviEngine::GameObject* screen = NewRectObject("Loading", canvas);
    sr::Ref<KolviEngine::UI::Slider> bar;
    sr::Ref<KolviEngine::UI::Text> message, steps;
    sr::Ref<SceneLoader> loader;
};

// The preparation's real loads and downloads: the bundle loader reads what this test's data folder
// holds (nothing: every load fails as unreadable), the downloads come from the core's scripted
// content server, and the bus delivers the loads' events.
class SceneLoaderContentTest : public SceneLoaderTest
{
protected:
    // Games 801 and 802 are enabled (the preload games, in the version data's order); 803 is not.
    static constexpr int32_t kFirst = 801, kSecond = 802, kDisabled = 803;

    SceneLoaderContentTest()
    {
        GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(bus);
        GameCore::ManifestText text;
        text.games = {{.id = kFirst, .enabled = true, .extras = 1},
                      {.id = kDisabled, .enabled = false, .extras = 0},
                      {.id = kSecond, .enabled = true, .extras = 0}};
        GameCore::BundleLoader& bundles = GameCore::BundleLoader::get_Instance();
        for (auto* side : {&bundles.LocalVersions, &bundles.RemoteVersions})
        {
            *side = std::make_shared<GameCore::VersionManager>();
            (*side)->LoadXml(text.Text());
            (*side)->BuildIndex();
        }
    }
    ~SceneLoaderContentTest() override
    {
        // Every load this test started has ended before its loader and bus go.
        loader->set_enabled(false);
        PumpUntil([] { return GameCore::BundleLoader::get_Instance().Tasks->Count() == 0; });
        GameCore::BundleDownloader::StopAll();
        PumpUntil([] { return GameCore::BundleDownloader::InProgressCount() == 0; });
        GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(nullptr);
        // A release queues an unload of unused assets; left queued it would run in the next test.
        DestroyPreloadManager();
    }
    void StartPeer(const std::string& routes)
    {
        const std::string script = (environment.Root() / "peer.json").string();
        GameCore::ContentTestEnvironment::WriteFile(script, "{\"paths\": " + routes + "}");
        peer = std::make_unique<HttpTestPeer>(KOLVI_PYTHON, KOLVI_CONTENT_PEER, std::vector<std::string>{script});
        ASSERT_NE(peer->Port(), 0);
        environment.SetServer(peer->Url(""));
    }
    std::string PeerGet(const std::string& path) const
    {
        std::optional<http::URLResponse> response;
        std::optional<http::URLError> error;
        http::URLRequest request;
        request.url = peer->Url(path);
        const auto body = http::URLConnection::SendSynchronousRequest(request, response, error);
        return body ? std::string(body->begin(), body->end()) : std::string();
    }
    // One frame, the work the threads handed the main thread and the bus's events.
    void Pump()
    {
        RunFrames(1);
        GamePlatform::MainThreadDispatcher::Shared().Pump();
        while (bus->QueuedCount() > 0)
            bus->DispatchOne();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    bool PumpUntil(const std::function<bool()>& done)
    {
        for (int i = 0; i < 3000 && !done(); ++i)
            Pump();
        return done();
    }
    // The chain's last group loaded: the preparation goes on with the preload games.
    void FinishHallChain()
    {
        loader->SetSteppedMode(5, 4);
        loader->stageName = SceneLoader::kHallGroups[3];
        loader->OnBundleLoaded(Loaded(SceneLoader::kHallGroups[3], true));
    }
    bool BoxShownFor(const std::string& name) { return Box()->IsShown() && BoxText() == "预加载资源失败：" + name + "\n"; }

    GameCore::ContentTestEnvironment environment;
    sr::Ref<GameCore::EventDispatcher> bus = sr::New<GameCore::EventDispatcher>();
    std::unique_ptr<HttpTestPeer> peer;
};
} // namespace GameHall::UI
