// Two or more network managers of one process over loopback: the hand-shake, players and their
// scope slots, connection events reported to scripts, refusals, and damaged messages.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkTestSupport.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Player/Settings/PlayerManagerClasses.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Testing/FakeClock.h"
#include "Testing/FakeMachineClock.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Testing/TestComponents.h"

namespace {

using Clock = std::chrono::steady_clock;

// Gives a brace list its type where a macro could not deduce one; the call's parentheses also keep
// the list's commas inside a single macro argument.
std::vector<uint8_t> Bytes(std::initializer_list<uint8_t> bytes)
{
    return bytes;
}

// Appends the most significant byte first, the order the packets here use: 1 becomes 0, 0, 0, 1.
// The shift is signed so that the loop can end by going below zero.
void PutUInt32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(value >> shift));
}

// One server and any number of clients in a single process, talking over real loopback sockets.
// Nothing progresses on the managers' side unless PumpUntil runs their frames, so an expectation
// about the other end has to come after a pump. Events of all managers land in the one static list
// of RecordingComponent, which is why tests clear it before the part they want to look at.
class NetworkConnectionTest : public ::testing::Test
{
public:
    // The members are public because the arrange functions of the failed-connection cases reach
    // them through a NetworkConnectionTest reference, which protected access would refuse. The
    // slot holds the server; clients made later do not take its place.
    NetworkConnectionTest()
    {
        m_Server = CreateObject<NetworkManager>(kMemBaseObject);
        SetManagerAt(kNetworkManagerSlot, m_Server);
        AttachBroadcastListener();
    }
    // Connections are ended while their managers still exist, and the slot is emptied before the
    // objects go, so it is not left pointing at a destroyed manager.
    ~NetworkConnectionTest() override
    {
        for (NetworkManager* manager : m_Managers)
            manager->Disconnect(0, true);
        m_Server->Disconnect(0, true);
        SetManagerAt(kNetworkManagerSlot, nullptr);
        DestroyAllLiveObjects();
    }

    // Putting the client in m_Managers is what gets its frames run by PumpUntil and its
    // connections closed by the destructor. The vector holds pointers, so a returned reference
    // stays good when more clients are added.
    NetworkManager& MakeClient()
    {
        NetworkManager* client = CreateObject<NetworkManager>(kMemBaseObject);
        m_Managers.push_back(client);
        return *client;
    }

    // Port 0 leaves the choice of a free port to the system, so the real one is read back into
    // m_Port for the clients to connect to. A failing ASSERT leaves this helper, not the calling
    // test.
    void StartServer(uint16_t connections = 4, const std::string& password = "")
    {
        ASSERT_TRUE(m_Server->InitializeServer(connections, 0, password));
        m_Port = m_Server->GetPeer().GetInternalID().port;
    }

    // Runs every manager's frame until the condition holds (bounded in time).
    bool PumpUntil(const std::function<bool()>& condition, int timeoutMs = 5000)
    {
        // The list is built anew for each call, so clients made since the last one are included.
        // The server's frame goes first. The leading :: is needed because this member hides the
        // free function of the same name.
        std::vector<NetworkManager*> managers = m_Managers;
        managers.insert(managers.begin(), m_Server);
        return ::PumpUntil(managers, condition, timeoutMs);
    }

    // Returns once the client has handled the server's initialisation, not merely when the kit has
    // connected, so its player identifier and batches can be read at once. EXPECT is used because
    // ASSERT cannot leave a function that returns a value.
    NetworkManager& ConnectClient(const std::string& password = "")
    {
        NetworkManager& client = MakeClient();
        EXPECT_EQ(client.Connect("127.0.0.1", m_Port, password), 0);
        EXPECT_TRUE(PumpUntil([&] { return client.GetPeerType() == NetworkManager::kClient; }));
        return client;
    }

    // Reduces the recorded events to name and value, so a test can compare the whole sequence,
    // order included, with one ==.
    static std::vector<std::pair<std::string, int32_t>> Events()
    {
        std::vector<std::pair<std::string, int32_t>> events;
        for (const ComponentEvent& event : RecordingComponent::s_Events)
            events.emplace_back(event.what, event.value);
        return events;
    }
    // Declared first so that it exists before the constructor body creates the server, and
    // outlives the other members on destruction.
    ObjectModelEnvironment m_Environment{&RegisterNetworkTestClasses};
    LogCapture m_Log;
    NetworkManager* m_Server = nullptr;
    std::vector<NetworkManager*> m_Managers;
    // Zero until StartServer has run; ConnectClient relies on it.
    uint16_t m_Port = 0;
};

// Follows one complete hand-shake and then looks at both ends: who owns which view identifiers,
// what each side recorded about the other, and which events scripts saw.
TEST_F(NetworkConnectionTest, TheHandShakeGivesPlayerIdentifiersAndTwoBatches)
{
    StartServer();
    NetworkManager& client = ConnectClient();
    EXPECT_EQ(client.GetPlayerID(), 1);
    EXPECT_EQ(client.GetServerAddress(), m_Server->GetPeer().GetInternalID());
    // Minimum 100 and batch size 50: batches 0 and 1, identifiers 0-99, are the client's.
    EXPECT_TRUE(client.IsMine({0, 10, 0}));
    EXPECT_TRUE(client.IsMine({0, 99, 0}));
    // Identifier 100 is in batch 2 (100 / 50), which nobody holds yet. The two ends answer
    // differently: a client attributes an unknown batch to player 0, while the server, which hands
    // the batches out, says -1.
    EXPECT_EQ(client.GetOwner({0, 100, 0}), 0) << "the server's";
    EXPECT_EQ(m_Server->GetOwner({0, 60, 0}), 1);
    EXPECT_EQ(m_Server->GetOwner({0, 100, 0}), -1) << "beyond the batches handed out";
    EXPECT_EQ(client.GetSendGroupMask(), 0xFFFFFFFFu);

    ASSERT_EQ(m_Server->GetPlayers().size(), 1u);
    const NetworkPlayerRecord& player = m_Server->GetPlayers()[0];
    EXPECT_EQ(player.playerIndex, 1);
    EXPECT_EQ(player.scopeSlot, 0);
    EXPECT_EQ(player.GetSystemAddress(), client.GetPeer().GetInternalID());
    EXPECT_EQ(player.guid, client.GetPeer().GetGuid().ToString());
    EXPECT_EQ(m_Server->GetGUID(1), client.GetPeer().GetGuid().ToString());
    ASSERT_EQ(client.GetPlayers().size(), 1u) << "the client's record of its server";
    EXPECT_EQ(client.GetPlayers()[0].playerIndex, 0);

    // The order is part of the check. The server registers the player before its answer travels
    // back, so OnPlayerConnected with index 1 comes ahead of the client's OnConnectedToServer.
    const std::vector<std::pair<std::string, int32_t>> expected = {
        {"OnServerInitialized", 0}, {"OnPlayerConnected", 1}, {"OnConnectedToServer", 0}};
    EXPECT_EQ(Events(), expected);
}

