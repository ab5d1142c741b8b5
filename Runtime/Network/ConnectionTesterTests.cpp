// The connection tester against the kolvi-netpeer tester stand-in in another process on loopback:
// the NAT type answers and their statuses, the public port test, a tester that never answers
// (fake wall clock), one that cannot be reached, and one that connects back to the manager.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "Runtime/Network/ConnectionTester.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkTestSupport.h"
#include "Testing/FakeClock.h"
#include "Testing/LogCapture.h"
#include "Testing/NetPeer/NetPeerProcess.h"
#include "Testing/ObjectModelEnvironment.h"

namespace {

uint16_t PortOf(NetPeerProcess& process)
{
    const std::string line = process.WaitForLine("port ");
    return line.empty() ? 0 : uint16_t(std::stoi(line.substr(5)));
}

class ConnectionTesterTest : public ::testing::Test
{
public:
    ConnectionTesterTest()
    {
        // The fixture puts the manager in the global slot and drives it by pointer; the destructor
        // empties the slot before the objects are destroyed, so the slot is not left pointing at a
        // dead manager.
        m_Manager = CreateObject<NetworkManager>(kMemBaseObject);
        SetManagerAt(kNetworkManagerSlot, m_Manager);
        m_Manager->SetDebugLevel(1);
    }
    ~ConnectionTesterTest() override
    {
        // The tester goes first because it holds a reference to the manager, which must still be
        // alive while the tester is destroyed.
        m_Manager->SetConnectionTester(nullptr);
        m_Manager->Disconnect(0, true);
        SetManagerAt(kNetworkManagerSlot, nullptr);
        DestroyAllLiveObjects();
    }

    // A tester of the kind towards the port, its peer started and connecting.
    ConnectionTester& StartTester(uint16_t port, int32_t kind, ConnectionTester::WallClock clock = nullptr,
                                  uint32_t attempts = 10)
    {
        auto tester = std::make_unique<ConnectionTester>(*m_Manager, NetKit::SystemAddress{0x7F000001, port}, kind,
                                                         std::move(clock));
        EXPECT_EQ(tester->GetPeer().Startup(1, 0), NetKit::kStarted);
        // Ten attempts 100 ms apart are about one second of trying, well inside the 5000 ms that
        // PumpUntilTestEnds allows.
        EXPECT_TRUE(tester->GetPeer().Connect("127.0.0.1", port, "", attempts, 100));
        // The reference is taken before the move. Moving the unique_ptr leaves the tester itself
        // in place, so the reference holds for as long as the manager keeps this tester.
        ConnectionTester& made = *tester;
        m_Manager->SetConnectionTester(std::move(tester));
        return made;
    }

    // Pumps only the manager, whose update drives the tester. The test counts as ended once the
    // kind is no longer positive, whatever status it ended with.
    bool PumpUntilTestEnds(ConnectionTester& tester, int timeoutMs = 5000)
    {
        return PumpUntil({m_Manager}, [&] { return !tester.IsTesting(); }, timeoutMs);
    }

    // Declared first, so the environment is built before the log capture and outlives it. The
    // manager is a plain pointer because the object system owns it; DestroyAllLiveObjects ends its
    // life.
    ObjectModelEnvironment m_Environment{&RegisterNetworkTestClasses};
    LogCapture m_Log;
    NetworkManager* m_Manager = nullptr;
};

TEST_F(ConnectionTesterTest, EachNatTypeAnswerGivesItsStatusAndEndsTheTest)
{
    // The five known NAT types each have their own status; 9 stands for a code the tester does not
    // know, which must give the error status and the one logged complaint.
    const struct
    {
        int natType;
        int32_t status;
    } cases[] = {
        {NetKit::kNatTypeNone, ConnectionTester::kStatusReachable},
        {NetKit::kNatTypeFullCone, ConnectionTester::kStatusFullConeNat},
        {NetKit::kNatTypeAddressRestricted, ConnectionTester::kStatusAddressRestrictedNat},
        {NetKit::kNatTypePortRestricted, ConnectionTester::kStatusPortRestrictedNat},
        {NetKit::kNatTypeSymmetric, ConnectionTester::kStatusSymmetricNat},
        {9, ConnectionTester::kStatusError},
    };
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE("NAT type " + std::to_string(testCase.natType));
        // Cleared for each case, so that the count of invalid-type messages below belongs to this
        // case alone.
        m_Log.Clear();
        NetPeerProcess stand(KOLVI_NETPEER, {"tester", std::to_string(testCase.natType)});
        const uint16_t port = PortOf(stand);
        ASSERT_NE(port, 0);
        ConnectionTester& tester = StartTester(port, 1);
        // Nothing has been pumped yet, so the status must still be the initial one.
        EXPECT_EQ(tester.GetStatus(), ConnectionTester::kStatusUndetermined);
        ASSERT_TRUE(PumpUntilTestEnds(tester));
        EXPECT_EQ(tester.GetStatus(), testCase.status);
        EXPECT_EQ(m_Manager->GetConnectionTesterStatus(), testCase.status);
        // The end of a test must also shut the tester's own peer down, not just set the status.
        EXPECT_FALSE(tester.GetPeer().IsActive());
        EXPECT_EQ(m_Log.CountMessage("Connection Tester returned invalid NAT type."),
                  testCase.status == ConnectionTester::kStatusError ? 1u : 0u);
        stand.Send("quit");
    }
}

