// State synchronisation of network views between a server and clients of one process over
// loopback, the send pace driven by a fake clock: reliable delta and unreliable modes, initial
// states for new and returning players, scope, and the states a client refuses.
#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "Host/NetKit/BitStream.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkTestSupport.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Player/Settings/PlayerManagerClasses.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Testing/FakeClock.h"
#include "Testing/FakeMachineClock.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace {

constexpr NetworkViewID kStateViewID{0, 5, NetworkViewID::kSceneKind};

void RegisterClasses(ClassRegistry& registry)
{
    RegisterNetworkTestClasses(registry);
    RegisterPlayerManagerClasses(registry);
}

// A state message as a client received it.
struct ReceivedState
{
    uint8_t identifier;
    // Bytes of the whole packet, including the time stamp in front when there is one, so sizes
    // compare only between messages with the same head.
    size_t size;
};

// Runs one server and any number of clients in one process. Only one manager can sit in the
// manager slot at a time: the server is there by default, and a client is put there just for the
// calls that must act on its behalf. Tests change the server's view, let SendInterval or Pump
// carry the messages, and then look at the client's copy or at the states recorded in m_Received.
class NetworkViewStateTest : public ::testing::Test
{
public:
    NetworkViewStateTest()
    {
        m_Time = CreateObject<TimeManager>(kMemBaseObject);
        SetManagerAt(kTimeManagerSlot, m_Time);
        m_Server = CreateObject<NetworkManager>(kMemBaseObject);
        SetManagerAt(kNetworkManagerSlot, m_Server);
        EXPECT_TRUE(m_Server->InitializeServer(4, 0));
    }
    // Client views were entered in their managers by AddView, so they are taken out of them first.
    // The peers then disconnect, clients before the server, and the slots are emptied before the
    // objects they point to are destroyed.
    ~NetworkViewStateTest() override
    {
        for (auto& [client, view] : m_ClientViews)
            client->RemoveView(*view);
        for (NetworkManager* client : m_Clients)
            client->Disconnect(0, true);
        m_Server->Disconnect(0, true);
        SetManagerAt(kNetworkManagerSlot, nullptr);
        SetManagerAt(kTimeManagerSlot, nullptr);
        DestroyAllLiveObjects();
    }

    // A networked transform of kStateViewID in that manager's lists, numbered as that peer sees it.
    NetworkView& AddView(NetworkManager& manager, const char* name, int32_t synchronization)
    {
        // SetViewID works out the owner from the point of view of the manager in the slot, so the
        // slot has to hold the right peer before the view is made and numbered.
        SetManagerAt(kNetworkManagerSlot, &manager);
        Kolvi::GameObject& object = CreateGameObject(name, {"Transform", "NetworkView"});
        NetworkView& view = *object.QueryComponent<NetworkView>();
        view.SetStateSynchronization(synchronization);
        view.SetObserved(object.QueryComponent<Transform>());
        view.SetViewID(kStateViewID);
        // SetStateSynchronization only stores the mode. Removing the view and adding it again
        // files it by that mode: the flag is false for 0 and true for 1 and 2.
        manager.RemoveView(view);
        manager.AddView(view, synchronization != 0);
        SetManagerAt(kNetworkManagerSlot, m_Server);
        if (&manager != m_Server)
            m_ClientViews.emplace_back(&manager, &view);
        return view;
    }

    // A client with its copy of the view, made before it connects so that the first state finds it.
    NetworkManager& ConnectClient(NetworkView** copy = nullptr, int32_t synchronization = 1)
    {
        NetworkManager* client = CreateObject<NetworkManager>(kMemBaseObject);
        m_Clients.push_back(client);
        // Creates an empty record, because Count looks the client up with at(), which throws for a
        // client that has no entry.
        m_Received[client];
        if (copy)
            *copy = &AddView(*client, "Copy", synchronization);
        // The server was started with port 0, so its real port is read back from its peer.
        EXPECT_EQ(client->Connect("127.0.0.1", m_Server->GetPeer().GetInternalID().port, ""), 0);
        EXPECT_TRUE(Pump([&] { return client->GetPeerType() == NetworkManager::kClient; }));
        return *client;
    }

