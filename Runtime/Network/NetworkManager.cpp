/*
 * Runs a game's networking over one NetKit peer, as server or client, and turns received packets
 * into player list changes, view state and game object messages. NetworkUpdate is the pump: it
 * takes packets, HandlePacket finds the identifier, and DispatchMessage checks the sender's role
 * and calls a handler. A server registers a client when its init message arrives and answers with
 * player numbers and view identifier batches; the client counts as connected once that answer is
 * in. The handlers share the player list, the peer type and one scratch stream. Adding or erasing
 * a player must be followed by PlayersChanged, since the address lookup keeps its last answer.
 */
#include "Runtime/Network/NetworkManager.h"

#include "Runtime/Network/ConnectionTester.h"

#include <algorithm>
#include <cstdio>
#include <thread>

#include "Host/NetKit/NatPunchthroughClient.h"
#include "Runtime/Core/GameObjects/Messages.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Queries/GameObjectQueries.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkScriptCalls.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Player/Input/InputManager.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Serialize/Managers/GameManagerTransfer.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"
#include "Runtime/Serialize/Transfer/RemapTransfer.h"
#include "Runtime/Shaders/StoredPairs.h"

namespace {

// The engine's protocol version, sent in the client's initialisation.
constexpr int32_t kProtocolVersion = 1;
// The time stamp marker, its 64-bit time and the identifier behind them.
constexpr size_t kTimestampBytes = 9;
// The reserved calls of the view identifier batches.
constexpr const char* kRequestViewIDBatch = "__RPCRequestViewIDBatch";
constexpr const char* kReceiveViewIDBatch = "__RPCReceiveViewIDBatch";

// The buffer bounds the text: vsnprintf cuts it at 1023 characters plus the terminator, so a
// longer message loses its end instead of overrunning.
std::string FormatArguments(const char* format, va_list arguments)
{
    char text[1024];
    std::vsnprintf(text, sizeof(text), format, arguments);
    return text;
}

// Not filtered by m_DebugLevel, unlike NetLog and NetLogFull; AlwaysError is the same for errors.
void AlwaysLog(const std::string& text)
{
    KV_LOG_INFO(text.c_str());
}

void AlwaysError(const std::string& text)
{
    KV_LOG_ERROR(text.c_str());
}

void Broadcast(const MessageIdentifier& message, MessageData data)
{
    SendMessageToAllGameObjects(message, data);
}

void BroadcastInt(const MessageIdentifier& message, int32_t value)
{
    Broadcast(message, MessageData::Int(value));
}

// Reads of a received message: each one checked, the first failure sticks.
struct CheckedReader
{
    NetKit::BitStream& stream;
    // Once false, the short-circuit in each read leaves the stream alone and the later reads
    // return zero. A handler can therefore read a whole message and test this once before using
    // the values.
    bool ok = true;

    int32_t Int()
    {
        uint32_t value = 0;
        ok = ok && stream.ReadUInt32(value);
        return int32_t(value);
    }
    uint32_t UInt()
    {
        uint32_t value = 0;
        ok = ok && stream.ReadUInt32(value);
        return value;
    }
    NetworkViewID ViewID()
    {
        NetworkViewID id;
        ok = ok && id.Read(stream);
        return id;
    }
};

} // namespace

// Parses the address text again only if it differs from the text parsed last, since address
// comparisons ask for this often. The port is taken fresh on each call and plays no part in the
// cache.
NetKit::SystemAddress NetworkPlayerRecord::GetSystemAddress() const
{
    if (!parsed || parsedText != address)
    {
        NetKit::SystemAddress fresh;
        fresh.SetAddress(address);
        parsedAddress = fresh.address;
        parsedText = address;
        parsed = true;
    }
    return {parsedAddress, port};
}

// Starts batch numbering again at zero, so view identifiers handed out before the reset no longer
// map to their owners. The constructor and InitializeServer set it up for a server,
// ReceiveServerInit for a client.
void NetworkViewIDAllocator::Reset(uint32_t batchSize, int32_t serverPlayer, int32_t ownPlayer)
{
    m_BatchSize = batchSize;
    m_ServerPlayer = serverPlayer;
    m_OwnPlayer = ownPlayer;
    m_BatchOwners.clear();
    m_OwnBatches.clear();
}

// The batch number is the position of the owner in m_BatchOwners. Entries are only appended until
// the next Reset, so a number is not handed out twice and a player who has left keeps its batches.
uint32_t NetworkViewIDAllocator::AllocateBatch(int32_t owner)
{
    m_BatchOwners.push_back(owner);
    return uint32_t(m_BatchOwners.size() - 1);
}

void NetworkViewIDAllocator::AddOwnBatch(uint32_t batch)
{
    m_OwnBatches.push_back(batch);
}

// Scene views belong to the server. For other views the batch decides, with -1 for a batch that
// was not handed out.
int32_t NetworkViewIDAllocator::FindOwner(const NetworkViewID& viewID) const
{
    if (viewID.IsScene())
        return m_ServerPlayer;
    // With a batch size of 100, identifier 250 lies in batch 2, which covers 200 to 299. A size of
    // zero gives batch 0 instead of a division by zero.
    const uint32_t batch = m_BatchSize ? viewID.id / m_BatchSize : 0;
    // Without own batches the table of handed-out batches answers, as on a server. A client knows
    // just its own batches, so there an identifier outside them is put down to the server,
    // whichever player really allocated it.
    if (m_OwnBatches.empty())
        return batch < m_BatchOwners.size() ? m_BatchOwners[batch] : -1;
    return std::find(m_OwnBatches.begin(), m_OwnBatches.end(), batch) != m_OwnBatches.end() ? m_OwnPlayer
                                                                                             : m_ServerPlayer;
}

NetworkManager::NetworkManager(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_Peer(std::make_unique<NetKit::Peer>())
{
    m_Allocator.Reset(kBatchSize, 0, -1);
    // The handlers keep a plain pointer to this manager. The peer is owned by the manager, so the
    // callbacks end with it, but the manager may not be moved in memory.
    m_Peer->RegisterAsRemoteProcedureCall(kRequestViewIDBatch, [this](const NetKit::RPCParameters& call) {
        RequestViewIDBatch(call);
    });
    m_Peer->RegisterAsRemoteProcedureCall(kReceiveViewIDBatch, [this](const NetKit::RPCParameters& call) {
        ReceiveViewIDBatch(call);
    });
    m_Peer->RegisterAsRemoteProcedureCall(kNetworkInstantiateRPC, [this](const NetKit::RPCParameters& call) {
        NetworkInstantiateHandler(call);
    });
    m_Peer->RegisterAsRemoteProcedureCall(kNetworkDestroyRPC, [this](const NetKit::RPCParameters& call) {
        NetworkDestroyHandler(call);
    });
    for (const std::string& name : GetScriptRPCNames())
        RegisterRPCName(name);
}

NetworkManager::~NetworkManager()
{
    // The worker reads m_PingInFlight and m_PingSocket of this object, so it has to end before the
    // members are destroyed.
    StopPingWorker();
    // The ping in flight has already left the queue, so the references given back here are the
    // ones QueuePing took for pings not yet started.
    for (Ping* ping : m_PingQueue)
        ping->Release();
}

// The queue takes its own reference, so the caller may release its one right away. The ping starts
// in a later NetworkUpdate, when the worker is free.
void NetworkManager::QueuePing(Ping& ping)
{
    ping.Retain();
    m_PingQueue.push_back(&ping);
}

// Runs on the worker thread. StartNextPing sets both fields before it starts the thread and does
// not touch them again while the thread runs, which is why they need no lock here.
void* NetworkManager::PingWorkerEntry(void* manager)
{
    auto& self = *static_cast<NetworkManager*>(manager);
    RunPing(*self.m_PingInFlight, *self.m_PingSocket);
    return nullptr;
}

// Runs the queued pings one at a time and in order. NetworkUpdate calls it every time, so a ping
// that finds the worker busy simply waits for a later call.
void NetworkManager::StartNextPing()
{
    if (m_PingQueue.empty() || m_PingWorker.IsRunning())
        return;
    // Waited for before the two fields below are replaced, because the worker's entry function
    // reads both.
    m_PingWorker.WaitForExit(kThreadWaitSignalQuit);
    m_PingInFlight = m_PingQueue.front();
    m_PingQueue.pop_front();
    m_PingSocket = m_PingSockets();
    m_PingWorker.SetName("NetworkPing");
    if (!m_PingWorker.Run(&NetworkManager::PingWorkerEntry, this, 0, 2))
    {
        // No thread will finish this ping, so it is marked done here; code that polls it would
        // otherwise wait for ever. The queue's reference is then given back.
        m_PingInFlight->SetDone(true);
        m_PingInFlight->Release();
    }
}

// Blocks until the worker has ended. Pings still in the queue stay there, so a later NetworkUpdate
// can start them.
void NetworkManager::StopPingWorker()
{
    m_PingWorker.WaitForExit(kThreadWaitSignalQuit);
}

// Restores just the stored settings; the peer, the players and the views are left alone. The
// default rate of 15 gives one state send about every 0.067 seconds.
void NetworkManager::Reset()
{
    Super::Reset();
    m_DebugLevel = 0;
    m_Sendrate = 15.0f;
    m_AssetToPrefab.clear();
}

// Rebuilds the reverse map, which is not stored, from the loaded one. If two assets name the same
// prefab, emplace keeps the first in map order.
void NetworkManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    m_PrefabToAsset.clear();
    for (const auto& [asset, prefab] : m_AssetToPrefab)
        m_PrefabToAsset.emplace(prefab.GetInstanceID(), asset);
}

