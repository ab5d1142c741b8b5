// The master server interface against the kolvi-netpeer master stand-in in another process on
// loopback: registration and its pace, updates only on change, host list queries, another game
// type's table, the lost connection of a server and of a client; and damaged reply rows.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "Host/NetKit/DatabaseClient.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkTestSupport.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Testing/LogCapture.h"
#include "Testing/NetPeer/NetPeerProcess.h"
#include "Testing/ObjectModelEnvironment.h"

namespace {

// Runs a network manager and a master server interface against a master process on loopback and
// checks both ends: the lines the process prints, and the events, log messages and fields left on
// this side. Rows and replies move only while frames run, so the waits step both objects as they
// look for a result. A test names the master's address before it registers or queries. The
// redirection and the damaged rows are instead built by hand and passed straight to
// HandleMasterServerPacket.
class MasterServerTest : public ::testing::Test
{
public:
    // The members are initialised before this body runs, so the object environment already exists
    // when the first object is created.
    MasterServerTest()
    {
        AttachBroadcastListener();
        m_Manager = CreateObject<NetworkManager>(kMemBaseObject);
        SetManagerAt(kNetworkManagerSlot, m_Manager);
        m_Interface = CreateObject<MasterServerInterface>(kMemBaseObject);
        SetManagerAt(kMasterServerInterfaceSlot, m_Interface);
        m_Manager->SetDebugLevel(1);
    }
    ~MasterServerTest() override
    {
        // The connections end while both managers are still in their slots. The slots are emptied
        // before the objects are destroyed, so that neither is left pointing at a dead object.
        m_Manager->Disconnect(0, true);
        SetManagerAt(kMasterServerInterfaceSlot, nullptr);
        SetManagerAt(kNetworkManagerSlot, nullptr);
        DestroyAllLiveObjects();
    }

    void StartMaster()
    {
        const std::string line = m_Master.WaitForLine("port ");
        ASSERT_FALSE(line.empty()) << "the master stand-in did not start";
        // "port " is five characters long, so "port 50123" leaves "50123" to convert.
        m_MasterPort = uint16_t(std::stoi(line.substr(5)));
        m_Interface->SetMasterServerAddress("127.0.0.1", m_MasterPort);
    }
    // Both are stepped because the traffic is split: a registration travels over the manager's
    // peer, a host list query over the interface's own.
    void Frame()
    {
        m_Manager->NetworkUpdate();
        m_Interface->MasterServerUpdate();
    }
    // Runs the frames until the master prints a line of the prefix; empty after the time.
    std::string WaitForMaster(const std::string& prefix, int timeoutMs = 5000)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < deadline)
        {
            Frame();
            // The wait is kept to 2 ms because no frame runs during it, and the awaited line may
            // depend on a row that a later frame has yet to send.
            const std::string line = m_Master.WaitForLine(prefix, 2);
            if (!line.empty())
                return line;
        }
        return {};
    }
    bool Pump(const std::function<bool()>& condition, int timeoutMs = 5000)
    {
        return PumpFramesUntil([&] { Frame(); }, condition, timeoutMs);
    }
    void RegisterServer()
    {
        // Port 0 leaves the choice of port to the system; tests that need the number ask
        // GetLocalPort for it.
        ASSERT_TRUE(m_Manager->InitializeServer(4, 0));
        m_Interface->RegisterHost("kolvi", "Table one", "fast");
        EXPECT_FALSE(m_Interface->IsRegistered()) << "not connected: the registration waits for 14";
        ASSERT_EQ(WaitForMaster("update "), "update kolvi 1");
        // The master's line shows that the row reached it, not that its answer is back. The
        // identifier stays at -1 until that answer is handled, which can take more frames.
        ASSERT_TRUE(Pump([&] { return m_Interface->GetRowIdentifier() == 1; }));
        EXPECT_TRUE(m_Interface->IsRegistered());
    }

    ObjectModelEnvironment m_Environment{&RegisterNetworkTestClasses};
    LogCapture m_Log;
    NetPeerProcess m_Master{KOLVI_NETPEER, {"master"}};
    uint16_t m_MasterPort = 0;
    NetworkManager* m_Manager = nullptr;
    MasterServerInterface* m_Interface = nullptr;
};