    // One frame of every peer; the clients' state messages are recorded before they are handled.
    void Frame()
    {
        m_Server->NetworkUpdate();
        for (NetworkManager* client : m_Clients)
            while (std::unique_ptr<NetKit::Packet> packet = client->GetPeer().Receive())
            {
                // A stamped message has the stamp identifier and eight bytes of time in front,
                // which puts its own identifier at index 9; an unstamped one has it at index 0.
                const size_t at = packet->bytes.size() > 9 && packet->bytes[0] == NetKit::kIDTimestamp ? 9 : 0;
                const uint8_t identifier = packet->bytes.empty() ? 0 : packet->bytes[at];
                if (identifier == kNetStateUpdate || identifier == kNetStateInitial)
                    m_Received[client].push_back({identifier, packet->bytes.size()});
                // The clients' NetworkUpdate is not called in a frame, so a packet taken from the
                // peer here has to be handed on or the client would not see it.
                client->HandlePacket(*packet);
            }
    }
    // Does not advance m_Clock, so waiting here lets messages arrive without making a new send
    // interval due.
    bool Pump(const std::function<bool()>& condition)
    {
        return PumpFramesUntil([&] { Frame(); }, condition, 5000);
    }
    // One send interval of the server at 15 per second, and time for its messages to arrive.
    void SendInterval()
    {
        // 1/15 is about 0.0667 s; the extra millisecond carries the clock past the interval in
        // spite of rounding, yet far short of a second one.
        m_Clock.Advance(1.0 / 15.0 + 0.001);
        m_Server->NetworkUpdate();
        // The sleep is in real time, since the loopback traffic does not follow the fake clock.
        // The frame after it picks up what has arrived.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        Frame();
    }
    size_t Count(NetworkManager& client, uint8_t identifier) const
    {
        size_t count = 0;
        for (const ReceivedState& state : m_Received.at(&client))
            count += state.identifier == identifier;
        return count;
    }

    // The order of these members matters: m_MachineClock refers to m_Clock, and the environment
    // with its registered classes has to exist before the constructor's body creates objects. They
    // are destroyed in reverse, after the destructor's body has run.
    FakeClock m_Clock{10.0};
    FakeMachineClock m_MachineClock{m_Clock};
    ObjectModelEnvironment m_Environment{&RegisterClasses};
    LogCapture m_Log;
    TimeManager* m_Time = nullptr;
    NetworkManager* m_Server = nullptr;
    std::vector<NetworkManager*> m_Clients;
    std::vector<std::pair<NetworkManager*, NetworkView*>> m_ClientViews;
    std::map<NetworkManager*, std::vector<ReceivedState>> m_Received;
};

// A server behind a raw kit peer standing in for the relay proxy, with one client (10.0.0.5:4321)
// registered through it.
class RelayedStateTest : public NetworkViewStateTest
{
public:
    // Runs after the base constructor, so the server is already up when it is pointed at the
    // proxy. The connection must be complete before the registration message can be relayed
    // through it.
    void SetUp() override
    {
        ASSERT_EQ(m_Proxy.Startup(2, 0), NetKit::kStarted);
        m_Server->SetProxyAddress(m_Proxy.GetInternalID());
        m_Server->SetUseProxy(true);
        ASSERT_TRUE(m_Server->GetPeer().Connect("127.0.0.1", m_Proxy.GetInternalID().port, "", 10, 200));
        ASSERT_TRUE(Pump([&] { return m_Proxy.GetConnectionCount() == 1; }));
        ASSERT_TRUE(Relay({131, 0, 0, 0, 3, 0, 0, 0, 1}));
        // The server now counts a player although its one connection is the proxy.
        ASSERT_TRUE(Pump([&] { return m_Server->GetPlayers().size() == 1; }));
    }

    // The message as the proxy passes it on from the client.
    bool Relay(const std::vector<uint8_t>& message)
    {
        std::vector<uint8_t> packet{135, 0xF5, 0xFF, 0xFF, 0xFA, 0x10, 0xE1};
        packet.insert(packet.end(), message.begin(), message.end());
        return m_Proxy.Send(packet.data(), packet.size(), NetKit::kHighPriority, NetKit::kReliableOrdered, 0,
                            m_Server->GetPeer().GetInternalID(), false);
    }

