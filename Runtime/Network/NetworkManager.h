#pragma once
// NetworkManager (class 149, the global manager of slot 13): one peer of the networking kit,
// idle, a server or a client, with its players, its view identifier batches and its views. The
// per-frame update takes the kit's packets and dispatches them: the kit's connection events, the
// hand-shake in which a client gets its player identifier and batches, the players' arrivals and
// departures, each reported to scripts by a message to every active game object. Every message
// is parsed with checked reads: a damaged one is reported and dropped and changes nothing.
// Main thread only; the kit's peer does its own work on its own thread.
#include <cstdarg>
#include <compare>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Host/NetKit/BitStream.h"
#include "Host/NetKit/Peer.h"

#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Network/NetworkScriptCalls.h"
#include "Runtime/Network/NetworkViewID.h"
#include "Runtime/Network/Ping.h"

class ClassRegistry;
class ConnectionTester;
class NetworkView;
namespace Kolvi {
class GameObject;
}

// A 16-byte asset identifier, ordered word by word from the first.
struct AssetGUID
{
    uint32_t data[4] = {};

    friend auto operator<=>(const AssetGUID&, const AssetGUID&) = default;
    static const char* GetTypeString() { return "GUID"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(data[0], "data[0]");
        transfer.Transfer(data[1], "data[1]");
        transfer.Transfer(data[2], "data[2]");
        transfer.Transfer(data[3], "data[3]");
    }
};

// The engine's own messages, the first byte of a kit packet.
enum NetworkMessageID : uint8_t
{
    kNetStateUpdate = 127,
    kNetStateInitial = 128,
    kNetServerInit = 129,
    kNetRemoveRPCs = 130,
    kNetClientInit = 131,
    kNetProxyClientInit = 132,
    kNetProxyToServer = 133,
    kNetProxyRelayTo = 134,
    kNetProxyRelayedFrom = 135,
    kNetProxyServerInit = 136,
};

// The proxy's framing of a message for a relayed player: 134, then the final receiver's address
// (inverted IPv4 address, port); the message follows.
void WriteProxyRelayTo(NetKit::BitStream& message, const NetKit::SystemAddress& finalReceiver);

// A connected player: index, system address and the transport's unique identifier text, the
// scope slot it holds in every view and its message masks.
struct NetworkPlayerRecord
{
    int32_t playerIndex = -1;
    std::string address;
    uint16_t port = 0;
    std::string guid;
    int32_t scopeSlot = 0;
    uint32_t receiveMask = 0xFFFFFFFFu;
    uint32_t sendMask = 0xFFFFFFFFu;
    bool relayed = false;
    bool disconnected = false;

    NetKit::SystemAddress GetSystemAddress() const;
    // The port first: most records differ there, and the address text is parsed only when it matches.
    bool HasAddress(const NetKit::SystemAddress& other) const { return port == other.port && GetSystemAddress() == other; }

    // The last parse of the address text: a record looked up on every arriving call parses it
    // once. Main thread, as the records are.
    mutable std::string parsedText{};
    mutable uint32_t parsedAddress = 0;
    mutable bool parsed = false;
};

// A remote call the server keeps for players that join later, in arrival order.
struct BufferedRPC
{
    std::string name;
    NetworkViewID viewID;
    int32_t sender = -1;
    int32_t group = 0;
    // A copy of the whole received record.
    NetKit::BitStream data;
};

// The target of a remote call record: its mode's low two bits; bit 2 asks the server to buffer.
enum RPCTarget : int32_t
{
    kRPCTargetServer = 0,
    kRPCTargetOthers = 1,
    kRPCTargetAll = 2,
    kRPCTargetPlayer = 3,
};
constexpr int32_t kRPCBufferBit = 4;

// The transport's own addresses; the local port only counts while it runs.
struct NetworkTransportState
{
    bool running = false;
    std::string externalAddress = "0.0.0.0";
    uint16_t externalPort = 0;
    uint16_t localPort = 0;
    std::string guid = "0";
};