TEST_F(MasterServerTest, AServerRegistersOnceConnectedAndNeitherTwiceWithinTwoSecondsNorUnchanged)
{
    StartMaster();
    RegisterServer();
    EXPECT_EQ(CountBroadcast("OnMasterServerEvent", 3), 1u);
    // The same three strings as in RegisterServer, so the row is unchanged.
    m_Interface->RegisterHost("kolvi", "Table one", "fast");
    m_Interface->SendHostUpdate();
    // Running out the 300 ms is the pass. RegisterServer has already taken the first update line,
    // so a line found here would be a second one.
    EXPECT_EQ(WaitForMaster("update ", 300), "") << "within 2 s, and nothing changed";
}

TEST_F(MasterServerTest, AQueryListsTheRegisteredHosts)
{
    // The listed host is expected to carry an address further down. A machine with no interface
    // has none to give, so the test is skipped there, not failed.
    char addresses[kMaxInterfaceIPs][kInterfaceIPLength] = {};
    if (GetInterfaceIPs(addresses) == 0)
        GTEST_SKIP() << "this machine has no interface address to register";
    StartMaster();
    RegisterServer();
    m_Interface->QueryHostList("kolvi");
    ASSERT_EQ(WaitForMaster("query "), "query kolvi");
    // The printed query only shows that the master heard the request. The list is read after event
    // 4, once the reply has been handled.
    ASSERT_TRUE(Pump([&] { return CountBroadcast("OnMasterServerEvent", 4) == 1; }));
    ASSERT_EQ(m_Interface->GetHostList().size(), 1u);
    const HostData& host = m_Interface->GetHostList()[0];
    EXPECT_EQ(host.gameType, "kolvi");
    EXPECT_EQ(host.gameName, "Table one");
    EXPECT_EQ(host.comment, "fast");
    EXPECT_EQ(host.port, m_Manager->GetLocalPort());
    EXPECT_EQ(host.playerLimit, 5) << "four players and the host";
    EXPECT_FALSE(host.passwordProtected);
    ASSERT_FALSE(host.ipAddresses.empty());
    EXPECT_EQ(host.ipAddresses[0], addresses[0]);
    // The row carries the identity of the manager's peer, which players connect to, and not that
    // of the interface's own peer, which sent this query.
    EXPECT_EQ(host.guid, m_Manager->GetPeer().GetGuid().ToString());
}

TEST_F(MasterServerTest, QueryingAnotherGameTypeMakesLaterUpdatesAddressItsTable)
{
    StartMaster();
    RegisterServer();
    // The query replaces the game type the interface keeps, and later row updates take their table
    // from the same field.
    m_Interface->QueryHostList("other");
    ASSERT_EQ(WaitForMaster("query "), "query other");
    // A player joins: the row changes and goes to the table last named.
    NetworkManager* client = CreateObject<NetworkManager>(kMemBaseObject);
    ASSERT_EQ(client->Connect("127.0.0.1", m_Manager->GetLocalPort(), ""), 0);
    // The second manager sits in no slot and Frame does not know it, so the condition steps it as
    // well; otherwise its side of the connection would never be handled.
    ASSERT_TRUE(Pump([&] {
        client->NetworkUpdate();
        return client->GetPeerType() == NetworkManager::kClient;
    }));
    m_Interface->SendHostUpdate();
    // A search from position 0 can match only at the start, so this is a prefix test that leaves
    // the rest of the line open. The empty string of a time-out fails it.
    EXPECT_EQ(WaitForMaster("update ").rfind("update other ", 0), 0u);
    client->Disconnect(0, true);
}