// Sends the batch request as a client would when it runs short, and waits for the answer to come
// back through the real RPC path.
TEST_F(NetworkConnectionTest, AClientAsksForAnotherBatchAndGetsIt)
{
    StartServer();
    NetworkManager& client = ConnectClient();
    // The hand-shake gave batches 0 and 1, so 100 must not belong to the client yet; otherwise the
    // wait below would succeed without any answer.
    EXPECT_FALSE(client.IsMine({0, 100, 0}));
    // The call carries no arguments, so who receives the batch follows from the sender.
    ASSERT_TRUE(client.GetPeer().RPC("__RPCRequestViewIDBatch", nullptr, 0, NetKit::kHighPriority,
                                     NetKit::kReliableOrdered, 0, client.GetServerAddress(), false));
    ASSERT_TRUE(PumpUntil([&] { return client.IsMine({0, 100, 0}); }));
    // Batch 2 spans 2 × 50 = 100 to 149. The identifier just past it shows that exactly one batch
    // was added at this end.
    EXPECT_TRUE(client.IsMine({0, 149, 0})) << "batch 2";
    EXPECT_FALSE(client.IsMine({0, 150, 0}));
    EXPECT_EQ(m_Server->GetOwner({0, 120, 0}), 1);
}

// Player indices and scope slots behave differently: the third client gets the fresh index 3 but
// the freed slot 0. The view keeps its per-player flags by slot, so they have to be reset when a
// slot changes hands.
TEST_F(NetworkConnectionTest, ADepartedPlayersSlotGoesToTheNextInScopeAndWithoutInitialState)
{
    Kolvi::GameObject& networked = CreateGameObject("Networked", {"Transform", "NetworkView"});
    // The view exists before the server starts, so both players meet it as they join.
    NetworkView& view = *networked.QueryComponent<NetworkView>();
    StartServer();
    NetworkManager& first = ConnectClient();
    NetworkManager& second = ConnectClient();
    EXPECT_EQ(second.GetPlayerID(), 2);
    ASSERT_EQ(m_Server->GetPlayers().size(), 2u);
    EXPECT_EQ(m_Server->GetPlayers()[1].scopeSlot, 1);
    EXPECT_TRUE(view.InScope(0));
    EXPECT_TRUE(view.InScope(1));

    // Slot 0 had its initial state and was taken out of scope before its player left.
    view.SetInitialStateSent(0, true);
    view.SetScope(0, false);
    first.Disconnect(200, true);
    ASSERT_TRUE(PumpUntil([&] { return m_Server->GetPlayers().size() == 1; }));
    EXPECT_EQ(CountBroadcast("OnPlayerDisconnected", 1), 1u);
    // Slot 0 is free again, and the second player keeps slot 1 rather than moving down.
    EXPECT_EQ(m_Server->GetUsedScopeSlots(), (std::vector<bool>{false, true}));

    NetworkManager& third = ConnectClient();
    EXPECT_EQ(third.GetPlayerID(), 3);
    // The newest player is the last record, even though its slot is the lowest.
    EXPECT_EQ(m_Server->GetPlayers().back().scopeSlot, 0);
    // The departed player left this slot out of scope with its initial state marked as sent. Had
    // the flags been inherited, the new player would be kept out of scope and be taken to have the
    // object's initial state already.
    EXPECT_TRUE(view.InScope(0));
    EXPECT_FALSE(view.IsInitialStateSent(0));
    EXPECT_EQ(m_Server->GetUsedScopeSlots(), (std::vector<bool>{true, true}));
}

// The client ends up disconnected either way, but the reason tells the cases apart: 19 when the
// server announces that it leaves, 20 when the client has to find out by timing out.
TEST_F(NetworkConnectionTest, TheServerQuittingOrGoingSilentIsReportedToTheClient)
{
    struct Case
    {
        const char* name;
        bool silent;
        int32_t reason;
    };
    for (const Case& c : {Case{"quits", false, 19}, Case{"goes silent", true, 20}})
    {
        SCOPED_TRACE(c.name);
        // The event list is static and still holds the previous round's events.
        RecordingComponent::s_Events.clear();
        StartServer();
        NetworkManager& client = MakeClient();
        // One second of silence is enough for the client to give up, which fits well inside the
        // 4000 ms allowed for the disconnection below.
        client.GetPeer().SetTimeoutTime(1000);
        ASSERT_EQ(client.Connect("127.0.0.1", m_Port, ""), 0);
        ASSERT_TRUE(PumpUntil([&] { return client.GetPeerType() == NetworkManager::kClient; }));
        // The server's kit drops the connection with notification off, so the client hears nothing
        // and depends on its own timeout.
        if (c.silent)
            m_Server->GetPeer().CloseConnection(client.GetPeer().GetInternalID(), false);
        else
            m_Server->Disconnect(200, true);
        // The server's own report of its disconnection is not the client's.
        RecordingComponent::s_Events.clear();
        ASSERT_TRUE(PumpUntil([&] { return client.GetPeerType() == NetworkManager::kDisconnected; }, 4000));
        EXPECT_EQ(CountBroadcast("OnDisconnectedFromServer", c.reason), 1u);
        EXPECT_TRUE(client.GetPlayers().empty());
        // Both rounds expect this text: the log line does not tell quitting from silence, unlike
        // the reason code.
        EXPECT_EQ(m_Log.CountMessage("The server has disconnected from the client. Most likely the server has shut down."),
                  1u);
        m_Log.Clear();
        // The server has to be down before the next round's StartServer. In the first round it
        // already is, so this is a second Disconnect.
        m_Server->Disconnect(0, true);
    }
}

// Connect returns 0 in all three cases, because a refusal arrives later as a packet or as a lack
// of answers. The test therefore waits for the event and its reason code, and then for the
// matching log text.
TEST_F(NetworkConnectionTest, FailedConnectionsAreReportedWithTheKitsReason)
{
    struct Case
    {
        const char* name;
        std::function<void(NetworkConnectionTest&)> arrange;
        std::string password;
        int32_t reason;
        const char* error;
    };
    // The full server has a single place, which ConnectClient takes. The closed port comes from
    // starting a server just to learn a port number and shutting it down again, so that nothing of
    // this test listens there.
    const Case cases[] = {
        {"wrong password", [](NetworkConnectionTest& t) { t.StartServer(4, "secret"); }, "guess", 23,
         "The remote system is using a password and has refused our connection because we did not set the correct "
         "password."},
        {"full server",
         [](NetworkConnectionTest& t) {
             t.StartServer(1);
             t.ConnectClient();
         },
         "", 18, "The system we attempted to connect to is not accepting new connections."},
        {"closed port",
         [](NetworkConnectionTest& t) {
             t.StartServer(1);
             t.m_Server->Disconnect(0, true);
         },
         "", 15, nullptr},
    };
    // The rounds share the fixture, so clients pile up in m_Managers and keep being pumped.
    // Clearing events and log first, and stopping the server last, is what separates one round
    // from the next.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RecordingComponent::s_Events.clear();
        m_Log.Clear();
        c.arrange(*this);
        NetworkManager& client = MakeClient();
        // The wait that follows is 9 seconds because the closed port needs 12 × 500 ms = 6 seconds
        // before the kit gives up.
        ASSERT_EQ(client.Connect("127.0.0.1", m_Port, c.password), 0);
        // The closed port takes the kit's attempts: 12 × 500 ms.
        EXPECT_TRUE(PumpUntil([&] { return CountBroadcast("OnFailedToConnect", c.reason) == 1; }, 9000));
        EXPECT_EQ(client.GetPeerType(), NetworkManager::kDisconnected);
        EXPECT_EQ(client.GetPlayerID(), -1);
        // A null error marks the text that contains the port, which is known only at run time and
        // so is put together here.
        if (c.error)
            EXPECT_EQ(m_Log.CountMessage(c.error), 1u);
        else
            EXPECT_EQ(m_Log.CountMessage("The connection request to 127.0.0.1|" + std::to_string(m_Port) +
                                         " failed. Are you sure the server can be connected to?"),
                      1u);
        m_Server->Disconnect(0, true);
    }
}