// The batches of allocated view identifiers and their owners.
class NetworkViewIDAllocator
{
public:
    void Reset(uint32_t batchSize, int32_t serverPlayer, int32_t ownPlayer);
    // The new batch's index.
    uint32_t AllocateBatch(int32_t owner);
    void AddOwnBatch(uint32_t batch);
    // The server's batch count handed out so far.
    size_t GetAllocatedBatchCount() const { return m_BatchOwners.size(); }
    uint32_t GetBatchSize() const { return m_BatchSize; }
    // Scene identifiers are the server's; an allocated one is its batch's owner on a server (-1 past
    // the batches handed out), on a client this peer's for its own batches, else the server's.
    int32_t FindOwner(const NetworkViewID& viewID) const;

private:
    std::vector<int32_t> m_BatchOwners;
    std::vector<uint32_t> m_OwnBatches;
    uint32_t m_BatchSize = 50;
    int32_t m_OwnPlayer = -1;
    int32_t m_ServerPlayer = 0;
};

class NetworkManager : public GlobalGameManager
{
    KV_DECLARE_OBJECT_CLASS(NetworkManager, GlobalGameManager)
    KV_DECLARE_OBJECT_TRANSFER
public:
    enum PeerType : int32_t
    {
        kDisconnected = 0,
        kServer = 1,
        kClient = 2,
    };
    // The player index that stands for the server itself on a server.
    static constexpr int32_t kServerPlayerIndex = -2;

    static constexpr int32_t kBatchSize = 50;
    static constexpr int32_t kMinimumAllocatableViewIDs = 100;
    // The kit's connect: attempts and the interval between them.
    static constexpr uint32_t kConnectAttempts = 12;
    static constexpr uint32_t kConnectIntervalMs = 500;

    NetworkManager(MemoryLabel label, ObjectCreationMode mode);

    void Reset() override;
    void Cleanup() override;
    // Rebuilds the prefab-to-asset map; where two assets name one prefab the first GUID stays.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void NetworkFrameUpdate() override { NetworkUpdate(); }
    void WillQuit() override;

    int32_t GetDebugLevel() const { return m_DebugLevel; }
    void SetDebugLevel(int32_t level) { m_DebugLevel = level; }
    float GetSendRate() const { return m_Sendrate; }
    void SetSendRate(float rate) { m_Sendrate = rate; }
    // The prefabs that network instantiation names by asset.
    std::map<AssetGUID, PPtr<Kolvi::GameObject>>& GetAssetToPrefab() { return m_AssetToPrefab; }
    // The asset of a prefab by its instance identifier; null when no asset names it.
    const AssetGUID* FindAssetOfPrefab(int32_t prefabInstanceID) const;

    // Takes the kit's packets and dispatches each; then, with an active peer and players, sends
    // the views' state at the send rate.
    void NetworkUpdate();
    // One received packet, classified by its first byte (past a time stamp) and dispatched.
    void HandlePacket(const NetKit::Packet& packet);

    // A server on 127.0.0.1 for tests and tools (no script or game path starts one). False when
    // the kit cannot start.
    bool InitializeServer(uint16_t connections, uint16_t port, const std::string& password = "");
    // The client's connect: 0, or -3 when the kit refuses the attempt.
    int32_t Connect(const std::string& address, uint16_t port, const std::string& password);
    // Tells the peers and waits at most timeoutMs; the peer is idle afterwards.
    void Disconnect(uint32_t timeoutMs, bool resetParameters);
    NetKit::Peer& GetPeer() { return *m_Peer; }
    const std::vector<NetworkPlayerRecord>& GetPlayers() const { return m_Players; }
    // -1 for an address no player has.
    int32_t GetPlayerIDFromAddress(const NetKit::SystemAddress& address) const;
    const std::vector<bool>& GetUsedScopeSlots() const { return m_UsedScopeSlots; }
    uint32_t GetSendGroupMask() const { return m_SendGroupMask; }
    const NetKit::SystemAddress& GetServerAddress() const { return m_ServerAddress; }