// The result points into m_PrefabToAsset, so it holds only until the next AwakeFromLoad clears
// that map. Null means the prefab has no entry.
const AssetGUID* NetworkManager::FindAssetOfPrefab(int32_t prefabInstanceID) const
{
    auto found = m_PrefabToAsset.find(prefabInstanceID);
    return found == m_PrefabToAsset.end() ? nullptr : &found->second;
}

// The map goes through a list of pairs, which is the stored form. The quoted names are part of the
// stored data, so renaming one would lose the values saved under it.
template <class TransferFunction>
void NetworkManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DebugLevel, "m_DebugLevel");
    transfer.Transfer(m_Sendrate, "m_Sendrate");
    using StoredAssetToPrefab = StoredPairList<StoredPair<AssetGUID, PPtr<Kolvi::GameObject>>>;
    StoredAssetToPrefab stored;
    // Passes that do not read, the remap pass among them, start from the current map; a reading
    // pass starts from an empty list that the transfer fills.
    if constexpr (!TransferFunction::kIsReading)
        for (const auto& [asset, prefab] : m_AssetToPrefab)
            stored.entries.push_back({asset, prefab});
    transfer.Transfer(stored, "m_AssetToPrefab");
    if constexpr (TransferFunction::kIsReading)
    {
        m_AssetToPrefab.clear();
        // A repeated asset in the stored list keeps its first prefab, because emplace does not
        // overwrite.
        for (const auto& entry : stored.entries)
            m_AssetToPrefab.emplace(entry.first, entry.second);
    }
    else if constexpr (std::is_same_v<TransferFunction, RemapTransfer>)
    {
        // The remapped references go back to their entries, in map order.
        if (transfer.IsWriteBack())
        {
            // Matching by position works because the list was filled from this same map a few
            // lines above, and neither has gained or lost an entry since.
            size_t index = 0;
            for (auto& entry : m_AssetToPrefab)
                entry.second = stored.entries[index++].second;
        }
    }
}
KV_IMPLEMENT_OBJECT_TRANSFER(NetworkManager)

void NetworkManager::Cleanup()
{
    // Shut down first and with no waiting time.
    if (m_Peer)
        m_Peer->Shutdown(0);
    // Gives back the references QueuePing took, then drops the entries, so the destructor finds
    // nothing left to release a second time.
    while (!m_PingQueue.empty())
    {
        m_PingQueue.back()->Release();
        m_PingQueue.pop_back();
    }
    // The lists hold plain pointers to views the manager does not own, so clearing them destroys
    // no view.
    m_SynchronisedViews.clear();
    m_OtherViews.clear();
    Super::Cleanup();
}

// The debug level works as a threshold: 0 lets errors through, 1 adds NetLog, 2 adds NetLogFull,
// and a negative level silences all three. The test comes before the formatting, so a silenced
// message costs no text building here, though its arguments are still evaluated by the caller.
void NetworkManager::NetError(const char* format, ...) const
{
    if (m_DebugLevel < 0)
        return;
    va_list arguments;
    va_start(arguments, format);
    AlwaysError(FormatArguments(format, arguments));
    va_end(arguments);
}

void NetworkManager::NetLog(const char* format, ...) const
{
    if (m_DebugLevel < 1)
        return;
    va_list arguments;
    va_start(arguments, format);
    AlwaysLog(FormatArguments(format, arguments));
    va_end(arguments);
}

void NetworkManager::NetLogFull(const char* format, ...) const
{
    if (m_DebugLevel < 2)
        return;
    va_list arguments;
    va_start(arguments, format);
    AlwaysLog(FormatArguments(format, arguments));
    va_end(arguments);
}

// Walks the member lists themselves, not copies, so the visitor may not add or remove views.
template <class Visit>
void NetworkManager::ForEachView(Visit visit)
{
    for (std::vector<NetworkView*>* views : {&m_SynchronisedViews, &m_OtherViews})
        for (NetworkView* view : *views)
            visit(*view);
}

// Takes a snapshot of the peer's addresses. It does not follow the peer by itself, so it has to be
// called after each start and shutdown; InitializeServer also builds its own player record from
// it.
void NetworkManager::UpdateTransport()
{
    const NetKit::SystemAddress own = m_Peer->GetInternalID();
    m_Transport.running = m_Peer->IsActive();
    m_Transport.localPort = own.port;
    m_Transport.externalAddress = m_Transport.running ? own.ToString(false) : "0.0.0.0";
    m_Transport.externalPort = own.port;
    m_Transport.guid = m_Peer->GetGuid().ToString();
}

// One step of the network: received packets first, then the connection test, the pending NAT
// timeout and last the state of the views. Everything before the active check also runs while the
// peer is stopped.
void NetworkManager::NetworkUpdate()
{
    // While receiving is switched off no packet is taken and the loop is skipped, but pings and
    // timeouts still advance.
    std::unique_ptr<NetKit::Packet> packet = m_Receiving ? m_Peer->Receive() : nullptr;
    StartNextPing();
    while (packet)
    {
        HandlePacket(*packet);
        packet.reset();
        // Handlers broadcast to game objects, so receiving can have been switched off while this
        // packet was handled. The packets not yet taken then stay with the peer.
        if (!m_Receiving)
            break;
        packet = m_Peer->Receive();
    }
    if (m_ConnectionTester)
        m_ConnectionTesterStatus = m_ConnectionTester->Update();
    // A pending connection waits for a pong, which clears the flag in DispatchMessage. If none
    // comes within the allowed time, the failure is reported with -5. Without a time manager the
    // wait cannot run out.
    if (m_PendingNATConnection)
    {
        const TimeManager* clock = GetTimeManagerPtr();
        if (clock && clock->GetRealtimeSinceStartup() - m_PendingNATStart > kPendingNATConnectionSeconds)
        {
            // Cleared before the report, so a new attempt started by a receiver of the failure
            // message is not wiped out afterwards.
            m_PendingNATConnection = false;
            FailedToConnect(-5);
        }
    }
    if (!m_Peer->IsActive())
        return;
    const TimeManager* time = GetTimeManagerPtr();
    const double now = time ? time->GetRealtimeSinceStartup() : 0.0;
    // At 15 sends a second and a last send at 2.0, the next one is due after about 2.067. An empty
    // player list means there is nobody to send to.
    if (time && now > m_LastSendTime + 1.0 / m_Sendrate && !m_Players.empty())
    {
        const NetKit::SystemAddress own = m_Peer->GetInternalID();
        // A send may not change the list: a copy keeps the walk safe.
        const std::vector<NetworkView*> views = m_SynchronisedViews;
        for (NetworkView* view : views)
        {
            // One mask bit stands for a group, and groups 32 apart share it: group 33 uses bit 1,
            // as group 1 does. A cleared bit stops the state of those views from being sent.
            if ((m_SendGroupMask & (1u << (uint32_t(view->GetGroup()) % 32))) == 0)
                continue;
            // A client sends the views it owns, and to the server alone; the server passes the
            // state on to the others and leaves out the owner, where it came from.
            if (m_PeerType == kClient && view->GetOwnerAddress() == own)
                view->SendState(m_ServerAddress, false);
            else if (m_PeerType == kServer)
                view->SendStateToAllButOwner();
        }
        // Set to the present time and not advanced by one interval, so a long frame is followed by
        // one send instead of a burst to catch up.
        m_LastSendTime = now;
    }
    std::this_thread::yield();
}

// Sorts out master server traffic before looking at the identifier, then finds the identifier of a
// time stamped packet. Packets without bytes are dropped, which lets the later handlers rely on
// byte 0. A master server address of 0 means none is set.
void NetworkManager::HandlePacket(const NetKit::Packet& packet)
{
    if (packet.bytes.empty())
        return;
    // The master server speaks to the interface, over this peer too.
    MasterServerInterface* master = GetMasterServerInterfacePtr();
    if (master && master->GetMasterServerAddress().address != 0 &&
        packet.systemAddress == master->GetMasterServerAddress())
    {
        master->HandleMasterServerPacket(packet);
        return;
    }
    // In a stamped packet byte 0 is the marker and bytes 1 to 8 hold the time, so the real
    // identifier is byte 9. A packet of 9 bytes or fewer has none and keeps the marker as its
    // identifier.
    int32_t identifier = packet.bytes[0];
    if (identifier == NetKit::kIDTimestamp)
        identifier = packet.bytes.size() > kTimestampBytes ? int32_t(packet.bytes[kTimestampBytes])
                                                           : int32_t(NetKit::kIDTimestamp);
    DispatchMessage(identifier, packet);
}

