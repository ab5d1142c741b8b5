// The running list's keys under threads: a caller setting a listed request's key while other
// threads look for running requests (ThreadSanitizer sees every key use under the one lock).
#include "Game/Platform/Runtime/HttpRequest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Game/Platform/TestSupport/EngineCalls.h"
#include "Game/Platform/TestSupport/LogRecorder.h"

namespace GamePlatform {
namespace {

TEST(HttpRequestKeyConcurrencyTest, AListedRequestsKeyChangesWhileOtherThreadsLookForIt)
{
    RegisterEngineCallsOnce();
    LogRecorder lines;
    // Port 1 refuses at once, so the request ends and leaves the list quickly once started.
    const std::string url = "http://127.0.0.1:1/keys-" + std::to_string(getpid());
    std::shared_ptr<HttpRequest> request = HttpRequest::Post(url, nullptr);
    ASSERT_TRUE(request);
    constexpr int kRounds = 2000;
    std::atomic<bool> writing{true};
    std::atomic<int> seen{0};
    std::vector<std::thread> readers;
    for (int reader = 0; reader < 3; ++reader)
        readers.emplace_back([&] {
            while (writing.load())
                if (HttpRequest::IsRunning(url, "k7") || HttpRequest::IsRunning(url, ""))
                    seen.fetch_add(1);
        });
    for (int round = 0; round < kRounds; ++round)
        request->set_Key("k" + std::to_string(round % 10));
    request->set_Key("k7");
    writing.store(false);
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_TRUE(HttpRequest::IsRunning(url, "k7"));
    EXPECT_FALSE(HttpRequest::IsRunning(url, "k8"));
    EXPECT_EQ(request->get_Key(), "k7");

    request->StartThread();
    ASSERT_TRUE(request->RequestThread()->JoinFor(std::chrono::seconds(30)));
    EXPECT_FALSE(HttpRequest::IsRunning(url, "k7")) << "the finished request left the list";
}

} // namespace
} // namespace GamePlatform
