// Remote calls of script methods between managers of one process over loopback: invocation,
// relaying, the server's buffer for later players and its removal, and records that do not fit
// the method. The scripting bridge is stood in for by a table of "scripts" on test components.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "Host/NetKit/BitStream.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Network/NetStatePacker.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkScriptCalls.h"
#include "Runtime/Network/NetworkTestSupport.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Testing/LogCapture.h"
#include "Testing/NetPeer/NetPeerProcess.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Testing/TestComponents.h"

namespace {

using Type = RPCParameterType;

// A script method as the double's bridge knows it.
struct ScriptMethod
{
    std::vector<RPCParameter> parameters;
    // Cleared to get the kWithoutRPCAttribute answer from the look-up.
    bool hasRPCAttribute = true;
    // Makes InvokeRPCMethod report failure after it has recorded the run.
    bool throws = false;
};

// One run of a method as the double saw it. The arguments are copied out of the caller's span, so
// a test can look at them after the call is over.
struct Invocation
{
    std::string gameObject;
    std::string method;
    std::vector<RPCArgument> arguments;
};

// Every RecordingComponent is a script of class "Shooter" with the table's methods.
class TableScriptCalls : public NetworkScriptCalls
{
public:
    // A component of another class, such as the object's Transform, gets the untouched default
    // Lookup. For a script, a name missing from the table gives kNotFound, and a method without
    // the attribute gives kWithoutRPCAttribute.
    Lookup FindRPCMethod(Kolvi::Component& component, std::string_view name) override
    {
        Lookup lookup;
        if (!dynamic_cast<RecordingComponent*>(&component))
            return lookup;
        lookup.className = "Shooter";
        auto found = methods.find(std::string(name));
        if (found == methods.end())
        {
            lookup.result = kNotFound;
            return lookup;
        }
        lookup.result = found->second.hasRPCAttribute ? kFound : kWithoutRPCAttribute;
        // The address of the map's entry serves as the method handle. Entries of a std::map stay
        // where they are when others are added, so the handle remains usable.
        lookup.method = &found->second;
        lookup.parameters = found->second.parameters;
        return lookup;
    }
    // Answers from the same table under a fixed name, so a test has to add an entry of that name
    // for it to be found.
    Lookup FindNetworkInstantiateMethod(Kolvi::Component& component) override
    {
        return FindRPCMethod(component, "OnNetworkInstantiate");
    }
    bool InvokeRPCMethod(Kolvi::Component& component, const void* method,
                         std::span<const RPCArgument> arguments) override
    {
        // The handle carries no name, so the table is searched for the entry at that address to
        // record what was called.
        const auto* script = static_cast<const ScriptMethod*>(method);
        for (const auto& [name, entry] : methods)
            if (&entry == script)
                invocations.push_back({component.GetGameObject().GetName(), name, {arguments.begin(), arguments.end()}});
        // The run is already in the list at this point, so a method that throws counts as an
        // invocation too.
        return !script->throws;
    }
    bool SerializeNetworkView(Kolvi::Component& component, NetStatePacker& packer,
                              const NetworkMessageInfoRecord&) override
    {
        if (!dynamic_cast<RecordingComponent*>(&component))
            return false;
        packer.SerializeInt(scriptState);
        return true;
    }

    // Filled by the tests: method name to signature and behaviour. It is shared by the scripts of
    // all managers in the process.
    std::map<std::string, ScriptMethod> methods;
    // Runs in the order they happened, on whichever manager. The game object's name tells them
    // apart, which is why each manager's object is named differently.
    std::vector<Invocation> invocations;
    int32_t scriptState = 0;
};

// The same identifier is used for the object of each manager, so one record finds a view on the
// server and on each client.
constexpr NetworkViewID kViewID{0, 7, NetworkViewID::kSceneKind};

// A record: the view identifier, the mode, then what `write` adds.
NetKit::BitStream Record(uint32_t mode, const std::function<void(NetKit::BitStream&)>& write = {})
{
    // Follows the order in which ReceiveRPC reads. The three mode bits leave the stream off a byte
    // boundary, so whatever write adds is not byte-aligned from there on.
    NetKit::BitStream record;
    kViewID.Write(record);
    record.WriteBitsRightAligned(mode, 3);
    if (write)
        write(record);
    return record;
}

// Runs a server and its clients in one process and one thread. Nothing moves between them unless
// PumpUntil is called, so a test sends, pumps until the effect shows, and then checks.
class NetworkRPCTest : public ::testing::Test
{
public:
    NetworkRPCTest()
    {
        m_Server = CreateObject<NetworkManager>(kMemBaseObject);
        SetManagerAt(kNetworkManagerSlot, m_Server);
        SetNetworkScriptCalls(&m_Scripts);
        // Only the integer is carried in the record. The message info is filled in from the call
        // itself, so a record for Hit holds 32 bits of parameters.
        m_Scripts.methods["Hit"] = {{{Type::kInt}, {Type::kMessageInfo}}};
        // Stays below level 2, from which ReceiveRPC and RelayRPC log each call.
        m_Server->SetDebugLevel(1);
    }
    ~NetworkRPCTest() override
    {
        // The bridge is a member of this fixture, so the global pointer to it is cleared before
        // the disconnects and before the member goes.
        SetNetworkScriptCalls(nullptr);
        for (NetworkManager* manager : m_Managers)
            manager->Disconnect(0, true);
        m_Server->Disconnect(0, true);
        // The slot is emptied before the objects are destroyed, so that it does not point at a
        // dead manager.
        SetManagerAt(kNetworkManagerSlot, nullptr);
        DestroyAllLiveObjects();
    }

