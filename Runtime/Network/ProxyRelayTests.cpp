// The relay proxy against the kolvi-netpeer proxy stand-in in another process on loopback: a
// server behind the proxy gets its relay port, a client connecting through the proxy becomes the
// server's relayed player and its client, and its departure reaches the server through the proxy.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Network/StandInTestSupport.h"
#include "Testing/TestComponents.h"

namespace {

class ProxyRelayTest : public StandInTest
{
public:
    ProxyRelayTest() : StandInTest("proxy") {}
};

TEST_F(ProxyRelayTest, AClientThroughTheProxyBecomesTheServersRelayedPlayer)
{
    ASSERT_TRUE(m_StandInAddress.IsAssigned());
    ASSERT_TRUE(m_Server->InitializeServer(4, 0, ""));
    m_Server->SetProxyAddress(m_StandInAddress);
    m_Server->SetUseProxy(true);
    ASSERT_TRUE(m_Server->GetPeer().Connect("127.0.0.1", m_StandInAddress.port, "", 10, 200));
    ASSERT_TRUE(PumpUntil([] { return CountBroadcast("OnServerInitialized", -2) == 1; }));
    EXPECT_EQ(m_Server->GetRelayPort(), m_StandInAddress.port);
    EXPECT_EQ(m_Server->GetPort(NetworkManager::kServerPlayerIndex), m_StandInAddress.port);

    const uint16_t serverPort = m_Server->GetPeer().GetInternalID().port;
    m_Client->SetProxyAddress(m_StandInAddress);
    m_Client->SetUseProxy(true);
    ASSERT_EQ(m_Client->Connect("127.0.0.1", serverPort, ""), 0);
    ASSERT_TRUE(PumpUntil([&] { return m_Client->GetPeerType() == NetworkManager::kClient; }));
    const NetKit::SystemAddress client = m_Client->GetPeer().GetInternalID();
    EXPECT_EQ(m_StandIn.WaitForLine("relay "), "relay " + std::to_string(client.port) + " " + std::to_string(serverPort));
    EXPECT_EQ(m_Client->GetServerAddress(), m_StandInAddress) << "the proxy is the client's server";
    EXPECT_FALSE(m_Client->GetPeer().IsConnected(m_Server->GetPeer().GetInternalID())) << "no direct path was used";
    EXPECT_EQ(CountBroadcast("OnConnectedToServer", 0), 1u);

    ASSERT_EQ(m_Server->GetPlayers().size(), 1u);
    const NetworkPlayerRecord& player = m_Server->GetPlayers()[0];
    EXPECT_TRUE(player.relayed);
    EXPECT_EQ(player.GetSystemAddress(), client) << "the client's own address, not the proxy's";
    EXPECT_EQ(m_Client->GetPlayerID(), player.playerIndex);

    // Leaving: the proxy tells the server, which removes the relayed player.
    m_Client->Disconnect(200, true);
    ASSERT_TRUE(PumpUntil([&] { return m_Server->GetPlayers().empty(); }));
    EXPECT_EQ(CountBroadcast("OnPlayerDisconnected", player.playerIndex), 1u);
}
} // namespace