// A bare kit peer takes the client's place, since it can send bytes that a NetworkManager would
// not. It sends six bad messages followed by one good one, and the server has to log the former
// and still answer the latter.
TEST_F(NetworkConnectionTest, DamagedAndUnknownMessagesAreDroppedAndTheConnectionStaysUp)
{
    StartServer();
    NetKit::Peer raw;
    ASSERT_EQ(raw.Startup(1, 0), NetKit::kStarted);
    ASSERT_TRUE(raw.Connect("127.0.0.1", m_Port, "", 10, 200));
    const NetKit::SystemAddress server = m_Server->GetPeer().GetInternalID();
    // This is the kit's connection only. No player exists until the server has handled a valid
    // client initialisation.
    ASSERT_TRUE(PumpUntil([&] { return raw.GetConnectionCount() == 1; }));
    // The acceptance is taken off the queue here, so that the next packet received is the server's
    // answer.
    auto accepted = raw.Receive();
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->bytes[0], NetKit::kIDConnectionRequestAccepted);

    const std::string from = raw.GetInternalID().ToString();
    struct Case
    {
        std::vector<uint8_t> bytes;
        std::string error;
    };
    // The first integer is complete, while the second has one byte of its four.
    std::vector<uint8_t> cutServerInit = {kNetServerInit, 0, 0, 0, 1, 0};
    // The first row is 27 with eight bytes and nothing behind them, so it is reported as message
    // 27 itself. The last has one more byte after such a stamp, so the state update inside is
    // reached and found too short. The client initialisation brings two of the four bytes of its
    // integer.
    const Case cases[] = {
        {{27, 0, 0, 0, 0, 0, 0, 0, 9}, "Unhandled message 27 from " + from},
        {{200, 1, 2}, "Unhandled message 200 from " + from},
        {cutServerInit, "Malformed NetServerInit from " + from},
        {{kNetRemoveRPCs, 0xFF, 0xFF, 0xFF, 0xFF, 0x80}, "Malformed NetRemoveRPCs from " + from},
        {{kNetClientInit, 0, 0}, "Malformed NetClientInit from " + from},
        {{27, 0, 0, 0, 0, 0, 0, 0, 1, kNetStateUpdate, 0x40}, "Malformed NetStateUpdate from " + from},
    };
    for (const Case& c : cases)
        ASSERT_TRUE(raw.Send(c.bytes.data(), c.bytes.size(), NetKit::kHighPriority, NetKit::kReliableOrdered, 0, server,
                             false));
    // The valid message goes last on the same reliable ordered channel. Once its player appears,
    // the damaged ones must have been handled, so their log lines can be counted without another
    // wait.
    std::vector<uint8_t> clientInit = {kNetClientInit};
    PutUInt32(clientInit, 1);
    ASSERT_TRUE(
        raw.Send(clientInit.data(), clientInit.size(), NetKit::kHighPriority, NetKit::kReliableOrdered, 0, server, false));

    ASSERT_TRUE(PumpUntil([&] { return m_Server->GetPlayers().size() == 1; }));
    for (const Case& c : cases)
        EXPECT_EQ(m_Log.CountMessage(c.error), 1u) << c.error;
    EXPECT_EQ(m_Server->GetPlayerID(), 0) << "still the server";
    EXPECT_EQ(m_Server->GetPeerType(), NetworkManager::kServer);

    // The valid initialisation after the damaged ones is answered.
    std::unique_ptr<NetKit::Packet> init;
    // The assignment inside the condition keeps the packet that ends the wait; later ones stay in
    // the queue.
    ASSERT_TRUE(PumpUntil([&] { return (init = raw.Receive()) != nullptr; }));
    NetKit::BitStream reply(init->GetData(), init->GetLength());
    uint8_t identifier = 0;
    // The starting values differ from the expected ones, such as 9 where 0 should arrive, so a
    // field left unread would show.
    uint32_t one = 0, serverPlayer = 9, player = 0, batchSize = 0, batchCount = 0;
    ASSERT_TRUE(reply.ReadBytes(&identifier, 1) && reply.ReadUInt32(one) && reply.ReadUInt32(serverPlayer) &&
                reply.ReadUInt32(player) && reply.ReadUInt32(batchSize) && reply.ReadUInt32(batchCount));
    EXPECT_EQ(identifier, kNetServerInit);
    EXPECT_EQ(one, 1u);
    EXPECT_EQ(serverPlayer, 0u);
    EXPECT_EQ(player, 1u);
    EXPECT_EQ(batchSize, 50u);
    EXPECT_EQ(batchCount, 2u);
    // The two batch indices announced by batchCount remain: 2 × 32 bits, with nothing after them.
    EXPECT_EQ(reply.GetUnreadBits(), 64u);

    raw.Shutdown(200);
    ASSERT_TRUE(PumpUntil([&] { return m_Server->GetPlayers().empty(); }));
    EXPECT_EQ(CountBroadcast("OnPlayerDisconnected", 1), 1u);
}

// The raw peer connects but sends no client initialisation, so the server's kit knows a connection
// for which the manager has no player.
TEST_F(NetworkConnectionTest, ADepartureOfAnUnregisteredPeerIsOneErrorAndNothingElse)
{
    StartServer();
    NetKit::Peer raw;
    ASSERT_EQ(raw.Startup(1, 0), NetKit::kStarted);
    ASSERT_TRUE(raw.Connect("127.0.0.1", m_Port, "", 10, 200));
    ASSERT_TRUE(PumpUntil([&] { return raw.GetConnectionCount() == 1; }));
    // Drops the server's own OnServerInitialized, so that the list can be expected to be empty at
    // the end.
    RecordingComponent::s_Events.clear();
    m_Log.Clear();
    raw.Shutdown(200);
    ASSERT_TRUE(PumpUntil(
        [&] { return m_Log.CountMessage("A client which was not in the connected player list disconnected. ???") == 1; }));
    // Counts all messages, not just this text, so a second report in other words would fail too.
    EXPECT_EQ(m_Log.GetMessages().size(), 1u);
    EXPECT_TRUE(RecordingComponent::s_Events.empty());
}

// The packets a raw peer has received, connection events included.
std::vector<uint8_t> DrainIdentifiers(NetKit::Peer& peer)
{
    std::vector<uint8_t> identifiers;
    // Empties the queue and keeps the first byte of each packet, so a second call would see only
    // what came in between.
    while (auto packet = peer.Receive())
        identifiers.push_back(packet->bytes[0]);
    return identifiers;
}