TEST_F(MasterServerTest, AServerThatLosesTheMasterReconnectsAndResendsItsRow)
{
    StartMaster();
    // The registration runs over the manager's peer, so that is the peer whose time-out is
    // shortened, to fit the loss well inside the 8 s wait.
    m_Manager->GetPeer().SetTimeoutTime(1000);
    RegisterServer();
    // A killed process says no goodbye; the loss shows only when the time-out has passed.
    m_Master.Kill();
    ASSERT_TRUE(Pump([&] {
        return m_Log.CountMessage("Lost connection to master server, reconnecting and resending host info") == 1;
    }, 8000));
    // No frame runs between the wait and this count, so the second attempt must have been logged
    // by the time the loss is seen.
    EXPECT_EQ(m_Log.CountMessage(FormatString("Attempting to connect to master server at 127.0.0.1:%d", int(m_MasterPort))),
              2u) << "the first connection and the reconnection";
}

TEST_F(MasterServerTest, ARedirectionMovesTheServersRowToTheNewMasterAndItsFacilitator)
{
    StartMaster();
    RegisterServer();
    NetPeerProcess newMaster(KOLVI_NETPEER, {"master"});
    const std::string line = newMaster.WaitForLine("port ");
    ASSERT_FALSE(line.empty());
    const uint16_t newPort = uint16_t(std::stoi(line.substr(5)));
    // This address is only compared with what the manager stores; the test exchanges nothing with
    // it.
    const NetKit::SystemAddress facilitator{0x7F000001u, 50123};
    // 201: the new master's and the facilitator's addresses, each an inverted IPv4 address and a port.
    NetKit::BitStream redirect;
    const uint8_t identifier = MasterServerInterface::kIDRedirect;
    redirect.WriteBytes(&identifier, 1);
    // Loopback, 0x7F000001, goes out inverted as 0x80FFFFFE. The whole message is 1 + 4 + 2 + 4 +
    // 2 = 13 bytes.
    redirect.WriteUInt32(~0x7F000001u);
    redirect.WriteUInt16(newPort);
    redirect.WriteUInt32(~facilitator.address);
    redirect.WriteUInt16(facilitator.port);
    NetKit::Packet packet;
    // The sender is the master in force at this moment. The shortened packet below sets the field
    // again, because the first redirection has changed the address by then.
    packet.systemAddress = m_Interface->GetMasterServerAddress();
    packet.bytes = redirect.GetData();
    m_Interface->HandleMasterServerPacket(packet);

    EXPECT_EQ(m_Interface->GetMasterServerAddress(), (NetKit::SystemAddress{0x7F000001u, newPort}));
    EXPECT_EQ(m_Manager->GetFacilitatorAddress(), facilitator);
    // WaitForMaster reads the first master's output, so the new one needs a loop of its own, with
    // frames in it for the connection and the row.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    std::string update;
    while (update.empty() && std::chrono::steady_clock::now() < deadline)
    {
        Frame();
        update = newMaster.WaitForLine("update ", 2);
    }
    EXPECT_EQ(update, "update kolvi 1") << "the whole row goes to the new master's table";

    // A redirection cut short changes nothing.
    packet.systemAddress = m_Interface->GetMasterServerAddress();
    // Seven bytes keep the identifier and the first address with its port (1 + 4 + 2), so the cut
    // falls right before the facilitator. A reader that took the fields without checking the
    // length would store a wrong facilitator.
    packet.bytes.resize(7);
    m_Interface->HandleMasterServerPacket(packet);
    EXPECT_EQ(m_Interface->GetMasterServerAddress(), (NetKit::SystemAddress{0x7F000001u, newPort}));
    EXPECT_EQ(m_Manager->GetFacilitatorAddress(), facilitator);
}

TEST_F(MasterServerTest, AClientThatLosesTheMasterBroadcastsTheDisconnection)
{
    StartMaster();
    // A client's query uses the interface's own peer, so the time-out is shortened there and not
    // on the manager.
    m_Interface->GetOwnPeer().SetTimeoutTime(1000);
    m_Interface->QueryHostList("kolvi");
    ASSERT_EQ(WaitForMaster("query "), "query kolvi");
    // Waiting for the reply makes sure that the connection is up and the query finished before the
    // master is killed.
    EXPECT_TRUE(Pump([&] { return m_Log.CountMessage("Unkown game type") == 1; })) << "an empty table";
    m_Master.Kill();
    ASSERT_TRUE(Pump([&] { return CountBroadcast("OnDisconnectedFromMasterServer", 20) == 1; }, 8000));
    EXPECT_EQ(m_Log.CountMessage("Connection with master server lost"), 1u);
}

