#pragma once
// NetworkManager (class 149, the global manager of slot 13): the peer's side of a legacy
// networked game as the player queries and the views see it. Least form: the connection layer
// that fills the peer kind, the player list and the transport's addresses comes with the
// networking subsystem; the manager answers from what it holds.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Network/NetworkViewID.h"

class ClassRegistry;
class NetworkView;

// A connected player: index, system address and the transport's unique identifier text.
struct NetworkPlayerRecord
{
    int32_t playerIndex = -1;
    std::string address;
    uint16_t port = 0;
    std::string guid;
};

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
public:
    enum PeerType : int32_t
    {
        kDisconnected = 0,
        kServer = 1,
        kClient = 2,
    };
    // The player index that stands for the server itself on a server.
    static constexpr int32_t kServerPlayerIndex = -2;

    NetworkManager(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    PeerType GetPeerType() const { return m_PeerType; }
    // -1 while disconnected.
    int32_t GetPlayerID() const { return m_PlayerID; }
    // What the connection layer sets when the peer starts or joins.
    void SetPeer(PeerType type, int32_t ownPlayer, const NetworkPlayerRecord& self);
    void AddPlayer(const NetworkPlayerRecord& player) { m_Players.push_back(player); }
    void SetTransport(const NetworkTransportState& transport) { m_Transport = transport; }
    const NetworkTransportState& GetTransport() const { return m_Transport; }
    NetworkViewIDAllocator& GetViewIDAllocator() { return m_Allocator; }

    // The player's record (on a server, -2 is the server's own); null when there is none.
    const NetworkPlayerRecord* FindPlayer(int32_t playerIndex) const;
    // Empty, 0 and "0" for a player that is not in the list.
    std::string GetIPAddress(int32_t playerIndex) const;
    uint16_t GetPort(int32_t playerIndex) const;
    std::string GetGUID(int32_t playerIndex) const;
    // 0 while the transport is not running.
    uint16_t GetLocalPort() const { return m_Transport.running ? m_Transport.localPort : 0; }

    int32_t GetOwner(const NetworkViewID& viewID) const { return m_Allocator.FindOwner(viewID); }
    bool IsMine(const NetworkViewID& viewID) const { return GetOwner(viewID) == m_PlayerID; }
    // The synchronised views first, then the others, in list order; logs "View ID %s not found
    // during lookup. Strange behaviour may occur" and answers null when none has the identifier.
    NetworkView* ViewIDToNetworkView(const NetworkViewID& viewID) const;

    // A view enters the list of its kind while it is enabled and active.
    void AddView(NetworkView& view, bool synchronised);
    void RemoveView(NetworkView& view);

protected:
    ~NetworkManager() override = default;

private:
    PeerType m_PeerType = kDisconnected;
    int32_t m_PlayerID = -1;
    NetworkPlayerRecord m_Self;
    std::vector<NetworkPlayerRecord> m_Players;
    NetworkTransportState m_Transport;
    NetworkViewIDAllocator m_Allocator;
    std::vector<NetworkView*> m_SynchronisedViews;
    std::vector<NetworkView*> m_OtherViews;
};

// The manager of slot 13, null when none is loaded.
NetworkManager* GetNetworkManagerPtr();

// This device's IPv4 address: the local end of a UDP socket pointed at a public address (nothing
// is sent), else the first interface address that is not the loopback, else "0.0.0.0".
std::string GetLocalIP();

void RegisterNetworkClasses(ClassRegistry& registry);
