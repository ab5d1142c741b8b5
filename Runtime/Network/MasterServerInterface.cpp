/*
 * Registers a running game with a master server and fetches lists of hosts from it. Registration
 * travels over the network manager's peer, while queries use a peer owned here; the two share the
 * master's address and the game type. A request made without a connection starts one, sets a
 * pending flag and is repeated when HandleMasterServerPacket sees the connection accepted.
 * MasterServerUpdate has to be called regularly: it resends a changed row, closes the query peer
 * when idle and receives that peer's packets.
 */
#include "Runtime/Network/MasterServerInterface.h"

#include <cstring>
#include <ctime>

#include "Host/NetKit/BitStream.h"
#include "Runtime/Core/GameObjects/Messages.h"
#include "Runtime/Core/Queries/GameObjectQueries.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Network/NetworkManager.h"

namespace {

// The reply's row: the directory's own four cells, the eight of the host, one more text.
constexpr size_t kDirectoryCellCount = 4;
// 4 + 8 + 1 = 13 cells, so the extra text is at index 12.
constexpr size_t kReplyCells = kDirectoryCellCount + 8 + 1;
constexpr size_t kAddressSlot = kInterfaceIPLength;

// The order must match the list in BuildHostRow, as these values index the row that is sent. In a
// reply the same cell lies four places later: kCellPort is 6 here and 10 there.
enum RowCell : size_t
{
    kCellNat,
    kCellGameName,
    kCellConnectedPlayers,
    kCellPlayerLimit,
    kCellPasswordProtected,
    kCellAddresses,
    kCellPort,
    kCellComment,
};

NetKit::DatabaseCell Number(const char* column, int32_t value)
{
    NetKit::DatabaseCell cell;
    cell.column = column;
    cell.kind = NetKit::kCellNumber;
    cell.number = value;
    return cell;
}

NetKit::DatabaseCell Text(const char* column, const std::string& value)
{
    NetKit::DatabaseCell cell;
    cell.column = column;
    cell.kind = NetKit::kCellText;
    cell.text = value;
    return cell;
}

void MasterError(const std::string& text)
{
    KV_LOG_ERROR(text.c_str());
}

// With kOnMasterServerEvent the values used are 0 for an empty game type, 1 for an empty game
// name, 2 for no running host, 3 for a received row identifier and 4 for a host list reply. The
// connection messages carry a packet identifier or a negative code.
void TellScripts(const MessageIdentifier& message, int32_t value)
{
    MessageData data = MessageData::Int(value);
    SendMessageToAllGameObjects(message, data);
}

// The network manager's logs when it exists.
template <class... Arguments>
void MasterLog(const char* format, Arguments... arguments)
{
    if (NetworkManager* manager = GetNetworkManagerPtr())
        manager->NetLog(format, arguments...);
}

} // namespace

MasterServerInterface::MasterServerInterface(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_OwnPeer(std::make_unique<NetKit::Peer>()),
      m_Clock([] { return int64_t(std::time(nullptr)); })
{
    // The idle limit in MasterServerUpdate is counted from this time, so it starts at
    // construction.
    m_LastQueryTime = Now();
}

void MasterServerInterface::Cleanup()
{
    m_OwnPeer->Shutdown(0);
    Super::Cleanup();
}

void MasterServerInterface::SetMasterServerAddress(const std::string& host, uint16_t port)
{
    m_Host = host;
    // Address 0 means not resolved yet: the name is looked up at the next use, and the port is
    // kept until then.
    m_Address = {0, port};
}

bool MasterServerInterface::ResolveAddress()
{
    if (m_Address.address != 0)
        return true;
    // The lookup works on a copy, so a failure leaves m_Address at 0 and the next call tries
    // again. After a success the address is kept and the name is not looked up again.
    NetKit::SystemAddress resolved{0, m_Address.port};
    if (m_Host.empty() || !resolved.SetAddress(m_Host))
    {
        MasterError("Cannot resolve master server address, you must be connected to the internet before using it or "
                    "set the address to something accessible to you.");
        return false;
    }
    m_Address = resolved;
    return true;
}

// Returns true only if the connection already stands. False means either that an attempt has just
// started, with m_RegistrationPending set, or that it could not start; in both cases the caller
// must not send.
bool MasterServerInterface::EnsureRegistrationConnection()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (!manager || !ResolveAddress())
        return false;
    NetKit::Peer& peer = manager->GetPeer();
    if (peer.IsActive() && peer.IsConnected(m_Address))
        return true;
    if (!peer.Connect(m_Address.ToString(false), m_Address.port, "", NetworkManager::kConnectAttempts,
                      NetworkManager::kConnectIntervalMs))
    {
        MasterError("Internal error while attempting to connect to master server\n");
        TellScripts(kOnFailedToConnectToMasterServer, -5);
        return false;
    }
    MasterLog("Attempting to connect to master server at %s:%d", m_Address.ToString(false).c_str(), int(m_Address.port));
    m_RegistrationPending = true;
    return false;
}