    // A member of the derived class, so it is destroyed before the base destructor disconnects the
    // server.
    NetKit::Peer m_Proxy;
};

TEST_F(RelayedStateTest, StateForARelayedPlayerGoesToTheProxyNamingThePlayer)
{
    NetKit::Peer& proxy = m_Proxy;
    NetworkView& view = AddView(*m_Server, "Relayed", 1);
    // The broadcast leaves out the given address; an empty one matches no player, so the relayed
    // player is included.
    view.SendState({}, true);
    std::unique_ptr<NetKit::Packet> state;
    ASSERT_TRUE(Pump([&] {
        // The relay prefix takes bytes 0 to 6, the stamp 7 to 15, and the state's identifier is at
        // 16, hence the demand for more than 16 bytes.
        while (auto packet = proxy.Receive())
            if (packet->bytes.size() > 16 && packet->bytes[0] == kNetProxyRelayTo && packet->bytes[7] == NetKit::kIDTimestamp)
                state = std::move(packet);
        return state != nullptr;
    }));
    // 134, the player's address 10.0.0.5:4321 inverted, then the whole state message.
    EXPECT_EQ(std::vector<uint8_t>(state->bytes.begin(), state->bytes.begin() + 7),
              (std::vector<uint8_t>{134, 0xF5, 0xFF, 0xFF, 0xFA, 0x10, 0xE1}));
    EXPECT_EQ(state->bytes[16], kNetStateInitial);
}

TEST_F(RelayedStateTest, StateRelayedFromAClientBehindTheProxyIsReceivedAsThatClients)
{
    NetworkView& onServer = AddView(*m_Server, "Target", 1);
    // The client's state of the same view, packed as its peer would.
    Kolvi::GameObject& source = CreateGameObject("Source", {"Transform", "NetworkView"});
    NetworkView& sourceView = *source.QueryComponent<NetworkView>();
    sourceView.SetObserved(source.QueryComponent<Transform>());
    sourceView.SetViewID(kStateViewID);
    source.QueryComponent<Transform>()->SetLocalPosition(Vector3f(3, 4, 5));
    sourceView.SetStateSynchronization(1);
    NetKit::BitStream state;
    dynamic_array<uint8_t> sentState(kMemNetwork);
    // With an empty previous state there is nothing to take a delta against, so the message holds
    // the complete transform.
    sourceView.PackState(state, &sentState, {}, kNetStateInitial);
    // Only the server's view of that identifier is in its lists.
    m_Server->RemoveView(sourceView);
    ASSERT_TRUE(Relay(state.GetData()));
    ASSERT_TRUE(Pump([&] {
        return onServer.GetGameObject().QueryComponent<Transform>()->GetLocalPosition() == Vector3f(3, 4, 5);
    }));
}

TEST_F(NetworkViewStateTest, AClientThroughTheProxySendsItsStateBehindTheProxysPrefix)
{
    NetKit::Peer proxy;
    ASSERT_EQ(proxy.Startup(2, 0), NetKit::kStarted);
    NetworkManager* client = CreateObject<NetworkManager>(kMemBaseObject);
    // Being in this list gets the client pumped by Frame and disconnected by the destructor.
    m_Clients.push_back(client);
    client->SetUseProxy(true);
    client->SetProxyAddress(proxy.GetInternalID());
    // The port named here is the server's, as a caller would give it. The wait that follows shows
    // that the connection reaches the proxy instead.
    ASSERT_EQ(client->Connect("127.0.0.1", 5555, ""), 0);
    ASSERT_TRUE(Pump([&] { return proxy.GetConnectionCount() == 1; }));
    // The server's init as the proxy passes it on: player 5, one batch of 50.
    const std::vector<uint8_t> serverInit{129, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 50, 0, 0, 0, 1, 0, 0, 0, 1};
    ASSERT_TRUE(proxy.Send(serverInit.data(), serverInit.size(), NetKit::kHighPriority, NetKit::kReliableOrdered, 0,
                           client->GetPeer().GetInternalID(), false));
    ASSERT_TRUE(Pump([&] { return client->GetPeerType() == NetworkManager::kClient; }));
    NetworkView& view = AddView(*client, "Own", 1);
    // AddView left the server in the slot, so the client is put back for the send and the server
    // again before the frames run.
    SetManagerAt(kNetworkManagerSlot, client);
    view.SendState(client->GetServerAddress(), false);
    SetManagerAt(kNetworkManagerSlot, m_Server);
    std::unique_ptr<NetKit::Packet> state;
    ASSERT_TRUE(Pump([&] {
        while (auto packet = proxy.Receive())
            if (packet->bytes.size() > 10 && packet->bytes[0] == kNetProxyToServer)
                state = std::move(packet);
        return state != nullptr;
    }));
    EXPECT_EQ(state->bytes[1], NetKit::kIDTimestamp);
    // Towards the server the prefix is a single byte, so the stamp starts at 1 and the identifier
    // is at 1 + 9 = 10.
    EXPECT_EQ(state->bytes[10], kNetStateInitial);
}