// Returns the one shared stream, set to the packet and moved past skipBytes, at most ten. The next
// call replaces its contents, so a handler must finish reading before it calls anything that uses
// the scratch stream again.
NetKit::BitStream& NetworkManager::ScratchOf(const NetKit::Packet& packet, size_t skipBytes)
{
    m_Scratch = NetKit::BitStream(packet.GetData(), packet.GetLength());
    uint8_t skipped[kTimestampBytes + 1];
    m_Scratch.ReadBytes(skipped, std::min(skipBytes, sizeof(skipped)));
    return m_Scratch;
}

void NetworkManager::ReportMalformed(const char* messageName, const NetKit::Packet& packet) const
{
    NetError("Malformed %s from %s", messageName, packet.systemAddress.ToString().c_str());
}

// Puts a seven byte header in front of a message for a proxied client: one identifier byte, four
// of address, two of port. The address travels with its bits inverted, so 0x0A000001 is written as
// 0xF5FFFFFE and the reader inverts it back. The real message must be written straight after it.
void WriteProxyRelayTo(NetKit::BitStream& message, const NetKit::SystemAddress& finalReceiver)
{
    const uint8_t relay = kNetProxyRelayTo;
    message.WriteBytes(&relay, 1);
    message.WriteUInt32(~finalReceiver.address);
    message.WriteUInt16(finalReceiver.port);
}

// Sends whole bytes, so a message that ends in single bits goes out with its last byte filled up.
// Reliable and ordered on channel 0 keeps the control messages sent through here in sequence for a
// target.
bool NetworkManager::SendReliable(const NetKit::BitStream& message, const NetKit::SystemAddress& target)
{
    const std::vector<uint8_t>& bytes = message.GetData();
    return m_Peer->Send(bytes.data(), bytes.size(), NetKit::kHighPriority, NetKit::kReliableOrdered, 0, target, false);
}

// The reason is either the identifier of the message that ended the attempt or a negative code
// such as -5 for the NAT timeout.
void NetworkManager::FailedToConnect(int32_t reason)
{
    BroadcastInt(kOnFailedToConnect, reason);
}

// A case that returns has dealt with its message; one that breaks falls to the error at the end.
// Several messages are valid only for one peer type or one sender, and that test is made here,
// before the handler runs.
void NetworkManager::DispatchMessage(int32_t identifier, const NetKit::Packet& packet)
{
    // The address text only where a message is written: most messages write none.
    const auto sender = [&packet] { return packet.systemAddress.ToString(); };
    switch (identifier)
    {
    case 1:
        return;
    case NetKit::kIDRemoteProcedureCall: {
        // The call runs inside HandleRPCPacket; an empty text means success, anything else
        // describes the failure.
        const std::string error = m_Peer->HandleRPCPacket(packet.GetData(), packet.GetLength(), packet.systemAddress);
        if (!error.empty())
            NetError("%s", error.c_str());
        return;
    }
    case NetKit::kIDConnectionRequestAccepted:
        ConnectionAccepted(packet);
        return;
    case NetKit::kIDConnectionAttemptFailed:
        AlwaysError(FormatString("The connection request to %s failed. Are you sure the server can be connected to?",
                                 sender().c_str()));
        FailedToConnect(identifier);
        return;
    case NetKit::kIDAlreadyConnected:
        NetError("Failed to connect to %s because this system is already connected. This can occur when the network "
                 "connection is disconnected too quickly for the remote system to receive the disconnect "
                 "notification, for example when using Network.Disconnect(0).",
                 sender().c_str());
        FailedToConnect(identifier);
        return;
    case NetKit::kIDNewIncomingConnection:
        if (m_ConnectionTester && packet.systemAddress == m_ConnectionTester->GetTesterAddress())
        {
            // The tester reached this peer from outside.
            m_ConnectionTester->ReportConnectedBack();
            m_ConnectionTesterStatus = m_ConnectionTester->GetStatus();
            return;
        }
        // The player is not added yet: a connection alone has no number. That happens in
        // RegisterClient when the client's init message comes.
        if (m_PeerType == kServer)
            NetLog("New connection established (%s)", sender().c_str());
        else
        {
            m_Peer->CloseConnection(packet.systemAddress, true);
            NetError("New incoming connection but not a server.");
        }
        return;
    case NetKit::kIDNoFreeIncomingConnections:
        AlwaysError("The system we attempted to connect to is not accepting new connections.");
        FailedToConnect(identifier);
        return;
    // The order of the tests matters. Facilitators, the tester and the proxy are connections too
    // but not players, so they are sorted out before the player list is touched; RemovePlayer
    // would report them as unknown clients.
    case NetKit::kIDDisconnectionNotification:
    case NetKit::kIDConnectionLost:
        // ChangeFacilitator closes this connection on purpose, so its end must not start a
        // reconnect or count as a lost player.
        if (m_PeerType == kServer && IsFacilitator(m_PreviousFacilitatorAddress, packet.systemAddress))
            return;
        if (m_ConnectionTester && packet.systemAddress == m_ConnectionTester->GetTesterAddress())
            return;
        // For a proxied client the proxy's address is also m_ServerAddress, so this test catches
        // the loss before the plain server branch below.
        if (IsProxy(packet.systemAddress))
        {
            NetLogFull("Lost connection to proxy server at %s", sender().c_str());
            if (m_PeerType == kClient)
                BroadcastInt(kOnDisconnectedFromServer, identifier);
            return;
        }
        if (m_PeerType == kServer && IsFacilitator(m_FacilitatorAddress, packet.systemAddress))
        {
            // A true result says only that the request went out. The new connection is confirmed
            // later by an accepted message, which ConnectionAccepted recognises by the same
            // address.
            if (m_Peer->Connect(m_FacilitatorAddress.ToString(false), m_FacilitatorAddress.port, "", kConnectAttempts,
                                kConnectIntervalMs))
                AlwaysLog("Connection lost to NAT facilitator, reconnecting.\n");
            else
                AlwaysError(FormatString("Failed to reconnect to NAT facilitator at %s\n", sender().c_str()));
            return;
        }
        if (m_PeerType == kServer)
        {
            // The player number is looked up for the log before RemovePlayer erases the record.
            NetLog("A client has disconnected from this server. Player ID %d, IP %s",
                   GetPlayerIDFromAddress(packet.systemAddress), sender().c_str());
            RemovePlayer(packet.systemAddress);
        }
        else if (m_PeerType == kClient && packet.systemAddress == m_ServerAddress)
        {
            AlwaysLog("The server has disconnected from the client. Most likely the server has shut down.");
            // Passes on whether the server closed the connection or it was lost, as the identifier
            // becomes the reason the game objects receive.
            ServerDisconnected(identifier);
        }
        return;
    case NetKit::kIDRSAPublicKeyMismatch:
        AlwaysError("We preset an RSA public key which does not match what the system we connected to is using.");
        FailedToConnect(identifier);
        return;
    case NetKit::kIDConnectionBanned:
        AlwaysError("We are banned from the system we attempted to connect to.");
        FailedToConnect(identifier);
        return;
    case NetKit::kIDInvalidPassword:
        if (IsProxy(packet.systemAddress))
            AlwaysError("The proxy server is using a password and has refused our connection because we did not set it "
                        "correctly.");
        else
            AlwaysError("The remote system is using a password and has refused our connection because we did not set "
                        "the correct password.");
        FailedToConnect(identifier);
        return;
    case NetKit::kIDModifiedPacket:
        AlwaysError("A packet has been tampered with in transit.");
        return;
    case NetKit::kIDPong:
        AlwaysLog(FormatString("Received pong from %s", sender().c_str()));
        // This pong is what a pending connection waits for. The flag is cleared before connecting,
        // so a further pong does not connect again and NetworkUpdate does not report a timeout for
        // an attempt that has moved on.
        if (m_PendingNATConnection)
        {
            m_PendingNATConnection = false;
            Connect(packet.systemAddress.ToString(false), packet.systemAddress.port, m_ServerPassword);
        }
        return;
    case NetKit::kIDNATTargetNotConnected:
    case NetKit::kIDNATConnectionToTargetLost:
    case NetKit::kIDNATPunchthroughFailed:
    case NetKit::kIDNATPunchthroughSucceeded:
        // A result from anyone else would move this peer's connection or fail it on a stranger's word.
        if (!MayReportNATResult(packet.systemAddress))
        {
            NetError("NAT punch-through result %d from %s is ignored: the sender is not the facilitator, the "
                     "server or the proxy",
                     identifier, sender().c_str());
            return;
        }
        HandleNATResult(identifier, packet);
        return;
    case NetKit::kIDNATPunchthroughIntroduction:
        // Only the facilitator this peer asked brings another peer to it.
        if (IsFacilitator(m_FacilitatorAddress, packet.systemAddress))
        {
            // The introduction is rewritten as a success result, so both ways of learning about a
            // punched connection end in the same handler. A null result means the packet could not
            // be read.
            if (std::unique_ptr<NetKit::Packet> result = NetKit::PunchthroughResultFromIntroduction(packet))
                HandleNATResult(NetKit::kIDNATPunchthroughSucceeded, *result);
            else
                ReportMalformed("NAT punch-through introduction", packet);
            return;
        }
        break;
    case kNetStateUpdate:
    case kNetStateInitial:
        HandleStateMessage(packet, identifier);
        return;
    case kNetServerInit:
        ReceiveServerInit(packet);
        return;
    case kNetRemoveRPCs:
        ReceiveRemoveRPCs(packet);
        return;
    case kNetProxyServerInit:
        // Only the proxy this server reached gives it a relay port.
        if (m_PeerType == kServer && IsProxy(packet.systemAddress))
            ProxyServerInitialized(packet);
        else
            NetError("Unhandled message %d from %s", identifier, sender().c_str());
        return;
    case kNetClientInit:
        if (m_PeerType == kServer)
        {
            RegisterClient(packet, ScratchOf(packet, 1));
            return;
        }
        break;
    case kNetProxyRelayedFrom:
        // Relayed clients are the proxy's word: from anyone else they would be made up.
        if (m_PeerType == kServer && IsProxy(packet.systemAddress))
        {
            ReceiveRelayedMessage(packet);
            return;
        }
        break;
    default:
        break;
    }
    NetError("Unhandled message %d from %s", identifier, sender().c_str());
}