// The server makes this connection outwards, and the facilitator must not be mistaken for a
// player, neither on connecting nor on leaving. Losing it has to lead to a new connection.
TEST_F(NetworkConnectionTest, AServerReconnectsToItsFacilitatorAndTreatsItAsNoPlayer)
{
    StartServer();
    NetKit::Peer facilitator;
    ASSERT_EQ(facilitator.Startup(4, 0), NetKit::kStarted);
    const NetKit::SystemAddress facilitatorAddress = facilitator.GetInternalID();
    m_Server->SetFacilitatorAddress(facilitatorAddress);
    ASSERT_TRUE(m_Server->GetPeer().Connect("127.0.0.1", facilitatorAddress.port, "", 10, 200));
    ASSERT_TRUE(PumpUntil([&] { return facilitator.GetConnectionCount() == 1; }));
    // A condition that stays false just runs frames for 100 ms, which gives an unwanted message
    // time to arrive before the queue is checked.
    PumpUntil([] { return false; }, 100);
    // The accepted connection is not a server reaching its own server: nothing is sent to it.
    EXPECT_EQ(DrainIdentifiers(facilitator), std::vector<uint8_t>{NetKit::kIDNewIncomingConnection});
    EXPECT_EQ(m_Log.CountMessage("Unhandled message 14 from " + facilitatorAddress.ToString()), 0u);

    m_Log.Clear();
    // The facilitator closes with notification, so the loss is noticed without waiting for a
    // timeout.
    facilitator.CloseConnection(m_Server->GetPeer().GetInternalID(), true);
    ASSERT_TRUE(PumpUntil([&] { return m_Log.CountMessage("Connection lost to NAT facilitator, reconnecting.\n") == 1; }));
    ASSERT_TRUE(PumpUntil([&] { return facilitator.GetConnectionCount() == 1; }));
    // The loss takes the facilitator's path and must not be reported as the departure of an
    // unknown client as well.
    EXPECT_EQ(m_Log.CountMessage("A client which was not in the connected player list disconnected. ???"), 0u);
    EXPECT_TRUE(m_Server->GetPlayers().empty());
}

// Plays the proxy with a raw peer and checks the server's request, what it makes of the reply, and
// the event value that tells scripts the outcome: -2 with a relay port, -1 when the proxy has none
// to give.
TEST_F(NetworkConnectionTest, AServerBehindTheProxyAsksForARelayPortAndReportsWhatItGot)
{
    StartServer();
    m_Server->SetDebugLevel(2);
    const struct
    {
        bool useProxy;
        uint16_t replyPort;
        int32_t initialized; // 0: no reply is asked for
        uint16_t relayPort;
    } cases[] = {{true, 40000, -2, 40000}, {true, 0, -1, 40000}, {false, 0, 0, 40000}};
    // The rows depend on their order. The second replies with port 0 and expects 40000 to remain
    // from the first. The last leaves at the continue, so its initialized and relayPort values are
    // not looked at.
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(std::to_string(testCase.useProxy) + " " + std::to_string(testCase.replyPort));
        // A new proxy for each round has its own port, hence the address is set again below.
        NetKit::Peer proxy;
        ASSERT_EQ(proxy.Startup(2, 0), NetKit::kStarted);
        m_Server->SetProxyAddress(proxy.GetInternalID());
        m_Server->SetUseProxy(testCase.useProxy);
        m_Log.Clear();
        RecordingComponent::s_Events.clear();
        ASSERT_TRUE(m_Server->GetPeer().Connect("127.0.0.1", proxy.GetInternalID().port, "", 10, 200));
        std::unique_ptr<NetKit::Packet> request;
        // Each pass drains the proxy's queue and keeps just a 136, because the connection event
        // arrives there too. Where no request is expected, the wait is 300 ms, as it has to run to
        // its end.
        const bool asked = PumpUntil(
            [&] {
                while (auto packet = proxy.Receive())
                    if (packet->bytes[0] == 136)
                        request = std::move(packet);
                return request != nullptr;
            },
            testCase.useProxy ? 5000 : 300);
        EXPECT_EQ(asked, testCase.useProxy);
        if (!testCase.useProxy)
        {
            EXPECT_EQ(m_Log.CountMessage("Connected to proxy server but proxy support not enabled."), 1u);
            continue;
        }
        EXPECT_EQ(request->bytes, Bytes({136, 0, 0, 0, 1}));
        // The reply is the identifier, the version 7 in four bytes and the port with its high byte
        // first: 40000 is 0x9C40 and goes as 0x9C, 0x40.
        std::vector<uint8_t> reply{136};
        PutUInt32(reply, 7);
        reply.push_back(uint8_t(testCase.replyPort >> 8));
        reply.push_back(uint8_t(testCase.replyPort));
        ASSERT_TRUE(proxy.Send(reply.data(), reply.size(), NetKit::kHighPriority, NetKit::kReliableOrdered, 0,
                               m_Server->GetPeer().GetInternalID(), false));
        ASSERT_TRUE(PumpUntil([&] { return CountBroadcast("OnServerInitialized", testCase.initialized) == 1; }));
        EXPECT_EQ(m_Server->GetRelayPort(), testCase.relayPort);
        EXPECT_EQ(m_Log.CountMessage("Proxy version 7"), 1u);
        // The server as its clients see it: at the proxy, on the relay port.
        EXPECT_EQ(m_Server->GetIPAddress(NetworkManager::kServerPlayerIndex), "127.0.0.1");
        EXPECT_EQ(m_Server->GetPort(NetworkManager::kServerPlayerIndex), testCase.relayPort);
        EXPECT_EQ(m_Server->GetGUID(NetworkManager::kServerPlayerIndex), proxy.GetGuid().ToString());
        // The old proxy is dropped before it goes out of scope, so the next round starts without
        // it.
        m_Server->GetPeer().CloseConnection(proxy.GetInternalID(), false);
    }
    // A relay port from anyone but the proxy is not taken.
    m_Log.Clear();
    // Handed straight to HandlePacket, so the sender can be made up without a socket. It offers
    // port 0x1234 = 4660, which must not replace 40000.
    NetKit::Packet stranger;
    stranger.systemAddress = {0x7F000001u, 9};
    stranger.bytes = {136, 0, 0, 0, 7, 0x12, 0x34};
    m_Server->HandlePacket(stranger);
    EXPECT_EQ(m_Log.CountMessage("Unhandled message 136 from 127.0.0.1|9"), 1u);
    EXPECT_EQ(m_Server->GetRelayPort(), 40000);
}

// The server has a single connection, to the proxy, yet must treat the client behind it as a
// player of its own, with its own address, arrival and departure.
TEST_F(NetworkConnectionTest, ARelayedClientIsRegisteredWithItsOwnAddressAndAnsweredThroughTheProxy)
{
    StartServer();
    NetKit::Peer proxy;
    ASSERT_TRUE(ConnectServerToRawProxy(*m_Server, proxy, {m_Server}));
    const NetKit::SystemAddress serverAddress = m_Server->GetPeer().GetInternalID();
    const NetKit::SystemAddress client{0x0A000005u, 4321};
    auto relayed = [&](std::vector<uint8_t> message) {
        std::vector<uint8_t> packet{135};
        PutUInt32(packet, ~client.address);
        packet.push_back(uint8_t(client.port >> 8));
        packet.push_back(uint8_t(client.port));
        packet.insert(packet.end(), message.begin(), message.end());
        return proxy.Send(packet.data(), packet.size(), NetKit::kHighPriority, NetKit::kReliableOrdered, 0,
                          serverAddress, false);
    };
    std::vector<uint8_t> init{131};
    PutUInt32(init, 3); // the proxy's version
    PutUInt32(init, 1); // the client's protocol version
    ASSERT_TRUE(relayed(init));
    std::unique_ptr<NetKit::Packet> answer;
    // The proxy's queue holds other packets as well, so it is drained and the 134 picked out.
    ASSERT_TRUE(PumpUntil([&] {
        while (auto packet = proxy.Receive())
            if (packet->bytes[0] == 134)
                answer = std::move(packet);
        return answer != nullptr;
    }));
    ASSERT_EQ(m_Server->GetPlayers().size(), 1u);
    // The record must show the client's address although the packets came from the proxy's; the
    // relayed flag marks the difference.
    const NetworkPlayerRecord& player = m_Server->GetPlayers()[0];
    EXPECT_EQ(player.address, "10.0.0.5");
    EXPECT_EQ(player.port, 4321);
    EXPECT_TRUE(player.relayed);
    EXPECT_EQ(CountBroadcast("OnPlayerConnected", player.playerIndex), 1u);
    // The proxy is told whom to pass the server's init to.
    ASSERT_GE(answer->bytes.size(), 8u);
    // The expected start is 1 + 4 + 2 + 1 = 8 bytes: 134, the inverted address, the port, and the
    // 129 of the server's initialisation. The rest of the answer is not compared.
    std::vector<uint8_t> prefix{134};
    PutUInt32(prefix, ~client.address);
    prefix.push_back(uint8_t(client.port >> 8));
    prefix.push_back(uint8_t(client.port));
    prefix.push_back(129);
    EXPECT_EQ(std::vector<uint8_t>(answer->bytes.begin(), answer->bytes.begin() + 8), prefix);

    // The relayed client's departure removes it; an unknown relayed message and a 135 from a
    // stranger change nothing.
    ASSERT_TRUE(relayed({19}));
    ASSERT_TRUE(PumpUntil([&] { return m_Server->GetPlayers().empty(); }));
    m_Log.Clear();
    // Message 200 is sent after the player has gone, so the log has to name the client by the
    // address in the wrapping.
    ASSERT_TRUE(relayed({200}));
    ASSERT_TRUE(PumpUntil([&] { return m_Log.CountMessage("Unhandled relayed message 200 from 10.0.0.5|4321") == 1; }));
    // The packet holds a complete client initialisation in a correct wrapping, so the sender is
    // what makes it unacceptable.
    NetKit::Packet stranger;
    stranger.systemAddress = {0x7F000001u, 9};
    stranger.bytes = {135, 0xF5, 0xFF, 0xFF, 0xFA, 0x10, 0xE1, 131, 0, 0, 0, 3, 0, 0, 0, 1};
    m_Server->HandlePacket(stranger);
    EXPECT_EQ(m_Log.CountMessage("Unhandled message 135 from 127.0.0.1|9"), 1u);
    EXPECT_TRUE(m_Server->GetPlayers().empty());
}