    // The NAT facilitator (an outside server; address 0 until a setting or the master server
    // names one). A server keeps its connection to it: a lost one is made again.
    static constexpr uint16_t kDefaultFacilitatorPort = 50005;
    const NetKit::SystemAddress& GetFacilitatorAddress() const { return m_FacilitatorAddress; }
    const NetKit::SystemAddress& GetPreviousFacilitatorAddress() const { return m_PreviousFacilitatorAddress; }
    void SetFacilitatorAddress(const NetKit::SystemAddress& address) { m_FacilitatorAddress = address; }
    // The relay proxy (an outside server) a server reaches its clients through when no direct
    // path exists; the relay port is the one the proxy gave, 0 before.
    static constexpr uint16_t kDefaultProxyPort = 10746;
    void SetUseProxy(bool useProxy) { m_UseProxy = useProxy; }
    bool GetUseProxy() const { return m_UseProxy; }
    void SetProxyAddress(const NetKit::SystemAddress& address) { m_ProxyAddress = address; }
    void SetProxyPassword(const std::string& password) { m_ProxyPassword = password; }
    const NetKit::SystemAddress& GetProxyAddress() const { return m_ProxyAddress; }
    uint16_t GetRelayPort() const { return m_RelayPort; }

    // NAT punch-through as the caller set it up: the target's guid and, once asked for, a pending
    // connection that a pong completes or that is abandoned after 5 seconds of real time.
    static constexpr double kPendingNATConnectionSeconds = 5.0;
    void SetUseNAT(bool useNAT) { m_UseNAT = useNAT; }
    bool GetUseNAT() const { return m_UseNAT; }
    void SetNATTarget(NetKit::GlobalID target) { m_NATTarget = target; }
    void SetPendingNATConnection(bool pending);
    bool IsNATConnectionPending() const { return m_PendingNATConnection; }

    // The connection tester, while a test is wanted; its status is kept after it ends.
    void SetConnectionTester(std::unique_ptr<ConnectionTester> tester);
    ConnectionTester* GetConnectionTester() const { return m_ConnectionTester.get(); }
    int32_t GetConnectionTesterStatus() const { return m_ConnectionTesterStatus; }

    // Moves to another facilitator: closes the current connection, remembers the old address (its
    // coming disconnection is ignored) and connects to the new one when the old one was connected.
    void ChangeFacilitator(const NetKit::SystemAddress& address);
    // Seconds of real time of the last state send, -1 after a disconnect.
    double GetLastStateSendTime() const { return m_LastSendTime; }

    // Queues the ping with a reference of the queue's own; the frame update hands the front one
    // to the ping worker when it is idle. One ping runs at a time.
    void QueuePing(Ping& ping);
    size_t GetQueuedPingCount() const { return m_PingQueue.size(); }
    // The worker's sockets; the system's by default.
    void SetPingSocketFactory(PingSocketFactory factory) { m_PingSockets = std::move(factory); }

    // The logs of m_DebugLevel: errors from 0, information from 1, full detail from 2.
    void NetError(const char* format, ...) const __attribute__((format(printf, 2, 3)));
    void NetLog(const char* format, ...) const __attribute__((format(printf, 2, 3)));
    void NetLogFull(const char* format, ...) const __attribute__((format(printf, 2, 3)));

    PeerType GetPeerType() const { return m_PeerType; }
    // -1 while disconnected.
    int32_t GetPlayerID() const { return m_PlayerID; }
    // What the connection layer sets when the peer starts or joins.
    void SetPeer(PeerType type, int32_t ownPlayer, const NetworkPlayerRecord& self);
    void AddPlayer(const NetworkPlayerRecord& player)
    {
        m_Players.push_back(player);
        PlayersChanged();
    }
    void SetTransport(const NetworkTransportState& transport) { m_Transport = transport; }
    const NetworkTransportState& GetTransport() const { return m_Transport; }
    NetworkViewIDAllocator& GetViewIDAllocator() { return m_Allocator; }

