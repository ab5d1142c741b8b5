#pragma once
// A content test against the scripted content server: the environment, a private loader and
// event bus, the peer started with a route script, and waits that pump the main thread.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "Game/Core/Bundles/BundleDownload.h"
#include "Game/Core/Bundles/BundleEvents.h"
#include "Game/Core/Bundles/BundleLoader.h"
#include "Game/Core/Bundles/BundlePrefetcher.h"
#include "Game/Core/Bundles/Testing/ContentTestEnvironment.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Game/Platform/TestSupport/EngineCalls.h"
#include "Game/Platform/Threads/MainThreadDispatcher.h"
#include "Host/Http/Testing/HttpTestPeer.h"
#include "Host/Http/URLConnection.h"
#include "Testing/PollUntil.h"

namespace GameCore
{
class ContentPeerFixture : public ::testing::Test
{
protected:
    ContentPeerFixture()
    {
        GamePlatform::RegisterEngineCallsOnce();
        GamePlatform::BehaviourSingleton<EventDispatcher>::Install(bus);
        BundlePrefetcher::Install(prefetcher);
        BundlePrefetcher::SleepUnitMs = 5;
        BundleDownload::FirstTimeoutMs = 5000;
        BundleDownload::SecondTimeoutMs = 5000;
        BundleDownload::RetryPauseMs = 10;
    }
    ~ContentPeerFixture() override
    {
        prefetcher->Stop();
        BundleDownloader::StopAll();
        WaitUntil([] { return BundleDownloader::InProgressCount() == 0; });
        BundlePrefetcher::Install(nullptr);
        BundlePrefetcher::SleepUnitMs = 1000;
        BundleLoader::Install(nullptr);
        GamePlatform::BehaviourSingleton<EventDispatcher>::Install(nullptr);
        BundleDownload::FirstTimeoutMs = 30000;
        BundleDownload::SecondTimeoutMs = 60000;
        BundleDownload::RetryPauseMs = 1000;
    }

    // Starts the peer with the routes (a JSON object text of path -> route) and makes the loader.
    void StartPeer(const std::string& routes)
    {
        const std::string script = (environment.Root() / "peer.json").string();
        ContentTestEnvironment::WriteFile(script, "{\"paths\": " + routes + "}");
        m_Peer = std::make_unique<HttpTestPeer>(KOLVI_PYTHON, KOLVI_CONTENT_PEER, std::vector<std::string>{script});
        ASSERT_NE(m_Peer->Port(), 0);
        environment.SetServer(m_Peer->Url(""));
        m_Loader = sr::New<BundleLoader>();
        BundleLoader::Install(m_Loader.Get());
    }
    BundleLoader& Loader() { return *m_Loader; }
    // The peer's request log as JSON text.
    std::string PeerLog() const { return Get("/log"); }
    // Lets the held answers go.
    void Release() const { Get("/release"); }
    std::string Get(const std::string& path) const
    {
        std::optional<http::URLResponse> response;
        std::optional<http::URLError> error;
        http::URLRequest request;
        request.url = m_Peer->Url(path);
        const auto body = http::URLConnection::SendSynchronousRequest(request, response, error);
        return body ? std::string(body->begin(), body->end()) : std::string();
    }

    // Pumps the main thread and delivers events until the condition holds (90 s at most: a
    // check that starts the peer and runs a request with its retries takes several seconds
    // under the sanitizers, and CI runs every test executable at once).
    bool WaitUntil(const std::function<bool()>& condition)
    {
        return PollUntil(
            condition,
            [this] {
                GamePlatform::MainThreadDispatcher::Shared().Pump();
                bus->DispatchOne();
                std::this_thread::yield();
            },
            std::chrono::seconds(90));
    }
    void WaitFor(const std::function<bool()>& condition) { EXPECT_TRUE(WaitUntil(condition)); }

    static std::string Pattern(size_t size)
    {
        std::string bytes(size, '\0');
        for (size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<char>((i * 7 + 3) % 256);
        return bytes;
    }
    static size_t Count(const std::string& text, const std::string& part)
    {
        size_t count = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++count;
        return count;
    }

    ContentTestEnvironment environment;
    sr::Ref<EventDispatcher> bus = sr::New<EventDispatcher>();
    std::shared_ptr<BundlePrefetcher> prefetcher = BundlePrefetcher::Create();

private:
    std::unique_ptr<HttpTestPeer> m_Peer;
    sr::Ref<BundleLoader> m_Loader;
};
} // namespace GameCore