// The same accepted message arrives for a facilitator, a proxy and a game server, so the sender's
// address and this peer's type decide what comes next. A server only notes its facilitator or asks
// its proxy for a relay; a client asks for a punch-through or sends its init message.
void NetworkManager::ConnectionAccepted(const NetKit::Packet& packet)
{
    // The facilitator is a stop on the way and not the server, so no init message is sent. The
    // game connection is opened later by HandleNATResult.
    if (m_UseNAT && m_PeerType != kServer && IsFacilitator(m_FacilitatorAddress, packet.systemAddress))
    {
        NetLog("Connected to facilitator at %s\n", packet.systemAddress.ToString().c_str());
        NetLog("Doing NAT punch through to %s using %s\n", m_NATTarget.ToString().c_str(),
               m_FacilitatorAddress.ToString().c_str());
        if (!NetKit::OpenNAT(*m_Peer, m_NATTarget, m_FacilitatorAddress))
            AlwaysError(FormatString("Failed to ask the NAT facilitator at %s for a punch-through\n",
                                     m_FacilitatorAddress.ToString().c_str()));
        return;
    }
    if (m_PeerType == kServer && IsFacilitator(m_FacilitatorAddress, packet.systemAddress))
    {
        NetLog("Connected to facilitator at %s\n", packet.systemAddress.ToString().c_str());
        return;
    }
    if (m_PeerType == kServer && IsProxy(packet.systemAddress))
    {
        // The proxy address may be set while proxy use is off; then the connection is reported and
        // no relay is asked for.
        if (!m_UseProxy)
        {
            AlwaysError("Connected to proxy server but proxy support not enabled.");
            return;
        }
        NetKit::BitStream message;
        const uint8_t identifier = kNetProxyServerInit;
        message.WriteBytes(&identifier, 1);
        message.WriteUInt32(1);
        if (!SendReliable(message, m_ProxyAddress))
        {
            AlwaysError("Failed to send server init to proxy server.");
            return;
        }
        NetLog("Sending init req. to proxy server at %s", m_ProxyAddress.ToString().c_str());
        return;
    }
    // The facilitator and the proxy were dealt with above, so a server has no further use for an
    // accepted connection. Without this return it would go on and send a client init.
    if (m_PeerType == kServer)
    {
        NetError("Unhandled message %d from %s", int(NetKit::kIDConnectionRequestAccepted),
                 packet.systemAddress.ToString().c_str());
        return;
    }
    NetKit::BitStream message;
    if (m_UseProxy)
    {
        // The proxy passes the init on to the server this client asked for; the server's answer
        // comes back from the proxy, which is this client's server from now on.
        const uint8_t identifier = kNetProxyClientInit;
        message.WriteBytes(&identifier, 1);
        message.WriteUInt32(1);
        // This must be written before m_ServerAddress is replaced by the proxy's address below, or
        // the proxy would be told to reach itself. The bits are inverted as in WriteProxyRelayTo.
        message.WriteUInt32(~m_ServerAddress.address);
        message.WriteUInt16(m_ServerAddress.port);
        // One bit tells whether password fields follow. The fields have no names or positions of
        // their own, so the receiver has to read them in exactly this order.
        message.WriteBit(!m_ServerPassword.empty());
        if (!m_ServerPassword.empty())
        {
            message.WriteUInt32(0);
            message.WriteUInt32(uint32_t(m_ServerPassword.size()));
            message.WriteBytes(reinterpret_cast<const uint8_t*>(m_ServerPassword.data()), m_ServerPassword.size());
        }
        message.WriteBit(m_UseNAT);
        message.WriteUInt32(1);
        NetLog("Sending init req. to %s, relayed through proxy", m_ServerAddress.ToString().c_str());
        // From here the proxy stands for the server: ReceiveServerInit and HandleStateMessage
        // accept messages from this address. The log line above comes first because it names the
        // real server.
        m_ServerAddress = packet.systemAddress;
        if (!SendReliable(message, m_ServerAddress))
            AlwaysError("Failed to send client init to server.");
        NetLog("Connected to %s\n", packet.systemAddress.ToString().c_str());
        return;
    }
    const uint8_t identifier = kNetClientInit;
    message.WriteBytes(&identifier, 1);
    message.WriteUInt32(uint32_t(kProtocolVersion));
    // Remembered before the init goes out, since ReceiveServerInit accepts an answer from this
    // address alone. The peer type stays disconnected until that answer arrives.
    m_ServerAddress = packet.systemAddress;
    if (!SendReliable(message, m_ServerAddress))
        AlwaysError("Failed to send client init to server.");
    NetLog("Connected to %s\n", packet.systemAddress.ToString().c_str());
}

// Returns 0 once a request has been sent, -2 if the proxy request fails and -3 for other failures.
// Zero does not mean connected: the outcome arrives later as a message, and the peer becomes a
// client in ReceiveServerInit.
int32_t NetworkManager::Connect(const std::string& address, uint16_t port, const std::string& password)
{
    // A peer that is already running is used as it is, for instance when a pong or a connection to
    // the facilitator came first. Otherwise it is started with room for one connection.
    if (!m_Peer->IsActive() && m_Peer->Startup(1, 0) != NetKit::kStarted)
    {
        AlwaysError("Failed to connect. This is caused by an incorrect parameters, internal error or too many existing "
                    "connections.");
        return -3;
    }
    UpdateTransport();
    // A direct connection ends the punch-through set-up.
    m_UseNAT = false;
    if (m_UseProxy)
    {
        // No host name is looked up here: the proxy's address is a setting.
        if (m_ProxyAddress.address == 0)
            AlwaysError("Cannot resolve proxy address, make sure you are connected to the internet before connecting "
                        "to a server.");
        if (!m_Peer->Connect(m_ProxyAddress.ToString(false), m_ProxyAddress.port, m_ProxyPassword, kConnectAttempts,
                             kConnectIntervalMs))
        {
            AlwaysError(FormatString("Failed to connect to proxy server at %s\n", m_ProxyAddress.ToString().c_str()));
            return -2;
        }
        NetLog("Sent connect request to proxy at %s\n", m_ProxyAddress.ToString().c_str());
        // The connection goes to the proxy, so the wanted server is kept here until the proxy
        // accepts; ConnectionAccepted then puts this address into its init message.
        m_ServerAddress.SetAddress(address);
        m_ServerAddress.port = port;
        if (!password.empty())
            m_ServerPassword = password;
        NetLog("Running as client. No player ID set yet.");
        return 0;
    }
    if (!m_Peer->Connect(address, port, password, kConnectAttempts, kConnectIntervalMs))
    {
        AlwaysError("Failed to connect. This is caused by an incorrect parameters, internal error or too many existing "
                    "connections.");
        return -3;
    }
    // Kept because the punch-through and pong paths connect later, without a caller to supply the
    // password again.
    m_ServerPassword = password;
    NetLog("Running as client. No player ID set yet.");
    return 0;
}