// The mirror of the relayed client: the manager connects to the proxy, tells it which server it
// wants, and becomes a client when the answer comes from the proxy's address.
TEST_F(NetworkConnectionTest, AClientThroughTheProxyNamesItsServerAndTakesTheAnswerFromTheProxy)
{
    NetKit::Peer proxy;
    ASSERT_EQ(proxy.Startup(2, 0), NetKit::kStarted);
    NetworkManager& client = MakeClient();
    // Both settings come before Connect, which has to go to the proxy instead of to the address it
    // is given. Nothing in this test listens on port 5555.
    client.SetUseProxy(true);
    client.SetProxyAddress(proxy.GetInternalID());
    // The server is only named to the proxy: nothing connects to it from here.
    ASSERT_EQ(client.Connect("127.0.0.1", 5555, "secret"), 0);
    std::unique_ptr<NetKit::Packet> init;
    ASSERT_TRUE(PumpUntil([&] {
        while (auto packet = proxy.Receive())
            if (packet->bytes[0] == 132)
                init = std::move(packet);
        return init != nullptr;
    }));
    // The password flag takes a single bit, so the fields after it do not start on byte boundaries
    // and the packet has to be read as a stream.
    NetKit::BitStream stream(init->GetData(), init->GetLength());
    uint8_t identifier = 0;
    // As far as possible the variables start at values other than those expected; usesNAT begins
    // as true because false should arrive.
    uint32_t one = 0, inverted = 0, lengthHigh = 0, length = 0, last = 0;
    uint16_t port = 0;
    bool hasPassword = false, usesNAT = true;
    ASSERT_TRUE(stream.ReadBytes(&identifier, 1) && stream.ReadUInt32(one) && stream.ReadUInt32(inverted) &&
                stream.ReadUInt16(port) && stream.ReadBit(hasPassword));
    EXPECT_EQ(one, 1u);
    EXPECT_EQ(~inverted, 0x7F000001u);
    EXPECT_EQ(port, 5555);
    ASSERT_TRUE(hasPassword);
    // The length comes as two 32-bit halves, high half first, and the low one holds the 6 for
    // "secret".
    ASSERT_TRUE(stream.ReadUInt32(lengthHigh) && stream.ReadUInt32(length));
    ASSERT_EQ(length, 6u);
    std::string password(6, '\0');
    ASSERT_TRUE(stream.ReadBytes(password.data(), 6));
    EXPECT_EQ(password, "secret");
    ASSERT_TRUE(stream.ReadBit(usesNAT) && stream.ReadUInt32(last));
    EXPECT_FALSE(usesNAT);
    EXPECT_EQ(last, 1u);
    EXPECT_EQ(client.GetServerAddress(), proxy.GetInternalID());

    // The server's answer, passed on by the proxy, makes this a client.
    std::vector<uint8_t> serverInit{129};
    // In order: the protocol version, the server's player index 0, this client's index 5, the
    // batch size 50, one batch, and that batch's index 1.
    for (uint32_t value : {1u, 0u, 5u, 50u, 1u, 1u})
        PutUInt32(serverInit, value);
    const NetKit::SystemAddress clientAddress = client.GetPeer().GetInternalID();
    ASSERT_TRUE(proxy.Send(serverInit.data(), serverInit.size(), NetKit::kHighPriority, NetKit::kReliableOrdered, 0,
                           clientAddress, false));
    ASSERT_TRUE(PumpUntil([&] { return client.GetPeerType() == NetworkManager::kClient; }));
    EXPECT_EQ(client.GetPlayerID(), 5);
}

// The same move is made once with a live connection to the old facilitator and once without. The
// addresses change in both rounds, but the second must not open a connection by itself.
TEST_F(NetworkConnectionTest, MovingTheFacilitatorConnectsToTheNewOneOnlyWhenTheOldOneWasConnected)
{
    StartServer();
    for (const bool connectedBefore : {true, false})
    {
        SCOPED_TRACE(connectedBefore ? "connected to the old facilitator" : "no facilitator connection");
        NetKit::Peer oldFacilitator, newFacilitator;
        ASSERT_EQ(oldFacilitator.Startup(4, 0), NetKit::kStarted);
        ASSERT_EQ(newFacilitator.Startup(4, 0), NetKit::kStarted);
        m_Server->SetFacilitatorAddress(oldFacilitator.GetInternalID());
        if (connectedBefore)
        {
            ASSERT_TRUE(m_Server->GetPeer().Connect("127.0.0.1", oldFacilitator.GetInternalID().port, "", 10, 200));
            ASSERT_TRUE(PumpUntil([&] { return m_Server->GetPeer().IsConnected(oldFacilitator.GetInternalID()); }));
        }
        m_Log.Clear();
        m_Server->ChangeFacilitator(newFacilitator.GetInternalID());
        EXPECT_EQ(m_Server->GetPreviousFacilitatorAddress(), oldFacilitator.GetInternalID());
        EXPECT_EQ(m_Server->GetFacilitatorAddress(), newFacilitator.GetInternalID());
        // The result is ignored because the second round expects the wait to run out. The counts
        // are checked afterwards instead.
        PumpUntil([&] { return newFacilitator.GetConnectionCount() == 1 && oldFacilitator.GetConnectionCount() == 0; },
                  connectedBefore ? 5000 : 300);
        EXPECT_EQ(newFacilitator.GetConnectionCount(), connectedBefore ? 1u : 0u);
        // The old facilitator's departure is expected: neither a reconnection nor a player's.
        PumpUntil([] { return false; }, 200);
        EXPECT_EQ(oldFacilitator.GetConnectionCount(), 0u);
        EXPECT_EQ(m_Log.CountMessage("Connection lost to NAT facilitator, reconnecting.\n"), 0u);
        EXPECT_EQ(m_Log.CountMessage("A client which was not in the connected player list disconnected. ???"), 0u);
        // The new facilitator is closed without notice and the frames run a little longer, so its
        // end does not spill into the next round.
        m_Server->GetPeer().CloseConnection(newFacilitator.GetInternalID(), false);
        PumpUntil([] { return false; }, 50);
    }
}

