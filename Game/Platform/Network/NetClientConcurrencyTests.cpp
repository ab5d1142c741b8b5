#include "Game/Platform/Network/NetClient.h"
#include "Game/Platform/TestSupport/EchoServer.h"
#include "Game/Platform/TestSupport/LogRecorder.h"
#include "Game/Platform/TestSupport/PeerProcess.h"
#include "Game/Platform/Threads/ThreadManager.h"
#include "Testing/ThreadCreationRefused.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>

namespace GamePlatform
{
namespace
{
constexpr auto kPumpLimit = std::chrono::seconds(30);

#pragma pack(push, 1)
struct TwoNumbers
{
    int32_t first;
    int32_t second;
};
#pragma pack(pop)

std::string Hex(std::span<const uint8_t> bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (uint8_t byte : bytes)
    {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text.empty() ? "-" : text;
}

// A client that records its connection changes and every message its handlers get, together
// with whether they ran on the main thread.
class RecordingClient : public NetClient
{
public:
    struct Received
    {
        int32_t mainId;
        int32_t subId;
        int32_t payloadLength;
        std::string payloadHex;
        std::string handler;
        bool onMainThread;
    };

    explicit RecordingClient(NetClientSettings settings = {}) : NetClient(3, settings), m_MainThread(std::this_thread::get_id()) {}
    ~RecordingClient() override { Dispose(); }

    MessageHandler Record(std::string handler)
    {
        return [this, handler](const NetMessage& message) {
            received.push_back({message.MainId(), message.SubId(), message.PayloadLength(), Hex(message.Payload()), handler,
                                std::this_thread::get_id() == m_MainThread});
        };
    }

    // Pumps as the main thread does each frame until `done` holds (or the limit passes).
    bool PumpUntil(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + kPumpLimit;
        while (!done())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Pumps a while longer, to let any extra report show.
    void PumpFor(std::chrono::milliseconds duration)
    {
        const auto end = std::chrono::steady_clock::now() + duration;
        while (std::chrono::steady_clock::now() < end)
        {
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    bool ConnectTo(int port)
    {
        SetServer("127.0.0.1", port);
        Connect();
        return PumpUntil([this] { return !changes.empty(); }) && changes[0];
    }

    // Frames any payload, as the typed sends do for their records.
    void SendPayload(int32_t mainId, int32_t subId, std::span<const uint8_t> payload)
    {
        SendFrame(MessageHeader{0, mainId, subId, 0, ClientTag()}, payload);
    }

    std::vector<bool> changes;
    std::vector<Received> received;

protected:
    void OnConnectionChanged(bool connected) override { changes.push_back(connected); }

private:
    std::thread::id m_MainThread;
};

class NetClientConcurrencyTests : public ::testing::Test
{
protected:
    NetClientConcurrencyTests() { MainThreadDispatcher::Shared().CaptureMainThread(); }
};

TEST_F(NetClientConcurrencyTests, MergedAndSplitMessagesReachTheirHandlersInOrderOnTheMainThread)
{
    PeerProcess peer(R"({"connections": [[
        {"send": [{"main": 5, "sub": 1, "payload_hex": "0102"}, {"main": 5, "sub": 2}]},
        {"send": [{"main": 6, "sub": 3, "payload_hex": "aabbccddeeff"}], "split": [7, 22], "gap_ms": 40},
        {"send": [{"main": 7, "sub": 9, "payload_hex": "01"}]}
    ]]})");
    RecordingClient client;
    client.RegisterHandler(5, 1, client.Record("pair"));
    client.RegisterHandler(5, 2, client.Record("pair"));
    client.RegisterHandler(6, 3, client.Record("pair"));
    client.RegisterHandler(7, 9, client.Record("pair"));
    client.RegisterMainHandler(7, client.Record("main"));
    ASSERT_TRUE(client.ConnectTo(peer.Port()));
    ASSERT_TRUE(client.PumpUntil([&] { return client.received.size() >= 4; }));
    const std::vector<std::tuple<int32_t, int32_t, int32_t, std::string, std::string>> expected{
        {5, 1, 2, "0102", "pair"}, {5, 2, -1, "-", "pair"}, {6, 3, 6, "aabbccddeeff", "pair"}, {7, 9, 1, "01", "main"}};
    ASSERT_EQ(expected.size(), client.received.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        const auto& got = client.received[i];
        EXPECT_EQ(expected[i], std::make_tuple(got.mainId, got.subId, got.payloadLength, got.payloadHex, got.handler)) << i;
        EXPECT_TRUE(got.onMainThread) << i;
    }
}

TEST_F(NetClientConcurrencyTests, BytesOnTheWire)
{
    PeerProcess peer(R"({"connections": [[
        {"send": [{"main": 1, "sub": 1}]},
        {"expect": 3},
        {"send": [{"main": 5, "sub": 5}, {"main": 8, "sub": 1}]},
        {"delay_ms": 50},
        {"close": true}
    ]]})");
    RecordingClient client;
    client.SetClientTag(77);
    client.SetHeartbeat(1, 1);
    client.RegisterHandler(8, 1, client.Record("pair"));
    ASSERT_TRUE(client.ConnectTo(peer.Port()));
    LogRecorder log;
    client.SendEmpty(3, 4);
    client.SendStruct(180, 200, TwoNumbers{7, 9});
    ASSERT_TRUE(client.PumpUntil([&] { return client.changes.size() >= 2; }));
    client.PumpFor(std::chrono::milliseconds(100));