// Builds the row from the current state and returns whether it has to be sent. The manager must
// exist; both callers make sure of that first.
bool MasterServerInterface::BuildHostRow()
{
    NetworkManager& manager = *GetNetworkManagerPtr();
    char addresses[kMaxInterfaceIPs][kInterfaceIPLength] = {};
    const int32_t count = GetInterfaceIPs(addresses);
    if (count == 0)
        MasterError("Could not retrieve internal IP address. Host registration failed.");
    NetKit::DatabaseCell addressCell;
    addressCell.column = "IP address";
    addressCell.kind = NetKit::kCellBinary;
    // Only the filled slots are sent, each at its full fixed width: two addresses take twice
    // kAddressSlot bytes. ReadHostList relies on that width to split them again.
    addressCell.binary.assign(&addresses[0][0], &addresses[0][0] + size_t(count) * kAddressSlot);
    // A host that is not dedicated counts as a player itself, so 3 connections with a limit of 4
    // are listed as 4 players of 5.
    const int32_t own = m_Dedicated ? 0 : 1;
    NetKit::DatabaseRow row = {
        Number("NAT", 0),
        Text("Game name", m_GameName),
        Number("Connected players", int32_t(manager.GetPeer().GetConnectionCount()) + own),
        Number("Player limit", int32_t(manager.GetPeer().GetMaximumIncomingConnections()) + own),
        Number("Password protected", manager.HasIncomingPassword() ? 1 : 0),
        addressCell,
        Number("Port", manager.GetLocalPort()),
        Text("Comment", m_Comment),
    };
    // A row without addresses always goes again.
    if (row == m_Row && count != 0)
        return false;
    m_Row = std::move(row);
    return true;
}

void MasterServerInterface::SendRow()
{
    // This time serves both the two-second limit in RegisterHost and the interval in
    // MasterServerUpdate.
    m_LastUpdateTime = Now();
    // A negative m_RowID means that the master has not given an identifier yet; the row then goes
    // without one, as a new row.
    const std::optional<uint32_t> rowID = m_RowID >= 0 ? std::optional<uint32_t>(uint32_t(m_RowID)) : std::nullopt;
    m_RegistrationClient.UpdateRow(m_GameType, rowID, m_Row, m_Address);
    // Set on sending, without waiting for the master's identifier.
    m_Registered = true;
}