// Starts this peer as a server and makes it player 0. It refuses while a session exists or the
// peer is running, so Disconnect has to come first. True means the peer listens; clients are added
// later by RegisterClient.
bool NetworkManager::InitializeServer(uint16_t connections, uint16_t port, const std::string& password)
{
    if (m_PeerType != kDisconnected || m_Peer->IsActive())
    {
        NetError("Failed to initialize network interface. Is the listen port already in use?");
        return false;
    }
    // Set before the peer starts, so even the first incoming connection is checked against the new
    // password.
    m_Peer->SetIncomingPassword(password);
    m_IncomingPassword = password;
    if (m_Peer->Startup(connections, port) != NetKit::kStarted)
    {
        NetError("Failed to initialize network interface. Is the listen port already in use?");
        return false;
    }
    // Has to run before m_Self is filled, because that record is copied from the transport values.
    UpdateTransport();
    m_PeerType = kServer;
    m_PlayerID = 0;
    // RegisterClient raises this before using it, so the first client becomes player 1 and 0 stays
    // with the server.
    m_LastPlayerID = 0;
    m_SendGroupMask = 0xFFFFFFFFu;
    m_Self = {0, m_Transport.externalAddress, m_Transport.localPort, m_Transport.guid};
    // A new session counts its batches from zero again, and no owner from an earlier session
    // remains.
    m_Allocator.Reset(kBatchSize, 0, -1);
    // Sent after the state is complete, so a receiver already sees a server. The value 0 marks a
    // plain start; a proxy's answer is reported later with -1 or -2.
    BroadcastInt(kOnServerInitialized, 0);
    return true;
}

// Gives -1 for an address that is not in the player list. The handlers also use it to test whether
// a sender is a registered player.
int32_t NetworkManager::GetPlayerIDFromAddress(const NetKit::SystemAddress& address) const
{
    const NetworkPlayerRecord* player = FindPlayerByAddress(address);
    return player ? player->playerIndex : -1;
}

// Keeps the last address asked for with its list position, as packets from one sender often come
// in a row. A miss is kept too, as SIZE_MAX. The answer counts while the list version is
// unchanged, and the returned pointer is good only until the list changes.
const NetworkPlayerRecord* NetworkManager::FindPlayerByAddress(const NetKit::SystemAddress& address) const
{
    // An index past the list's end (a change that missed its version bump) is looked up again,
    // never read.
    const bool keptInRange = m_LastSender.index == SIZE_MAX || m_LastSender.index < m_Players.size();
    // A kept index of 2 in a list that has shrunk to two players fails the range test and is
    // searched again.
    if (m_LastSender.version != m_PlayersVersion || !(m_LastSender.address == address) || !keptInRange)
    {
        auto found = std::find_if(m_Players.begin(), m_Players.end(),
                                  [&](const NetworkPlayerRecord& player) { return player.HasAddress(address); });
        m_LastSender = {address, found == m_Players.end() ? SIZE_MAX : size_t(found - m_Players.begin()),
                        m_PlayersVersion};
    }
    return m_LastSender.index == SIZE_MAX ? nullptr : &m_Players[m_LastSender.index];
}

// Gives a new player the lowest free slot and grows the table only if none is free: with slots
// used, free, used the answer is 1, with two used slots it is 2. The slot indexes the per-player
// flags inside the views.
int32_t NetworkManager::AllocateScopeSlot()
{
    auto freeSlot = std::find(m_UsedScopeSlots.begin(), m_UsedScopeSlots.end(), false);
    // Worked out before push_back, which may move the storage and make the iterator useless. At
    // the end of the list it equals the old size, which is just where the new entry lands.
    const int32_t slot = int32_t(freeSlot - m_UsedScopeSlots.begin());
    if (freeSlot == m_UsedScopeSlots.end())
        m_UsedScopeSlots.push_back(true);
    else
        *freeSlot = true;
    // A reused slot still carries the flags of the player who had it before. Resetting them makes
    // each view send its initial state to the newcomer and puts it in scope.
    ForEachView([&](NetworkView& view) {
        view.SetInitialStateSent(slot, false);
        view.GrowScope(m_UsedScopeSlots.size());
        view.SetScope(slot, true);
    });
    return slot;
}

// Unwraps a message the proxy passes on and handles it under the client's own address, so player
// lookups find the client and not the proxy. Only the message kinds listed in the switch are
// accepted this way.
void NetworkManager::ReceiveRelayedMessage(const NetKit::Packet& packet)
{
    NetKit::BitStream& stream = ScratchOf(packet, 1);
    uint32_t inverted = 0;
    uint16_t port = 0;
    uint8_t embedded = 0;
    if (!stream.ReadUInt32(inverted) || !stream.ReadUInt16(port) || !stream.ReadBytes(&embedded, 1))
    {
        ReportMalformed("NetProxyRelayedFrom", packet);
        return;
    }
    const NetKit::SystemAddress client{~inverted, port};
    // One identifier byte, four address bytes and two port bytes come before the embedded message.
    constexpr size_t kEmbeddedStart = 7;
    // An embedded message may carry its own time stamp. The marker was just read, so eight bytes
    // of time are skipped and the next byte is the real identifier.
    if (embedded == NetKit::kIDTimestamp)
    {
        uint8_t skipped[kTimestampBytes - 1];
        if (!stream.ReadBytes(skipped, sizeof(skipped)) || !stream.ReadBytes(&embedded, 1))
        {
            ReportMalformed("NetProxyRelayedFrom", packet);
            return;
        }
    }
    const std::string clientText = client.ToString();
    switch (embedded)
    {
    case NetKit::kIDRemoteProcedureCall: {
        // Handed over from the start of the embedded message, stamp included, and not from the
        // position the stream has reached.
        const std::string error = m_Peer->HandleRPCPacket(packet.GetData() + kEmbeddedStart,
                                                          packet.GetLength() - kEmbeddedStart, client);
        if (!error.empty())
            NetError("Error receiving proxy RPC: %s", error.c_str());
        return;
    }
    case kNetStateUpdate:
    case kNetStateInitial: {
        NetLogFull("State update from client %s, through proxy", clientText.c_str());
        // The embedded message, as if the client had sent it itself.
        NetKit::Packet embeddedPacket;
        embeddedPacket.systemAddress = client;
        embeddedPacket.guid = packet.guid;
        embeddedPacket.bytes.assign(packet.bytes.begin() + kEmbeddedStart, packet.bytes.end());
        // This resets the shared scratch stream that the local reference also names, so nothing
        // may be read from it afterwards.
        HandleStateMessage(embeddedPacket, embedded);
        return;
    }
    case NetKit::kIDDisconnectionNotification:
        NetLog("A proxied client has disconnected from this server. Player ID %d, IP %s",
               GetPlayerIDFromAddress(client), clientText.c_str());
        // Comes after the log line, which still needs the player's record.
        RemovePlayer(client);
        return;
    case kNetClientInit: {
        uint32_t proxyVersion = 0;
        // The proxy puts its own version in front of the client's. Once it is read, the stream
        // stands where RegisterClient expects the protocol version, just as in a direct init
        // message.
        if (!stream.ReadUInt32(proxyVersion))
        {
            ReportMalformed("NetProxyRelayedFrom", packet);
            return;
        }
        NetLogFull("Proxy version %d", int(proxyVersion));
        // The packet stays the proxy's, so the answer goes back to the proxy, while the record
        // gets the client's address.
        RegisterClient(packet, stream, client);
        return;
    }
    default:
        NetError("Unhandled relayed message %d from %s", int(embedded), clientText.c_str());
        return;
    }
}

