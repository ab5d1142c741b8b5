// NAT punch-through against the kolvi-netpeer facilitator stand-in in another process on
// loopback: a client using NAT reaches its server through the facilitator's introduction, a
// target the facilitator does not know fails the connection, and only the facilitator may
// introduce a peer. A pending NAT connection is completed by the target's pong (a kolvi-netpeer
// server).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Host/NetKit/NatPunchthroughClient.h"
#include "Runtime/Network/StandInTestSupport.h"
#include "Testing/TestComponents.h"

namespace {

// Checks how a client and a server meet through a facilitator process, and whose word about it a
// manager accepts. The server connects to the facilitator first; the client then names the
// server's GUID and connects to the same facilitator, whose introduction leads to an ordinary
// connection between the two. Other tests send introductions and results from the wrong sender,
// cut a message short, or let a pong complete a pending connection. Log texts, events and peer
// types show which path a message took.
class NATPunchthroughTest : public StandInTest
{
public:
    NATPunchthroughTest() : StandInTest("facilitator") {}

    // A manager's peer connected to the facilitator, as the caller that set up NAT does it.
    void ConnectToFacilitator(NetworkManager& manager)
    {
        // Set before connecting, because the manager tells the facilitator's messages from those
        // of others by this address.
        manager.SetFacilitatorAddress(m_StandInAddress);
        // A server's peer is already running after InitializeServer; a client that has not
        // connected yet still has to start its own.
        if (!manager.GetPeer().IsActive())
        {
            ASSERT_EQ(manager.GetPeer().Startup(2, 0), NetKit::kStarted);
        }
        // Success here means only that the attempt has begun. Callers pump until the connection or
        // its outcome shows.
        ASSERT_TRUE(manager.GetPeer().Connect("127.0.0.1", m_StandInAddress.port, "", 10, 200));
    }