void MasterServerInterface::RegisterHost(const std::string& gameType, const std::string& gameName,
                                         const std::string& comment)
{
    // Calls during a pending connection or too soon after the last send are dropped silently. With
    // a send at second 100, a call at 101 is dropped (99 < 100) and one at 102 passes.
    if (m_RegistrationPending || Now() - 2 < m_LastUpdateTime)
        return;
    NetworkManager* manager = GetNetworkManagerPtr();
    if (gameType.empty())
    {
        MasterError("Empty game type given during host registration, aborting");
        TellScripts(kOnMasterServerEvent, 0);
        return;
    }
    if (gameName.empty())
    {
        MasterError("Empty game name given during host registration, aborting");
        TellScripts(kOnMasterServerEvent, 1);
        return;
    }
    if (!manager || manager->GetLocalPort() == 0)
    {
        MasterError("It's not possible to register a host until it is running.");
        TellScripts(kOnMasterServerEvent, 2);
        return;
    }
    // Stored before the connection check, because the repeat after the connection is accepted
    // takes its arguments from these members.
    m_GameType = gameType;
    m_GameName = gameName;
    m_Comment = comment;
    m_RegistrationClient.Attach(&manager->GetPeer());
    if (!EnsureRegistrationConnection())
        return;
    // The result is ignored on purpose: an explicit registration sends the row even if it has not
    // changed.
    BuildHostRow();
    SendRow();
    if (manager->GetDebugLevel() >= 2)
        manager->NetLogFull("Sent host registration to master server, registering a %sNAT assisted game as\n "
                            "\"%s\", %d, %d, %s, \"%s\"",
                            "non-", m_GameName.c_str(), m_Row[kCellConnectedPlayers].number,
                            m_Row[kCellPlayerLimit].number,
                            m_Row[kCellPasswordProtected].number ? "password protected" : "not password protected",
                            m_Comment.c_str());
}

// Unlike RegisterHost, this sends nothing when the row is unchanged. The last update time then
// stays as it was, so MasterServerUpdate compares again on its next call.
void MasterServerInterface::SendHostUpdate()
{
    if (!EnsureRegistrationConnection() || !BuildHostRow())
        return;
    SendRow();
    if (m_RowID < 0)
        MasterLog("Sent new host update to master server");
    else
        MasterLog("Sent host update to master server with identifier %d", m_RowID);
}

void MasterServerInterface::QueryHostList(const std::string& gameType)
{
    // Taken before the early returns, so a query that is turned away still postpones the idle
    // shutdown.
    m_LastQueryTime = Now();
    // While one query waits for its connection, a further one is ignored and its game type is not
    // taken over.
    if (m_QueryPending)
        return;
    if (gameType.empty())
    {
        MasterError("Empty game type given in QueryHostList(), aborting query.");
        return;
    }
    m_GameType = gameType;
    if (!ResolveAddress())
        return;
    if (m_OwnPeer->IsActive() && m_OwnPeer->IsConnected(m_Address))
    {
        m_QueryClient.QueryTable(m_GameType, m_Address);
        return;
    }
    // No query is sent yet. The pending flag makes the accepted packet call QueryHostList again,
    // which then finds the connection standing.
    ConnectForHostList();
    m_QueryPending = true;
}

void MasterServerInterface::ConnectForHostList()
{
    // A peer that is already running is reused; Startup is reached only for an inactive one.
    if (!m_OwnPeer->IsActive() && m_OwnPeer->Startup(1, 0) != NetKit::kStarted)
    {
        TellScripts(kOnFailedToConnectToMasterServer, -2);
        return;
    }
    m_QueryClient.Attach(m_OwnPeer.get());
    if (m_OwnPeer->Connect(m_Address.ToString(false), m_Address.port, "", NetworkManager::kConnectAttempts,
                           NetworkManager::kConnectIntervalMs))
        return;
    // Tells a failed attempt from a peer with no free connection. Scripts get a message only for
    // the former; the latter is just logged.
    if (m_OwnPeer->GetConnectionCount() < m_OwnPeer->GetMaximumIncomingConnections())
    {
        MasterError("Internal error while attempting to connect to master server.");
        TellScripts(kOnFailedToConnectToMasterServer, -3);
    }
    else
        MasterError("Internal error while connecting to master server. Too many connected peers.");
}

void MasterServerInterface::UnregisterHost()
{
    if (NetworkManager* manager = GetNetworkManagerPtr())
    {
        // The removal needs a live connection and an identifier from the master. It must come
        // before the members are cleared below, as it uses the game type and the identifier.
        if (manager->GetPeer().IsActive() && manager->GetPeer().IsConnected(m_Address) && m_RowID >= 0)
            m_RegistrationClient.RemoveRow(m_GameType, uint32_t(m_RowID), m_Address);
        if (manager->GetPeerType() == NetworkManager::kServer)
            m_RegistrationClient.Detach();
    }
    m_RowID = -1;
    m_GameType.clear();
    m_GameName.clear();
    m_Comment.clear();
    m_Registered = false;
}

