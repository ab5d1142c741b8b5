// Ping records read on the main thread while the manager's worker writes them, one ping after
// another, and the kit's peer called from several threads while its own thread runs the host.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "Host/NetKit/Peer.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/Ping.h"
#include "Testing/ObjectModelEnvironment.h"

namespace {

// Answers at once with a reply of the request's size.
class AnsweringSocket final : public PingSocket
{
public:
    bool Open() override { return true; }
    bool SetReceiveTimeout(int32_t) override { return true; }
    bool Connect(const std::string&) override { return true; }
    ssize_t Send(const void*, size_t size) override { return ssize_t(size); }
    ssize_t Receive(void*, size_t size) override { return ssize_t(size); }
    bool Close() override { return true; }
};

TEST(PingConcurrency, RecordsAreReadWhileTheWorkerWritesThem)
{
    ObjectModelEnvironment environment(&RegisterNetworkClasses);
    NetworkManager* manager = CreateObject<NetworkManager>(kMemBaseObject);
    manager->SetPingSocketFactory([] { return std::make_unique<AnsweringSocket>(); });
    constexpr int kPings = 50;
    std::vector<Ping*> pings;
    for (int i = 0; i < kPings; ++i)
    {
        pings.push_back(new Ping("127.0.0.1"));
        manager->QueuePing(*pings.back());
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int done = 0;
    while (done < kPings && std::chrono::steady_clock::now() < deadline)
    {
        manager->NetworkUpdate();
        done = 0;
        for (Ping* ping : pings)
            done += ping->IsDone() && ping->GetTime() >= 0;
    }
    EXPECT_EQ(done, kPings);
    for (Ping* ping : pings)
        ping->Release();
    DestroyAllLiveObjects();
}

TEST(PeerConcurrency, SendsFromSeveralThreadsAllArrive)
{
    NetKit::Peer server, client;
    ASSERT_EQ(server.Startup(2, 0), NetKit::kStarted);
    ASSERT_EQ(client.Startup(1, 0), NetKit::kStarted);
    ASSERT_TRUE(client.Connect("127.0.0.1", server.GetInternalID().port, "", 10, 200));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (client.GetConnectionCount() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(client.GetConnectionCount(), 1u);

    constexpr int kThreads = 4;
    constexpr int kMessages = 250;
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t)
        senders.emplace_back([&, t] {
            for (int i = 0; i < kMessages; ++i)
            {
                const uint8_t message[2] = {200, uint8_t(t)};
                client.Send(message, sizeof(message), NetKit::kHighPriority, NetKit::kReliableOrdered, uint8_t(t),
                            server.GetInternalID(), false);
                client.GetLastPing(server.GetInternalID());
            }
        });
    int received[kThreads] = {};
    int total = 0;
    while (total < kThreads * kMessages && std::chrono::steady_clock::now() < deadline)
    {
        if (auto packet = server.Receive())
        {
            if (packet->bytes.size() == 2 && packet->bytes[0] == 200 && packet->bytes[1] < kThreads)
            {
                ++received[packet->bytes[1]];
                ++total;
            }
        }
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (std::thread& sender : senders)
        sender.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(received[t], kMessages) << "thread " << t;
}

} // namespace