// A single manager that is handed made-up packets through HandlePacket, so most of these tests
// need neither a second peer nor a wait. Its peer is not started unless a test does so, and unlike
// the other fixture it attaches no event listener: tests that look at events do it themselves.
class NetworkDispatchTest : public ::testing::Test
{
protected:
    NetworkDispatchTest() { m_Manager = CreateObject<NetworkManager>(kMemBaseObject); }
    ~NetworkDispatchTest() override { DestroyAllLiveObjects(); }

    // Fills in the sender's address and the bytes. A test that needs the sender's guid sets it on
    // the returned packet.
    NetKit::Packet From(const NetKit::SystemAddress& sender, std::vector<uint8_t> bytes) const
    {
        NetKit::Packet packet;
        packet.systemAddress = sender;
        packet.bytes = std::move(bytes);
        return packet;
    }

    ObjectModelEnvironment m_Environment{&RegisterNetworkTestClasses};
    LogCapture m_Log;
    NetworkManager* m_Manager = nullptr;
    // Serves as a sender's identity; nothing has to listen there.
    const NetKit::SystemAddress m_ServerAddress{0x7F000001u, 25000};
};

// The table pairs each result with its one log line and, where this peer's own attempt failed,
// with the event that tells scripts, whose value is the message identifier.
TEST_F(NetworkDispatchTest, NATResultsAreReportedAndTheFailuresOfThisPeerReachScripts)
{
    AttachBroadcastListener();
    const NetKit::SystemAddress facilitator{0x7F000001u, 50005};
    m_Manager->SetFacilitatorAddress(facilitator);
    // Guid 0x0102030405060708 = 72623859790382856; the sender's guid is 42.
    const std::vector<uint8_t> target{1, 2, 3, 4, 5, 6, 7, 8};
    // The bytes are taken by value, so target can be reused after the identifier has been put in
    // front.
    auto with = [&](uint8_t identifier, std::vector<uint8_t> rest) {
        rest.insert(rest.begin(), identifier);
        return rest;
    };
    const struct
    {
        std::vector<uint8_t> bytes;
        std::string error;
        int32_t broadcast; // 0: nothing broadcast
    } cases[] = {
        {with(69, target), "NAT target 72623859790382856 not connected to NAT facilitator 127.0.0.1|50005\n", 69},
        {with(71, target), "Connection to target 72623859790382856 lost\n", 71},
        {with(73, {0x80}), "Initiating NAT punchthrough attempt to target 42 failed\n", 73},
        {with(73, {0x00}), "Receiving NAT punchthrough attempt from target 42 failed\n", 0},
        {with(73, {}), "Receiving NAT punchthrough attempt from target 42 failed\n", 0},
        {with(69, {1, 2, 3}), "Malformed NAT target not connected from 127.0.0.1|50005", 0},
    };
    // For message 73 the first bit tells whose attempt it was: 0x80 sets it, so the failure is
    // this peer's and reaches scripts; 0x00 or no byte at all counts as the other side's and is
    // just logged. Three bytes of a guid are too few for a 69, which is logged as malformed.
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.error);
        m_Log.Clear();
        RecordingComponent::s_Events.clear();
        NetKit::Packet packet = From(facilitator, testCase.bytes);
        packet.guid = NetKit::GlobalID{42};
        m_Manager->HandlePacket(packet);
        EXPECT_EQ(m_Log.CountMessage(testCase.error), 1u);
        // The total shows that no second message accompanies the expected one.
        EXPECT_EQ(m_Log.GetMessages().size(), 1u);
        if (testCase.broadcast != 0)
            EXPECT_EQ(CountBroadcast("OnFailedToConnect", testCase.broadcast), 1u);
        else
            EXPECT_TRUE(RecordingComponent::s_Events.empty());
    }
}

// Results that would be acted on if they came from the facilitator arrive here from port 9. They
// must cause one log line and nothing else, whichever role the manager has.
TEST_F(NetworkDispatchTest, NATResultsFromAStrangerAreIgnoredOnAClientAndOnAServer)
{
    AttachBroadcastListener();
    // The peer is running and NAT is switched on, so the refusal has to come from the sender's
    // address and not from an idle peer.
    ASSERT_EQ(m_Manager->GetPeer().Startup(2, 0), NetKit::kStarted);
    m_Manager->SetFacilitatorAddress({0x7F000001u, 50005});
    m_Manager->SetUseNAT(true);
    const NetKit::SystemAddress stranger{0x7F000001u, 9};
    const std::vector<std::vector<uint8_t>> results{
        {69, 1, 2, 3, 4, 5, 6, 7, 8}, {71, 1, 2, 3, 4, 5, 6, 7, 8}, {73, 0x80}, {73}, {74, 1}, {74, 0}};
    // The server round goes last because the role set by SetPeer is not undone.
    for (const bool server : {false, true})
    {
        if (server)
            m_Manager->SetPeer(NetworkManager::kServer, 0, {});
        for (const std::vector<uint8_t>& bytes : results)
        {
            // The trace number joins the identifier and the role: 731 is message 73 on a server.
            SCOPED_TRACE(int(bytes[0]) * 10 + int(server));
            m_Log.Clear();
            RecordingComponent::s_Events.clear();
            m_Manager->HandlePacket(From(stranger, bytes));
            EXPECT_EQ(m_Log.CountMessage("NAT punch-through result " + std::to_string(bytes[0]) +
                                         " from 127.0.0.1|9 is ignored: the sender is not the facilitator, the server "
                                         "or the proxy"),
                      1u);
            EXPECT_EQ(m_Log.GetMessages().size(), 1u);
            EXPECT_TRUE(RecordingComponent::s_Events.empty());
            // The last two results are successful punch-throughs; following one would have named
            // the stranger as the server.
            EXPECT_FALSE(m_Manager->GetServerAddress().IsAssigned());
        }
    }
}

// A pong leads to a connection when one was pending. A punch-through success does so when its byte
// is 1, that is, when it was started here, and without regard to the pending flag.
TEST_F(NetworkDispatchTest, APongForAPendingConnectionOrAPunchThroughStartedHereConnectsToTheSender)
{
    ASSERT_EQ(m_Manager->GetPeer().Startup(2, 0), NetKit::kStarted);
    const struct
    {
        std::vector<uint8_t> bytes;
        bool pending;
        bool connects;
    } cases[] = {
        {{NetKit::kIDPong}, true, true},
        {{NetKit::kIDPong}, false, false},
        {{NetKit::kIDNATPunchthroughSucceeded, 1}, false, true},
        {{NetKit::kIDNATPunchthroughSucceeded, 0}, false, false},
    };
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(int(testCase.bytes[0]) * 10 + int(testCase.pending));
        NetKit::Peer other;
        ASSERT_EQ(other.Startup(2, 0), NetKit::kStarted);
        // Handling a packet changes both flags, so they are set again for each round.
        m_Manager->SetPendingNATConnection(testCase.pending);
        m_Manager->SetUseNAT(true);
        // A punch-through result is taken from the facilitator only (the manager has no server).
        m_Manager->SetFacilitatorAddress(other.GetInternalID());
        m_Manager->HandlePacket(From(other.GetInternalID(), testCase.bytes));
        // Holds for all four rows, including those where nothing was pending to begin with.
        EXPECT_FALSE(m_Manager->IsNATConnectionPending());
        // Only the pong's connection goes through Connect, which ends the punch-through set-up.
        EXPECT_EQ(m_Manager->GetUseNAT(), !(testCase.pending && testCase.connects));
        // The frame function is empty because the kit's peers connect without the manager's
        // frames. Rows that expect no connection wait just 300 ms.
        const bool connected = ::PumpFramesUntil([] {}, [&] { return other.GetConnectionCount() == 1; },
                                                 testCase.connects ? 5000 : 300);
        EXPECT_EQ(connected, testCase.connects);
        m_Manager->GetPeer().CloseConnection(other.GetInternalID(), false);
        ::PumpFramesUntil([] {}, [&] { return !m_Manager->GetPeer().IsConnected(other.GetInternalID()); }, 1000);
    }
}