TEST_F(NetworkViewStateTest, AViewThatIsNotSynchronisedIsNeverSent)
{
    NetworkView& view = AddView(*m_Server, "OnServer", NetworkView::kSynchronizationOff);
    NetworkManager& a = ConnectClient();
    for (int i = 0; i < 5; ++i)
    {
        // The transform moves before each interval, so the silence comes from the mode and not
        // from a lack of changes.
        view.GetGameObject().QueryComponent<Transform>()->SetLocalPosition(Vector3f(float(i), 0, 0));
        SendInterval();
    }
    EXPECT_TRUE(m_Received[&a].empty());
}

TEST_F(NetworkViewStateTest, ReliableDeltaOfAStillTransformSendsOnlyTheInitialStateAndANewPlayerGetsItsOwn)
{
    NetworkView& onServer = AddView(*m_Server, "OnServer", NetworkView::kReliableDeltaCompressed);
    onServer.GetGameObject().QueryComponent<Transform>()->SetLocalPosition(Vector3f(3, 4, 5));
    NetworkView* onAPointer = nullptr;
    NetworkManager& a = ConnectClient(&onAPointer, NetworkView::kReliableDeltaCompressed);
    NetworkView& onA = *onAPointer;
    // The first interval can carry the initial state; the later ones find the transform equal to
    // what was sent and add nothing.
    for (int i = 0; i < 5; ++i)
        SendInterval();

    ASSERT_TRUE(Pump([&] { return Count(a, kNetStateInitial) == 1; }));
    EXPECT_EQ(Count(a, kNetStateUpdate), 0u) << "nothing changed after the initial state";
    EXPECT_TRUE(onA.HasReceivedInitialState());
    EXPECT_EQ(onA.GetGameObject().QueryComponent<Transform>()->GetLocalPosition(), Vector3f(3, 4, 5));

    NetworkView* onBPointer = nullptr;
    NetworkManager& b = ConnectClient(&onBPointer, NetworkView::kReliableDeltaCompressed);
    NetworkView& onB = *onBPointer;
    SendInterval();
    ASSERT_TRUE(Pump([&] { return Count(b, kNetStateInitial) == 1; }));
    EXPECT_EQ(onB.GetGameObject().QueryComponent<Transform>()->GetLocalPosition(), Vector3f(3, 4, 5))
        << "a complete state";
    EXPECT_EQ(onB.GetGameObject().QueryComponent<Transform>()->GetLocalScale(), Vector3f(1, 1, 1));
    // Whether the initial state has gone is kept per player slot, so the second player's arrival
    // does not send it to the first one again.
    EXPECT_EQ(Count(a, kNetStateInitial), 1u);
    EXPECT_EQ(Count(a, kNetStateUpdate), 0u);
}