    // The player's record (on a server, -2 is the server's own); null when there is none.
    const NetworkPlayerRecord* FindPlayer(int32_t playerIndex) const;
    // Empty, 0 and "0" for a player that is not in the list. A server using the proxy is seen
    // by its clients at the proxy: -2 answers the proxy's address, the relay port and the proxy
    // connection's identifier.
    std::string GetIPAddress(int32_t playerIndex) const;
    uint16_t GetPort(int32_t playerIndex) const;
    std::string GetGUID(int32_t playerIndex) const;
    // 0 while the transport is not running.
    uint16_t GetLocalPort() const { return m_Transport.running ? m_Transport.localPort : 0; }
    bool HasIncomingPassword() const { return !m_IncomingPassword.empty(); }

    int32_t GetOwner(const NetworkViewID& viewID) const { return m_Allocator.FindOwner(viewID); }
    bool IsMine(const NetworkViewID& viewID) const { return GetOwner(viewID) == m_PlayerID; }
    // The synchronised views first, then the others, in list order; logs "View ID %s not found
    // during lookup. Strange behaviour may occur" and answers null when none has the identifier.
    NetworkView* ViewIDToNetworkView(const NetworkViewID& viewID) const;

    // One above the largest scene identifier among the views (1 with none), as a scene identifier
    // of level prefix 0.
    NetworkViewID NextSceneViewID() const;
    // The view's identifier when it is a scene identifier other than 0 that no other view carries;
    // else, with the always-log "Fixing invalid scene view ID %s", NextSceneViewID.
    NetworkViewID ValidateSceneViewID(const NetworkView& view, const NetworkViewID& viewID) const;

    // Whether the address's player record lets the group (modulo 32) through in that direction;
    // false without a record.
    bool MayReceiveGroup(const NetKit::SystemAddress& address, int32_t group) const;
    static bool MayReceiveGroup(const NetworkPlayerRecord* player, int32_t group);
    bool MaySendGroup(const NetKit::SystemAddress& address, int32_t group) const;

    // Remote calls of script methods. A name is registered with the peer once; its arriving
    // records are read by ReceiveRPC.
    void RegisterRPCName(const std::string& name);
    // The server's relaying (targets 1 and 2) and buffering (bit 2) of an arriving call.
    void RelayRPC(const std::string& name, int32_t mode, const NetworkViewID& viewID, int32_t group,
                  uint64_t timestamp, const NetKit::SystemAddress& sender, const uint8_t* data, uint32_t bits);
    void RelayToOthers(const std::string& name, const NetKit::BitStream& data, NetKit::PacketPriority priority,
                       const NetKit::SystemAddress& sender, std::optional<uint64_t> timestamp, int32_t group);
    void RelayToPlayer(const std::string& name, const NetKit::BitStream& data, int32_t playerID);
    void AddRPCToBuffer(const std::string& name, int32_t playerID, const NetworkViewID& viewID, int32_t group,
                        const NetKit::BitStream& data);
    void SendBufferedRPCs(const NetworkPlayerRecord& player);
    // The kit's call to the player's address, or for a relayed player through the proxy behind
    // the relay prefix.
    bool SendRPCToPlayer(const std::string& name, const NetKit::BitStream& data, const NetworkPlayerRecord& player,
                         NetKit::PacketPriority priority, std::optional<uint64_t> timestamp);
    // player -1 and the unassigned identifier match every entry; a client asks its server.
    void RemoveRPCs(int32_t playerID, const NetworkViewID& viewID, uint32_t groupMask);
    const std::vector<BufferedRPC>& GetRPCBuffer() const { return m_RPCBuffer; }
    // Runs the call on the first script of the game object whose method of that name takes the
    // record's parameters (read from a copy of `parameters`); true when one ran.
    bool InvokeRPC(Kolvi::GameObject& gameObject, const std::string& name, const NetKit::BitStream& parameters,
                   const NetKit::SystemAddress& sender, const NetworkViewID& viewID, uint64_t timestamp,
                   const NetworkView& view);