    // A game object with a view of kViewID and a script, in that manager's view list only.
    NetworkView& AddNetworkedObject(NetworkManager& manager, const char* name)
    {
        Kolvi::GameObject& object = CreateGameObject(name, {"Transform", "NetworkView", "RecordingComponent"});
        NetworkView& view = *object.QueryComponent<NetworkView>();
        view.SetViewID(kViewID);
        // Taken off the server's list whichever manager the object is for, then added to the
        // wanted one. With kViewID shared by all objects, a view left on the server would compete
        // with the server's own.
        m_Server->RemoveView(view);
        manager.AddView(view, true);
        return view;
    }

    void StartServer()
    {
        ASSERT_TRUE(m_Server->InitializeServer(4, 0));
        // The port is read back from the running peer, as port 0 was asked for and the clients
        // need the real one.
        m_Port = m_Server->GetPeer().GetInternalID().port;
        m_Server->RegisterRPCName("Hit");
        AddNetworkedObject(*m_Server, "OnServer");
    }

    // The method name and the object are in place before connecting. Buffered calls arrive as part
    // of joining, and a client without the name or the view could not run them.
    NetworkManager& ConnectClient(const char* objectName)
    {
        NetworkManager* client = CreateObject<NetworkManager>(kMemBaseObject);
        m_Managers.push_back(client);
        client->RegisterRPCName("Hit");
        AddNetworkedObject(*client, objectName);
        EXPECT_EQ(client->Connect("127.0.0.1", m_Port, ""), 0);
        // Connect only begins the connection; it completes while both sides are pumped. EXPECT is
        // used since googletest's ASSERT macros need a function returning void.
        EXPECT_TRUE(PumpUntil([&] { return client->GetPeerType() == NetworkManager::kClient; }));
        return *client;
    }

    // Pumps the server along with all clients. The list is put together on each call, so clients
    // connected since the last one are included.
    bool PumpUntil(const std::function<bool()>& condition, int timeoutMs = 5000)
    {
        std::vector<NetworkManager*> managers = m_Managers;
        managers.insert(managers.begin(), m_Server);
        return ::PumpUntil(managers, condition, timeoutMs);
    }

    size_t CountInvocations(const std::string& gameObject) const
    {
        size_t count = 0;
        for (const Invocation& invocation : m_Scripts.invocations)
            count += invocation.gameObject == gameObject;
        return count;
    }
    // Gives the first matching run, or null. It points into the growing list, so it holds only
    // until the next run is recorded.
    const Invocation* FindInvocation(const std::string& gameObject) const
    {
        for (const Invocation& invocation : m_Scripts.invocations)
            if (invocation.gameObject == gameObject)
                return &invocation;
        return nullptr;
    }

    // Hands the record straight to the peer, bypassing the manager's own sending. The test thus
    // controls each bit and the timestamp, and nothing runs on the sending side.
    static bool Send(NetworkManager& from, const NetKit::BitStream& record, uint64_t stamp)
    {
        return from.GetPeer().RPC("Hit", record.GetData().data(), uint32_t(record.GetWrittenBits()),
                                  NetKit::kHighPriority, NetKit::kReliableOrdered, 0, from.GetServerAddress(), false,
                                  stamp);
    }