// Turns a connected client into a player: number, scope slot, record, view identifier batches,
// answer, buffered calls and last the message to the game objects. An assigned relayedClient means
// the client sits behind a proxy; the packet's sender is then the proxy.
void NetworkManager::RegisterClient(const NetKit::Packet& packet, NetKit::BitStream& stream,
                                    const NetKit::SystemAddress& relayedClient)
{
    CheckedReader reader{stream};
    const int32_t version = reader.Int();
    if (!reader.ok)
    {
        ReportMalformed("NetClientInit", packet);
        return;
    }
    const bool relayed = relayedClient.IsAssigned();
    const NetKit::SystemAddress client = relayed ? relayedClient : packet.systemAddress;
    // A repeated init from a registered client is refused, because a second record with the same
    // address would give one client two numbers.
    if (GetPlayerIDFromAddress(client) != -1)
    {
        NetError("Unhandled message %d from %s", int(kNetClientInit), client.ToString().c_str());
        return;
    }
    // Numbers only go up during a session, so the number of a player who has left is not given to
    // someone else.
    const int32_t playerID = ++m_LastPlayerID;
    NetLogFull("Network protocol version %d connected", version);

    NetworkPlayerRecord record;
    record.playerIndex = playerID;
    record.scopeSlot = AllocateScopeSlot();
    record.address = client.ToString(false);
    record.port = client.port;
    record.guid = packet.guid.ToString();
    record.relayed = relayed;
    m_Players.push_back(record);
    // Needed at once: the check above has just stored "not found" for this very address, and
    // without a new list version the next lookups would go on answering -1.
    PlayersChanged();

    const uint32_t batchSize = m_Allocator.GetBatchSize();
    // Rounds up to whole batches. With a batch size of 100, a minimum of 100 gives 99 / 100 + 1 =
    // 1 batch and a minimum of 101 gives 2. A batch size of zero gives one batch.
    const uint32_t batchCount = (batchSize != 0 ? uint32_t(m_MinimumAllocatableViewIDs - 1) / batchSize : 0) + 1;
    NetKit::BitStream message;
    if (relayed)
    {
        NetLog("Registering new proxied client %s", client.ToString().c_str());
        // The relay header must come first, so that the proxy knows the final receiver; what
        // follows is the same for direct and relayed clients.
        WriteProxyRelayTo(message, client);
    }
    const uint8_t identifier = kNetServerInit;
    // ReceiveServerInit reads these fields back in the same order, so both places have to change
    // together.
    message.WriteBytes(&identifier, 1);
    message.WriteUInt32(1);
    message.WriteUInt32(uint32_t(m_PlayerID));
    message.WriteUInt32(uint32_t(playerID));
    message.WriteUInt32(batchSize);
    message.WriteUInt32(batchCount);
    // Each batch is entered under its owner as it is written, so FindOwner on the server can
    // already name the player for identifiers from it.
    for (uint32_t i = 0; i < batchCount; ++i)
        message.WriteUInt32(m_Allocator.AllocateBatch(playerID));
    NetLogFull("Allocated %d batches of size %d for player %d", int(batchCount), int(batchSize), playerID);
    if (SendReliable(message, packet.systemAddress))
        NetLog("Sent initalization to player %d", playerID);
    else
        AlwaysError("Failed to send initialization message to new client");
    // Comes after the init message has been handed to the peer, since that message gives the
    // client its player number and batches. Game objects are told last, when the player can be
    // looked up.
    SendBufferedRPCs(record);
    BroadcastInt(kOnPlayerConnected, playerID);
}

// The server's answer to this client's init, and the step that makes this peer a client. The whole
// fixed part is read and the sender checked before any state changes, so a rejected message leaves
// nothing half set.
void NetworkManager::ReceiveServerInit(const NetKit::Packet& packet)
{
    CheckedReader reader{ScratchOf(packet, 1)};
    reader.Int();
    const int32_t serverPlayer = reader.Int();
    const int32_t ownPlayer = reader.Int();
    const uint32_t batchSize = reader.UInt();
    // With 64 unread bits a count of 2 passes and 3 is rejected. This also bounds the loop below,
    // whatever number the packet claims.
    const uint32_t batchCount = reader.UInt();
    // Every batch index is 32 bits: a count the packet cannot hold is rejected before anything.
    if (!reader.ok || batchCount > m_Scratch.GetUnreadBits() / 32)
    {
        ReportMalformed("NetServerInit", packet);
        return;
    }
    // Only the server this client connected to hands out player identifiers.
    if (m_PeerType != kDisconnected || packet.systemAddress != m_ServerAddress)
    {
        NetError("Unhandled message %d from %s", int(kNetServerInit), packet.systemAddress.ToString().c_str());
        return;
    }
    m_PlayerID = ownPlayer;
    // Sets the allocator up for a client: from the first own batch on, FindOwner tells this
    // player's identifiers from the rest.
    m_Allocator.Reset(batchSize, serverPlayer, ownPlayer);
    for (uint32_t i = 0; i < batchCount; ++i)
        m_Allocator.AddOwnBatch(reader.UInt());

    NetworkPlayerRecord server;
    server.playerIndex = serverPlayer;
    server.scopeSlot = 0;
    server.address = packet.systemAddress.ToString(false);
    server.port = packet.systemAddress.port;
    // The server is the only player a client lists. NetworkUpdate sends no state while this list
    // is empty, so the entry is also what lets the client's own views go out.
    m_Players.push_back(server);
    PlayersChanged();
    // Set before the broadcast, so a receiver of the connected message finds a working client.
    m_PeerType = kClient;
    m_SendGroupMask = 0xFFFFFFFFu;
    Broadcast(kOnConnectedToServer, MessageData());
    NetLog("Set player ID to %d\n", ownPlayer);
}

// A client asks the server to drop buffered calls, chosen by player, view and group mask. The
// fields are read first, so a message that is too short is reported as malformed whoever sent it.
void NetworkManager::ReceiveRemoveRPCs(const NetKit::Packet& packet)
{
    CheckedReader reader{ScratchOf(packet, 1)};
    const int32_t player = reader.Int();
    const NetworkViewID viewID = reader.ViewID();
    const uint32_t groupMask = reader.UInt();
    if (!reader.ok)
    {
        ReportMalformed("NetRemoveRPCs", packet);
        return;
    }
    // Only the server's buffer is edited, and only by its players.
    if (m_PeerType != kServer || GetPlayerIDFromAddress(packet.systemAddress) == -1)
    {
        NetError("Unhandled message %d from %s", int(kNetRemoveRPCs), packet.systemAddress.ToString().c_str());
        return;
    }
    RemoveRPCs(player, viewID, groupMask);
}

// Finds the view a state message is meant for and lets it read the rest. Relayed messages come
// through here too, repacked by ReceiveRelayedMessage under the client's address.
void NetworkManager::HandleStateMessage(const NetKit::Packet& packet, int32_t identifier)
{
    // Nothing is skipped, because the time stamp in front of the identifier is wanted here.
    NetKit::BitStream& stream = ScratchOf(packet, 0);
    uint8_t first = 0;
    stream.ReadBytes(&first, 1);
    // Stays at -1 for a message without a time stamp, or with one that is cut short.
    double timestamp = -1.0;
    if (first == NetKit::kIDTimestamp)
    {
        uint32_t high = 0, low = 0;
        // The time comes as two 32-bit halves in milliseconds, high half first, and is turned into
        // seconds: 0 and 2500 give 2.5.
        if (stream.ReadUInt32(high) && stream.ReadUInt32(low))
            timestamp = double(uint64_t(high) << 32 | low) / 1000.0;
        // Steps over the real identifier, which the caller has already passed in, so that the view
        // identifier is next.
        stream.ReadBytes(&first, 1);
    }
    CheckedReader reader{stream};
    const NetworkViewID viewID = reader.ViewID();
    const char* messageName = identifier == kNetStateUpdate ? "NetStateUpdate" : "NetStateInitial";
    if (!reader.ok)
    {
        ReportMalformed(messageName, packet);
        return;
    }
    const NetworkMessageInfoRecord info{timestamp, GetPlayerIDFromAddress(packet.systemAddress), viewID};
    NetworkView* view = ViewIDToNetworkView(viewID);
    if (!view)
    {
        NetError("Received state update for view id' %s' but the NetworkView doesn't exist", viewID.ToString().c_str());
        return;
    }
    if (!MayReceiveGroup(packet.systemAddress, view->GetGroup()))
    {
        NetLog("Received state update for view '%s' and ignored it because the channel %d is disabled.\n",
               viewID.ToString().c_str(), view->GetGroup());
        return;
    }
    // A client takes state from the server alone, and none for a view that has an owner address
    // set here, since its own copy is the one that counts.
    if (m_PeerType == kClient)
    {
        if (view->GetOwnerAddress().address != 0)
        {
            NetError("State update for an object this players owns has been received. Packet was ignored.");
            return;
        }
        if (packet.systemAddress != m_ServerAddress)
        {
            NetError("State update was received from someone else than the server. Packet was ignored. Sender was %s",
                     packet.systemAddress.ToString().c_str());
            return;
        }
    }
    // The stream now stands right behind the view identifier, so the view reads its own data from
    // there. It is still the shared scratch stream.
    view->ReceiveState(stream, info, uint8_t(identifier));
}

// Takes a player out in two steps: the record is marked and announced while it is still in the
// list, then erased. Receivers of the message can therefore still ask for the leaving player's
// address.
void NetworkManager::RemovePlayer(const NetKit::SystemAddress& address)
{
    const int32_t playerID = GetPlayerIDFromAddress(address);
    if (playerID == -1)
    {
        AlwaysError("A client which was not in the connected player list disconnected. ???");
        return;
    }
    // Just a flag inside the record; positions and addresses stay the same, so the lookup cache
    // needs no new version here.
    for (NetworkPlayerRecord& player : m_Players)
        if (player.playerIndex == playerID)
            player.disconnected = true;
    BroadcastInt(kOnPlayerDisconnected, playerID);
    // Searched again instead of reusing an earlier position, because receivers of the broadcast
    // may have changed the list, for example by disconnecting, which empties it.
    auto found = std::find_if(m_Players.begin(), m_Players.end(),
                              [&](const NetworkPlayerRecord& player) { return player.HasAddress(address); });
    if (found == m_Players.end())
        return;
    // Frees the slot for the next client. The views keep their flags for it until
    // AllocateScopeSlot resets them.
    if (found->scopeSlot >= 0 && size_t(found->scopeSlot) < m_UsedScopeSlots.size())
        m_UsedScopeSlots[size_t(found->scopeSlot)] = false;
    m_Players.erase(found);
    PlayersChanged();
}