// One packet is sent for each kind of text at the levels -1 to 2. Errors appear from level 0,
// information from 1 and detail from 2, while the refusal by a full server is logged even at -1.
TEST_F(NetworkDispatchTest, TheDebugLevelGovernsErrorsInformationAndDetailButNotAlwaysTexts)
{
    const NetKit::SystemAddress sender{0x7F000001u, 9};
    const std::string unhandled = "Unhandled message 200 from 127.0.0.1|9";
    const std::string connection = "New connection established (127.0.0.1|9)";
    const std::string detail = "Network protocol version 1 connected";
    const std::string always = "The system we attempted to connect to is not accepting new connections.";
    struct Case
    {
        int32_t level;
        bool error, information, full;
    };
    for (const Case& c : {Case{-1, false, false, false}, Case{0, true, false, false}, Case{1, true, true, false},
                          Case{2, true, true, true}})
    {
        SCOPED_TRACE(c.level);
        m_Log.Clear();
        m_Manager->SetDebugLevel(c.level);
        // The server role is what lets the client initialisation below be accepted and so reach
        // the detail text.
        m_Manager->SetPeer(NetworkManager::kServer, 0, {});
        m_Manager->HandlePacket(From(sender, {200}));
        m_Manager->HandlePacket(From(sender, {NetKit::kIDNewIncomingConnection}));
        std::vector<uint8_t> clientInit = {kNetClientInit};
        PutUInt32(clientInit, 1);
        // The manager keeps its players from round to round, and a repeated initialisation from a
        // player is rejected. The ports 99 to 102 make each round's sender a new client.
        m_Manager->HandlePacket(From({0x7F000001u, uint16_t(100 + c.level)}, clientInit));
        m_Manager->HandlePacket(From(sender, {NetKit::kIDNoFreeIncomingConnections}));
        EXPECT_EQ(m_Log.CountMessage(unhandled), c.error ? 1u : 0u);
        EXPECT_EQ(m_Log.CountMessage(connection), c.information ? 1u : 0u);
        EXPECT_EQ(m_Log.CountMessage(detail), c.full ? 1u : 0u);
        EXPECT_EQ(m_Log.CountMessage(always), 1u);
    }
}

// A message that turns out to be too short must not be applied in part: type, player index and
// player list have to stay as they were, and the next valid message must still work.
TEST_F(NetworkDispatchTest, ADamagedServerInitChangesNothingAndAValidOneAfterItIsTaken)
{
    // The accepted connection names the server (the client's own reply cannot go: no peer runs).
    m_Manager->HandlePacket(From(m_ServerAddress, {NetKit::kIDConnectionRequestAccepted}));
    // The announced count and the number of indices written are separate, so that they can
    // disagree. The indices start at 4, which puts the resulting batches well away from 0.
    auto serverInit = [](uint32_t count, uint32_t indices) {
        std::vector<uint8_t> bytes = {kNetServerInit};
        for (uint32_t value : {1u, 0u, 7u, 50u, count})
            PutUInt32(bytes, value);
        for (uint32_t i = 0; i < indices; ++i)
            PutUInt32(bytes, i + 4);
        return bytes;
    };
    // Three announced with two present, a count whose size in bytes would overflow 32 bits, and a
    // message cut inside its second integer.
    const std::vector<uint8_t> damaged[] = {
        serverInit(3, 2),
        serverInit(0xFFFFFFFFu, 1),
        Bytes({kNetServerInit, 0, 0, 0, 1, 0}),
    };
    for (const std::vector<uint8_t>& bytes : damaged)
        m_Manager->HandlePacket(From(m_ServerAddress, bytes));
    EXPECT_EQ(m_Log.CountMessage("Malformed NetServerInit from 127.0.0.1|25000"), 3u);
    EXPECT_EQ(m_Manager->GetPeerType(), NetworkManager::kDisconnected);
    EXPECT_EQ(m_Manager->GetPlayerID(), -1);
    EXPECT_TRUE(m_Manager->GetPlayers().empty());

    // The bytes are valid and just the port differs, so it is the sender that gets this one
    // refused.
    m_Manager->HandlePacket(From({0x7F000001u, 25001}, serverInit(2, 2)));
    EXPECT_EQ(m_Log.CountMessage("Unhandled message 129 from 127.0.0.1|25001"), 1u) << "not the server connected to";
    EXPECT_EQ(m_Manager->GetPeerType(), NetworkManager::kDisconnected);

    m_Manager->HandlePacket(From(m_ServerAddress, serverInit(2, 2)));
    EXPECT_EQ(m_Manager->GetPeerType(), NetworkManager::kClient);
    EXPECT_EQ(m_Manager->GetPlayerID(), 7);
    // With 50 identifiers to a batch, batch 4 covers 200 to 249 and batch 5 covers 250 to 299; 300
    // would need batch 6.
    EXPECT_TRUE(m_Manager->IsMine({0, 200, 0})) << "batch 4";
    EXPECT_TRUE(m_Manager->IsMine({0, 299, 0})) << "batch 5";
    EXPECT_FALSE(m_Manager->IsMine({0, 300, 0}));
}

// Identifier 150 is in batch 3, so whether the client owns it shows if the batch message took
// effect.
TEST_F(NetworkDispatchTest, ABatchFromAnyoneButTheServerIsRejected)
{
    m_Manager->HandlePacket(From(m_ServerAddress, {NetKit::kIDConnectionRequestAccepted}));
    std::vector<uint8_t> serverInit = {kNetServerInit};
    // The last value announces no batches, so the client starts with no identifiers of its own.
    for (uint32_t value : {1u, 0u, 7u, 50u, 0u})
        PutUInt32(serverInit, value);
    m_Manager->HandlePacket(From(m_ServerAddress, serverInit));
    ASSERT_EQ(m_Manager->GetPeerType(), NetworkManager::kClient);

    const uint8_t batch[4] = {0, 0, 0, 3};
    // The last argument counts bits: 32 covers the whole index, while the 16 further down cuts it
    // in half.
    const std::vector<uint8_t> answer = NetKit::BuildRPCPacket("__RPCReceiveViewIDBatch", batch, 32);
    m_Manager->HandlePacket(From({0x7F000001u, 25001}, answer));
    m_Manager->HandlePacket(From(m_ServerAddress, NetKit::BuildRPCPacket("__RPCReceiveViewIDBatch", batch, 16)));
    // One failure is for the wrong sender and one for the short argument; both are logged with the
    // same text.
    EXPECT_EQ(m_Log.CountMessage("Failed receiving RPC batch index"), 2u);
    EXPECT_FALSE(m_Manager->IsMine({0, 150, 0}));

    // The very packet refused from port 25001 is accepted from the server.
    m_Manager->HandlePacket(From(m_ServerAddress, answer));
    EXPECT_TRUE(m_Manager->IsMine({0, 150, 0}));
}

