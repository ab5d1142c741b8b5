#pragma once
// MasterServerInterface (class 155, the global manager of slot 14): the engine's side of the
// master server, a directory of running game servers. A server registers its row (name, player
// counts, addresses, port, comment) in the table of its game type over the network manager's
// peer and refreshes it while anything changes; a client queries a table over a peer of its own.
// Results reach scripts as "OnMasterServerEvent", "OnFailedToConnectToMasterServer" and
// "OnDisconnectedFromMasterServer". The master server's address is a setting, empty by default:
// nothing is contacted until one is set. Main thread; the peers run their own threads.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Host/NetKit/DatabaseClient.h"
#include "Host/NetKit/Peer.h"
#include "Runtime/Core/GameManagers/GameManager.h"

class ClassRegistry;

struct HostData
{
    int32_t useNat = 0;
    std::string gameType;
    std::string gameName;
    int32_t connectedPlayers = 0;
    int32_t playerLimit = 0;
    std::vector<std::string> ipAddresses;
    int32_t port = 0;
    bool passwordProtected = false;
    std::string comment;
    std::string guid;
};

class MasterServerInterface : public GlobalGameManager
{
    KV_DECLARE_OBJECT_CLASS(MasterServerInterface, GlobalGameManager)
public:
    static constexpr uint16_t kDefaultPort = 23466;
    static constexpr int32_t kDefaultUpdateRate = 10;
    // The master server's own messages.
    static constexpr uint8_t kIDRowIdentifier = 200;
    static constexpr uint8_t kIDRedirect = 201;
    static constexpr uint8_t kIDNotice = 202;

    MasterServerInterface(MemoryLabel label, ObjectCreationMode mode);

    void Cleanup() override;
    void NetworkFrameUpdate() override { MasterServerUpdate(); }
    void WillQuit() override;

    void RegisterHost(const std::string& gameType, const std::string& gameName, const std::string& comment);
    void SendHostUpdate();
    void QueryHostList(const std::string& gameType);
    void UnregisterHost();
    void ShutdownMasterServerPeer();
    void HandleMasterServerPacket(const NetKit::Packet& packet);
    void MasterServerUpdate();

    // The master server's address (dotted IPv4 text and port); empty leaves it unresolved.
    void SetMasterServerAddress(const std::string& host, uint16_t port);
    const NetKit::SystemAddress& GetMasterServerAddress() const { return m_Address; }
    void SetUpdateRate(int32_t seconds) { m_UpdateRate = seconds; }
    const std::vector<HostData>& GetHostList() const { return m_HostList; }
    int32_t GetRowIdentifier() const { return m_RowID; }
    bool IsRegistered() const { return m_Registered; }
    const std::string& GetGameType() const { return m_GameType; }
    NetKit::Peer& GetOwnPeer() { return *m_OwnPeer; }
    // Seconds since 1970; the system's clock by default.
    void SetClock(std::function<int64_t()> clock) { m_Clock = std::move(clock); }

protected:
    ~MasterServerInterface() override = default;

private:
    bool ResolveAddress();
    bool EnsureRegistrationConnection();
    bool BuildHostRow();
    void ConnectForHostList();
    void SendRow();
    void ReadHostList(const NetKit::Packet& packet);
    void Redirect(const NetKit::Packet& packet);
    int64_t Now() const { return m_Clock(); }

    std::unique_ptr<NetKit::Peer> m_OwnPeer;
    NetKit::LightweightDatabaseClient m_QueryClient;
    NetKit::LightweightDatabaseClient m_RegistrationClient;
    bool m_RegistrationPending = false;
    bool m_QueryPending = false;
    std::string m_GameType;
    std::string m_GameName;
    std::string m_Comment;
    std::vector<HostData> m_HostList;
    int32_t m_RowID = -1;
    bool m_Registered = false;
    int64_t m_LastUpdateTime = 0;
    std::string m_Host;
    NetKit::SystemAddress m_Address{0, kDefaultPort};
    int32_t m_UpdateRate = kDefaultUpdateRate;
    NetKit::DatabaseRow m_Row;
    bool m_Dedicated = false;
    int64_t m_LastQueryTime = 0;
    std::function<int64_t()> m_Clock;
};

// The interface of slot 14, null when none is loaded.
MasterServerInterface* GetMasterServerInterfacePtr();