// Runs on the server when a client asks for more view identifiers, and answers with a call that
// ends in the client's ReceiveViewIDBatch. A peer that is not a server gets -1 without a lookup
// and reports the same error.
void NetworkManager::RequestViewIDBatch(const NetKit::RPCParameters& call)
{
    const int32_t player = m_PeerType == kServer ? GetPlayerIDFromAddress(call.sender) : -1;
    if (player == -1)
    {
        NetError("Failed to send RPC batch to because he is not in the player list!");
        return;
    }
    // The owner is recorded before the answer is sent. If the send fails, the batch stays assigned
    // and its numbers are skipped, so no other player can get them.
    const uint32_t batch = m_Allocator.AllocateBatch(player);
    NetKit::BitStream answer;
    answer.WriteUInt32(batch);
    if (m_Peer->RPC(kReceiveViewIDBatch, answer.GetData().data(), uint32_t(answer.GetWrittenBits()), NetKit::kHighPriority,
                    NetKit::kReliableOrdered, 0, call.sender, false))
        NetLogFull("Sent batch %d of size %d to %d\n", int(batch), int(m_Allocator.GetBatchSize()), player);
    else
        NetError("Failed to send RPC batch to client!");
}

void NetworkManager::ReceiveViewIDBatch(const NetKit::RPCParameters& call)
{
    // The length comes in bits and is rounded up to bytes: 32 bits give 4, 33 give 5.
    NetKit::BitStream data(call.input, (size_t(call.numberOfBitsOfData) + 7) / 8);
    uint32_t batch = 0;
    // Only the server this client connected to hands out batches.
    if (call.numberOfBitsOfData < 32 || !data.ReadUInt32(batch) || m_PeerType != kClient ||
        call.sender != m_ServerAddress)
    {
        NetError("Failed receiving RPC batch index");
        return;
    }
    m_Allocator.AddOwnBatch(batch);
}

// Used when the server ends the connection. It tells the game objects first, while the peer type
// and the player list are still those of the session, and does not shut the peer down, which
// Disconnect does.
void NetworkManager::ServerDisconnected(int32_t reason)
{
    BroadcastInt(kOnDisconnectedFromServer, reason);
    m_PeerType = kDisconnected;
    m_Players.clear();
    PlayersChanged();
}

// Ends the session from this side and brings the session state back to its start, so
// InitializeServer or Connect can follow. The debug level, send rate and proxy settings are kept.
void NetworkManager::Disconnect(uint32_t timeoutMs, bool resetParameters)
{
    // The interface registers the manager of slot 13 only.
    MasterServerInterface* master = GetMasterServerInterfacePtr();
    if (master && GetNetworkManagerPtr() == this)
    {
        // Done before this peer shuts down, because the host entry is withdrawn with a message.
        master->UnregisterHost();
        master->ShutdownMasterServerPeer();
    }
    m_Peer->Shutdown(timeoutMs);
    // Has to come before the peer type is reset below, which would hide that there was a session
    // to end. A peer that was neither server nor client announces nothing.
    if (m_PeerType == kServer || m_PeerType == kClient)
        BroadcastInt(kOnDisconnectedFromServer, NetKit::kIDDisconnectionNotification);
    if (resetParameters)
    {
        m_Peer->SetIncomingPassword("");
        m_IncomingPassword.clear();
    }
    m_Players.clear();
    PlayersChanged();
    m_PeerType = kDisconnected;
    // Switched back on, so a session that ended with receiving off does not leave the next one
    // deaf.
    m_Receiving = true;
    // With no bit set no view state is sent; the next server start or server init sets all bits
    // again.
    m_SendGroupMask = 0;
    m_LevelPrefix = 0;
    m_ServerAddress = {};
    m_ServerPassword.clear();
    m_PlayerID = -1;
    m_Self = {};
    m_LastPlayerID = 0;
    // Puts the last send before time zero, so at the default rate the first send of the next
    // session is due at once.
    m_LastSendTime = -1.0;
    m_UsedScopeSlots.clear();
    m_RPCBuffer.clear();
    // The views outlive the session, but their owner and the record of who has had the initial
    // state belong to players who are gone.
    ForEachView([](NetworkView& view) { view.ClearInitialStateAndOwner(); });
    // Last, so the snapshot shows the peer as it is after the shutdown.
    UpdateTransport();
}

// Starts or cancels the wait for a pong. The start time is what NetworkUpdate measures its timeout
// from, so the flag should be set through here.
void NetworkManager::SetPendingNATConnection(bool pending)
{
    m_PendingNATConnection = pending;
    const TimeManager* clock = GetTimeManagerPtr();
    m_PendingNATStart = clock ? clock->GetRealtimeSinceStartup() : 0.0;
}

// Handles the result of a punch-through, after DispatchMessage has checked the sender. Failures
// are logged and, where this peer began the attempt, reported as a failed connection; a success
// that this peer asked for leads on to the real connection.
void NetworkManager::HandleNATResult(int32_t identifier, const NetKit::Packet& packet)
{
    NetKit::BitStream& stream = ScratchOf(packet, 1);
    if (identifier == NetKit::kIDNATTargetNotConnected || identifier == NetKit::kIDNATConnectionToTargetLost)
    {
        // The target's 64-bit identifier arrives as two halves, high half first.
        uint32_t high = 0, low = 0;
        if (!stream.ReadUInt32(high) || !stream.ReadUInt32(low))
        {
            ReportMalformed(identifier == NetKit::kIDNATTargetNotConnected ? "NAT target not connected"
                                                                           : "NAT connection to target lost",
                            packet);
            return;
        }
        const std::string target = NetKit::GlobalID{uint64_t(high) << 32 | low}.ToString();
        if (identifier == NetKit::kIDNATTargetNotConnected)
            AlwaysError(FormatString("NAT target %s not connected to NAT facilitator %s\n", target.c_str(),
                                     m_FacilitatorAddress.ToString().c_str()));
        else
            AlwaysError(FormatString("Connection to target %s lost\n", target.c_str()));
        FailedToConnect(identifier);
        return;
    }
    const std::string sender = packet.guid.ToString();
    if (identifier == NetKit::kIDNATPunchthroughFailed)
    {
        // A bit in the message tells which side began. Only the side that began was trying to
        // connect, so only there do the game objects hear of a failure; a missing bit counts as
        // the other side.
        bool startedHere = false;
        if (stream.ReadBit(startedHere) && startedHere)
        {
            AlwaysError(FormatString("Initiating NAT punchthrough attempt to target %s failed\n", sender.c_str()));
            FailedToConnect(identifier);
        }
        else
            AlwaysError(FormatString("Receiving NAT punchthrough attempt from target %s failed\n", sender.c_str()));
        return;
    }
    const std::string address = packet.systemAddress.ToString();
    // Byte 1 is non-zero on the side that asked for the punch-through. The other side just logs it
    // and waits for the incoming connection.
    if (packet.bytes.size() < 2 || packet.bytes[1] == 0)
    {
        NetLog("Successfully accepted NAT punchthrough connection from %s\n", address.c_str());
        return;
    }
    NetLog("Successfully performed NAT punchthrough to %s\n", address.c_str());
    // The server's real address is known only now. Once it accepts, ConnectionAccepted sends the
    // client init as for a direct connection.
    m_ServerAddress = packet.systemAddress;
    if (!m_Peer->Connect(packet.systemAddress.ToString(false), packet.systemAddress.port, m_ServerPassword,
                         kConnectAttempts, kConnectIntervalMs))
        AlwaysError("Failed to connect. This is caused by an incorrect parameters, internal error or too many existing "
                    "connections.");
}

// Takes ownership and drops the former tester. NetworkUpdate then drives the new one and copies
// its status; a null tester switches the test off.
void NetworkManager::SetConnectionTester(std::unique_ptr<ConnectionTester> tester)
{
    m_ConnectionTester = std::move(tester);
}

// A server takes such a result from its facilitator alone. A client also accepts its server or,
// with proxy use on, the proxy. The assigned test keeps an unset server address from matching a
// sender.
bool NetworkManager::MayReportNATResult(const NetKit::SystemAddress& sender) const
{
    if (IsFacilitator(m_FacilitatorAddress, sender))
        return true;
    if (m_PeerType == kServer)
        return false;
    return (m_ServerAddress.IsAssigned() && sender == m_ServerAddress) || (m_UseProxy && IsProxy(sender));
}