    EXPECT_EQ((std::vector<bool>{true, false}), client.changes);
    ASSERT_EQ(1u, client.received.size());
    EXPECT_EQ(8, client.received[0].mainId);
    EXPECT_NE(-1, client.LastHeartbeat());
    EXPECT_EQ(1u, log.CountContaining("no handler for (5, 5)"));
    EXPECT_EQ(1u, log.CountContaining("(5, 5) dropped"));

    auto headers = peer.Finish();
    using Header = PeerProcess::Header;
    const Header answer{0, {20, 1, 1, 0, 77}, "-"};
    const Header empty{0, {20, 3, 4, 0, 77}, "-"};
    const Header record{0, {28, 180, 200, 0, 77}, "0700000009000000"};
    ASSERT_EQ(3u, headers.size());
    EXPECT_EQ(1, std::ranges::count(headers, answer));
    // The main thread's two sends leave in the order they were made.
    auto emptyAt = std::ranges::find(headers, empty);
    auto recordAt = std::ranges::find(headers, record);
    ASSERT_NE(headers.end(), emptyAt);
    ASSERT_NE(headers.end(), recordAt);
    EXPECT_LT(emptyAt, recordAt);
}

TEST_F(NetClientConcurrencyTests, RefusedPortGivesOneFalseReport)
{
    int port;
    {
        const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(0, ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address));
        socklen_t length = sizeof address;
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        ::close(probe); // bound, never listening: nothing is there now
    }
    RecordingClient client;
    client.SetServer("127.0.0.1", port);
    client.Connect();
    ASSERT_TRUE(client.PumpUntil([&] { return !client.changes.empty(); }));
    client.PumpFor(std::chrono::milliseconds(100));
    EXPECT_EQ((std::vector<bool>{false}), client.changes);
    EXPECT_FALSE(client.IsConnecting());
}

// Out of threads, an attempt's connect thread is refused: the attempt ends with one false report
// and one error line instead of staying under way, and the next attempt connects.
TEST_F(NetClientConcurrencyTests, AnAttemptWhoseThreadCannotStartFailsOnceAndTheNextOneConnects)
{
    LogRecorder lines(LogLevel::Info, LogThreads::ThisOne);
    EchoServer server;
    RecordingClient client;
    client.SetServer("127.0.0.1", server.Port());
    {
        ThreadCreationRefused refused;
        client.Connect();
    }
    EXPECT_FALSE(client.IsConnecting());
    ASSERT_TRUE(client.PumpUntil([&] { return !client.changes.empty(); }));
    client.PumpFor(std::chrono::milliseconds(100));
    EXPECT_EQ((std::vector<bool>{false}), client.changes);
    EXPECT_EQ(lines.CountContaining("Error creating thread"), 1u);

    client.changes.clear();
    ASSERT_TRUE(client.ConnectTo(server.Port()));
}