    // The reserved calls of network instantiation and destruction.
    static constexpr const char* kNetworkInstantiateRPC = "__RPCNetworkInstantiate";
    static constexpr const char* kNetworkDestroyRPC = "__RPCNetworkDestroy";
    // Clones the record's prefab with its view identifiers; null when the record names none.
    Object* InstantiateFromRecord(const NetKit::BitStream& record, const NetKit::SystemAddress& sender,
                                  uint64_t timestamp);

    // A view enters the list of its kind while it is enabled and active.
    void AddView(NetworkView& view, bool synchronised);
    void RemoveView(NetworkView& view);

protected:
    ~NetworkManager() override;

private:
    void DispatchMessage(int32_t identifier, const NetKit::Packet& packet);
    void ConnectionAccepted(const NetKit::Packet& packet);
    // The client's init read from the stream (after its identifier, for a relayed client after the
    // proxy version); a relayed client is named by the proxy.
    void RegisterClient(const NetKit::Packet& packet, NetKit::BitStream& stream,
                        const NetKit::SystemAddress& relayedClient = {});
    void ReceiveRelayedMessage(const NetKit::Packet& packet);
    void ReceiveServerInit(const NetKit::Packet& packet);
    void ReceiveRemoveRPCs(const NetKit::Packet& packet);
    // 127 and 128: the state of a view from its owner or the server.
    void HandleStateMessage(const NetKit::Packet& packet, int32_t identifier);
    void RemovePlayer(const NetKit::SystemAddress& address);
    // The view identifier batches' calls: a client's request on the server, the answer on the client.
    void RequestViewIDBatch(const NetKit::RPCParameters& call);
    void ReceiveViewIDBatch(const NetKit::RPCParameters& call);
    void ReceiveRPC(const std::string& name, const NetKit::RPCParameters& call);
    struct RPCScratch;
    void ReceiveRPC(const std::string& name, const NetKit::RPCParameters& call, RPCScratch& scratch);
    // Reads the parameters from their read position on, set back to it for each script; the
    // sender's player index (-1 for none) goes into the message info.
    bool InvokeRPC(Kolvi::GameObject& gameObject, const std::string& name, NetKit::BitStream& parameters,
                   int32_t senderPlayer, const NetworkViewID& viewID, uint64_t timestamp, const NetworkView& view,
                   RPCScratch& scratch);
    // The record of the player at the address, or null. The last answer is kept with the player
    // list's version: calls arrive from one peer after another, and matching a record compares
    // its address text. Any change to the list drops it.
    const NetworkPlayerRecord* FindPlayerByAddress(const NetKit::SystemAddress& address) const;
    void PlayersChanged() { ++m_PlayersVersion; }
    void NetworkInstantiateHandler(const NetKit::RPCParameters& call);
    void NetworkDestroyHandler(const NetKit::RPCParameters& call);
    void ServerDisconnected(int32_t reason);
    void HandleNATResult(int32_t identifier, const NetKit::Packet& packet);
    // Who may report a punch-through result: the facilitator, this client's server or its proxy.
    bool MayReportNATResult(const NetKit::SystemAddress& sender) const;
    bool IsProxy(const NetKit::SystemAddress& sender) const;
    void ProxyServerInitialized(const NetKit::Packet& packet);
    bool IsServerSeenThroughProxy(int32_t playerIndex) const;
    static bool IsFacilitator(const NetKit::SystemAddress& facilitator, const NetKit::SystemAddress& sender);
    int32_t AllocateScopeSlot();
    void FailedToConnect(int32_t reason);
    // The packet's bytes in the scratch stream, the identifier (and time stamp) skipped.
    NetKit::BitStream& ScratchOf(const NetKit::Packet& packet, size_t skipBytes);
    void ReportMalformed(const char* messageName, const NetKit::Packet& packet) const;
    bool SendReliable(const NetKit::BitStream& message, const NetKit::SystemAddress& target);
    void UpdateTransport();
    void StartNextPing();
    void StopPingWorker();
    static void* PingWorkerEntry(void* manager);
    // The awake views: the synchronised ones and the others.
    template <class Visit>
    void ForEachView(Visit visit);