// The manager is a server without players, so the sender cannot be matched to one. The allocator's
// count shows that the refusal did not use up a batch.
TEST_F(NetworkDispatchTest, ABatchRequestFromANonPlayerIsRefused)
{
    m_Manager->SetPeer(NetworkManager::kServer, 0, {});
    m_Manager->HandlePacket(From(m_ServerAddress, NetKit::BuildRPCPacket("__RPCRequestViewIDBatch", nullptr, 0)));
    EXPECT_EQ(m_Log.CountMessage("Failed to send RPC batch to because he is not in the player list!"), 1u);
    EXPECT_EQ(m_Manager->GetViewIDAllocator().GetAllocatedBatchCount(), 0u);
}

// The same packet is handled three times: before the manager is a server, as a server, and again
// once its sender is a player. Just the second may register it.
TEST_F(NetworkDispatchTest, OnlyAServerRegistersAClientAndOnlyOnce)
{
    std::vector<uint8_t> clientInit = {kNetClientInit};
    PutUInt32(clientInit, 1);
    const NetKit::SystemAddress client{0x7F000001u, 30001};
    m_Manager->HandlePacket(From(client, clientInit));
    EXPECT_EQ(m_Log.CountMessage("Unhandled message 131 from 127.0.0.1|30001"), 1u) << "not a server";
    EXPECT_TRUE(m_Manager->GetPlayers().empty());

    m_Manager->SetPeer(NetworkManager::kServer, 0, {});
    m_Manager->HandlePacket(From(client, clientInit));
    m_Manager->HandlePacket(From(client, clientInit));
    ASSERT_EQ(m_Manager->GetPlayers().size(), 1u);
    EXPECT_EQ(m_Manager->GetPlayers()[0].playerIndex, 1);
    // The log was not cleared, so the 2 includes the refusal from before the manager became a
    // server.
    EXPECT_EQ(m_Log.CountMessage("Unhandled message 131 from 127.0.0.1|30001"), 2u) << "the second from a player";
}

// A stamp takes the identifier 27 and eight bytes. With 9 bytes nothing follows it, so 27 itself
// is dispatched; a tenth byte, 201 here, becomes the message identifier instead.
TEST_F(NetworkDispatchTest, AShortTimeStampedPacketIsDispatchedAsTheTimeStamp)
{
    m_Manager->HandlePacket(From(m_ServerAddress, {27, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(m_Log.CountMessage("Unhandled message 27 from 127.0.0.1|25000"), 1u);
    m_Manager->HandlePacket(From(m_ServerAddress, {27, 1, 2, 3, 4, 5, 6, 7, 8, 201}));
    EXPECT_EQ(m_Log.CountMessage("Unhandled message 201 from 127.0.0.1|25000"), 1u);
}

// The environment takes one registration function, and these tests need TimeManager in addition to
// the network classes.
void RegisterClassesWithTime(ClassRegistry& registry)
{
    RegisterNetworkTestClasses(registry);
    RegisterPlayerManagerClasses(registry);
}

// Runs on a fake clock, so five seconds pass without waiting.
TEST(NetworkNATConnection, APendingConnectionWithoutAPongIsAbandonedAfterFiveSeconds)
{
    // The clocks are declared before the environment and so outlast it.
    FakeClock clock(10.0);
    FakeMachineClock machineClock(clock);
    ObjectModelEnvironment environment(&RegisterClassesWithTime);
    SetManagerAt(kTimeManagerSlot, CreateObject<TimeManager>(kMemBaseObject));
    AttachBroadcastListener();
    NetworkManager* client = CreateObject<NetworkManager>(kMemBaseObject);
    client->SetPendingNATConnection(true);
    // Exactly five seconds is not yet too long: at 15.0 the connection is still pending, at 15.1
    // it is given up.
    clock.Advance(5.0);
    client->NetworkUpdate();
    EXPECT_TRUE(client->IsNATConnectionPending());
    EXPECT_EQ(CountBroadcast("OnFailedToConnect", -5), 0u);
    clock.Advance(0.1);
    // The second update checks that the failure is reported once and not at every frame from then
    // on.
    client->NetworkUpdate();
    client->NetworkUpdate();
    EXPECT_FALSE(client->IsNATConnectionPending());
    EXPECT_EQ(CountBroadcast("OnFailedToConnect", -5), 1u);
    // The slot is emptied before the objects are destroyed, so it does not keep a dead manager.
    SetManagerAt(kTimeManagerSlot, nullptr);
    DestroyAllLiveObjects();
}

// Measures the send rate by moving a fake clock in 10 ms steps and watching the time of the last
// state send.
TEST(NetworkSendRate, StateGoesAtMostAtTheSendRateOfRealTimeAndNeverWithoutPlayers)
{
    FakeClock clock(50.0);
    FakeMachineClock machineClock(clock);
    ObjectModelEnvironment environment(&RegisterClassesWithTime);
    TimeManager* time = CreateObject<TimeManager>(kMemBaseObject);
    SetManagerAt(kTimeManagerSlot, time);
    NetworkManager* server = CreateObject<NetworkManager>(kMemBaseObject);
    ASSERT_TRUE(server->InitializeServer(2, 0));
    EXPECT_EQ(server->GetSendRate(), 15.0f);

    // A pass shows as a change of the last send time. Each gap has to exceed 1/15 s, about 66.7
    // ms.
    auto countPasses = [&](double seconds) {
        int passes = 0;
        double previous = server->GetLastStateSendTime();
        for (double elapsed = 0; elapsed < seconds; elapsed += 0.01)
        {
            clock.Advance(0.01);
            server->NetworkUpdate();
            const double sent = server->GetLastStateSendTime();
            if (sent != previous)
            {
                EXPECT_GT(sent - previous, 1.0 / 15.0);
                ++passes;
                previous = sent;
            }
        }
        return passes;
    };
    // Half a second would have room for about seven passes, so a count of zero is down to the
    // missing players.
    EXPECT_EQ(countPasses(0.5), 0) << "no players";
    // A bare record with no connection behind it is enough to let state passes begin.
    server->AddPlayer({1, "127.0.0.1", 30001, "1"});
    const int passes = countPasses(1.0);
    // In steps of 10 ms the first time past 66.7 ms is 70 ms, which gives about 14 passes a
    // second. The bounds leave room for where the first one falls and for rounding.
    EXPECT_GE(passes, 12);
    EXPECT_LE(passes, 15);
    server->Disconnect(0, true);
    SetManagerAt(kTimeManagerSlot, nullptr);
    DestroyAllLiveObjects();
}

TEST_F(NetworkDispatchTest, ANeverStartedPeerReceivesAndSendsNothing)
{
    // With a player on record, an absent state pass comes from the peer not running rather than
    // from having nobody to send to.
    m_Manager->AddPlayer({3, "127.0.0.1", 25003, "33"});
    m_Manager->NetworkUpdate();
    // -1 is the value before a first pass, so the update did not get as far as sending.
    EXPECT_EQ(m_Manager->GetLastStateSendTime(), -1.0);
    EXPECT_FALSE(m_Manager->GetPeer().IsActive());
    EXPECT_TRUE(m_Log.GetMessages().empty());
}

} // namespace
