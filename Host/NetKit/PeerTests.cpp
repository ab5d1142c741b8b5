/*
 * Runs peers of one process against each other over loopback and checks the packets and events
 * each one hands out. The connection tests start a server first, which stores its port, then
 * connect clients; connecting consumes the events on both sides, so the next packet received is
 * the one under test. The call tests skip the network: they build a packet and hand it straight to
 * a peer that was never started.
 */
#include "Host/NetKit/Peer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

using namespace NetKit;

// Waits (bounded) for the next packet of the peer.
std::unique_ptr<Packet> WaitForPacket(Peer& peer, int timeoutMs = 5000)
{
    // The steady clock keeps the limit right when the system time is changed. Null after the
    // deadline is also an expected result: several tests use a short wait to show that nothing
    // arrives.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline)
    {
        if (auto packet = peer.Receive())
            return packet;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return nullptr;
}

// Answers 0 when nothing arrived in time. No message identifier has that value, so a comparison
// with the expected one fails instead of reading a null packet. The rest of the packet is dropped.
uint8_t WaitForIdentifier(Peer& peer, int timeoutMs = 5000)
{
    auto packet = WaitForPacket(peer, timeoutMs);
    return packet ? packet->bytes[0] : 0;
}

class PeerPairTest : public ::testing::Test
{
public:
    // Port 0 lets the system pick a free port, so it has to be read back before any client can
    // connect. It is read again at every restart, since the new port may differ.
    void StartServer(uint16_t connections = 4)
    {
        ASSERT_EQ(m_Server.Startup(connections, 0), kStarted);
        m_ServerPort = m_Server.GetInternalID().port;
        ASSERT_NE(m_ServerPort, 0);
    }
    // Connects a client and takes both sides' connection events.
    void ConnectClient(Peer& client, const std::string& password = "")
    {
        ASSERT_EQ(client.Startup(1, 0), kStarted);
        // Ten attempts of 200 ms end after about 2 seconds, well within the 5 second wait below,
        // so a failed attempt shows up as its identifier and not as a missing packet.
        ASSERT_TRUE(client.Connect("127.0.0.1", m_ServerPort, password, 10, 200));
        auto accepted = WaitForPacket(client);
        ASSERT_TRUE(accepted);
        ASSERT_EQ(accepted->bytes[0], kIDConnectionRequestAccepted);
        EXPECT_EQ(accepted->systemAddress, m_Server.GetInternalID());
        EXPECT_EQ(accepted->guid, m_Server.GetGuid());
        // The server's event must be taken too, or it would be the first packet a test reads when
        // it waits for the client's data.
        auto incoming = WaitForPacket(m_Server);
        ASSERT_TRUE(incoming);
        ASSERT_EQ(incoming->bytes[0], kIDNewIncomingConnection);
        EXPECT_EQ(incoming->systemAddress, client.GetInternalID());
        EXPECT_EQ(incoming->guid, client.GetGuid());
    }

    Peer m_Server;
    Peer m_Client;
    Peer m_Other;
    uint16_t m_ServerPort = 0;
};

TEST(SystemAddress, TextFormsAndParsing)
{
    SystemAddress address;
    EXPECT_FALSE(address.IsAssigned());
    ASSERT_TRUE(address.SetAddress("127.0.0.1"));
    address.port = 25000;
    // Host byte order puts the first number in the highest byte: 127 is 0x7F and the final 1 is
    // the lowest byte.
    EXPECT_EQ(address.address, 0x7F000001u);
    EXPECT_EQ(address.ToString(), "127.0.0.1|25000");
    EXPECT_EQ(address.ToString(false), "127.0.0.1");
    EXPECT_FALSE(address.SetAddress("localhost")) << "names are not resolved";
    // Three numbers are refused, although looser parsers such as inet_aton accept them.
    EXPECT_FALSE(address.SetAddress("1.2.3"));
    EXPECT_EQ(address.address, 0x7F000001u) << "a failed parse leaves the address";
}

TEST(Peer, ANeverStartedPeerSendsAndReceivesNothing)
{
    Peer peer;
    EXPECT_FALSE(peer.IsActive());
    EXPECT_FALSE(peer.GetInternalID().IsAssigned());
    // Above every identifier in the header, so it cannot be mistaken for one of the kit's own
    // messages.
    const uint8_t byte = 130;
    EXPECT_FALSE(peer.Send(&byte, 1, kHighPriority, kReliableOrdered, 0, {}, true));
    EXPECT_FALSE(peer.Connect("127.0.0.1", 1, "", 1, 10));
    EXPECT_FALSE(peer.Ping("127.0.0.1", 1));
    EXPECT_EQ(peer.Receive(), nullptr);
    EXPECT_EQ(peer.Startup(0, 0), kInvalidConnectionLimit);
    // Stopping a peer that never ran must be harmless: the table of refusals below does so in its
    // first round.
    peer.Shutdown(0);
}

TEST_F(PeerPairTest, StartingTwiceIsRefusedAndAStoppedPeerStartsAgain)
{
    StartServer();
    EXPECT_EQ(m_Server.Startup(4, 0), kAlreadyStarted);
    m_Server.Shutdown(0);
    EXPECT_FALSE(m_Server.IsActive());
    EXPECT_EQ(m_Server.Startup(4, 0), kStarted);
}

TEST_F(PeerPairTest, AnUnconnectedPingIsAnsweredByAPongCarryingItsTime)
{
    StartServer();
    ASSERT_EQ(m_Client.Startup(1, 0), kStarted);
    EXPECT_FALSE(m_Client.Ping("localhost", m_ServerPort)) << "names are not resolved";
    // Taken before the ping, so that this time and the one read at the end enclose the time in the
    // pong. Both peers share one process and so one clock.
    const uint64_t before = GetTimeMS();
    ASSERT_TRUE(m_Client.Ping("127.0.0.1", m_ServerPort));
    auto pong = WaitForPacket(m_Client);
    ASSERT_TRUE(pong);
    EXPECT_EQ(pong->systemAddress, m_Server.GetInternalID());
    // One identifier byte and eight bytes of time.
    ASSERT_EQ(pong->bytes.size(), 9u);
    EXPECT_EQ(pong->bytes[0], kIDPong);
    uint64_t sentAt = 0;
    // Network order: the highest byte comes first, so each step shifts what is there up by eight
    // bits. Final bytes 1 and 2 after zeros give 1, then 1 << 8 | 2 = 258.
    for (size_t i = 1; i < 9; ++i)
        sentAt = sentAt << 8 | pong->bytes[i];
    EXPECT_GE(sentAt, before);
    EXPECT_LE(sentAt, GetTimeMS());
    // Neither side made a connection of it, and the answering side hears nothing.
    EXPECT_EQ(m_Client.GetConnectionCount(), 0u);
    EXPECT_EQ(m_Server.GetConnectionCount(), 0u);
    EXPECT_EQ(WaitForPacket(m_Server, 100), nullptr);

    // A connection still works beside the pings, and a port nobody answers gives nothing.
    ConnectClient(m_Other);
    Peer silent;
    // Starting and stopping a peer yields a port that was just free, so nobody should answer
    // there.
    ASSERT_EQ(silent.Startup(1, 0), kStarted);
    const uint16_t silentPort = silent.GetInternalID().port;
    silent.Shutdown(0);
    // True only means that the ping was taken on; a missing answer is no failure of the call.
    ASSERT_TRUE(m_Client.Ping("127.0.0.1", silentPort));
    EXPECT_EQ(WaitForPacket(m_Client, 200), nullptr);
}

TEST_F(PeerPairTest, ReliableOrderedMessagesArriveAllAndInOrder)
{
    StartServer();
    ConnectClient(m_Client);
    constexpr int kCount = 1000;
    for (int i = 0; i < kCount; ++i)
    {
        // The index takes more than one byte: 999 is sent as 0, 0, 3, 231 and read back as 3 << 8
        // | 231.
        const uint8_t message[5] = {130, uint8_t(i >> 24), uint8_t(i >> 16), uint8_t(i >> 8), uint8_t(i)};
        ASSERT_TRUE(m_Client.Send(message, sizeof(message), kHighPriority, kReliableOrdered, 3, m_Server.GetInternalID(),
                                  false));
    }
    for (int i = 0; i < kCount; ++i)
    {
        auto packet = WaitForPacket(m_Server);
        ASSERT_TRUE(packet) << "message " << i;
        ASSERT_EQ(packet->bytes.size(), 5u);
        const int index = (packet->bytes[1] << 24) | (packet->bytes[2] << 16) | (packet->bytes[3] << 8) | packet->bytes[4];
        ASSERT_EQ(index, i);
        EXPECT_EQ(packet->systemAddress, m_Client.GetInternalID());
    }
    EXPECT_GE(m_Server.GetLastPing(m_Client.GetInternalID()), 0);
    EXPECT_EQ(m_Server.GetLastPing({0x7F000001u, 1}), -1) << "not connected";
}

TEST_F(PeerPairTest, SendsToAnUnknownAddressOrChannelAreRefused)
{
    StartServer();
    ConnectClient(m_Client);
    const uint8_t byte = 130;
    EXPECT_FALSE(m_Client.Send(&byte, 1, kHighPriority, kReliableOrdered, 0, {0x7F000001u, 9}, false));
    // Channels run from 0 to 31, so the count itself is the first one out of range.
    EXPECT_FALSE(m_Client.Send(&byte, 1, kHighPriority, kReliableOrdered, kOrderingChannels, m_Server.GetInternalID(), false));
    EXPECT_FALSE(m_Client.Send(&byte, 0, kHighPriority, kReliableOrdered, 0, m_Server.GetInternalID(), false));
    // The counterpart to the refusals: with a good target, channel and length the same connection
    // takes the send.
    EXPECT_TRUE(m_Client.Send(&byte, 1, kHighPriority, kUnreliable, 0, m_Server.GetInternalID(), false));
}

TEST_F(PeerPairTest, ABroadcastSkipsTheAddressGiven)
{
    StartServer();
    Peer second;
    ConnectClient(m_Client);
    ConnectClient(second);
    const uint8_t byte = 200;
    // With broadcast set, the address names the one connection to leave out, not the receiver.
    ASSERT_TRUE(m_Server.Send(&byte, 1, kHighPriority, kReliableOrdered, 0, m_Client.GetInternalID(), true));
    auto packet = WaitForPacket(second);
    ASSERT_TRUE(packet);
    EXPECT_EQ(packet->bytes[0], 200);
    // Checked after the second client got its copy, so the broadcast has already gone out when
    // this wait begins.
    EXPECT_EQ(WaitForPacket(m_Client, 200), nullptr);
}

TEST_F(PeerPairTest, RefusalsAndFailuresReachTheConnectingPeer)
{
    struct Case
    {
        const char* name;
        std::function<void(PeerPairTest&)> arrange;
        std::string password;
        uint8_t expected;
    };
    // Each case spoils one thing after the server has started with room for one: a password that
    // differs, the only place taken by another client, or a port that was closed after its number
    // was stored.
    const Case cases[] = {
        {"wrong password", [](PeerPairTest& t) { t.m_Server.SetIncomingPassword("secret"); }, "guess",
         kIDInvalidPassword},
        {"full server",
         [](PeerPairTest& t) { t.ConnectClient(t.m_Other); },
         "", kIDNoFreeIncomingConnections},
        {"closed port", [](PeerPairTest& t) { t.m_Server.Shutdown(0); }, "", kIDConnectionAttemptFailed},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Stopping all three frees the server's only place and drops events left from the previous
        // case. The password is cleared as well, since the next case connects a client that
        // presents none.
        m_Server.Shutdown(0);
        m_Client.Shutdown(0);
        m_Other.Shutdown(0);
        m_Server.SetIncomingPassword("");
        StartServer(1);
        c.arrange(*this);
        ASSERT_EQ(m_Client.Startup(1, 0), kStarted);
        ASSERT_TRUE(m_Client.Connect("127.0.0.1", m_ServerPort, c.password, 3, 100));
        EXPECT_EQ(WaitForIdentifier(m_Client), c.expected);
        EXPECT_EQ(m_Client.GetConnectionCount(), 0u);
    }
}

TEST_F(PeerPairTest, RightPasswordIsAccepted)
{
    StartServer();
    // Set on a running server, so it has to count for connections made from then on.
    m_Server.SetIncomingPassword("secret");
    ConnectClient(m_Client, "secret");
}

TEST_F(PeerPairTest, ANotifiedCloseOrShutdownIsADisconnectionNotice)
{
    StartServer();
    ConnectClient(m_Client);
    m_Client.CloseConnection(m_Server.GetInternalID(), true);
    EXPECT_EQ(WaitForIdentifier(m_Server), kIDDisconnectionNotification);

    Peer second;
    ConnectClient(second);
    // Unlike the stops with 0 elsewhere, this one allows up to 500 ms for the notice to leave
    // before the thread ends.
    m_Server.Shutdown(500);
    EXPECT_EQ(WaitForIdentifier(second), kIDDisconnectionNotification);
}

TEST_F(PeerPairTest, APeerThatGoesSilentIsLostAfterTheTimeOut)
{
    StartServer();
    // Must come before connecting, because the time applies only to later connections.
    m_Client.SetTimeoutTime(1000);
    ConnectClient(m_Client);
    // The server forgets the client without a word: the client hears nothing more.
    const auto start = std::chrono::steady_clock::now();
    m_Server.CloseConnection(m_Client.GetInternalID(), false);
    EXPECT_EQ(WaitForIdentifier(m_Client, 5000), kIDConnectionLost);
    // The bound lies between the 1000 ms set here and the default of 10000 ms, so it shows that
    // the setting took effect.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(4000));
}

TEST(PeerRPC, ACallRunsItsFunctionWithTheDataAndTheCaller)
{
    Peer peer;
    std::string seen;
    uint32_t bits = 0;
    SystemAddress caller;
    peer.RegisterAsRemoteProcedureCall("Hello", [&](const RPCParameters& call) {
        // Rounds the bits up to whole bytes: (20 + 7) / 8 = 3, so the partly used last byte is
        // read too.
        seen.assign(reinterpret_cast<const char*>(call.input), (call.numberOfBitsOfData + 7) / 8);
        bits = call.numberOfBitsOfData;
        caller = call.sender;
    });
    const uint8_t data[] = {'h', 'i', '!'};
    const std::vector<uint8_t> packet = BuildRPCPacket("Hello", data, 20);
    // Identifier, name length, the five letters of the name, the bit count and three data bytes:
    // 14 in all.
    ASSERT_EQ(packet.size(), 1u + 1 + 5 + 4 + 3);
    const SystemAddress from{0x7F000001u, 7};
    EXPECT_EQ(peer.HandleRPCPacket(packet.data(), packet.size(), from), "");
    EXPECT_EQ(seen, "hi!");
    EXPECT_EQ(bits, 20u);
    EXPECT_EQ(caller, from);
}

TEST(PeerRPC, AStampedCallHandsItsFunctionTheSendersTime)
{
    Peer peer;
    uint64_t stamp = 1;
    std::string seen;
    peer.RegisterAsRemoteProcedureCall("Stamped", [&](const RPCParameters& call) {
        stamp = call.timestamp;
        seen.assign(reinterpret_cast<const char*>(call.input), (call.numberOfBitsOfData + 7) / 8);
    });
    const uint8_t data[] = {'o', 'k'};
    const std::vector<uint8_t> stamped = BuildRPCPacket("Stamped", data, 16, 0x0102030405060708ull);
    // The stamp puts 9 bytes in front, its identifier and a 64-bit time; the ordinary call follows
    // with its own identifier.
    ASSERT_EQ(stamped.size(), 9u + 1 + 1 + 7 + 4 + 2);
    EXPECT_EQ(stamped[0], kIDTimestamp);
    EXPECT_EQ(stamped[1], 0x01) << "network byte order";
    EXPECT_EQ(peer.HandleRPCPacket(stamped.data(), stamped.size(), {0x7F000001u, 7}), "");
    EXPECT_EQ(stamp, 0x0102030405060708ull);
    EXPECT_EQ(seen, "ok");

    const std::vector<uint8_t> plain = BuildRPCPacket("Stamped", data, 16);
    EXPECT_EQ(peer.HandleRPCPacket(plain.data(), plain.size(), {0x7F000001u, 7}), "");
    // The variable still held the first call's stamp, so 0 also proves that the second call ran.
    EXPECT_EQ(stamp, 0u) << "an unstamped call has no time";
}

TEST(PeerRPC, DamagedOrUnknownCallsAnswerAnErrorAndRunNothing)
{
    Peer peer;
    int runs = 0;
    peer.RegisterAsRemoteProcedureCall("Known", [&](const RPCParameters&) { ++runs; });
    const uint8_t data[] = {1, 2, 3, 4};
    std::vector<uint8_t> good = BuildRPCPacket("Known", data, 32);
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    const std::vector<uint8_t> unknown = BuildRPCPacket("Other", data, 32);
    struct Case
    {
        std::vector<uint8_t> bytes;
        std::string error;
    };
    // The error names the call only once the name could be read: a lone identifier, a length of 9
    // with two letters behind it and a cut-off stamp give none. The data must fit the bit count
    // exactly, so 32 bits with one byte less or one more are both refused.
    const Case cases[] = {
        {{kIDRemoteProcedureCall}, "Malformed remote procedure call from 127.0.0.1|7"},
        {{kIDRemoteProcedureCall, 9, 'K', 'n'}, "Malformed remote procedure call from 127.0.0.1|7"},
        {std::vector<uint8_t>(good.begin(), good.end() - 1), "Malformed remote procedure call Known from 127.0.0.1|7"},
        {longer, "Malformed remote procedure call Known from 127.0.0.1|7"},
        {unknown, "Remote procedure call Other from 127.0.0.1|7 is not registered"},
        {{kIDTimestamp, 0, 0, 0}, "Malformed remote procedure call from 127.0.0.1|7"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(peer.HandleRPCPacket(c.bytes.data(), c.bytes.size(), {0x7F000001u, 7}), c.error);
    EXPECT_EQ(runs, 0);
    // The length byte holds at most 255, so 256 letters give an empty packet and not a shortened
    // name.
    EXPECT_TRUE(BuildRPCPacket(std::string(256, 'n'), data, 8).empty()) << "a name longer than its length byte";
}

} // namespace