    // Declared first, so it is set up before the other members and torn down after them.
    ObjectModelEnvironment m_Environment{&RegisterNetworkTestClasses};
    LogCapture m_Log;
    TableScriptCalls m_Scripts;
    NetworkManager* m_Server = nullptr;
    // The clients only; the server is kept apart in m_Server. The objects are freed by
    // DestroyAllLiveObjects, not through this list.
    std::vector<NetworkManager*> m_Managers;
    uint16_t m_Port = 0;
};

// Follows one call through the three ways it can take: run on the server, relayed at once to B,
// and replayed from the buffer to C, who joins later.
TEST_F(NetworkRPCTest, ABufferedCallToAllRunsOnTheServerReachesTheOthersAndLaterPlayers)
{
    StartServer();
    NetworkManager& a = ConnectClient("OnA");
    ConnectClient("OnB");
    const uint64_t sentAt = NetKit::GetTimeMS();
    ASSERT_TRUE(Send(a, Record(kRPCTargetAll | kRPCBufferBit, [](NetKit::BitStream& r) { r.WriteUInt32(42); }), sentAt));
    // Waits for both runs, as the server's own and B's need not happen in the same round of
    // pumping.
    ASSERT_TRUE(PumpUntil([&] { return CountInvocations("OnServer") == 1 && CountInvocations("OnB") == 1; }));
    EXPECT_EQ(CountInvocations("OnA"), 0u) << "not back to its sender";

    const Invocation& onServer = *FindInvocation("OnServer");
    ASSERT_EQ(onServer.arguments.size(), 2u);
    EXPECT_EQ(onServer.arguments[0].intValue, 42);
    EXPECT_EQ(onServer.arguments[1].info.sender, a.GetPlayerID());
    EXPECT_DOUBLE_EQ(onServer.arguments[1].info.timestamp, double(sentAt) / 1000.0);
    EXPECT_EQ(onServer.arguments[1].info.viewID, kViewID);
    const Invocation& onB = *FindInvocation("OnB");
    EXPECT_EQ(onB.arguments[0].intValue, 42);
    EXPECT_EQ(onB.arguments[1].info.sender, 0) << "relayed calls come from the server";
    EXPECT_DOUBLE_EQ(onB.arguments[1].info.timestamp, double(sentAt) / 1000.0) << "the sender's time goes along";

    // The entry names A as its sender although B was told the server: the buffer keeps the origin
    // so that calls can be removed by player.
    ASSERT_EQ(m_Server->GetRPCBuffer().size(), 1u);
    EXPECT_EQ(m_Server->GetRPCBuffer()[0].name, "Hit");
    EXPECT_EQ(m_Server->GetRPCBuffer()[0].sender, a.GetPlayerID());
    EXPECT_EQ(m_Server->GetRPCBuffer()[0].viewID, kViewID);
    EXPECT_EQ(m_Log.CountMessage("Added RPC 'Hit' to buffer."), 1u);

    // Taken after the original call and before C joins. A replay still carrying the old stamp
    // would normally lie below it.
    const uint64_t beforeJoin = NetKit::GetTimeMS();
    ConnectClient("OnC");
    ASSERT_TRUE(PumpUntil([&] { return CountInvocations("OnC") == 1; }));
    const Invocation& onC = *FindInvocation("OnC");
    EXPECT_EQ(onC.arguments[0].intValue, 42);
    EXPECT_GE(onC.arguments[1].info.timestamp, double(beforeJoin) / 1000.0) << "stamped when the buffer was sent";
    // The replay goes to the newcomer alone, so the earlier counts stay at one.
    EXPECT_EQ(CountInvocations("OnServer"), 1u);
    EXPECT_EQ(CountInvocations("OnB"), 1u);
}

// The same route with the sender in a process of its own, so the record crosses a real process
// boundary and the two sides share no state.
TEST_F(NetworkRPCTest, ABufferedCallFromAnotherProcessRunsHereAndReachesTheOthers)
{
    StartServer();
    NetPeerProcess sender(KOLVI_NETPEER, {"client"});
    ASSERT_FALSE(sender.WaitForLine("ready").empty());
    sender.Send("connect " + std::to_string(m_Port));
    // Waiting here fixes the order of joining: the other process becomes player 1 before B
    // connects, and the sender check below relies on that.
    ASSERT_TRUE(PumpUntil([&] { return m_Server->GetPlayers().size() == 1; }));
    ConnectClient("OnB");
    // The integer is written unsigned: -9 goes out as 0xFFFFFFF7 and must come back as -9.
    const NetKit::BitStream record =
        Record(kRPCTargetAll | kRPCBufferBit, [](NetKit::BitStream& r) { r.WriteUInt32(uint32_t(-9)); });
    std::string hex;
    for (uint8_t byte : record.GetData())
    {
        // Room for two hex digits and the terminator. The leading zero matters, since a byte 0x0a
        // must become "0a" for the pairs to stay aligned.
        char digits[3];
        std::snprintf(digits, sizeof(digits), "%02x", byte);
        hex += digits;
    }
    const uint64_t before = NetKit::GetTimeMS();
    // The bit count goes along because the hex text holds whole bytes, while the record ends
    // inside its last one.
    sender.Send("rpc Hit " + hex + " " + std::to_string(record.GetWrittenBits()));
    ASSERT_EQ(sender.WaitForLine("rpc "), "rpc 1");
    ASSERT_TRUE(PumpUntil([&] { return CountInvocations("OnServer") == 1 && CountInvocations("OnB") == 1; }));
    const Invocation& onServer = *FindInvocation("OnServer");
    EXPECT_EQ(onServer.arguments[0].intValue, -9);
    EXPECT_EQ(onServer.arguments[1].info.sender, 1) << "the other process's player";
    EXPECT_GE(onServer.arguments[1].info.timestamp, double(before) / 1000.0) << "the sender's kit clock";
    EXPECT_EQ(FindInvocation("OnB")->arguments[0].intValue, -9);
    ASSERT_EQ(m_Server->GetRPCBuffer().size(), 1u);
    ConnectClient("OnC");
    ASSERT_TRUE(PumpUntil([&] { return CountInvocations("OnC") == 1; }));
    sender.Send("quit");
    // Waits for the process to confirm before its handle goes out of scope.
    EXPECT_FALSE(sender.WaitForLine("bye").empty());
}

// A asks the server to hand a call to B. The relay bit and player index stand before the
// parameter, and B must receive the parameter without them.
TEST_F(NetworkRPCTest, ACallRelayedToOnePlayerGoesOnWithTheRelayBitClearedAndDoesNotRunOnTheServer)
{
    StartServer();
    NetworkManager& a = ConnectClient("OnA");
    NetworkManager& b = ConnectClient("OnB");
    const NetKit::BitStream record = Record(kRPCTargetPlayer, [&](NetKit::BitStream& r) {
        r.WriteBit(true);
        r.WriteUInt32(uint32_t(b.GetPlayerID()));
        r.WriteUInt32(7);
    });
    ASSERT_TRUE(Send(a, record, NetKit::GetTimeMS()));
    // B reading 7 shows that the index was removed: had it been left in, Hit would have received
    // B's player number as its integer.
    ASSERT_TRUE(PumpUntil([&] { return CountInvocations("OnB") == 1; }));
    EXPECT_EQ(FindInvocation("OnB")->arguments[0].intValue, 7);
    EXPECT_EQ(CountInvocations("OnServer"), 0u);
    EXPECT_EQ(CountInvocations("OnA"), 0u);
    // The relay path returns before RelayRPC, where buffering happens.
    EXPECT_TRUE(m_Server->GetRPCBuffer().empty());

    // A player that is not there: reported, nothing relayed.
    const NetKit::BitStream stray = Record(kRPCTargetPlayer, [](NetKit::BitStream& r) {
        r.WriteBit(true);
        r.WriteUInt32(99);
        r.WriteUInt32(1);
    });
    ASSERT_TRUE(Send(a, stray, NetKit::GetTimeMS()));
    ASSERT_TRUE(PumpUntil([&] {
        return m_Log.CountMessage("Couldn't relay RPC call 'Hit' because the player 99 is not connected") == 1;
    }));
}

// Uses a bare peer as the proxy, so the bytes the server sends can be compared one by one. Covered
// are a relayed call, a call to one player and the replay of the buffer.
TEST_F(NetworkRPCTest, CallsForRelayedPlayersGoToTheProxyBehindTheirAddresses)
{
    StartServer();
    NetKit::Peer proxy;
    ASSERT_TRUE(ConnectServerToRawProxy(*m_Server, proxy, {m_Server}));
    const NetKit::SystemAddress server = m_Server->GetPeer().GetInternalID();
    // What the proxy passes on to a relayed client: 134, its address, then the message.
    auto relayPrefix = [](const NetKit::SystemAddress& client) {
        // Seven bytes: the identifier, the inverted address and the port, both high byte first.
        // For 0x0A000005 and port 4321 the address bytes are F5 FF FF FA and the port bytes 10 E1.
        std::vector<uint8_t> prefix{kNetProxyRelayTo};
        for (int shift = 24; shift >= 0; shift -= 8)
            prefix.push_back(uint8_t(~client.address >> shift));
        prefix.push_back(uint8_t(client.port >> 8));
        prefix.push_back(uint8_t(client.port));
        return prefix;
    };
    std::vector<std::vector<uint8_t>> relayedCalls;
    // Empties the proxy's queue and keeps only relayed calls. Byte 7 is the first after the
    // prefix, and a kNetServerInit there is the answer to a join, not a call. The size is tested
    // first so that byte 7 exists.
    auto collectCalls = [&] {
        while (auto packet = proxy.Receive())
            if (packet->bytes.size() > 7 && packet->bytes[0] == kNetProxyRelayTo && packet->bytes[7] != kNetServerInit)
                relayedCalls.push_back(packet->bytes);
    };
    // A relayed client joins through the proxy: 135, its address, its 131.
    auto join = [&](const NetKit::SystemAddress& client) {
        std::vector<uint8_t> packet{kNetProxyRelayedFrom};
        const std::vector<uint8_t> address = relayPrefix(client);
        // Reuses the address bytes of the other prefix without its first byte, since the two
        // directions differ in the identifier alone.
        packet.insert(packet.end(), address.begin() + 1, address.end());
        packet.insert(packet.end(), {kNetClientInit, 0, 0, 0, 3, 0, 0, 0, 1});
        return proxy.Send(packet.data(), packet.size(), NetKit::kHighPriority, NetKit::kReliableOrdered, 0, server,
                          false);
    };
    const NetKit::SystemAddress relayedClient{0x0A000005u, 4321};
    ASSERT_TRUE(join(relayedClient));
    ASSERT_TRUE(PumpUntil([&] { return m_Server->GetPlayers().size() == 1; }));
    // Read while this is the only player, so index 0 of the list is certain to be the relayed
    // client.
    const int32_t relayedPlayer = m_Server->GetPlayers()[0].playerIndex;
    NetworkManager& a = ConnectClient("OnA");

    // To the others, buffered: the relayed player gets A's call, stamped with A's time.
    const uint64_t sentAt = NetKit::GetTimeMS();
    const NetKit::BitStream toOthers =
        Record(kRPCTargetOthers | kRPCBufferBit, [](NetKit::BitStream& r) { r.WriteUInt32(42); });
    ASSERT_TRUE(Send(a, toOthers, sentAt));
    ASSERT_TRUE(PumpUntil([&] {
        collectCalls();
        return !relayedCalls.empty();
    }));
    // The server must not alter the record: the mode bits and the sender's time are the same as
    // those A sent, only with the prefix in front.
    std::vector<uint8_t> expected = relayPrefix(relayedClient);
    const std::vector<uint8_t> call =
        NetKit::BuildRPCPacket("Hit", toOthers.GetData().data(), uint32_t(toOthers.GetWrittenBits()), sentAt);
    expected.insert(expected.end(), call.begin(), call.end());
    EXPECT_EQ(relayedCalls[0], expected);

    // To that player alone: passed on through the proxy with the relay bit cleared.
    const NetKit::BitStream toPlayer = Record(kRPCTargetPlayer, [&](NetKit::BitStream& r) {
        r.WriteBit(true);
        r.WriteUInt32(uint32_t(relayedPlayer));
        r.WriteUInt32(7);
    });
    ASSERT_TRUE(Send(a, toPlayer, sentAt));
    ASSERT_TRUE(PumpUntil([&] {
        collectCalls();
        // The first call stays in the list, so the new one is the second.
        return relayedCalls.size() == 2;
    }));
    // What must remain of A's record: the same header with a false relay bit, no player index,
    // then the 7.
    const NetKit::BitStream cleared = Record(kRPCTargetPlayer, [](NetKit::BitStream& r) {
        r.WriteBit(false);
        r.WriteUInt32(7);
    });
    const std::vector<uint8_t>& passedOn = relayedCalls[1];
    // Seven prefix bytes, one timestamp identifier and eight bytes of time make 16. The call
    // itself starts there.
    ASSERT_GT(passedOn.size(), 16u);
    EXPECT_EQ(std::vector<uint8_t>(passedOn.begin(), passedOn.begin() + 7), relayPrefix(relayedClient));
    EXPECT_EQ(passedOn[7], NetKit::kIDTimestamp) << "stamped with the server's time";
    // Built without a timestamp and compared from byte 16, because the server's exact sending time
    // is not known to the test.
    const std::vector<uint8_t> unstamped =
        NetKit::BuildRPCPacket("Hit", cleared.GetData().data(), uint32_t(cleared.GetWrittenBits()));
    EXPECT_EQ(std::vector<uint8_t>(passedOn.begin() + 16, passedOn.end()), unstamped);

    // A relayed client joining later gets the buffer through the proxy as well.
    relayedCalls.clear();
    const NetKit::SystemAddress lateClient{0x0A000006u, 4322};
    ASSERT_TRUE(join(lateClient));
    ASSERT_TRUE(PumpUntil([&] {
        collectCalls();
        return !relayedCalls.empty();
    }));
    const std::vector<uint8_t>& buffered = relayedCalls[0];
    ASSERT_GT(buffered.size(), 16u);
    EXPECT_EQ(std::vector<uint8_t>(buffered.begin(), buffered.begin() + 7), relayPrefix(lateClient));
    EXPECT_EQ(buffered[7], NetKit::kIDTimestamp);
    // The buffer holds the record as A sent it, with the target and buffer bits still set. The
    // call to a single player was not buffered and does not show up.
    const std::vector<uint8_t> bufferedCall =
        NetKit::BuildRPCPacket("Hit", toOthers.GetData().data(), uint32_t(toOthers.GetWrittenBits()));
    EXPECT_EQ(std::vector<uint8_t>(buffered.begin() + 16, buffered.end()), bufferedCall);
    EXPECT_EQ(CountInvocations("OnA"), 0u);
}

// Fills the buffer with the same four calls for each case, removes by one criterion, and compares
// the names that are left, in order.
TEST_F(NetworkRPCTest, RemovingBufferedCallsMatchesPlayerViewAndGroup)
{
    StartServer();
    NetworkManager& a = ConnectClient("OnA");
    const NetworkViewID other{0, 8, NetworkViewID::kSceneKind};
    const NetworkViewID unassigned;
    struct Case
    {
        // Not just a label: the loop below compares this text to decide whether call c is put in
        // group 35 or group 3.
        const char* what;
        int32_t player;
        NetworkViewID viewID;
        uint32_t mask;
        std::vector<std::string> left;
    };
    // Calls a and c come from player 1, b and d from player 2; d alone belongs to the other view,
    // and c alone is in group 3 or 35. Removing player 1 therefore leaves b and d, and removing
    // the other view leaves a, b and c.
    const Case cases[] = {
        {"everything", -1, unassigned, 0xFFFFFFFFu, {}},
        {"one player", 1, unassigned, 0xFFFFFFFFu, {"b", "d"}},
        {"one view", -1, other, 0xFFFFFFFFu, {"a", "b", "c"}},
        {"group 3 only", -1, unassigned, 1u << 3, {"a", "b", "d"}},
        {"group 35 is group 3", -1, unassigned, 1u << 3, {"a", "b", "d"}},
        {"no group", -1, unassigned, 0, {"a", "b", "c", "d"}},
    };
    for (const Case& c : cases)
    {
        // Clears what the previous case left behind, which relies on the wildcard removal that the
        // first case checks.
        m_Server->RemoveRPCs(-1, unassigned, 0xFFFFFFFFu);
        const NetKit::BitStream data = Record(kRPCTargetAll);
        m_Server->AddRPCToBuffer("a", 1, kViewID, 0, data);
        m_Server->AddRPCToBuffer("b", 2, kViewID, 1, data);
        // Group 35 falls on the bit of 35 % 32 = 3, so the mask 1 << 3 must remove it as well.
        m_Server->AddRPCToBuffer("c", 1, kViewID, std::string(c.what) == "group 35 is group 3" ? 35 : 3, data);
        m_Server->AddRPCToBuffer("d", 2, other, 0, data);
        m_Server->RemoveRPCs(c.player, c.viewID, c.mask);
        std::vector<std::string> left;
        for (const BufferedRPC& entry : m_Server->GetRPCBuffer())
            left.push_back(entry.name);
        EXPECT_EQ(left, c.left) << c.what;
    }

    // A client's removal goes to its server.
    m_Server->AddRPCToBuffer("a", 1, kViewID, 0, Record(kRPCTargetAll));
    ASSERT_FALSE(m_Server->GetRPCBuffer().empty());
    a.RemoveRPCs(-1, unassigned, 0xFFFFFFFFu);
    ASSERT_TRUE(PumpUntil([&] { return m_Server->GetRPCBuffer().empty(); }));
    // The client's own buffer is empty throughout, because RemoveRPCs on a client only sends a
    // message.
    EXPECT_TRUE(a.GetRPCBuffer().empty());
}

// The built-in destroy call must be relayed even though the server cannot find the view, since
// another player may still have it.
TEST_F(NetworkRPCTest, ADestroyForAnUnknownViewIsStillRelayedByTheServer)
{
    StartServer();
    NetworkManager& a = ConnectClient("OnA");
    NetworkManager& b = ConnectClient("OnB");
    NetKit::BitStream destroy;
    // The record is just the identifier, with no mode bits. No manager in the test has a view
    // numbered 77.
    NetworkViewID{0, 77, 0}.Write(destroy);
    ASSERT_TRUE(a.GetPeer().RPC(NetworkManager::kNetworkDestroyRPC, destroy.GetData().data(),
                                uint32_t(destroy.GetWrittenBits()), NetKit::kHighPriority, NetKit::kReliableOrdered, 0,
                                a.GetServerAddress(), false));
    const char* unknown =
        "Couldn't perform remote Network.Destroy because the network view 'AllocatedID: 77' could not be located.";
    // The server reports it, then the player it relayed the call to.
    ASSERT_TRUE(PumpUntil([&] { return m_Log.CountMessage(unknown) == 2; }));
    EXPECT_EQ(b.GetPeerType(), NetworkManager::kClient);
}

// Records that reach a single server from a player, handed to it as received packets.
class ReceivedRPCTest : public NetworkRPCTest
{
public:
    ReceivedRPCTest()
    {
        // The server role is set by hand without opening a connection. HandlePacket then runs a
        // record before it returns, so these tests need no pumping.
        m_Server->SetPeer(NetworkManager::kServer, 0, {});
        m_Server->RegisterRPCName("Hit");
        NetworkPlayerRecord player;
        player.playerIndex = 1;
        player.address = "127.0.0.1";
        player.port = 4000;
        // All groups except 5. The view starts outside that group, and the last test moves it
        // there to have calls refused.
        player.receiveMask = ~(1u << 5);
        m_Server->AddPlayer(player);
        m_View = &AddNetworkedObject(*m_Server, "OnServer");
    }
    // Another player on 127.0.0.1.
    void AddLocalPlayer(int32_t playerIndex, uint16_t port)
    {
        NetworkPlayerRecord player;
        player.playerIndex = playerIndex;
        player.address = "127.0.0.1";
        player.port = port;
        m_Server->AddPlayer(player);
    }
    void Receive(const std::string& name, const NetKit::BitStream& record)
    {
        NetKit::Packet packet;
        packet.systemAddress = {0x7F000001u, 4000};
        packet.bytes = NetKit::BuildRPCPacket(name, record.GetData().data(), uint32_t(record.GetWrittenBits()), 5000);
        m_Server->HandlePacket(packet);
    }
    NetworkView* m_View = nullptr;
};

TEST_F(ReceivedRPCTest, EveryKindOfParameterArrivesAsWritten)
{
    // Parameters are read in this order without any type marks in the record, so the writer below
    // must follow it exactly. The message info in the ninth place takes no bits from the record.
    m_Scripts.methods["All"] = {{{Type::kBool},
                                 {Type::kInt},
                                 {Type::kFloat},
                                 {Type::kString},
                                 {Type::kNetworkPlayer},
                                 {Type::kViewID},
                                 {Type::kVector3},
                                 {Type::kQuaternion},
                                 {Type::kMessageInfo},
                                 {Type::kArray, Type::kInt},
                                 {Type::kArray, Type::kByte}}};
    m_Server->RegisterRPCName("All");
    Receive("All", Record(kRPCTargetServer, [](NetKit::BitStream& r) {
        // Set to write here. The packer takes its values by reference, hence the named variables.
        NetStatePacker packer(r, false);
        bool flag = true;
        int32_t number = -5;
        float real = 2.5f;
        std::string text = "hello";
        int32_t player = 3;
        NetworkViewID viewID{0, 300, 0};
        Vector3f position(1, 2, 3);
        Quaternionf rotation(0, 0, 1, 0);
        packer.SerializeBool(flag);
        packer.SerializeInt(number);
        packer.SerializeFloat(real, 0);
        packer.SerializeString(text);
        packer.SerializeInt(player);
        packer.SerializeViewID(viewID);
        packer.SerializeVector3(position, 0);
        packer.SerializeQuaternion(rotation, 0);
        // An array is a 32-bit element count followed by the raw elements: here 2 and eight bytes,
        // then 3 and three bytes.
        r.WriteUInt32(2);
        const int32_t elements[] = {10, 20};
        r.WriteBytes(elements, sizeof(elements));
        r.WriteUInt32(3);
        r.WriteBytes("xyz", 3);
    }));
    ASSERT_EQ(m_Scripts.invocations.size(), 1u);
    const std::vector<RPCArgument>& a = m_Scripts.invocations[0].arguments;
    ASSERT_EQ(a.size(), 11u);
    EXPECT_TRUE(a[0].boolValue);
    EXPECT_EQ(a[1].intValue, -5);
    EXPECT_EQ(a[2].floatValue, 2.5f);
    EXPECT_EQ(a[3].stringValue, std::optional<std::string>("hello"));
    EXPECT_EQ(a[4].intValue, 3);
    EXPECT_EQ(a[5].viewID, (NetworkViewID{0, 300, 0}));
    EXPECT_EQ(a[6].vector3, Vector3f(1, 2, 3));
    EXPECT_EQ(a[7].quaternion.z, 1.0f);
    EXPECT_EQ(a[8].info.sender, 1);
    EXPECT_DOUBLE_EQ(a[8].info.timestamp, 5.0);
    // Checked with ASSERT because the copy below reads eight bytes, which must be there.
    ASSERT_EQ(a[9].count, 2);
    int32_t elements[2] = {};
    // The elements arrive as plain bytes, so they are copied into integers instead of being read
    // through a cast pointer.
    std::memcpy(elements, a[9].elements.data(), sizeof(elements));
    EXPECT_EQ(elements[1], 20);
    EXPECT_EQ(std::string(a[10].elements.begin(), a[10].elements.end()), "xyz");
}

// Each record names a known view and an existing method but cannot be unpacked into its
// parameters. Expected is one error for each and no run.
TEST_F(ReceivedRPCTest, RecordsThatDoNotFitTheMethodAreNotInvoked)
{
    m_Scripts.methods["Strings"] = {{{Type::kArray, Type::kString}}};
    m_Scripts.methods["Floats"] = {{{Type::kArray, Type::kFloat}}};
    m_Server->RegisterRPCName("Strings");
    m_Server->RegisterRPCName("Floats");
    const char* parameterError =
        "Failed to invoke arriving RPC method because the parameters didn't match the function declaration. '%s' of "
        "'Shooter'.";
    struct Case
    {
        const char* what;
        const char* method;
        NetKit::BitStream record;
    };
    const Case cases[] = {
        {"ends within the integer", "Hit", Record(kRPCTargetServer, [](NetKit::BitStream& r) { r.WriteBytes("\x01", 1); })},
        {"no parameters at all", "Hit", Record(kRPCTargetServer)},
        {"2^30 elements claimed", "Floats", Record(kRPCTargetServer, [](NetKit::BitStream& r) {
             // 2^30 floats of four bytes are 2^32 bytes, which is 0 in 32-bit arithmetic. A size
             // check done in 32 bits would let this count pass, though only one float follows.
             r.WriteUInt32(1u << 30);
             r.WriteFloat(1);
         })},
        {"a negative count", "Floats", Record(kRPCTargetServer, [](NetKit::BitStream& r) { r.WriteUInt32(0xFFFFFFFFu); })},
        {"an array of strings", "Strings", Record(kRPCTargetServer, [](NetKit::BitStream& r) { r.WriteUInt32(0); })},
    };
    for (const Case& c : cases)
    {
        Receive(c.method, c.record);
        EXPECT_EQ(m_Log.CountMessage(FormatString(parameterError, c.method)), 1u) << c.what;
        // Cleared for each case, as several share the same message and each must produce it once.
        m_Log.Clear();
    }
    EXPECT_TRUE(m_Scripts.invocations.empty());
}

// The record is read where the packet holds it; a script whose method throws leaves the next
// script the record from its start, not from where the first one stopped.
TEST_F(ReceivedRPCTest, EachScriptOfTheObjectReadsTheRecordFromItsStart)
{
    // The second true makes the method throw, which lets the search go on to the next script.
    m_Scripts.methods["Twice"] = {{{Type::kInt}, {Type::kFloat}, {Type::kString}}, true, true};
    m_Server->RegisterRPCName("Twice");
    Kolvi::GameObject& object = CreateGameObject("TwoScripts", {"Transform", "NetworkView", "RecordingComponent"});
    std::string error;
    // Adds a second script of the same class, so that both components know the method.
    ASSERT_NE(ProduceAndAttachComponent(object, RecordingComponent::kClassID, error), nullptr) << error;
    NetworkView& view = *object.QueryComponent<NetworkView>();
    // Different from kViewID, which belongs to the fixture's own object. For the same reason the
    // record is written by hand and not with Record.
    const NetworkViewID viewID{0, 8, NetworkViewID::kSceneKind};
    view.SetViewID(viewID);
    NetKit::BitStream record;
    viewID.Write(record);
    record.WriteBitsRightAligned(kRPCTargetServer, 3);
    NetStatePacker packer(record, false);
    int32_t number = 41;
    float real = -0.75f;
    std::string text = "again";
    packer.SerializeInt(number);
    packer.SerializeFloat(real, 0);
    packer.SerializeString(text);
    // Transform, NetworkView and the two scripts.
    ASSERT_EQ(object.GetComponentCount(), 4);
    Receive("Twice", record);
    // Without the return to the start, the second script would begin at the end of the record and
    // fail to unpack, leaving one run.
    ASSERT_EQ(m_Scripts.invocations.size(), 2u) << "the first script's method threw, so the second ran too";
    for (const Invocation& invocation : m_Scripts.invocations)
    {
        EXPECT_EQ(invocation.gameObject, "TwoScripts");
        ASSERT_EQ(invocation.arguments.size(), 3u);
        EXPECT_EQ(invocation.arguments[0].intValue, 41);
        EXPECT_EQ(invocation.arguments[1].floatValue, -0.75f);
        EXPECT_EQ(invocation.arguments[2].stringValue, std::optional<std::string>("again"));
    }
}

// The sender's record is looked up once a call and the answer kept until the player list
// changes: a call from a player who left is refused even when another record took its place
// in the list, and a player who joins at that address is named in the info.
TEST_F(ReceivedRPCTest, ACallFromAPlayerWhoLeftIsRefusedAndOneWhoJoinsInItsPlaceIsNamed)
{
    AddLocalPlayer(2, 4001);
    // Like Receive, but with a port of choice to pose as different players, and without a
    // timestamp.
    const auto from = [&](uint16_t port, uint32_t value) {
        const NetKit::BitStream record = Record(kRPCTargetServer, [&](NetKit::BitStream& r) { r.WriteUInt32(value); });
        NetKit::Packet packet;
        packet.systemAddress = {0x7F000001u, port};
        packet.bytes = NetKit::BuildRPCPacket("Hit", record.GetData().data(), uint32_t(record.GetWrittenBits()));
        m_Server->HandlePacket(packet);
    };
    const auto lastSender = [&] { return m_Scripts.invocations.back().arguments.at(1).info.sender; };
    const char* refused = "RPC Hit is ignored since the group of the network view is disabled.";

    from(4000, 1);
    ASSERT_EQ(m_Scripts.invocations.size(), 1u);
    EXPECT_EQ(lastSender(), 1);
    // The second call from the same address can be answered from the kept look-up and must name
    // the same player.
    from(4000, 2);
    ASSERT_EQ(m_Scripts.invocations.size(), 2u);
    EXPECT_EQ(lastSender(), 1);

    NetKit::Packet left;
    left.systemAddress = {0x7F000001u, 4000};
    // A disconnection notice makes the manager drop the player by its regular path, so the list's
    // version changes along with it.
    left.bytes = {uint8_t(NetKit::kIDDisconnectionNotification)};
    m_Server->HandlePacket(left);
    ASSERT_EQ(m_Server->GetPlayers().size(), 1u) << "the second player now holds the first place";
    // No player has this address now. The null record fails the group check, so the refusal is
    // logged with the message about a disabled group.
    from(4000, 3);
    EXPECT_EQ(m_Scripts.invocations.size(), 2u);
    EXPECT_EQ(m_Log.CountMessage(refused), 1u);

    from(4001, 4);
    ASSERT_EQ(m_Scripts.invocations.size(), 3u);
    EXPECT_EQ(lastSender(), 2);

    // The address is in use again but under index 3; an answer kept from before would give player
    // 1 or none.
    AddLocalPlayer(3, 4000);
    from(4000, 5);
    ASSERT_EQ(m_Scripts.invocations.size(), 4u);
    EXPECT_EQ(lastSender(), 3);
    EXPECT_EQ(m_Scripts.invocations.back().arguments.at(0).intValue, 5);
    // Still the single refusal from the time when the address had no player.
    EXPECT_EQ(m_Log.CountMessage(refused), 1u);
}

// The kept answer is checked against the list before use: a list shortened without its version
// bump is looked up again, not read past its end.
TEST_F(ReceivedRPCTest, AKeptSenderPastTheListsEndIsLookedUpAgain)
{
    AddLocalPlayer(2, 4001);
    const NetKit::SystemAddress secondAddress{0x7F000001u, 4001};
    // This look-up is what fills the kept answer, pointing at the second place of the list.
    ASSERT_EQ(m_Server->GetPlayerIDFromAddress(secondAddress), 2);
    // The bad state no path of the manager makes: the list's last record gone, the version kept.
    auto& players = const_cast<std::vector<NetworkPlayerRecord>&>(m_Server->GetPlayers());
    // The list itself is not a const object, so writing through the cast is well defined. Index 1
    // now lies past the end of a list of one.
    players.pop_back();
    EXPECT_EQ(m_Server->GetPlayerIDFromAddress(secondAddress), -1);
    // The remaining player is still found, so the failed look-up has not upset later ones.
    EXPECT_EQ(m_Server->GetPlayerIDFromAddress({0x7F000001u, 4000}), 1);
}

// Walks through the ways a call can fail before a method runs, checking the message for each.
TEST_F(ReceivedRPCTest, MissingViewsMethodsAndAttributesAreReported)
{
    m_Scripts.methods["Plain"] = {{}, false};
    // The names are registered with the peer so that the packets reach ReceiveRPC; whether a
    // script has the method is decided later.
    m_Server->RegisterRPCName("Plain");
    m_Server->RegisterRPCName("Nowhere");
    m_Server->RegisterRPCName("Damaged");

    Receive("Plain", Record(kRPCTargetServer));
    EXPECT_EQ(m_Log.CountMessage("RPC call failed because the function 'Plain' in 'Shooter' does not have the RPC "
                                 "attribute. You need to add the RPC attribute in front of the function declaration"),
              1u);
    // The table has no such method, so all components answer that they lack it and the closing
    // error is logged.
    Receive("Nowhere", Record(kRPCTargetServer));
    EXPECT_EQ(m_Log.CountMessage("RPC call failed because the function 'Nowhere' does not exist in any script "
                                 "attached to'OnServer'"),
              1u);
    NetKit::BitStream elsewhere;
    NetworkViewID{0, 9, NetworkViewID::kSceneKind}.Write(elsewhere);
    elsewhere.WriteBitsRightAligned(kRPCTargetServer, 3);
    Receive("Hit", elsewhere);
    EXPECT_EQ(m_Log.CountMessage("Could't invoke RPC function 'Hit' because the networkView 'SceneID: 9 Level "
                                 "Prefix: 0' doesn't exist"),
              1u);
    // A relay asked by a peer that is not a player goes nowhere.
    NetKit::Packet stray;
    // No player was added with this port.
    stray.systemAddress = {0x7F000001u, 4999};
    const NetKit::BitStream relay = Record(kRPCTargetPlayer, [](NetKit::BitStream& r) {
        r.WriteBit(true);
        r.WriteUInt32(1);
    });
    stray.bytes = NetKit::BuildRPCPacket("Hit", relay.GetData().data(), uint32_t(relay.GetWrittenBits()));
    m_Server->HandlePacket(stray);
    EXPECT_EQ(m_Log.CountMessage("RPC 'Hit' from 127.0.0.1|4999 is not relayed: the sender is not a player"), 1u);
    // The refusal comes before RelayToPlayer is reached, so its error must not appear.
    EXPECT_EQ(m_Log.CountMessage("Couldn't relay RPC call 'Hit'"), 0u);
    // The same record from a real player passes that check and reaches the send.
    Receive("Hit", relay);
    EXPECT_EQ(m_Log.CountMessage("Couldn't relay RPC call 'Hit'"), 1u) << "a player's is tried (this peer is idle)";

    NetKit::BitStream damaged;
    // A single bit is too short for the view identifier, so reading stops at the header.
    damaged.WriteBit(true);
    Receive("Damaged", damaged);
    EXPECT_EQ(m_Log.CountMessage("Malformed RPC 'Damaged' from 127.0.0.1|4000"), 1u);

    EXPECT_TRUE(m_Scripts.invocations.empty());

    // A group the sender may not send in: nothing runs, nothing is buffered.
    m_View->SetGroup(5);
    Receive("Hit", Record(kRPCTargetAll | kRPCBufferBit, [](NetKit::BitStream& r) { r.WriteUInt32(1); }));
    EXPECT_EQ(m_Log.CountMessage("RPC Hit is ignored since the group of the network view is disabled."), 1u);
    // The refusal returns before RelayRPC and InvokeRPC, so the buffer bit has no effect either.
    EXPECT_TRUE(m_Scripts.invocations.empty());
    EXPECT_TRUE(m_Server->GetRPCBuffer().empty());
    // 37 % 32 = 5, the bit missing from the player's receive mask, so this group is refused just
    // like group 5.
    m_View->SetGroup(37);
    Receive("Hit", Record(kRPCTargetAll | kRPCBufferBit, [](NetKit::BitStream& r) { r.WriteUInt32(1); }));
    EXPECT_EQ(m_Log.CountMessage("RPC Hit is ignored since the group of the network view is disabled."), 2u)
        << "groups count modulo 32";
}

} // namespace
