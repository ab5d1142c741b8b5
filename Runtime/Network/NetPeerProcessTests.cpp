// The client in this process, the server in a kolvi-netpeer process on loopback: connecting, the
// server quitting, the server process killed.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Testing/NetPeer/NetPeerProcess.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace {

using Clock = std::chrono::steady_clock;

// Lets a network manager in this process play the client of server processes on loopback, so that
// a server can quit or be killed while the test goes on. Connect only begins an attempt; its
// outcome arrives while PumpUntil steps the manager, and shows as a peer type and as events with a
// reason number. The server's view is read from the lines its process prints.
class NetPeerProcessTest : public ::testing::Test
{
protected:
    NetPeerProcessTest()
    {
        AttachBroadcastListener();
        m_Client = CreateObject<NetworkManager>(kMemBaseObject);
    }
    ~NetPeerProcessTest() override
    {
        m_Client->Disconnect(0, true);
        DestroyAllLiveObjects();
    }

    uint16_t StartServer(NetPeerProcess& server)
    {
        // A gtest ASSERT can return only from a void function, so a failed start is recorded with
        // EXPECT and reported to the caller as port 0.
        const std::string line = server.WaitForLine("port ");
        EXPECT_FALSE(line.empty()) << "the server did not start";
        return line.empty() ? 0 : uint16_t(std::stoi(line.substr(5)));
    }
    bool PumpUntil(const std::function<bool()>& condition, int timeoutMs)
    {
        // The leading :: reaches the free function of the test support; without it the name would
        // find this method.
        return ::PumpUntil({m_Client}, condition, timeoutMs);
    }

    ObjectModelEnvironment m_Environment{&RegisterNetworkTestClasses};
    LogCapture m_Log;
    NetworkManager* m_Client = nullptr;
};

TEST_F(NetPeerProcessTest, AClientJoinsTheServerOfAnotherProcessAndHearsItQuit)
{
    NetPeerProcess server(KOLVI_NETPEER, {"server"});
    const uint16_t port = StartServer(server);
    ASSERT_EQ(m_Client->Connect("127.0.0.1", port, ""), 0);
    ASSERT_TRUE(PumpUntil([&] { return m_Client->GetPeerType() == NetworkManager::kClient; }, 5000));
    EXPECT_EQ(m_Client->GetPlayerID(), 1);
    EXPECT_EQ(CountBroadcast("OnConnectedToServer", 0), 1u);
    EXPECT_FALSE(server.WaitForLine("event OnPlayerConnected 1").empty());
    server.Send("players");
    EXPECT_EQ(server.WaitForLine("players "), "players 1");

    server.Send("burst 1000 64");
    EXPECT_EQ(server.WaitForLine("sent "), "sent 1000");
    int next = 0;
    // The count is taken from the whole log each time, not added up. On a time-out the number
    // reached is printed.
    ASSERT_TRUE(PumpUntil(
        [&] {
            // The manager reports each 200 as unhandled: all of them arrive (their order is the
            // kit's, shown by its own tests).
            next = int(m_Log.CountMessage("Unhandled message 200 from 127.0.0.1|" + std::to_string(port)));
            return next == 1000;
        },
        5000))
        << next;

    server.Send("quit");
    EXPECT_EQ(server.WaitForLine("bye"), "bye");
    ASSERT_TRUE(PumpUntil([&] { return m_Client->GetPeerType() == NetworkManager::kDisconnected; }, 3000));
    // 19 is the reason when the server says it is leaving; the killed server of the next test
    // gives 20.
    EXPECT_EQ(CountBroadcast("OnDisconnectedFromServer", 19), 1u);
}

TEST_F(NetPeerProcessTest, AKilledServerIsLostWithinTheTimeOut)
{
    NetPeerProcess server(KOLVI_NETPEER, {"server"});
    const uint16_t port = StartServer(server);
    // Nothing announces a killed process, so this time-out alone decides when the loss is noticed.
    m_Client->GetPeer().SetTimeoutTime(2000);
    ASSERT_EQ(m_Client->Connect("127.0.0.1", port, ""), 0);
    ASSERT_TRUE(PumpUntil([&] { return m_Client->GetPeerType() == NetworkManager::kClient; }, 5000));
    const auto killed = Clock::now();
    server.Kill();
    ASSERT_TRUE(PumpUntil([&] { return m_Client->GetPeerType() == NetworkManager::kDisconnected; }, 6000));
    // Twice the time-out is allowed. The pump above waits longer, 6 s, so a late loss fails here
    // with its measured time.
    EXPECT_LT(Clock::now() - killed, std::chrono::milliseconds(4000));
    EXPECT_EQ(CountBroadcast("OnDisconnectedFromServer", 20), 1u);
}

TEST_F(NetPeerProcessTest, APasswordOrAFullServerRefusesTheClient)
{
    struct Case
    {
        // The server's command line: the word "server", then the player limit and the password
        // where given.
        std::vector<std::string> arguments;
        bool fillFirst;
        std::string password;
        int32_t reason;
    };
    // The first server wants "secret" and gets "guess", which is refused with 23. The second has
    // room for one player, already taken, and refuses with 18.
    for (const Case& c : {Case{{"server", "4", "secret"}, false, "guess", 23}, Case{{"server", "1"}, true, "", 18}})
    {
        SCOPED_TRACE(c.reason);
        RecordingComponent::s_Events.clear();
        NetPeerProcess server(KOLVI_NETPEER, c.arguments);
        const uint16_t port = StartServer(server);
        NetworkManager* first = nullptr;
        if (c.fillFirst)
        {
            first = CreateObject<NetworkManager>(kMemBaseObject);
            ASSERT_EQ(first->Connect("127.0.0.1", port, ""), 0);
            const auto deadline = Clock::now() + std::chrono::seconds(5);
            // The fixture's PumpUntil steps only m_Client, so the first client is stepped by hand.
            // It must hold the only place before m_Client tries.
            while (first->GetPeerType() != NetworkManager::kClient && Clock::now() < deadline)
            {
                first->NetworkUpdate();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            ASSERT_EQ(first->GetPeerType(), NetworkManager::kClient);
        }
        ASSERT_EQ(m_Client->Connect("127.0.0.1", port, c.password), 0);
        EXPECT_TRUE(PumpUntil([&] { return CountBroadcast("OnFailedToConnect", c.reason) == 1; }, 5000));
        EXPECT_EQ(m_Client->GetPeerType(), NetworkManager::kDisconnected);
        // The same manager is used again in the next round and has to start it disconnected. The
        // first client leaves only now, after the refusal, since leaving earlier would free its
        // place.
        m_Client->Disconnect(0, true);
        if (first)
            first->Disconnect(0, true);
    }
}

} // namespace