TEST_F(NetworkViewStateTest, AMovingTransformArrivesWithinATenthAfterOneSendInterval)
{
    NetworkView& onServer = AddView(*m_Server, "OnServer", NetworkView::kReliableDeltaCompressed);
    Transform& moving = *onServer.GetGameObject().QueryComponent<Transform>();
    NetworkView* onAPointer = nullptr;
    NetworkManager& a = ConnectClient(&onAPointer, NetworkView::kReliableDeltaCompressed);
    NetworkView& onA = *onAPointer;
    Transform& copy = *onA.GetGameObject().QueryComponent<Transform>();
    SendInterval();
    // The initial state has to be in before the first move, or that move could travel inside it
    // and the count of updates would come out at nine.
    ASSERT_TRUE(Pump([&] { return onA.HasReceivedInitialState(); }));
    for (int step = 1; step <= 10; ++step)
    {
        // Each step moves the transform by about 0.56 (0.25 in x and 0.5 in z), well over the 0.1
        // allowed, so a step whose update went missing would fail.
        moving.SetLocalPosition(Vector3f(0.25f * float(step), 0, -0.5f * float(step)));
        SendInterval();
        ASSERT_TRUE(Pump([&] { return Magnitude(copy.GetLocalPosition() - moving.GetLocalPosition()) < 0.1f; }))
            << "step " << step;
    }
    EXPECT_EQ(Count(a, kNetStateUpdate), 10u) << "one update per interval that moved";
}

TEST_F(NetworkViewStateTest, UnreliableModeSendsTheFullStateEveryInterval)
{
    NetworkView& onServer = AddView(*m_Server, "OnServer", NetworkView::kUnreliable);
    NetworkView* onAPointer = nullptr;
    NetworkManager& a = ConnectClient(&onAPointer, NetworkView::kUnreliable);
    NetworkView& onA = *onAPointer;
    for (int i = 0; i < 6; ++i)
        SendInterval();
    // Six intervals give one initial state and up to five updates; asking for four leaves room for
    // one that is lost, as this mode permits.
    ASSERT_TRUE(Pump([&] { return Count(a, kNetStateUpdate) >= 4; }));
    ASSERT_EQ(Count(a, kNetStateInitial), 1u);
    const size_t initialSize = m_Received[&a][0].size;
    for (const ReceivedState& state : m_Received[&a])
        EXPECT_EQ(state.size, initialSize) << "full states, no change bits, even when still";
    onServer.GetGameObject().QueryComponent<Transform>()->SetLocalPosition(Vector3f(7, 0, 0));
    SendInterval();
    ASSERT_TRUE(Pump([&] { return onA.GetGameObject().QueryComponent<Transform>()->GetLocalPosition().x == 7; }));
}

TEST_F(NetworkViewStateTest, APlayerOutOfScopeGetsNothingUntilBackAndThenTheInitialStateFirst)
{
    // Synchronised only once the player is out of its scope.
    NetworkView& onServer = AddView(*m_Server, "OnServer", NetworkView::kSynchronizationOff);
    NetworkView* copy = nullptr;
    NetworkManager& a = ConnectClient(&copy, NetworkView::kReliableDeltaCompressed);
    const int32_t slot = m_Server->GetPlayers()[0].scopeSlot;
    // The view was off while the client connected, so no initial state could go out before the
    // scope was taken away.
    onServer.SetScope(slot, false);
    // Added anew because the mode changes from off to synchronised, and with it the flag that
    // AddView is given.
    m_Server->RemoveView(onServer);
    onServer.SetStateSynchronization(NetworkView::kReliableDeltaCompressed);
    m_Server->AddView(onServer, true);
    Transform& moving = *onServer.GetGameObject().QueryComponent<Transform>();
    for (int i = 0; i < 4; ++i)
    {
        moving.SetLocalPosition(Vector3f(float(i), 1, 0));
        SendInterval();
    }
    EXPECT_TRUE(m_Received[&a].empty());
    onServer.SetScope(slot, true);
    moving.SetLocalPosition(Vector3f(9, 1, 0));
    SendInterval();
    // The second move is needed: in delta mode a transform that stayed at 9 would send no update
    // after the initial state.
    moving.SetLocalPosition(Vector3f(10, 1, 0));
    SendInterval();
    ASSERT_TRUE(Pump([&] { return m_Received[&a].size() >= 2; }));
    EXPECT_EQ(m_Received[&a][0].identifier, kNetStateInitial);
    EXPECT_EQ(m_Received[&a][1].identifier, kNetStateUpdate);
}

