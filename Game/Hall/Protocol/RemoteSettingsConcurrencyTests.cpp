// The remote settings read on one thread while a reply's parse stores them on the request's
// thread: every read sees each switch before or after its change, in the reply's order.
#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "Game/Hall/Protocol/HallWebNames.h"
#include "Game/Hall/Protocol/RemoteSettings.h"
#include "Game/Hall/Protocol/ServerClient.h"
#include "Game/Platform/TestSupport/EngineCalls.h"
#include "Host/Http/Testing/HttpTestPeer.h"
#include "Host/ScriptRuntime/Core/String.h"

namespace GameHall::Testing
{
namespace
{
constexpr int32_t kSwitchCount = 400;

TEST(RemoteSettingsConcurrencyTest, AReaderSeesTheSwitchesTurnedOffInTheReplysOrderAndNeverAHalfStoredOne)
{
    GamePlatform::RegisterEngineCallsOnce();
    std::string items;
    for (int32_t number = 1; number <= kSwitchCount; ++number)
        items += std::string(items.empty() ? "" : ",") + R"({\"id\":\")" + std::to_string(number) + R"(\",\"on\":false})";
    const std::string script = R"({"routes":[{"path":"/)" + sr::Utf16ToUtf8(HallWeb::kSettingsPath) +
                               R"(","params":{"type":"switches","filter":""},"body":"{\"items\":[)" + items + R"(]}"}]})";
    HttpTestPeer peer(KOLVI_PYTHON, KOLVI_WEB_PEER, {script});
    ASSERT_NE(peer.Port(), 0);
    ServiceUrls::get_Instance().Text2 = sr::Utf8ToUtf16(peer.Url("/"));
    const std::string url = sr::Utf16ToUtf8(ServiceUrls::get_Instance().GetSettingsUrl());

    RemoteSettings settings(u"Kolvi");
    std::atomic<bool> stop = false;
    std::atomic<int> outOfOrder = 0;
    std::atomic<int> scans = 0;
    std::thread reader([&] {
        while (!stop.load())
        {
            // Scanned from the last switch down: once one is off, every earlier one must be too.
            bool seenOff = false;
            for (int32_t number = kSwitchCount; number >= 1; --number)
            {
                const bool on = settings.IsEnabled(number);
                if (seenOff && on)
                    ++outOfOrder;
                seenOff = seenOff || !on;
            }
            ++scans;
        }
    });
    settings.FetchSwitches();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (GamePlatform::HttpRequest::IsRunning(url, HallWeb::kSwitchesType) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const int scansAtEnd = scans.load();
    while (scans.load() < scansAtEnd + 2)
        std::this_thread::yield();
    stop = true;
    reader.join();
    ServiceUrls::get_Instance() = ServiceUrls{};
    EXPECT_EQ(outOfOrder.load(), 0);
    for (int32_t number = 1; number <= kSwitchCount; ++number)
        ASSERT_FALSE(settings.IsEnabled(number)) << number;
}
} // namespace
} // namespace GameHall::Testing