TEST_F(NetClientConcurrencyTests, UnansweredAttemptsTimeOutRetryAndGiveUpAfterTheLimit)
{
    PeerProcess peer(R"({"listen": "never_accept"})");
    NetClientSettings settings;
    // Each attempt stays open long enough for the peer, polling the socket table, to see it on a
    // busy machine.
    settings.connectLimit = std::chrono::milliseconds(1000);
    RecordingClient client(settings);
    LogRecorder log;
    client.SetServer("127.0.0.1", peer.Port());
    client.Connect();
    ASSERT_TRUE(client.PumpUntil([&] { return !client.changes.empty(); }));
    EXPECT_EQ((std::vector<bool>{false}), client.changes);
    EXPECT_EQ(3, client.RetryCount());
    EXPECT_EQ(3u, log.CountContaining("attempt timed out"));
    client.PumpFor(std::chrono::milliseconds(400));
    EXPECT_FALSE(client.IsConnecting());
    EXPECT_EQ(3u, log.CountContaining("attempt timed out"));
    EXPECT_EQ(1u, client.changes.size());
    peer.Finish();
    const auto& attempts = peer.Attempts();
    ASSERT_EQ(3u, attempts.size()) << "the listener saw one request per attempt and none after the last";
    for (size_t i = 0; i < attempts.size(); ++i)
        EXPECT_TRUE(attempts[i].closed) << "attempt " << i << " closed its socket";
}

TEST_F(NetClientConcurrencyTests, BrokenStreamsCloseTheLinkOnceAndKeepEarlierMessages)
{
    struct Case
    {
        const char* what;
        const char* steps;
        size_t errorLines;
    };
    // Each stream starts with one good message 9/1; what follows cannot be framed.
    const Case cases[] = {
        {"size above the longest frame", R"({"send": [{"main": 9, "sub": 1}, {"raw_hex": "0100100002000000020000000000000000000000"}]}, {"delay_ms": 500})", 1},
        {"size below a header", R"({"send": [{"main": 9, "sub": 1}, {"raw_hex": "0a000000020000000200000000000000000000000000"}]}, {"delay_ms": 500})", 1},
        {"peer closes mid-frame", R"({"send": [{"main": 9, "sub": 1}, {"raw_hex": "6400000002000000020000000000000000000000aabbcc"}]}, {"close": true})", 0},
    };
    for (const Case& c : cases)
    {
        PeerProcess peer(std::string(R"({"connections": [[)") + c.steps + "]]}");
        RecordingClient client;
        client.RegisterHandler(9, 1, client.Record("pair"));
        LogRecorder log;
        ASSERT_TRUE(client.ConnectTo(peer.Port())) << c.what;
        ASSERT_TRUE(client.PumpUntil([&] { return client.changes.size() >= 2; })) << c.what;
        client.PumpFor(std::chrono::milliseconds(50));
        EXPECT_EQ((std::vector<bool>{true, false}), client.changes) << c.what;
        ASSERT_EQ(1u, client.received.size()) << c.what;
        EXPECT_EQ(9, client.received[0].mainId) << c.what;
        EXPECT_EQ(c.errorLines, log.CountAt(LogLevel::Error)) << c.what;
        EXPECT_FALSE(client.IsConnected()) << c.what;
    }
}

