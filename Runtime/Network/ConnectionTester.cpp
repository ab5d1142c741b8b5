/*
 * Tests this machine's reachability with the help of a remote tester, over a peer of its own, and
 * reduces the replies to one status. Update is polled: it reads the peer's packets, sends the
 * request once the connection stands, and ends the test on a result or a connection failure. A
 * positive m_TestKind means a test is running; once it is 0, Update just returns the status last
 * set.
 */
#include "Runtime/Network/ConnectionTester.h"

#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Network/NetworkManager.h"

namespace {
constexpr uint32_t kShutdownMs = 200;
}

// Without a clock the system time in whole seconds is used. m_Start calls m_Clock, so the class
// must declare m_Clock first: members are initialised in declaration order, whatever this list
// says. The timeout therefore runs from construction, not from the connection.
ConnectionTester::ConnectionTester(NetworkManager& manager, const NetKit::SystemAddress& tester, int32_t testKind,
                                   WallClock clock)
    : m_Manager(manager), m_TestKind(testKind), m_Peer(std::make_unique<NetKit::Peer>()), m_TesterAddress(tester),
      m_Clock(clock ? std::move(clock) : WallClock([] { return std::time(nullptr); })), m_Start(m_Clock())
{
}

ConnectionTester::~ConnectionTester()
{
    m_Peer->Shutdown(0);
}

// An unknown code becomes kStatusError, which Update relies on to report an invalid type.
int32_t ConnectionTester::StatusOfNatType(uint8_t code)
{
    switch (code)
    {
    case NetKit::kNatTypeNone:
        return kStatusReachable;
    case NetKit::kNatTypeFullCone:
        return kStatusFullConeNat;
    case NetKit::kNatTypeAddressRestricted:
        return kStatusAddressRestrictedNat;
    case NetKit::kNatTypePortRestricted:
        return kStatusPortRestrictedNat;
    case NetKit::kNatTypeSymmetric:
        return kStatusSymmetricNat;
    default:
        return kStatusError;
    }
}

// Setting the kind to 0 ends the packet loop in Update and keeps a later timeout from replacing
// the status.
void ConnectionTester::EndTest(int32_t status)
{
    m_Status = status;
    m_TestKind = 0;
    m_Peer->Shutdown(kShutdownMs);
}

// Gives the status a NAT type of none would, whichever kind of test was running.
void ConnectionTester::ReportConnectedBack()
{
    EndTest(kStatusReachable);
}

int32_t ConnectionTester::Update()
{
    // Checked before any packet is read, so a result still waiting when the time is up loses to
    // the timeout.
    if (m_TestKind > 0 && m_Clock() - m_Start > kTimeoutSeconds)
    {
        KV_LOG_INFO("Timeout during connection test");
        m_Status = kStatusError;
        m_TestKind = 0;
        return m_Status;
    }
    if (!m_Peer->IsActive() || m_TestKind <= 0)
        return m_Status;
    const std::string tester = m_TesterAddress.ToString();
    // The kind is checked again for each packet, so whatever follows the one that ended the test
    // stays unread. An empty queue leaves the test running for the next call.
    while (m_TestKind > 0)
    {
        std::unique_ptr<NetKit::Packet> packet = m_Peer->Receive();
        if (!packet)
            break;
        const uint8_t identifier = packet->bytes[0];
        switch (identifier)
        {
        case NetKit::kIDConnectionAttemptFailed:
            m_Manager.NetLog("Failed to connect to connection tester at %s", tester.c_str());
            EndTest(kStatusError);
            break;
        // The connection already stands, so the request goes out just as after an acceptance.
        case NetKit::kIDAlreadyConnected:
            m_Manager.NetLog("Already connected to connection tester, attempting to trigger new test.");
            RequestTest();
            break;
        case NetKit::kIDConnectionRequestAccepted:
            RequestTest();
            break;
        case NetKit::kIDNoFreeIncomingConnections:
            m_Manager.NetError("The connection tester is not accepting new connections, test finished.");
            EndTest(kStatusError);
            break;
        case NetKit::kIDDisconnectionNotification:
            m_Manager.NetLog("Disconnected from connection tester.");
            EndTest(kStatusError);
            break;
        case NetKit::kIDConnectionLost:
            m_Manager.NetError("Lost connection to connection tester.");
            EndTest(kStatusError);
            break;
        case NetKit::kIDConnectionBanned:
            m_Manager.NetLog("The connection tester has banned this connection.");
            EndTest(kStatusError);
            break;
        case NetKit::kIDNATTypeDetectionResult: {
            // A packet without the type byte counts as an error, like an unknown type.
            const int32_t status = packet->bytes.size() > 1 ? StatusOfNatType(packet->bytes[1]) : kStatusError;
            if (status == kStatusError)
                m_Manager.NetError("Connection Tester returned invalid NAT type.");
            EndTest(status);
            break;
        }
        // No message stands for a failed port test; without this one, the test ends through a
        // connection failure or the timeout.
        case kPortTestPassed:
            EndTest(kStatusPortTestPassed);
            break;
        default:
            m_Manager.NetLog("Received invalid message type %d from connection tester at %s", int(identifier),
                             tester.c_str());
            break;
        }
    }
    return m_Status;
}

// Kind 1 asks for NAT detection with a single byte; every other kind asks for the port test.
void ConnectionTester::RequestTest()
{
    if (m_TestKind == 1)
    {
        m_Manager.NetLog("Starting NAT connection test.");
        const uint8_t request = NetKit::kIDDetectNATType;
        m_Peer->Send(&request, 1, NetKit::kHighPriority, NetKit::kReliableOrdered, 0, m_TesterAddress, false);
        return;
    }
    NetKit::Peer& managerPeer = m_Manager.GetPeer();
    // Port 0 is sent while the manager's own peer is not active.
    const int32_t port = managerPeer.IsActive() ? int32_t(managerPeer.GetInternalID().port) : 0;
    // The port follows the message byte as four bytes, highest first: 25002 is 0x61AA and goes out
    // as 0, 0, 0x61, 0xAA.
    const uint8_t message[5] = {kRequestPortTest, uint8_t(uint32_t(port) >> 24), uint8_t(uint32_t(port) >> 16),
                                uint8_t(uint32_t(port) >> 8), uint8_t(port)};
    m_Peer->Send(message, sizeof(message), NetKit::kHighPriority, NetKit::kReliableOrdered, 0, m_TesterAddress, false);
    m_Manager.NetLog("Connection Tester requesting test on external IP and port %d", port);
}