TEST_F(ConnectionTesterTest, APassedPortTestIsStatusThreeAndTheTesterPeerShutsDown)
{
    // The server is started with port 0, so the port it really got is read back from its peer.
    ASSERT_TRUE(m_Manager->InitializeServer(4, 0, ""));
    const uint16_t managerPort = m_Manager->GetPeer().GetInternalID().port;
    NetPeerProcess stand(KOLVI_NETPEER, {"tester", "0"});
    const uint16_t port = PortOf(stand);
    ASSERT_NE(port, 0);
    // Kind 2 is one of the positive kinds other than 1, so it asks for the port test instead of
    // the NAT type.
    ConnectionTester& tester = StartTester(port, 2);
    ASSERT_TRUE(PumpUntilTestEnds(tester));
    EXPECT_EQ(stand.WaitForLine("tested "), "tested " + std::to_string(managerPort));
    EXPECT_EQ(tester.GetStatus(), ConnectionTester::kStatusPortTestPassed);
    EXPECT_EQ(m_Manager->GetConnectionTesterStatus(), ConnectionTester::kStatusPortTestPassed);
    EXPECT_FALSE(tester.GetPeer().IsActive());
    EXPECT_EQ(m_Log.CountMessage("Connection Tester requesting test on external IP and port " +
                                 std::to_string(managerPort)),
              1u);
    stand.Send("quit");
}

TEST_F(ConnectionTesterTest, NoAnswerInSixtySecondsIsAnErrorThatLaterUpdatesKeep)
{
    NetPeerProcess stand(KOLVI_NETPEER, {"tester", "0", "silent"});
    const uint16_t port = PortOf(stand);
    ASSERT_NE(port, 0);
    FakeClock clock(1000.0);
    ConnectionTester& tester = StartTester(port, 1, [&] { return std::time_t(clock.Now()); });
    // Connected and asked, the tester stays quiet: nothing ends the test before the minute.
    ASSERT_TRUE(PumpUntil({m_Manager}, [&] { return m_Log.CountMessage("Starting NAT connection test.") == 1; }, 5000));
    // The limit is strict: the clock moves from 1000 to 1060, exactly 60 seconds, and the test
    // must still run. The next second, 1061, ends it.
    clock.Advance(60.0);
    m_Manager->NetworkUpdate();
    EXPECT_TRUE(tester.IsTesting());
    clock.Advance(1.0);
    m_Manager->NetworkUpdate();
    EXPECT_FALSE(tester.IsTesting());
    EXPECT_EQ(m_Log.CountMessage("Timeout during connection test"), 1u);
    // Another 90 seconds in three updates: the error stays, and the count below shows that the
    // timeout was not logged again.
    for (int frame = 0; frame < 3; ++frame)
    {
        clock.Advance(30.0);
        m_Manager->NetworkUpdate();
        EXPECT_EQ(m_Manager->GetConnectionTesterStatus(), ConnectionTester::kStatusError);
    }
    EXPECT_EQ(m_Log.CountMessage("Timeout during connection test"), 1u);
    stand.Send("quit");
}

TEST_F(ConnectionTesterTest, AnUnreachableTesterEndsTheTestWithAnError)
{
    // A port that was just free: nothing listens there.
    NetKit::Peer probe;
    // Starting a peer and shutting it down yields a port number that was free a moment ago.
    ASSERT_EQ(probe.Startup(1, 0), NetKit::kStarted);
    const uint16_t closedPort = probe.GetInternalID().port;
    probe.Shutdown(0);
    // Two attempts keep the wait for the failure short.
    ConnectionTester& tester = StartTester(closedPort, 1, nullptr, 2);
    ASSERT_TRUE(PumpUntilTestEnds(tester));
    EXPECT_EQ(tester.GetStatus(), ConnectionTester::kStatusError);
    EXPECT_EQ(m_Log.CountMessage("Failed to connect to connection tester at 127.0.0.1|" + std::to_string(closedPort)),
              1u);
}

TEST_F(ConnectionTesterTest, TheTesterConnectingBackToTheManagerMeansReachable)
{
    ASSERT_TRUE(m_Manager->InitializeServer(4, 0, ""));
    const uint16_t managerPort = m_Manager->GetPeer().GetInternalID().port;
    // The tester's own server side stands in a raw peer here: it reaches the manager's port.
    NetKit::Peer outside;
    ASSERT_EQ(outside.Startup(2, 0), NetKit::kStarted);
    // Built by hand, since the tester's address here is the raw peer's own. The tester's peer is
    // neither started nor connected, so a reachable status must come from the connection that
    // arrives at the manager.
    auto made = std::make_unique<ConnectionTester>(*m_Manager, outside.GetInternalID(), 2);
    ConnectionTester& tester = *made;
    m_Manager->SetConnectionTester(std::move(made));
    ASSERT_TRUE(outside.Connect("127.0.0.1", managerPort, "", 10, 100));
    ASSERT_TRUE(PumpUntilTestEnds(tester));
    EXPECT_EQ(tester.GetStatus(), ConnectionTester::kStatusReachable);
    EXPECT_EQ(m_Manager->GetConnectionTesterStatus(), ConnectionTester::kStatusReachable);
    // The tester is no player and its departure removes none.
    m_Log.Clear();
    outside.Shutdown(200);
    // The condition is never true, so this pumps for the full 300 ms and gives the disconnection
    // time to arrive before the checks.
    PumpUntil({m_Manager}, [] { return false; }, 300);
    EXPECT_TRUE(m_Manager->GetPlayers().empty());
    EXPECT_EQ(m_Log.CountMessage("A client which was not in the connected player list disconnected. ???"), 0u);
}

} // namespace