void MasterServerInterface::ShutdownMasterServerPeer()
{
    m_OwnPeer->Shutdown(200);
    m_QueryClient.Detach();
}

void MasterServerInterface::ReadHostList(const NetKit::Packet& packet)
{
    std::vector<NetKit::DatabaseRow> rows;
    // Cleared before parsing, so a reply that cannot be read leaves an empty list, not the
    // previous one. A single bad row is only skipped.
    m_HostList.clear();
    if (!NetKit::ReadQueryReply(packet.GetData(), packet.GetLength(), rows))
    {
        MasterError("Received malformed data in the host list from the master server\n");
        return;
    }
    for (const NetKit::DatabaseRow& row : rows)
    {
        // Steps over the directory's four cells and gives null for a cell that is absent or beyond
        // the end of the row, so short rows can be probed without reading past them.
        const auto cell = [&](size_t index) -> const NetKit::DatabaseCell* {
            const size_t at = kDirectoryCellCount + index;
            return at < row.size() && row[at].present ? &row[at] : nullptr;
        };
        const NetKit::DatabaseCell* name = cell(kCellGameName);
        const NetKit::DatabaseCell* addresses = cell(kCellAddresses);
        const NetKit::DatabaseCell* port = cell(kCellPort);
        // The last cell counts only in a row of exactly 13 cells; a shorter or longer row is
        // therefore rejected below.
        const NetKit::DatabaseCell* last = row.size() == kReplyCells && row.back().present ? &row.back() : nullptr;
        if (!name || !addresses || addresses->binary.empty() || !port || port->number == 0 || !last)
        {
            MasterError("Received malformed data in the host list from the master server\n");
            continue;
        }
        HostData host;
        // Number cells that are not required fall back to 0 when absent, so they do not cost the
        // host its place in the list.
        const auto number = [&](size_t index) { return cell(index) ? cell(index)->number : 0; };
        host.useNat = number(kCellNat);
        host.gameType = m_GameType;
        host.gameName = name->text;
        host.connectedPlayers = number(kCellConnectedPlayers);
        host.playerLimit = number(kCellPlayerLimit);
        const std::vector<uint8_t>& bytes = addresses->binary;
        // A size that is no multiple of the slot width is logged, and the host is still listed,
        // without addresses. Otherwise the loop ends at the first empty slot.
        if (bytes.size() % kAddressSlot != 0)
            MasterError(FormatString("Malformed data inside IP information packet. Size was %f", double(bytes.size())));
        else
            for (size_t slot = 0; slot < bytes.size() / kAddressSlot && bytes[slot * kAddressSlot] != 0; ++slot)
            {
                // The text may fill its slot without a terminator, so its length is limited to the
                // slot and does not run into the next one.
                const char* text = reinterpret_cast<const char*>(bytes.data() + slot * kAddressSlot);
                host.ipAddresses.emplace_back(text, strnlen(text, kAddressSlot));
            }
        host.port = port->number;
        host.passwordProtected = number(kCellPasswordProtected) != 0;
        host.comment = cell(kCellComment) ? cell(kCellComment)->text : std::string();
        host.guid = last->text;
        m_HostList.push_back(std::move(host));
    }
}