    bool m_Receiving = true;
    float m_Sendrate = 15.0f;
    double m_LastSendTime = -1.0;
    PeerType m_PeerType = kDisconnected;
    int32_t m_PlayerID = -1;
    int32_t m_LastPlayerID = 0;
    int32_t m_MinimumAllocatableViewIDs = kMinimumAllocatableViewIDs;
    std::unique_ptr<NetKit::Peer> m_Peer;
    int32_t m_LevelPrefix = 0;
    NetKit::BitStream m_Scratch;
    // The buffers of the remote call being received, kept from call to call so that a call
    // allocates nothing; a call received while another runs has buffers of its own.
    struct RPCScratch
    {
        NetKit::BitStream record;
        std::vector<RPCArgument> arguments;
    };
    RPCScratch m_RPCScratch;
    bool m_RPCScratchInUse = false;
    NetKit::SystemAddress m_ServerAddress;
    NetKit::SystemAddress m_FacilitatorAddress{0, kDefaultFacilitatorPort};
    NetKit::SystemAddress m_PreviousFacilitatorAddress;
    bool m_UseProxy = false;
    NetKit::SystemAddress m_ProxyAddress{0, kDefaultProxyPort};
    uint16_t m_RelayPort = 0;
    std::string m_ProxyPassword;
    bool m_UseNAT = false;
    NetKit::GlobalID m_NATTarget;
    bool m_PendingNATConnection = false;
    double m_PendingNATStart = 0.0;
    std::unique_ptr<ConnectionTester> m_ConnectionTester;
    int32_t m_ConnectionTesterStatus = -1;
    std::string m_ServerPassword;
    std::string m_IncomingPassword;
    int32_t m_DebugLevel = 0;
    uint32_t m_SendGroupMask = 0;
    std::map<AssetGUID, PPtr<Kolvi::GameObject>> m_AssetToPrefab;
    std::map<int32_t, AssetGUID> m_PrefabToAsset;
    std::vector<bool> m_UsedScopeSlots;
    // Each queued ping holds one reference until the worker takes it.
    std::deque<Ping*> m_PingQueue;
    PingSocketFactory m_PingSockets = &CreateSystemPingSocket;
    // The running ping and its socket: set before the worker starts, replaced after it ends.
    Ping* m_PingInFlight = nullptr;
    std::unique_ptr<PingSocket> m_PingSocket;
    Thread m_PingWorker;
    NetworkPlayerRecord m_Self;
    std::vector<NetworkPlayerRecord> m_Players;
    // Bumped on every change to m_Players; the last sender's look-up holds the version it saw.
    uint64_t m_PlayersVersion = 1;
    struct SenderLookUp
    {
        NetKit::SystemAddress address;
        size_t index = 0; // SIZE_MAX: no player has the address
        uint64_t version = 0;
    };
    mutable SenderLookUp m_LastSender;
    NetworkTransportState m_Transport;
    NetworkViewIDAllocator m_Allocator;
    std::vector<NetworkView*> m_SynchronisedViews;
    std::vector<NetworkView*> m_OtherViews;
    std::vector<BufferedRPC> m_RPCBuffer;
};

// The manager of slot 13, null when none is loaded.
NetworkManager* GetNetworkManagerPtr();

// This device's IPv4 address: the local end of a UDP socket pointed at a public address (nothing
// is sent), else the first interface address that is not the loopback, else "0.0.0.0".
std::string GetLocalIP();

// The IPv4 addresses of the interfaces that are up, the loopback's left out, at most ten.
constexpr int32_t kMaxInterfaceIPs = 10;
constexpr size_t kInterfaceIPLength = 16;
int32_t GetInterfaceIPs(char (&addresses)[kMaxInterfaceIPs][kInterfaceIPLength]);
// The same over a given interface list (getifaddrs's).
int32_t CollectInterfaceIPs(const struct ifaddrs* interfaces, char (&addresses)[kMaxInterfaceIPs][kInterfaceIPLength]);

void RegisterNetworkClasses(ClassRegistry& registry);