TEST_F(NetClientConcurrencyTests, ManyRandomlySplitMessagesArriveIntactAndInOrder)
{
    constexpr int kCount = 10000;
    PeerProcess peer(R"({"connections": [[
        {"random_messages": {"count": 10000, "seed": 7, "max_payload": 1500, "main": 9}}
    ]]})");
    RecordingClient client;
    int next = 0;
    int damaged = 0;
    client.RegisterMainHandler(9, [&](const NetMessage& message) {
        if (message.SubId() != next)
            ++damaged;
        const auto payload = message.Payload();
        for (size_t j = 0; j < payload.size(); ++j)
            if (payload[j] != static_cast<uint8_t>(message.SubId() + static_cast<int>(j)))
            {
                ++damaged;
                break;
            }
        ++next;
    });
    ASSERT_TRUE(client.ConnectTo(peer.Port()));
    ASSERT_TRUE(client.PumpUntil([&] { return next >= kCount; })) << next;
    EXPECT_EQ(kCount, next);
    EXPECT_EQ(0, damaged);
}

// A peer floods longest frames while the main thread does not pump (as during a scene load):
// the receive thread stops reading once the waiting bytes pass the limit, and after the pump
// drains every message arrives whole and in order.
TEST_F(NetClientConcurrencyTests, FloodDuringAStalledPumpStaysWithinTheQueueLimitAndLosesNothing)
{
    constexpr int kCount = 24;
    constexpr int kPayload = Wire::kMaxFrameLength - Wire::kHeaderSize;
    static_assert(int64_t(kCount) * Wire::kMaxFrameLength > 4 * int64_t(Wire::kReceiveQueueLimit));
    PeerProcess peer(R"({"connections": [[{"flood": {"count": 24, "main": 9, "payload": )" + std::to_string(kPayload) +
                     R"(}}, {"delay_ms": 30000}]]})");
    RecordingClient client;
    int next = 0;
    int damaged = 0;
    client.RegisterMainHandler(9, [&](const NetMessage& message) {
        const auto payload = message.Payload();
        if (message.SubId() != next || payload.size() != size_t(kPayload) ||
            std::any_of(payload.begin(), payload.end(), [&](uint8_t byte) { return byte != uint8_t(next); }))
            ++damaged;
        ++next;
    });
    // The stall starts with the connection: a pump waiting for the report of the link would take
    // the first frames queued behind it as well, and a loaded machine leaves time for them.
    client.SetServer("127.0.0.1", peer.Port());
    client.Connect();
    // The stall: no pump until the receive thread holds, or until it has queued everything.
    const auto deadline = std::chrono::steady_clock::now() + kPumpLimit;
    while (!client.IsReceiveHeld() && client.WaitingBytes() < size_t(kCount) * Wire::kMaxFrameLength &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_TRUE(client.IsReceiveHeld());
    // One read's worth of frames may land past the limit before the receive thread holds.
    EXPECT_LE(client.WaitingBytes(), size_t(Wire::kReceiveQueueLimit) + size_t(Wire::kReceiveRingCapacity) + size_t(Wire::kMaxFrameLength));
    EXPECT_EQ(0, next);
    ASSERT_TRUE(client.PumpUntil([&] { return next >= kCount; })) << next;
    EXPECT_EQ((std::vector<bool>{true}), client.changes);
    EXPECT_EQ(0, damaged);
    EXPECT_EQ(0u, client.WaitingBytes());
}

TEST_F(NetClientConcurrencyTests, SilentLinkIsClosedByTheWatchdog)
{
    // The peer holds the link open far longer than the test takes: only the watchdog closes it.
    PeerProcess peer(R"({"connections": [[{"send": [{"main": 1, "sub": 2}]}, {"delay_ms": 30000}]]})");
    RecordingClient client;
    std::atomic<int64_t> ticks{0};
    client.SetTickClock([&] { return ticks.load(); });
    client.SetHeartbeat(1, 2);
    ASSERT_TRUE(client.ConnectTo(peer.Port()));
    ASSERT_TRUE(client.PumpUntil([&] { return client.LastHeartbeat() != -1; }));
    ticks = 500 * 1'000'000LL; // exactly the limit: still fine
    client.PumpFor(std::chrono::milliseconds(20));
    EXPECT_TRUE(client.IsConnected());
    ticks = 501 * 1'000'000LL;
    ASSERT_TRUE(client.PumpUntil([&] { return client.changes.size() >= 2; }));
    EXPECT_EQ((std::vector<bool>{true, false}), client.changes);
}
TEST_F(NetClientConcurrencyTests, SilenceOfALostLinkDoesNotCloseTheNextOne)
{
    PeerProcess peer(R"({"connections": [
        [{"send": [{"main": 1, "sub": 2}]}, {"delay_ms": 100}, {"close": true}],
        [{"delay_ms": 30000}]
    ]})");
    RecordingClient client;
    std::atomic<int64_t> ticks{0};
    client.SetTickClock([&] { return ticks.load(); });
    client.SetHeartbeat(1, 2);
    ASSERT_TRUE(client.ConnectTo(peer.Port()));
    ASSERT_TRUE(client.PumpUntil([&] { return client.changes.size() >= 2; }));
    EXPECT_NE(-1, client.LastHeartbeat());
    ticks = 1000 * 1'000'000LL; // far beyond the limit since that heartbeat
    client.Connect();
    ASSERT_TRUE(client.PumpUntil([&] { return client.changes.size() >= 3; }));
    client.PumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ((std::vector<bool>{true, false, true}), client.changes);
    EXPECT_TRUE(client.IsConnected());
}
// Short-lived clients each send bursts of framed messages of mixed sizes to an echo server
// and pump (yielding, as a frame loop on a busy machine does) until every echo is back: none
// may be lost, damaged or reordered on the way out or back.
TEST_F(NetClientConcurrencyTests, EveryBurstOfMixedSizesComesBackWholeFromAnEchoServer)
{
    constexpr int kClients = 40;
    constexpr int kBursts = 40;
    constexpr int kBurstLength = 64;
    constexpr int kMessages = kBursts * kBurstLength;
    constexpr size_t kSizes[] = {0, 44, 620, 4076, 1, 300, 12380, 7};
    constexpr auto kEchoLimit = std::chrono::seconds(20);
    std::vector<uint8_t> pattern(12380);
    for (size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = static_cast<uint8_t>(i * 7 + 3);
    for (int c = 0; c < kClients; ++c)
    {
        EchoServer server;
        RecordingClient client;
        int arrived = 0;
        int damaged = 0;
        client.RegisterMainHandler(9, [&](const NetMessage& message) {
            const size_t size = kSizes[static_cast<size_t>(arrived) % std::size(kSizes)];
            const auto payload = message.Payload();
            if (message.SubId() != arrived || payload.size() != size ||
                !std::equal(payload.begin(), payload.end(), pattern.begin()))
                ++damaged;
            ++arrived;
        });
        ASSERT_TRUE(client.ConnectTo(server.Port())) << c;
        int sent = 0;
        const auto deadline = std::chrono::steady_clock::now() + kEchoLimit;
        while (arrived < kMessages && std::chrono::steady_clock::now() < deadline)
        {
            // A new burst once the last one is back, so bursts meet a sender that is idle as
            // well as one still writing.
            if (sent < kMessages && (arrived == sent || sent % (3 * kBurstLength) != 0))
                for (const int end = sent + kBurstLength; sent < end; ++sent)
                    client.SendPayload(9, sent, std::span(pattern).first(kSizes[static_cast<size_t>(sent) % std::size(kSizes)]));
            client.Pump();
            std::this_thread::yield();
        }
        ASSERT_EQ(kMessages, sent) << c;
        ASSERT_EQ(sent, arrived) << "client " << c << " waited " << kEchoLimit.count() << " s";
        ASSERT_EQ(0, damaged) << c;
    }
}
} // namespace
} // namespace GamePlatform