// Reads the identifier byte, then address and port of the new master, then the same for the
// facilitator. Nothing is changed until the whole message has been read.
void MasterServerInterface::Redirect(const NetKit::Packet& packet)
{
    NetKit::BitStream stream(packet.GetData(), packet.GetLength());
    uint8_t identifier = 0;
    uint32_t master = 0, facilitator = 0;
    uint16_t masterPort = 0, facilitatorPort = 0;
    if (!stream.ReadBytes(&identifier, 1) || !stream.ReadUInt32(master) || !stream.ReadUInt16(masterPort) ||
        !stream.ReadUInt32(facilitator) || !stream.ReadUInt16(facilitatorPort))
    {
        MasterError(FormatString("Unknown message from master server (%s) %d", packet.systemAddress.ToString().c_str(),
                                 int(identifier)));
        return;
    }
    // Kept because the connection to the previous master is closed further down, after m_Address
    // has been overwritten.
    const NetKit::SystemAddress old = m_Address;
    // Addresses arrive with their bits inverted: 0x80FFFFFE becomes 0x7F000001, which is
    // 127.0.0.1. The ports are taken as they are.
    m_Address = {~master, masterPort};
    const NetKit::SystemAddress facilitatorAddress{~facilitator, facilitatorPort};
    m_RegistrationPending = false;
    // The new master has never heard of this host: its row goes whole, as a new row, as soon as
    // the connection stands, even when the last registration was less than 2 s ago.
    m_Row.clear();
    m_RowID = -1;
    m_LastUpdateTime = 0;
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager)
        manager->ChangeFacilitator(facilitatorAddress);
    // A server moves its registration. There is no connection to the new master yet, so
    // SendHostUpdate starts one, and the accepted packet then leads to RegisterHost.
    if (manager && manager->GetPeerType() == NetworkManager::kServer)
    {
        manager->GetPeer().CloseConnection(old, true);
        MasterLog("Redirecting master server host updates to %s", m_Address.ToString().c_str());
        MasterLog("Changing facilitator location to %s", facilitatorAddress.ToString().c_str());
        SendHostUpdate();
        return;
    }
    // A peer that is no server moves its queries instead: its query peer is shut down, and
    // QueryHostList starts it again towards the new address.
    ShutdownMasterServerPeer();
    MasterLog("Redirecting master server host list queries to %s", m_Address.ToString().c_str());
    MasterLog("Changing facilitator location to %s", facilitatorAddress.ToString().c_str());
    QueryHostList(m_GameType);
}

// The first byte selects the case. A case that has dealt with its packet returns; one that breaks,
// such as a message cut short, falls to the unknown-message report at the end.
void MasterServerInterface::HandleMasterServerPacket(const NetKit::Packet& packet)
{
    if (packet.bytes.empty())
        return;
    const std::string sender = packet.systemAddress.ToString();
    NetworkManager* manager = GetNetworkManagerPtr();
    const bool server = manager && manager->GetPeerType() == NetworkManager::kServer;
    switch (packet.bytes[0])
    {
    case NetKit::kIDConnectionRequestAccepted:
        MasterLog("Connected to master server at %s", sender.c_str());
        if (m_RegistrationPending)
        {
            // Cleared before the call, since RegisterHost returns at once while the flag is set.
            // The copies keep its reference parameters apart from the members it assigns.
            m_RegistrationPending = false;
            RegisterHost(std::string(m_GameType), std::string(m_GameName), std::string(m_Comment));
        }
        if (m_QueryPending)
        {
            // QueryHostList also returns early while its flag is set, so the flag has to go first.
            m_QueryPending = false;
            QueryHostList(std::string(m_GameType));
        }
        return;
    case NetKit::kIDConnectionAttemptFailed:
        MasterError(FormatString("Failed to connect to master server at %s", sender.c_str()));
        TellScripts(kOnFailedToConnectToMasterServer, NetKit::kIDConnectionAttemptFailed);
        m_RegistrationPending = false;
        return;
    case NetKit::kIDAlreadyConnected:
        if (manager)
            manager->NetError("Already connected to the master server, the server probably hasn't cleaned up because "
                              "of an abrupt disconnection.");
        TellScripts(kOnFailedToConnectToMasterServer, NetKit::kIDAlreadyConnected);
        m_QueryPending = false;
        return;
    case NetKit::kIDDisconnectionNotification:
        MasterLog("Disconnected from master server");
        TellScripts(kOnDisconnectedFromMasterServer, NetKit::kIDDisconnectionNotification);
        m_QueryPending = false;
        return;
    case NetKit::kIDConnectionLost:
        if (server)
        {
            // SendHostUpdate finds the connection gone and starts a new one, which sets the
            // pending flag again. The row identifier is kept, unlike after a redirect, so the row
            // goes out under its old identifier.
            MasterLog("Lost connection to master server, reconnecting and resending host info");
            m_RegistrationPending = false;
            // The row goes again whole once the connection is back.
            m_Row.clear();
            SendHostUpdate();
        }
        else
        {
            MasterError("Connection with master server lost");
            TellScripts(kOnDisconnectedFromMasterServer, NetKit::kIDConnectionLost);
            m_QueryPending = false;
        }
        return;
    case NetKit::kIDConnectionBanned:
        MasterError("Temporarily banned from the master server");
        TellScripts(kOnFailedToConnectToMasterServer, NetKit::kIDConnectionBanned);
        return;
    case NetKit::kIDDatabaseQueryReply:
        MasterLog("Incoming host list query response from master server.");
        // The list is filled before the scripts are told, so they find the new one. They get the
        // event for an unreadable reply too, with an empty list.
        ReadHostList(packet);
        TellScripts(kOnMasterServerEvent, 4);
        return;
    case NetKit::kIDDatabaseUnknownTable:
        MasterError("Unkown game type");
        return;
    case NetKit::kIDDatabaseIncorrectPassword:
        MasterError("Incorrect master server password");
        return;
    case kIDRowIdentifier: {
        NetKit::BitStream stream(packet.GetData(), packet.GetLength());
        uint8_t identifier = 0;
        uint32_t rowID = 0;
        if (!stream.ReadBytes(&identifier, 1) || !stream.ReadUInt32(rowID))
            break;
        MasterLog("Received identifier %u from master server", rowID);
        TellScripts(kOnMasterServerEvent, 3);
        m_RowID = int32_t(rowID);
        return;
    }
    case kIDRedirect:
        Redirect(packet);
        return;
    case kIDNotice: {
        NetKit::BitStream stream(packet.GetData(), packet.GetLength());
        uint8_t identifier = 0;
        uint32_t length = 0;
        // The length comes from the packet, so it is checked against the bytes left before the
        // text is allocated: a 15-byte packet has 10 left after its 5-byte head, and a length of
        // 11 is refused.
        if (!stream.ReadBytes(&identifier, 1) || !stream.ReadUInt32(length) || length > stream.GetUnreadBits() / 8)
            break;
        std::string text(length, '\0');
        stream.ReadBytes(text.data(), length);
        if (int32_t(length) >= 1)
            KV_LOG_INFO(FormatString("Message from master server: %s", text.c_str()).c_str());
        return;
    }
    default:
        break;
    }
    if (manager)
        manager->NetError("Unknown message from master server (%s) %d", sender.c_str(), int(packet.bytes[0]));
}