    // The client asks for the target through the facilitator.
    void StartClientPunchthrough(NetKit::GlobalID target)
    {
        // The NAT settings come before the connection: no later call starts the punch-through, so
        // the target must be known when the facilitator accepts the client.
        m_Client->SetDebugLevel(1);
        m_Client->SetUseNAT(true);
        m_Client->SetNATTarget(target);
        ConnectToFacilitator(*m_Client);
    }
};

TEST_F(NATPunchthroughTest, AClientUsingNATReachesItsServerThroughTheFacilitator)
{
    ASSERT_TRUE(m_StandInAddress.IsAssigned());
    ASSERT_TRUE(m_Server->InitializeServer(4, 0, ""));
    m_Server->SetDebugLevel(1);
    ConnectToFacilitator(*m_Server);
    // The facilitator has to know the server before the client asks for it; otherwise the client
    // would be told that its target is not connected.
    ASSERT_TRUE(PumpUntil([&] { return m_Server->GetPeer().IsConnected(m_StandInAddress); }));

    StartClientPunchthrough(m_Server->GetPeer().GetGuid());
    ASSERT_TRUE(PumpUntil([&] { return m_Client->GetPeerType() == NetworkManager::kClient; }));
    // On loopback a peer's own address is also the one the other end sees, so the two can be
    // compared directly.
    const NetKit::SystemAddress server = m_Server->GetPeer().GetInternalID();
    const NetKit::SystemAddress client = m_Client->GetPeer().GetInternalID();
    // The facilitator prints the client's port first, then the server's.
    EXPECT_EQ(m_StandIn.WaitForLine("introduced "),
              "introduced " + std::to_string(client.port) + " " + std::to_string(server.port));
    EXPECT_EQ(m_Client->GetServerAddress(), server);
    // The facilitator is connected to the server's peer as well, but it is not counted as a
    // player.
    ASSERT_EQ(m_Server->GetPlayers().size(), 1u);
    EXPECT_EQ(m_Server->GetPlayers()[0].GetSystemAddress(), client);

    EXPECT_EQ(m_Log.CountMessage("Doing NAT punch through to " + m_Server->GetPeer().GetGuid().ToString() + " using " +
                                 m_StandInAddress.ToString() + "\n"),
              1u);
    EXPECT_EQ(m_Log.CountMessage("Successfully performed NAT punchthrough to " + server.ToString() + "\n"), 1u);
    EXPECT_EQ(m_Log.CountMessage("Successfully accepted NAT punchthrough connection from " + client.ToString() + "\n"),
              1u);
    // 14 is the facilitator accepting a connection. The manager must use it for the punch-through
    // and not let it fall through as an unknown message.
    EXPECT_EQ(m_Log.CountMessage("Unhandled message 14 from " + m_StandInAddress.ToString()), 0u);
}

TEST_F(NATPunchthroughTest, ATargetTheFacilitatorDoesNotKnowFailsTheConnection)
{
    ASSERT_TRUE(m_StandInAddress.IsAssigned());
    // A GUID that no peer in this test uses.
    const NetKit::GlobalID stranger{0x0102030405060708u};
    StartClientPunchthrough(stranger);
    // Waits for any event, so a wrong one fails the checks below at once instead of running out
    // the time.
    ASSERT_TRUE(PumpUntil([] { return !RecordingComponent::s_Events.empty(); }));
    EXPECT_EQ(m_StandIn.WaitForLine("unknown "), "unknown " + stranger.ToString());
    ASSERT_EQ(RecordingComponent::s_Events.size(), 1u);
    EXPECT_EQ(RecordingComponent::s_Events[0].what, "OnFailedToConnect");
    // The event carries the identifier of the network message as its value.
    EXPECT_EQ(RecordingComponent::s_Events[0].value, NetKit::kIDNATTargetNotConnected);
    EXPECT_EQ(m_Log.CountMessage("NAT target " + stranger.ToString() + " not connected to NAT facilitator " +
                                 m_StandInAddress.ToString() + "\n"),
              1u);
    EXPECT_EQ(m_Client->GetPeerType(), NetworkManager::kDisconnected);
}

TEST_F(NATPunchthroughTest, OnlyTheFacilitatorIntroducesAPeerAndADamagedIntroductionIsRefused)
{
    ASSERT_TRUE(m_StandInAddress.IsAssigned());
    ASSERT_TRUE(m_Server->InitializeServer(4, 0, ""));
    // The server is not connected to the facilitator in this test, so the facilitator cannot
    // introduce it. A connection to the server could come only from the stranger's message.
    StartClientPunchthrough(m_Server->GetPeer().GetGuid());
    // A stranger the client reached (a client closes incoming connections) names the server as the
    // peer to connect to, in a whole introduction.
    NetKit::Peer stranger;
    ASSERT_EQ(stranger.Startup(2, 0), NetKit::kStarted);
    ASSERT_TRUE(m_Client->GetPeer().Connect("127.0.0.1", stranger.GetInternalID().port, "", 10, 200));
    ASSERT_TRUE(PumpUntil([&] { return stranger.GetConnectionCount() == 1; }));
    const NetKit::SystemAddress server = m_Server->GetPeer().GetInternalID();
    std::vector<uint8_t> introduction{NetKit::kIDNATPunchthroughIntroduction, 0, 0, 0, 0, 0, 0, 0, 42};
    for (int shift = 24; shift >= 0; shift -= 8)
        introduction.push_back(uint8_t(server.address >> shift));
    introduction.insert(introduction.end(), {uint8_t(server.port >> 8), uint8_t(server.port), 1});
    ASSERT_EQ(introduction.size(), NetKit::kNATPunchthroughIntroductionLength);
    const NetKit::SystemAddress client = m_Client->GetPeer().GetInternalID();
    ASSERT_TRUE(stranger.Send(introduction.data(), introduction.size(), NetKit::kHighPriority,
                              NetKit::kReliableOrdered, 0, client, false));
    const std::string unhandled = "Unhandled message 110 from " + stranger.GetInternalID().ToString();
    // The report proves that the introduction, message 110, has arrived. Without it the checks for
    // no connection could pass simply because they ran too early.
    ASSERT_TRUE(PumpUntil([&] { return m_Log.CountMessage(unhandled) == 1; }));
    // The condition is never true, so the frames run for the full 200 ms. That gives a connection
    // begun by mistake the time to show.
    PumpUntil([] { return false; }, 200);
    EXPECT_TRUE(m_Server->GetPlayers().empty()) << "the stranger's word connected nobody";
    EXPECT_FALSE(m_Client->GetPeer().IsConnected(server));

    // The facilitator's own message cut short is reported, not read past its end.
    NetKit::Packet cut;
    cut.systemAddress = m_StandInAddress;
    // Leaves out the last byte, the flag: 15 bytes where 16 are needed.
    cut.bytes.assign(introduction.begin(), introduction.end() - 1);
    EXPECT_EQ(NetKit::PunchthroughResultFromIntroduction(cut), nullptr);
    // A whole introduction becomes a success result that names the introduced peer as its sender,
    // in place of the facilitator. The GUID is taken from the message and the flag is kept as the
    // second byte.
    const std::unique_ptr<NetKit::Packet> whole = NetKit::PunchthroughResultFromIntroduction(
        NetKit::Packet{m_StandInAddress, {}, introduction});
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->systemAddress, server);
    EXPECT_EQ(whole->guid.value, 42u);
    EXPECT_EQ(whole->bytes, (std::vector<uint8_t>{NetKit::kIDNATPunchthroughSucceeded, 1}));
}