TEST_F(NetworkViewStateTest, AClientRefusesStateForItsOwnViewsFromStrangersAndBeforeTheInitialState)
{
    NetworkView* onAPointer = nullptr;
    NetworkManager& a = ConnectClient(&onAPointer, NetworkView::kReliableDeltaCompressed);
    NetworkView& onA = *onAPointer;
    Transform& transform = *onA.GetGameObject().QueryComponent<Transform>();
    a.SetDebugLevel(1);

    // Builds an unstamped state and hands it straight to the client, so that sender, identifier
    // and view can be chosen freely. Each of the ten values follows a set change bit: position (6,
    // 0, 0), rotation (0, 0, 0, 1) and scale (1, 1, 1). A position of 6 in x therefore shows that
    // a state was applied.
    auto stateFrom = [&](const NetKit::SystemAddress& sender, uint8_t identifier, const NetworkViewID& viewID) {
        NetKit::BitStream message;
        message.WriteBytes(&identifier, 1);
        viewID.Write(message);
        for (int i = 0; i < 10; ++i)
        {
            message.WriteBit(true);
            message.WriteFloat(i == 0 ? 6.0f : i >= 6 ? 1.0f : 0.0f);
        }
        NetKit::Packet packet;
        packet.systemAddress = sender;
        packet.bytes = message.GetData();
        a.HandlePacket(packet);
    };
    const NetKit::SystemAddress server = a.GetServerAddress();
    stateFrom(server, kNetStateUpdate, kStateViewID);
    EXPECT_EQ(m_Log.CountMessage("Received state update for view ID SceneID: 5 Level Prefix: 0 but no initial state "
                                 "has ever been sent. Ignoring message.\n"),
              1u);
    // The host is the server's but the port is not, so the sender matches no known player. The
    // identifier is the initial one, which rules out the missing initial state as the reason for
    // the refusal.
    stateFrom({0x7F000001u, 1}, kNetStateInitial, kStateViewID);
    EXPECT_EQ(m_Log.CountMessage("Received state update for view 'SceneID: 5 Level Prefix: 0' and ignored it because "
                                 "the channel 0 is disabled.\n"),
              1u) << "not from a player: the group test refuses first";
    EXPECT_EQ(transform.GetLocalPosition(), Vector3f(0, 0, 0));

    // A view this client owns.
    SetManagerAt(kNetworkManagerSlot, &a);
    // With the client in the slot, this allocated identifier makes the client itself the owner;
    // the assertion below checks that before the refusal is tested.
    onA.SetViewID({0, 10, 0});
    SetManagerAt(kNetworkManagerSlot, m_Server);
    ASSERT_NE(onA.GetOwnerAddress().address, 0u);
    stateFrom(server, kNetStateInitial, {0, 10, 0});
    EXPECT_EQ(m_Log.CountMessage("State update for an object this players owns has been received. Packet was ignored."),
              1u);
    EXPECT_EQ(transform.GetLocalPosition(), Vector3f(0, 0, 0));

    // A damaged state changes nothing and is reported.
    SetManagerAt(kNetworkManagerSlot, &a);
    // The scene identifier takes the ownership away again, so the damaged state is refused for its
    // content and not for its owner.
    onA.SetViewID(kStateViewID);
    SetManagerAt(kNetworkManagerSlot, m_Server);
    NetKit::BitStream cut;
    const uint8_t identifier = kNetStateInitial;
    cut.WriteBytes(&identifier, 1);
    kStateViewID.Write(cut);
    // One set change bit promises a value, but the message ends there: 8 + 16 + 1 = 25 bits fill
    // four bytes, and the 7 bits left over cannot hold a 32-bit float.
    cut.WriteBit(true);
    NetKit::Packet damaged;
    damaged.systemAddress = server;
    damaged.bytes = cut.GetData();
    a.HandlePacket(damaged);
    EXPECT_EQ(m_Log.CountMessage("Malformed state for view ID SceneID: 5 Level Prefix: 0"), 1u);
    EXPECT_EQ(transform.GetLocalPosition(), Vector3f(0, 0, 0));

    stateFrom(server, kNetStateInitial, kStateViewID);
    EXPECT_EQ(transform.GetLocalPosition(), Vector3f(6, 0, 0)) << "the same state from the server is taken";
}

} // namespace