// An address of zero means no proxy is set, so no sender counts as one.
bool NetworkManager::IsProxy(const NetKit::SystemAddress& sender) const
{
    return m_ProxyAddress.address != 0 && m_ProxyAddress == sender;
}

// The proxy's answer to the init that ConnectionAccepted sent. The outcome goes out as a second
// server-initialised message: -1 if the proxy had no port, -2 if the relay is ready.
void NetworkManager::ProxyServerInitialized(const NetKit::Packet& packet)
{
    NetKit::BitStream& stream = ScratchOf(packet, 1);
    uint32_t version = 0;
    uint16_t port = 0;
    if (!stream.ReadUInt32(version) || !stream.ReadUInt16(port))
    {
        ReportMalformed("NetProxyServerInit", packet);
        return;
    }
    NetLogFull("Proxy version %d", int(version));
    if (port == 0)
    {
        NetLogFull("Failed to initialize relay service from proxy server. No available ports reported.");
        BroadcastInt(kOnServerInitialized, -1);
        return;
    }
    // Stored before the broadcast, so a receiver that asks for the server's port through GetPort
    // gets the relay's.
    m_RelayPort = port;
    NetLogFull("Successfully initialized relay service from proxy server. Using port %u.", unsigned(port));
    BroadcastInt(kOnServerInitialized, -2);
}

// Takes the facilitator as a parameter because the present and the previous one are both tested. A
// zero address stands for none and matches no sender.
bool NetworkManager::IsFacilitator(const NetKit::SystemAddress& facilitator, const NetKit::SystemAddress& sender)
{
    return facilitator.address != 0 && facilitator == sender;
}

// Moves to another facilitator. If the old one was connected, the new one is connected at once;
// otherwise only the setting changes.
void NetworkManager::ChangeFacilitator(const NetKit::SystemAddress& address)
{
    // Asked before the close: a closed connection no longer counts.
    const bool wasConnected = m_FacilitatorAddress.address != 0 && m_Peer->IsConnected(m_FacilitatorAddress);
    m_Peer->CloseConnection(m_FacilitatorAddress, true);
    // Remembered so that DispatchMessage can recognise the end of the old connection and ignore
    // it.
    m_PreviousFacilitatorAddress = m_FacilitatorAddress;
    m_FacilitatorAddress = address;
    if (!wasConnected)
        return;
    if (!m_Peer->Connect(address.ToString(false), address.port, "", kConnectAttempts, kConnectIntervalMs))
        AlwaysError("Internal problem connecting to new facilitator address");
}

// Does nothing unless the input manager confirms the quit. Then the session ends and the network
// settings that Disconnect leaves alone go back to their defaults.
void NetworkManager::WillQuit()
{
    InputManager* input = GetInputManagerPtr();
    if (!input || !input->ShouldQuit())
        return;
    Disconnect(100, true);
    m_MinimumAllocatableViewIDs = kMinimumAllocatableViewIDs;
    m_FacilitatorAddress = {0, kDefaultFacilitatorPort};
    m_UseNAT = false;
    m_ProxyAddress = {0, kDefaultProxyPort};
    m_UseProxy = false;
    m_ProxyPassword.clear();
    m_ConnectionTester.reset();
    m_ConnectionTesterStatus = -1;
    // Waits for the ping in flight, so no worker thread is left running when the rest of the
    // shutdown goes on.
    StopPingWorker();
}

// Sets the role and the numbers directly, without starting or stopping the peer. The index in the
// copied record is overwritten so that it agrees with m_PlayerID.
void NetworkManager::SetPeer(PeerType type, int32_t ownPlayer, const NetworkPlayerRecord& self)
{
    m_PeerType = type;
    m_PlayerID = ownPlayer;
    m_Self = self;
    m_Self.playerIndex = ownPlayer;
}

// A server is not in its own player list, so its number is answered from m_Self. On a client the
// server is a normal list entry, added by ReceiveServerInit. The pointer is good until the list
// changes.
const NetworkPlayerRecord* NetworkManager::FindPlayer(int32_t playerIndex) const
{
    if (playerIndex == kServerPlayerIndex && m_PeerType == kServer)
        return &m_Self;
    auto found = std::find_if(m_Players.begin(), m_Players.end(),
                              [&](const NetworkPlayerRecord& player) { return player.playerIndex == playerIndex; });
    return found == m_Players.end() ? nullptr : &*found;
}

// True for a server that uses a proxy, asking about itself. Others reach it at the proxy's address
// and relay port, so the getters below report those instead of its own.
bool NetworkManager::IsServerSeenThroughProxy(int32_t playerIndex) const
{
    return playerIndex == kServerPlayerIndex && m_PeerType == kServer && m_UseProxy;
}

// An unknown player gives an empty text here, port 0 in GetPort and "0" in GetGUID.
std::string NetworkManager::GetIPAddress(int32_t playerIndex) const
{
    if (IsServerSeenThroughProxy(playerIndex))
        return m_ProxyAddress.ToString(false);
    const NetworkPlayerRecord* player = FindPlayer(playerIndex);
    return player ? player->address : std::string();
}

uint16_t NetworkManager::GetPort(int32_t playerIndex) const
{
    if (IsServerSeenThroughProxy(playerIndex))
        return m_RelayPort;
    const NetworkPlayerRecord* player = FindPlayer(playerIndex);
    return player ? player->port : 0;
}

std::string NetworkManager::GetGUID(int32_t playerIndex) const
{
    if (IsServerSeenThroughProxy(playerIndex))
        // The kit answers its own identifier for the unassigned address: no proxy, no identifier.
        return m_ProxyAddress.IsAssigned() ? m_Peer->GetGuidFromAddress(m_ProxyAddress).ToString() : std::string("0");
    const NetworkPlayerRecord* player = FindPlayer(playerIndex);
    return player ? player->guid : std::string("0");
}

// Searches both lists from the start, synchronised views first. A miss is logged as an error, so
// this is meant for identifiers that ought to exist and not for trying whether one is free.
NetworkView* NetworkManager::ViewIDToNetworkView(const NetworkViewID& viewID) const
{
    for (const std::vector<NetworkView*>* views : {&m_SynchronisedViews, &m_OtherViews})
        for (NetworkView* view : *views)
            if (view->GetViewID() == viewID)
                return view;
    KV_LOG_ERROR(FormatString("View ID %s not found during lookup. Strange behaviour may occur", viewID.ToString().c_str())
                     .c_str());
    return nullptr;
}

// One more than the largest scene identifier in use, so gaps are not filled: 3 and 7 give 8.
// Without scene views the answer is 1, which keeps 0 free as the invalid value.
NetworkViewID NetworkManager::NextSceneViewID() const
{
    uint32_t largest = 0;
    for (const std::vector<NetworkView*>* views : {&m_SynchronisedViews, &m_OtherViews})
        for (const NetworkView* view : *views)
            if (view->GetViewID().IsScene())
                largest = std::max(largest, view->GetViewID().id);
    return {0, largest + 1, NetworkViewID::kSceneKind};
}

// Keeps the identifier if it is a non-zero scene identifier that no other view uses, and otherwise
// returns a new one. The view itself is left out of the comparison, or a view already in the lists
// would clash with its own identifier.
NetworkViewID NetworkManager::ValidateSceneViewID(const NetworkView& view, const NetworkViewID& viewID) const
{
    bool valid = viewID.IsScene() && viewID.id != 0;
    for (const std::vector<NetworkView*>* views : {&m_SynchronisedViews, &m_OtherViews})
        for (const NetworkView* other : *views)
            valid = valid && (other == &view || other->GetViewID() != viewID);
    if (valid)
        return viewID;
    AlwaysLog(FormatString("Fixing invalid scene view ID %s", viewID.ToString().c_str()));
    return NextSceneViewID();
}

// Stores a plain pointer and does not check for repeats. The view has to be taken out with
// RemoveView before it is destroyed. Only views added as synchronised are walked when
// NetworkUpdate sends state.
void NetworkManager::AddView(NetworkView& view, bool synchronised)
{
    (synchronised ? m_SynchronisedViews : m_OtherViews).push_back(&view);
}

// Clears both lists, since the caller does not say which one holds the view. A view that is in
// neither is no error.
void NetworkManager::RemoveView(NetworkView& view)
{
    std::erase(m_SynchronisedViews, &view);
    std::erase(m_OtherViews, &view);
}

// The cast is unchecked and relies on this slot holding a NetworkManager.
NetworkManager* GetNetworkManagerPtr()
{
    return static_cast<NetworkManager*>(GetManagerAt(kNetworkManagerSlot));
}

void RegisterNetworkClasses(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<NetworkManager>(registry);
    RegisterClassCallbacksOf<NetworkView>(registry);
    RegisterClassCallbacksOf<MasterServerInterface>(registry);
}