// Punch-through results on the wire from kolvi-netpeer peers in processes of their own: a player
// of this server is not the facilitator, so its results are ignored; the server this client
// connected to is heard.
TEST_F(NATPunchthroughTest, APunchThroughResultIsTakenFromTheServerButNotFromAPlayer)
{
    ASSERT_TRUE(m_StandInAddress.IsAssigned());
    ASSERT_TRUE(m_Server->InitializeServer(4, 0, ""));
    ConnectToFacilitator(*m_Server);
    ASSERT_TRUE(PumpUntil([&] { return m_Server->GetPeer().IsConnected(m_StandInAddress); }));
    NetPeerProcess player(KOLVI_NETPEER, {"client"});
    ASSERT_EQ(player.WaitForLine("ready"), "ready");
    player.Send("connect " + std::to_string(m_Server->GetPeer().GetInternalID().port));
    ASSERT_TRUE(PumpUntil([&] { return m_Server->GetPlayers().size() == 1; }));
    const std::string from = m_Server->GetPlayers()[0].GetSystemAddress().ToString();
    RecordingComponent::s_Events.clear();
    // 73 with the started-here bit, 74 started here.
    for (const char* bytes : {"4980", "4a01"})
    {
        // In hex, 0x49 is 73 and 0x4a is 74. The flag of 73 is the top bit of its byte, 0x80,
        // while that of 74 is a whole byte of 0 or 1.
        player.Send(std::string("send ") + bytes);
        // The answer tells that the process has sent the message, not that it arrived; the pump
        // below waits for that.
        EXPECT_EQ(player.WaitForLine("send "), "send 1");
    }
    const auto ignored = [&](int identifier) {
        return m_Log.CountMessage("NAT punch-through result " + std::to_string(identifier) + " from " + from +
                                  " is ignored: the sender is not the facilitator, the server or the proxy");
    };
    ASSERT_TRUE(PumpUntil([&] { return ignored(73) == 1 && ignored(74) == 1; }));
    // Had they been accepted, the 73 would have broadcast a failure, and the 74 would have logged
    // a success and could have set a server address. A running server must show none of this.
    EXPECT_EQ(CountBroadcast("OnFailedToConnect", NetKit::kIDNATPunchthroughFailed), 0u);
    EXPECT_FALSE(m_Server->GetServerAddress().IsAssigned());
    EXPECT_EQ(m_Log.CountMessage("Successfully performed NAT punchthrough to " + from + "\n"), 0u);
    EXPECT_EQ(m_Server->GetPeerType(), NetworkManager::kServer);

    NetPeerProcess server(KOLVI_NETPEER, {"server"});
    const std::string line = server.WaitForLine("port ");
    ASSERT_FALSE(line.empty());
    const NetKit::SystemAddress serverAddress{0x7F000001u, uint16_t(std::stoi(line.substr(5)))};
    m_Client->SetDebugLevel(1);
    // An ordinary connection without NAT: the sender's role as this client's server is enough for
    // its results to be taken.
    ASSERT_EQ(m_Client->Connect("127.0.0.1", serverAddress.port, ""), 0);
    ASSERT_TRUE(PumpUntil([&] { return m_Client->GetPeerType() == NetworkManager::kClient; }));
    // The failure message names its target by GUID, so it is looked up from the address while the
    // connection is up.
    const std::string guid = m_Client->GetPeer().GetGuidFromAddress(serverAddress).ToString();
    // 73 started here, then 74 started by the other side.
    for (const char* bytes : {"4980", "4a00"})
    {
        server.Send(std::string("send ") + bytes);
        EXPECT_EQ(server.WaitForLine("send "), "send 1");
    }
    // The 74 started by the other side is logged as accepted, not as performed. It was sent last,
    // so the effects of the 73 are checked right after it.
    ASSERT_TRUE(PumpUntil([&] {
        return m_Log.CountMessage("Successfully accepted NAT punchthrough connection from " +
                                  serverAddress.ToString() + "\n") == 1;
    }));
    EXPECT_EQ(CountBroadcast("OnFailedToConnect", NetKit::kIDNATPunchthroughFailed), 1u);
    EXPECT_EQ(m_Log.CountMessage("Initiating NAT punchthrough attempt to target " + guid + " failed\n"), 1u);
    EXPECT_EQ(m_Client->GetServerAddress(), serverAddress);
}

TEST_F(NATPunchthroughTest, APendingConnectionIsMadeToTheServerWhosePongArrives)
{
    NetPeerProcess server(KOLVI_NETPEER, {"server"});
    const std::string line = server.WaitForLine("port ");
    ASSERT_FALSE(line.empty());
    const uint16_t port = uint16_t(std::stoi(line.substr(5)));
    // The peer is started directly and no Connect is called on the manager, so the pending flag is
    // what turns the pong into a connection.
    ASSERT_EQ(m_Client->GetPeer().Startup(2, 0), NetKit::kStarted);
    m_Client->SetPendingNATConnection(true);
    ASSERT_TRUE(m_Client->GetPeer().Ping("127.0.0.1", port));
    ASSERT_TRUE(PumpUntil([&] { return m_Client->GetPeerType() == NetworkManager::kClient; }));
    // The flag is cleared once the connection is made.
    EXPECT_FALSE(m_Client->IsNATConnectionPending());
    EXPECT_EQ(m_Log.CountMessage("Received pong from 127.0.0.1|" + std::to_string(port)), 1u);
    EXPECT_EQ(m_Client->GetServerAddress(), (NetKit::SystemAddress{0x7F000001u, port}));
    // The server process is asked too, so the connection is confirmed from both ends.
    server.Send("players");
    EXPECT_EQ(server.WaitForLine("players "), "players 1");
}
} // namespace