void MasterServerInterface::MasterServerUpdate()
{
    if (!m_OwnPeer)
        return;
    // A rate of 0 or less turns the periodic update off. The comparison is strict: with a rate of
    // 60 and a send at second 100, the next check passes at 161. A name of one character gets no
    // periodic update.
    if (m_UpdateRate > 0 && m_Registered && Now() - m_LastUpdateTime > m_UpdateRate && m_GameName.size() >= 2 &&
        !m_RegistrationPending)
        SendHostUpdate();
    if (!m_OwnPeer->IsActive())
        return;
    // Closes the query peer more than 20 seconds after the last query, unless a host is registered
    // or its registration is pending.
    if (!m_Registered && !m_RegistrationPending && Now() - m_LastQueryTime > 20)
    {
        m_OwnPeer->Shutdown(50);
        return;
    }
    // Only the query peer's packets are received here, not those of the manager's peer that
    // carries the registration.
    while (std::unique_ptr<NetKit::Packet> packet = m_OwnPeer->Receive())
        HandleMasterServerPacket(*packet);
}

void MasterServerInterface::WillQuit()
{
    m_OwnPeer->Shutdown(100);
    m_HostList.clear();
    // Address 0 makes the next use resolve the host name again; the name itself is not reset.
    m_Address = {0, kDefaultPort};
    m_GameType.clear();
    m_GameName.clear();
    m_Comment.clear();
    m_RegistrationPending = false;
    m_QueryPending = false;
    m_RowID = -1;
    m_Registered = false;
    m_UpdateRate = kDefaultUpdateRate;
    m_Dedicated = false;
}

MasterServerInterface* GetMasterServerInterfacePtr()
{
    // The cast is unchecked, so this slot must hold no other type of manager.
    return static_cast<MasterServerInterface*>(GetManagerAt(kMasterServerInterfaceSlot));
}