// Reply rows as the interface reads them, handed to it as a received packet.
TEST_F(MasterServerTest, ReplyRowsOfTheWrongShapeAreReportedAndAShortAddressCellListsNoAddress)
{
    // Matches the sender of the packets built below; no connection is made in this test.
    m_Interface->SetMasterServerAddress("127.0.0.1", 23466);
    const auto row = [](size_t addressBytes, int32_t port) {
        // Four blank cells come before the nine named ones, so a row has 13 cells and "NAT" sits
        // at index 4.
        NetKit::DatabaseRow cells(4);
        const auto number = [](const char* column, int32_t value) {
            NetKit::DatabaseCell cell;
            cell.column = column;
            cell.number = value;
            return cell;
        };
        const auto text = [](const char* column, const char* value) {
            NetKit::DatabaseCell cell;
            cell.column = column;
            cell.kind = NetKit::kCellText;
            cell.text = value;
            return cell;
        };
        NetKit::DatabaseCell addresses;
        addresses.column = "IP address";
        addresses.kind = NetKit::kCellBinary;
        addresses.binary.assign(addressBytes, 0);
        // The cell is zero-filled first, so the 8 characters of the address are followed by zeros.
        // The smaller of the two sizes keeps the copy inside a shorter cell.
        std::memcpy(addresses.binary.data(), "10.1.2.3", std::min<size_t>(addressBytes, 8));
        cells.insert(cells.end(), {number("NAT", 0), text("Game name", "Hall"), number("Connected players", 2),
                                   number("Player limit", 9), number("Password protected", 1), addresses,
                                   number("Port", port), text("Comment", "late"), text("__guid", "77")});
        return cells;
    };
    NetKit::Packet reply;
    reply.systemAddress = {0x7F000001u, 23466};
    // Each row shows one rule. An address cell of 20 bytes is refused, but its row stays, without
    // addresses. Port 0 drops the whole row. The 32-byte cell gives one address. Two hosts remain,
    // with ports 4000 and 4001.
    reply.bytes = NetKit::BuildQueryReply({row(20, 4000), row(16, 0), row(32, 4001)});
    m_Interface->HandleMasterServerPacket(reply);
    EXPECT_EQ(m_Log.CountMessage("Malformed data inside IP information packet. Size was 20.000000"), 1u);
    EXPECT_EQ(m_Log.CountMessage("Received malformed data in the host list from the master server\n"), 1u)
        << "the row without a port";
    ASSERT_EQ(m_Interface->GetHostList().size(), 2u);
    EXPECT_TRUE(m_Interface->GetHostList()[0].ipAddresses.empty());
    EXPECT_EQ(m_Interface->GetHostList()[0].port, 4000);
    EXPECT_TRUE(m_Interface->GetHostList()[0].passwordProtected);
    EXPECT_EQ(m_Interface->GetHostList()[1].ipAddresses, std::vector<std::string>{"10.1.2.3"})
        << "reading stops at the first empty slot";

    // A reply whose row count the packet cannot hold is refused whole.
    std::vector<uint8_t> damaged = {NetKit::kIDDatabaseQueryReply, 0x7F, 0xFF, 0xFF, 0xFF};
    // The count claims 0x7FFFFFFF rows, 2147483647, with no byte behind it.
    reply.bytes = damaged;
    m_Interface->HandleMasterServerPacket(reply);
    // The two hosts of the earlier reply must be gone too: a refused reply does not leave the old
    // list standing.
    EXPECT_TRUE(m_Interface->GetHostList().empty());
    // The log is cumulative: one message from the row without a port, one from this reply.
    EXPECT_EQ(m_Log.CountMessage("Received malformed data in the host list from the master server\n"), 2u);
}

} // namespace
