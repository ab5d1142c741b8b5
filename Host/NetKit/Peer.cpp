/*
 * Runs an ENet host on one network thread and gives the application a thread-safe front to it.
 * Public calls check their arguments, queue a Command under m_Mutex and wake the thread; RunHost
 * takes the queue, runs it against ENet, services the host and hands what arrived to Receive. A
 * connection counts only after the kit's own hello and welcome on the control channel, and then
 * appears in m_Connections, which the application's queries read. Between Startup and the end of
 * the thread, only RunHost touches the ENet host, so new ENet work on it belongs in a Command.
 */
#include "Host/NetKit/Peer.h"

#include <arpa/inet.h>
#include <enet/enet.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <random>

namespace NetKit {
namespace {

// The kit's own hand-shake travels on a channel past the application's.
constexpr uint8_t kControlChannel = kOrderingChannels;
// ENet numbers channels from 0, so kControlChannel is the last of these. Both sides must open this
// many, or the hand-shake has no channel to travel on.
constexpr size_t kHostChannels = kOrderingChannels + 1;
// The control messages: a connecting peer's hello (its guid and the password), the accepting
// side's welcome (its guid) and a refusal (the kit identifier of the reason).
constexpr uint8_t kControlHello = 1;
constexpr uint8_t kControlWelcome = 2;
constexpr uint8_t kControlRefused = 3;
// A welcome is therefore exactly 9 bytes, its type and a guid, and a hello at least 9, with the
// password as the rest.
constexpr size_t kGuidBytes = 8;
// A password longer than this is not a password.
constexpr size_t kMaxPasswordBytes = 1024;
// The disconnect data of a peer that says goodbye; a lost connection carries 0.
constexpr uint32_t kDisconnectNotified = 1;
constexpr uint32_t kPingIntervalMs = 5000;
// The longest idle sleep of the network thread, and so about how late ENet's own resends and pings
// can run when nothing arrives. It is also the slice in which a shutdown waits.
constexpr uint32_t kServiceWaitMs = 1;

std::mutex g_TransportMutex;
// enet_initialize is process-wide, so the peers share it by count: the first user initializes, the
// last one to leave deinitializes. A failed start leaves the count as it was.
int g_TransportUsers = 0;

bool AcquireTransport()
{
    std::lock_guard lock(g_TransportMutex);
    if (g_TransportUsers == 0 && enet_initialize() != 0)
        return false;
    ++g_TransportUsers;
    return true;
}

void ReleaseTransport()
{
    std::lock_guard lock(g_TransportMutex);
    if (--g_TransportUsers == 0)
        enet_deinitialize();
}

// Joins two 32-bit draws and draws again on 0, so a peer's own guid is never 0.
uint64_t DrawGuid()
{
    std::random_device device;
    uint64_t value = 0;
    while (value == 0)
        value = (uint64_t(device()) << 32) | device();
    return value;
}

SystemAddress FromENet(const ENetAddress& address)
{
    // ENet keeps the host in network byte order but the port in the machine's own, so only the
    // address is converted.
    return {ntohl(address.host), address.port};
}

void PutGuid(std::vector<uint8_t>& out, uint64_t guid)
{
    for (int shift = 56; shift >= 0; shift -= 8)
        out.push_back(uint8_t(guid >> shift));
}

// Reads back what PutGuid wrote, most significant byte first. The caller must have checked that 8
// bytes are there.
uint64_t GetGuidAt(const uint8_t* data)
{
    uint64_t guid = 0;
    for (size_t i = 0; i < kGuidBytes; ++i)
        guid = (guid << 8) | data[i];
    return guid;
}

// What the network thread knows of one ENet connection, hung on the ENet peer.
struct Link
{
    // Set on the side that called Connect. It decides who sends the hello, and which control
    // messages are accepted: a hello only on an incoming link, a welcome or refusal only on an
    // outgoing one.
    bool outgoing = false;
    // True once the hand-shake is complete. Until then application packets from the peer are
    // dropped, and sends pass it over.
    bool established = false;
    // The hand-shake has ended without a connection. It blocks a second hello, and keeps the later
    // disconnect event from reporting a failed attempt again.
    bool refused = false;
    GlobalID guid;
    // Filled on outgoing links alone, and kept until ENet has connected and the hello can carry
    // it.
    std::string password;
};

void SendControl(ENetPeer* peer, const std::vector<uint8_t>& message)
{
    enet_peer_send(peer, kControlChannel, enet_packet_create(message.data(), message.size(), ENET_PACKET_FLAG_RELIABLE));
}

// The unconnected ping and pong: datagrams outside ENet's protocol of exactly this length, eight
// marker bytes (whose first two no ENet header of ours begins with: peer 0xFFF with the
// compression flag, and we compress nothing) and the pinger's kit time, which the pong returns.
constexpr uint8_t kPingMarker[8] = {0xFF, 0xFF, 'K', 'N', 'p', 'i', 'n', 'g'};
constexpr uint8_t kPongMarker[8] = {0xFF, 0xFF, 'K', 'N', 'p', 'o', 'n', 'g'};
constexpr size_t kUnconnectedLength = sizeof(kPingMarker) + 8;

// Sends through the host's own socket, so that the answer returns to the port where
// InterceptUnconnected is listening. The time must point at 8 bytes.
void SendUnconnected(ENetHost* host, const ENetAddress& to, const uint8_t (&marker)[8], const uint8_t* time)
{
    uint8_t datagram[kUnconnectedLength];
    std::copy(marker, marker + 8, datagram);
    std::copy(time, time + 8, datagram + 8);
    ENetBuffer buffer{datagram, sizeof(datagram)};
    enet_socket_send(host->socket, &to, &buffer, 1);
}

// The network thread's received packets while its host is serviced, for the interception below.
thread_local std::vector<std::unique_ptr<Packet>>* t_Arrived = nullptr;

// Answers a ping at once and hands a pong to the application as 28 and the time it carries;
// every other datagram goes on to ENet.
int InterceptUnconnected(ENetHost* host, ENetEvent*)
{
    // The return value tells ENet whether the datagram was consumed: 0 lets ENet process it, 1
    // stops there. The length test comes first because the comparisons and copies below read all
    // 16 bytes.
    if (host->receivedDataLength != kUnconnectedLength)
        return 0;
    const uint8_t* data = host->receivedData;
    if (std::equal(kPingMarker, kPingMarker + 8, data))
    {
        // The pinger's time goes back untouched, so the pinger can work out the round trip without
        // remembering its pings.
        SendUnconnected(host, host->receivedAddress, kPongMarker, data + 8);
        return 1;
    }
    if (!std::equal(kPongMarker, kPongMarker + 8, data) || !t_Arrived)
        return 0;
    auto pong = std::make_unique<Packet>();
    pong->systemAddress = FromENet(host->receivedAddress);
    pong->bytes.push_back(kIDPong);
    pong->bytes.insert(pong->bytes.end(), data + 8, data + kUnconnectedLength);
    t_Arrived->push_back(std::move(pong));
    return 1;
}

} // namespace

std::string SystemAddress::ToString(bool withPort) const
{
    in_addr raw{};
    raw.s_addr = htonl(address);
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &raw, text, sizeof(text));
    return withPort ? std::string(text) + "|" + std::to_string(port) : std::string(text);
}

bool SystemAddress::SetAddress(const std::string& dotted)
{
    in_addr raw{};
    // Takes numeric IPv4 text and looks up no host names. On failure the address keeps its old
    // value; the port is not touched in either case.
    if (inet_pton(AF_INET, dotted.c_str(), &raw) != 1)
        return false;
    address = ntohl(raw.s_addr);
    return true;
}

// A steady clock, unaffected by changes to the system time. Its start is arbitrary, so a value
// means something only to the machine that took it.
uint64_t GetTimeMS()
{
    using namespace std::chrono;
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::vector<uint8_t> BuildRPCPacket(const std::string& name, const uint8_t* data, uint32_t bits,
                                    std::optional<uint64_t> timestamp)
{
    // The name's length travels in one byte, hence 255. An empty result means refused, which RPC
    // turns into false.
    if (name.empty() || name.size() > 255 || (bits > 0 && !data))
        return {};
    std::vector<uint8_t> packet;
    if (timestamp)
    {
        packet.push_back(kIDTimestamp);
        for (int shift = 56; shift >= 0; shift -= 8)
            packet.push_back(uint8_t(*timestamp >> shift));
    }
    packet.push_back(kIDRemoteProcedureCall);
    packet.push_back(uint8_t(name.size()));
    packet.insert(packet.end(), name.begin(), name.end());
    for (int shift = 24; shift >= 0; shift -= 8)
        packet.push_back(uint8_t(bits >> shift));
    // Partial bytes round up: 13 bits take 2 bytes, so a call named Foo with 13 bits makes 1 + 1 +
    // 3 + 4 + 2 = 11 bytes, or 20 with a timestamp. The count is widened before 7 is added, so
    // that a 64-bit size_t cannot wrap.
    packet.insert(packet.end(), data, data + (size_t(bits) + 7) / 8);
    return packet;
}

Peer::Peer() : m_Guid{DrawGuid()} {}

Peer::~Peer()
{
    Shutdown(0);
}

StartupResult Peer::Startup(uint16_t maxConnections, uint16_t port)
{
    if (maxConnections == 0)
        return kInvalidConnectionLimit;
    std::lock_guard lock(m_Mutex);
    // The thread is tested as well because Shutdown clears m_Active before the old thread has
    // finished.
    if (m_Active || m_Thread.IsRunning())
        return kAlreadyStarted;
    if (!AcquireTransport())
        return kTransportFailed;
    ENetAddress bind{};
    // Binds to the loopback address, so the host is reachable from this machine alone.
    enet_address_set_host_ip(&bind, "127.0.0.1");
    bind.port = port;
    // One spare slot, so a peer past the limit hears why it is refused.
    ENetHost* host = enet_host_create(&bind, size_t(maxConnections) + 1, kHostChannels, 0, 0);
    // Non-blocking, because RunHost reads the counter every round whether or not a wake is
    // pending. Without a host the descriptor stays -1, so both failures share the branch below.
    const int wakeEvent = host ? eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC) : -1;
    if (wakeEvent < 0)
    {
        if (host)
            enet_host_destroy(host);
        ReleaseTransport();
        return kTransportFailed;
    }
    m_WakeEvent = wakeEvent;
    ENetAddress bound{};
    // Asks the socket for its real address: with port 0 the system chose one, and GetInternalID
    // must report that.
    enet_socket_get_address(host->socket, &bound);
    m_InternalAddress = FromENet(bound);
    m_MaxConnections = maxConnections;
    m_Host = host;
    // Everything the thread reads is set before it starts. The lock is still held, so the thread
    // waits at its first round until Startup returns, and a failed start can undo it all here.
    m_Active = true;
    m_Thread.SetName("KolviNetKit");
    if (!m_Thread.Run(&Peer::ThreadEntry, this))
    {
        enet_host_destroy(host);
        close(m_WakeEvent);
        m_WakeEvent = -1;
        m_Host = nullptr;
        m_Active = false;
        m_InternalAddress = {};
        ReleaseTransport();
        return kTransportFailed;
    }
    return kStarted;
}

void Peer::Shutdown(uint32_t timeoutMs)
{
    {
        std::lock_guard lock(m_Mutex);
        if (!m_Active)
            return;
        m_Active = false;
        m_ShutdownRequested = true;
        m_ShutdownTimeoutMs = timeoutMs;
        // The request and the wake are made under the lock, but the wait below is not: RunHost
        // takes m_Mutex every round, and holding it here would deadlock.
        WakeHost();
    }
    m_Thread.WaitForExit();
    // m_ReceiveMutex is taken before m_Mutex, the same order as in Receive; reversing it in one
    // place could deadlock the two.
    std::lock_guard taking(m_ReceiveMutex);
    m_Taken.clear();
    std::lock_guard lock(m_Mutex);
    close(m_WakeEvent);
    m_WakeEvent = -1;
    m_ShutdownRequested = false;
    // Destroying the commands also frees the ENet packets of sends that never ran, so this must
    // come before the transport is released.
    m_Commands.clear();
    m_Received.clear();
    m_Connections.clear();
    m_InternalAddress = {};
    // Only forgotten here: the thread destroyed the host itself before it exited.
    m_Host = nullptr;
    ReleaseTransport();
}

bool Peer::IsActive() const
{
    std::lock_guard lock(m_Mutex);
    return m_Active;
}

// True means the attempt was queued. Its outcome arrives through Receive, as an acceptance, a
// refusal or a failed attempt.
bool Peer::Connect(const std::string& host, uint16_t port, const std::string& password, uint32_t attempts,
                   uint32_t intervalMs)
{
    Command command;
    command.kind = Command::kConnect;
    if (!command.target.SetAddress(host) || port == 0 || password.size() > kMaxPasswordBytes)
        return false;
    command.target.port = port;
    command.password = password;
    // The attempts become one overall time-out for ENet, which does its own resending: 12 attempts
    // at 500 ms give 6000 ms. A zero counts as 1.
    command.timeoutMs = std::max<uint32_t>(1, attempts) * std::max<uint32_t>(1, intervalMs);
    std::lock_guard lock(m_Mutex);
    if (!m_Active)
        return false;
    QueueCommand(std::move(command));
    return true;
}

// Needs no connection to the target. An answer arrives through Receive as kIDPong followed by the
// 8-byte time; a lost datagram brings nothing.
bool Peer::Ping(const std::string& host, uint16_t port)
{
    Command command;
    command.kind = Command::kPing;
    if (!command.target.SetAddress(host) || port == 0)
        return false;
    command.target.port = port;
    std::lock_guard lock(m_Mutex);
    if (!m_Active)
        return false;
    QueueCommand(std::move(command));
    return true;
}

// With notify, the connection stays listed until ENet reports the disconnect. Without it, the
// connection is removed with no event here and no word to the other side, which notices by its
// time-out.
void Peer::CloseConnection(const SystemAddress& target, bool notify)
{
    Command command;
    command.kind = Command::kClose;
    command.target = target;
    command.notify = notify;
    std::lock_guard lock(m_Mutex);
    if (m_Active)
        QueueCommand(std::move(command));
}

void Peer::SetIncomingPassword(const std::string& password)
{
    std::lock_guard lock(m_Mutex);
    m_IncomingPassword = password;
}

void Peer::SetTimeoutTime(uint32_t timeoutMs)
{
    std::lock_guard lock(m_Mutex);
    // Read when a connection is established, so connections already open keep the time-out they
    // began with. Lower values are raised to 100 ms.
    m_TimeoutMs = std::max<uint32_t>(timeoutMs, 100);
}

bool Peer::Send(const void* data, size_t length, PacketPriority priority, PacketReliability reliability,
                uint8_t orderingChannel, const SystemAddress& target, bool broadcast)
{
    if (!data || length == 0 || orderingChannel >= kOrderingChannels)
        return false;
    // Reliable is the default for every reliability not named below. In ENet, no flags at all
    // means unreliable but sequenced, while unsequenced gives up the order too.
    enet_uint32 flags = ENET_PACKET_FLAG_RELIABLE;
    if (reliability == kUnreliable)
        flags = ENET_PACKET_FLAG_UNSEQUENCED;
    else if (reliability == kUnreliableSequenced)
        flags = 0;
    Command command;
    command.kind = Command::kSend;
    // ENet copies the data here, so the caller may reuse its buffer at once, and the copy is made
    // before the lock is taken. If the send is refused below, the command frees the packet.
    command.packet.reset(enet_packet_create(data, length, flags));
    if (!command.packet)
        return false;
    command.priority = priority;
    command.channel = orderingChannel;
    command.target = target;
    command.broadcast = broadcast;
    std::lock_guard lock(m_Mutex);
    // A send to one address needs an established connection now; a broadcast is queued even when
    // nobody is connected. True means queued, and the target may still be gone when the command
    // runs.
    if (!m_Active || (!broadcast && !m_Connections.contains(target)))
        return false;
    QueueCommand(std::move(command));
    return true;
}

std::unique_ptr<Packet> Peer::Receive()
{
    std::lock_guard taking(m_ReceiveMutex);
    if (m_Taken.empty())
    {
        // Takes the whole backlog in one swap, so m_Mutex is needed once a batch rather than once
        // a packet. Order holds because m_Taken is emptied before the next swap.
        std::lock_guard lock(m_Mutex);
        m_Taken.swap(m_Received);
    }
    if (m_Taken.empty())
        return nullptr;
    std::unique_ptr<Packet> packet = std::move(m_Taken.front());
    m_Taken.pop_front();
    return packet;
}

RPCID Peer::RegisterAsRemoteProcedureCall(const std::string& name, RPCFunction function)
{
    return m_RPCs.Register(name, std::move(function));
}

bool Peer::RPC(const std::string& name, const uint8_t* data, uint32_t bits, PacketPriority priority,
               PacketReliability reliability, uint8_t orderingChannel, const SystemAddress& target, bool broadcast,
               std::optional<uint64_t> timestamp)
{
    const std::vector<uint8_t> packet = BuildRPCPacket(name, data, bits, timestamp);
    return !packet.empty() && Send(packet.data(), packet.size(), priority, reliability, orderingChannel, target, broadcast);
}

// Runs the registered function on the calling thread and returns empty text, or returns the reason
// why nothing ran.
std::string Peer::HandleRPCPacket(const uint8_t* data, size_t length, const SystemAddress& sender)
{
    // The sender's text only for the error answers: a call that runs pays for no formatting.
    const auto from = [&] { return sender.ToString(); };
    uint64_t timestamp = 0;
    if (length > 0 && data[0] == kIDTimestamp)
    {
        if (length < 9)
            return "Malformed remote procedure call from " + from();
        for (size_t i = 1; i < 9; ++i)
            timestamp = timestamp << 8 | data[i];
        data += 9;
        length -= 9;
    }
    // The order matters: data[1] is read only once two bytes are known to exist. A 3-byte name
    // needs at least 2 + 3 + 4 = 9 bytes, up to the end of the bit count.
    if (length < 2 || data[0] != kIDRemoteProcedureCall || length < size_t(2) + data[1] + 4 || data[1] == 0)
        return "Malformed remote procedure call from " + from();
    // A view into the packet, not a copy, so it is valid only as long as the caller's data.
    const std::string_view name(reinterpret_cast<const char*>(data + 2), data[1]);
    const uint8_t* count = data + 2 + data[1];
    const uint32_t bits = uint32_t(count[0]) << 24 | uint32_t(count[1]) << 16 | uint32_t(count[2]) << 8 | count[3];
    const size_t available = length - (size_t(2) + data[1] + 4);
    // The data must fill the bit count exactly: 13 bits go with 2 bytes, and 1 or 3 are refused. A
    // call with 0 bits carries none.
    if ((size_t(bits) + 7) / 8 != available)
        return "Malformed remote procedure call " + std::string(name) + " from " + from();
    // m_Mutex is not held from here on, so a registered function may itself call Send or the other
    // queuing methods of this peer.
    const RPCNameTable::Entry* entry = m_RPCs.Find(name);
    if (!entry)
        return "Remote procedure call " + std::string(name) + " from " + from() + " is not registered";
    (*entry->function.load(std::memory_order_acquire))(RPCParameters{count + 4, bits, sender, timestamp, entry->id});
    return {};
}

SystemAddress Peer::GetInternalID() const
{
    std::lock_guard lock(m_Mutex);
    return m_InternalAddress;
}

GlobalID Peer::GetGuidFromAddress(const SystemAddress& address) const
{
    // An unassigned address asks for this peer's own guid, which is set in the constructor and
    // needs no lock.
    if (!address.IsAssigned())
        return m_Guid;
    std::lock_guard lock(m_Mutex);
    auto found = m_Connections.find(address);
    return found == m_Connections.end() ? GlobalID{} : found->second.guid;
}

// Milliseconds as RunHost last copied them from ENet, or -1 for an address that is not connected.
// A connection made a moment ago may still show 0.
int32_t Peer::GetLastPing(const SystemAddress& address) const
{
    std::lock_guard lock(m_Mutex);
    auto found = m_Connections.find(address);
    return found == m_Connections.end() ? -1 : found->second.lastPing;
}

bool Peer::IsConnected(const SystemAddress& address) const
{
    std::lock_guard lock(m_Mutex);
    return m_Connections.count(address) != 0;
}

int32_t Peer::GetAveragePing(const SystemAddress& address) const
{
    std::lock_guard lock(m_Mutex);
    auto found = m_Connections.find(address);
    return found == m_Connections.end() ? -1 : found->second.averagePing;
}

size_t Peer::GetConnectionCount() const
{
    std::lock_guard lock(m_Mutex);
    return m_Connections.size();
}

// Frees a packet that was never handed to ENet. Once runCommand has released it, ENet's reference
// count governs it instead.
void Peer::TransportPacketRelease::operator()(_ENetPacket* packet) const
{
    enet_packet_destroy(packet);
}

// The caller must hold m_Mutex: the test for an empty queue and the push have to be one step
// against RunHost's swap, or a command could be left without its wake.
void Peer::QueueCommand(Command command)
{
    // One wake a batch: the thread takes every queued command when it wakes.
    if (m_Commands.empty())
        WakeHost();
    m_Commands.push_back(std::move(command));
}

void Peer::WakeHost()
{
    // An eventfd takes writes of exactly 8 bytes and adds the value to its counter.
    const uint64_t one = 1;
    // A full counter already wakes the thread; nothing is lost when this write fails.
    [[maybe_unused]] const ssize_t written = write(m_WakeEvent, &one, sizeof(one));
}

void* Peer::ThreadEntry(void* peer)
{
    static_cast<Peer*>(peer)->RunHost();
    return nullptr;
}

// Each round takes and runs the queued commands, services ENet, sleeps briefly if nothing
// happened, then publishes packets and ping times under one lock. The lambdas below share the host
// and the arrived list, and run on this thread alone. Those that take m_Mutex must not be called
// with it held.
void Peer::RunHost()
{
    ENetHost* host = static_cast<ENetHost*>(m_Host);

    // What arrived in one service round is handed to Receive under one lock: a lock a packet lets
    // the receiving thread's polling slow this thread down in a burst.
    std::vector<std::unique_ptr<Packet>> arrived;
    // The intercept callback has no user argument, so it finds this list through the thread-local
    // pointer.
    t_Arrived = &arrived;
    host->intercept = &InterceptUnconnected;
    // Connection events are one-byte packets in the same list as data, so the application receives
    // both in the order they happened.
    auto queueEvent = [&](uint8_t identifier, const SystemAddress& from, GlobalID guid) {
        auto packet = std::make_unique<Packet>();
        packet->systemAddress = from;
        packet->guid = guid;
        packet->bytes = {identifier};
        arrived.push_back(std::move(packet));
    };
    auto findEstablished = [&](const SystemAddress& address) -> ENetPeer* {
        for (size_t i = 0; i < host->peerCount; ++i)
        {
            ENetPeer* peer = &host->peers[i];
            auto* link = static_cast<Link*>(peer->data);
            if (link && link->established && FromENet(peer->address) == address)
                return peer;
        }
        return nullptr;
    };
    // Counts outgoing connections as well as incoming ones, so both use up the limit that a hello
    // is tested against.
    auto establishedCount = [&] {
        size_t count = 0;
        for (size_t i = 0; i < host->peerCount; ++i)
            if (auto* link = static_cast<Link*>(host->peers[i].data); link && link->established)
                ++count;
        return count;
    };
    // With minimum and maximum equal, ENet drops the peer once reliable data has gone
    // unacknowledged that long. A time-out of 10000 ms pings every 2500 ms, 100 ms every 25 ms,
    // and 30000 ms is capped at 5000 ms.
    auto applyTimeout = [&](ENetPeer* peer, uint32_t timeoutMs) {
        enet_peer_timeout(peer, 0, timeoutMs, timeoutMs);
        // Pings keep a quiet connection's loss detectable within its time-out.
        enet_peer_ping_interval(peer, std::min(kPingIntervalMs, std::max<uint32_t>(timeoutMs / 4, 25)));
    };
    auto establish = [&](ENetPeer* peer, Link& link, uint64_t guid) {
        link.established = true;
        link.guid = GlobalID{guid};
        std::lock_guard lock(m_Mutex);
        // Listed before its event is published, so an application that reads the event can send to
        // the address at once. The usual time-out then replaces the one Connect set for the
        // attempt.
        m_Connections[FromENet(peer->address)] = Connection{link.guid, 0, 0};
        applyTimeout(peer, m_TimeoutMs);
    };
    auto refuse = [&](ENetPeer* peer, Link& link, uint8_t reason) {
        link.refused = true;
        SendControl(peer, {kControlRefused, reason});
        // The plain disconnect would throw away ENet's queued packets, the reason among them; this
        // form waits until they have gone out.
        enet_peer_disconnect_later(peer, 0);
    };

    auto handleControl = [&](ENetPeer* peer, Link& link, const uint8_t* data, size_t length) {
        const SystemAddress from = FromENet(peer->address);
        // A hello counts once, on an incoming link that is neither established nor refused. At 9
        // bytes the password is simply empty.
        if (length >= 1 + kGuidBytes && data[0] == kControlHello && !link.outgoing && !link.established && !link.refused)
        {
            const std::string password(reinterpret_cast<const char*>(data + 1 + kGuidBytes), length - 1 - kGuidBytes);
            std::string expected;
            {
                std::lock_guard lock(m_Mutex);
                expected = m_IncomingPassword;
            }
            // The password is tested before the limit, so a peer with the wrong one hears that
            // reason even when the host is full.
            if (password != expected)
                refuse(peer, link, kIDInvalidPassword);
            else if (establishedCount() >= m_MaxConnections)
                refuse(peer, link, kIDNoFreeIncomingConnections);
            else
            {
                establish(peer, link, GetGuidAt(data + 1));
                std::vector<uint8_t> welcome{kControlWelcome};
                PutGuid(welcome, m_Guid.value);
                SendControl(peer, welcome);
                queueEvent(kIDNewIncomingConnection, from, link.guid);
            }
        }
        else if (length == 1 + kGuidBytes && data[0] == kControlWelcome && link.outgoing && !link.established)
        {
            establish(peer, link, GetGuidAt(data + 1));
            queueEvent(kIDConnectionRequestAccepted, from, link.guid);
        }
        else if (length == 2 && data[0] == kControlRefused && link.outgoing && !link.established)
        {
            // Marked first, so that the disconnect event that follows does not add a failed
            // attempt to the reason queued here.
            link.refused = true;
            // The reason byte comes from the other side, so just the two known refusals pass
            // through. Another value becomes a failed attempt and cannot pose as some other event.
            const uint8_t reason = data[1] == kIDInvalidPassword || data[1] == kIDNoFreeIncomingConnections
                                       ? data[1]
                                       : uint8_t(kIDConnectionAttemptFailed);
            queueEvent(reason, from, GlobalID{});
            enet_peer_disconnect(peer, 0);
        }
        else
        {
            // Not the kit speaking: drop the connection quietly.
            link.refused = true;
            enet_peer_disconnect(peer, 0);
        }
    };

    auto handleEvent = [&](ENetEvent& event) {
        ENetPeer* peer = event.peer;
        auto* link = static_cast<Link*>(peer->data);
        switch (event.type)
        {
        case ENET_EVENT_TYPE_CONNECT:
            // An outgoing peer got its Link in runCommand; one without a Link is incoming. The
            // accepting side sends nothing yet and waits for the hello.
            if (!link)
            {
                link = new Link;
                peer->data = link;
            }
            if (link->outgoing)
            {
                std::vector<uint8_t> hello{kControlHello};
                PutGuid(hello, m_Guid.value);
                hello.insert(hello.end(), link->password.begin(), link->password.end());
                SendControl(peer, hello);
            }
            break;
        case ENET_EVENT_TYPE_RECEIVE:
            if (link && event.channelID == kControlChannel)
                handleControl(peer, *link, event.packet->data, event.packet->dataLength);
            else if (link && link->established && event.packet->dataLength > 0)
            {
                auto packet = std::make_unique<Packet>();
                packet->systemAddress = FromENet(peer->address);
                packet->guid = link->guid;
                // The bytes are copied because the ENet packet is destroyed below, on every path,
                // handled or dropped: a received packet belongs to whoever took the event.
                packet->bytes.assign(event.packet->data, event.packet->data + event.packet->dataLength);
                arrived.push_back(std::move(packet));
            }
            enet_packet_destroy(event.packet);
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
            if (link)
            {
                const SystemAddress from = FromENet(peer->address);
                if (link->established)
                {
                    {
                        std::lock_guard lock(m_Mutex);
                        // Removed before the event is published, so once the application reads of
                        // the loss, Send to that address already fails.
                        m_Connections.erase(from);
                    }
                    queueEvent(event.data == kDisconnectNotified ? kIDDisconnectionNotification : kIDConnectionLost, from,
                               link->guid);
                }
                else if (link->outgoing && !link->refused)
                    queueEvent(kIDConnectionAttemptFailed, from, GlobalID{});
                // ENet reuses its peer slots and leaves the data pointer alone, so a stale Link
                // would be taken for the next connection's.
                delete link;
                peer->data = nullptr;
            }
            break;
        case ENET_EVENT_TYPE_NONE:
            break;
        }
    };

    auto runCommand = [&](Command& command) {
        switch (command.kind)
        {
        case Command::kConnect: {
            ENetAddress address{};
            address.host = htonl(command.target.address);
            address.port = command.target.port;
            ENetPeer* peer = enet_host_connect(host, &address, kHostChannels, 0);
            // Null when ENet has no free peer slot, for example. The application hears of it as a
            // failed attempt, since Connect has already returned true.
            if (!peer)
            {
                queueEvent(kIDConnectionAttemptFailed, command.target, GlobalID{});
                break;
            }
            auto* link = new Link;
            link->outgoing = true;
            link->password = command.password;
            peer->data = link;
            enet_peer_timeout(peer, 0, command.timeoutMs, command.timeoutMs);
            break;
        }
        case Command::kPing: {
            ENetAddress address{};
            address.host = htonl(command.target.address);
            address.port = command.target.port;
            uint8_t time[8];
            const uint64_t now = GetTimeMS();
            for (int i = 0; i < 8; ++i)
                time[i] = uint8_t(now >> (56 - 8 * i));
            SendUnconnected(host, address, kPingMarker, time);
            break;
        }
        case Command::kSend: {
            // One packet serves all receivers, and ENet counts a reference for each peer that
            // queues it. The command must let go of it first, or both would free it.
            ENetPacket* packet = command.packet.release();
            for (size_t i = 0; i < host->peerCount; ++i)
            {
                ENetPeer* peer = &host->peers[i];
                auto* link = static_cast<Link*>(peer->data);
                if (!link || !link->established || peer->state != ENET_PEER_STATE_CONNECTED)
                    continue;
                // In a broadcast the target is the one left out: with A, B and C connected and A
                // as target, B and C receive the packet.
                const bool isTarget = FromENet(peer->address) == command.target;
                if (command.broadcast ? !isTarget : isTarget)
                    enet_peer_send(peer, command.channel, packet);
            }
            // No peer took the packet, so ENet will never free it.
            if (packet->referenceCount == 0)
                enet_packet_destroy(packet);
            break;
        }
        case Command::kClose:
            if (ENetPeer* peer = findEstablished(command.target))
            {
                if (command.notify)
                    enet_peer_disconnect(peer, kDisconnectNotified);
                else
                {
                    {
                        std::lock_guard lock(m_Mutex);
                        m_Connections.erase(command.target);
                    }
                    // enet_peer_reset raises no disconnect event, so the Link and the list entry
                    // have to be removed here.
                    delete static_cast<Link*>(peer->data);
                    peer->data = nullptr;
                    enet_peer_reset(peer);
                }
            }
            break;
        }
    };

    auto shutDown = [&](uint32_t timeoutMs) {
        bool waiting = false;
        for (size_t i = 0; i < host->peerCount; ++i)
        {
            ENetPeer* peer = &host->peers[i];
            // Says goodbye to connected peers alone. If there are none, the wait below is skipped,
            // whatever the time-out.
            if (peer->state == ENET_PEER_STATE_CONNECTED)
            {
                enet_peer_disconnect(peer, kDisconnectNotified);
                waiting = true;
            }
        }
        const uint64_t deadline = GetTimeMS() + timeoutMs;
        ENetEvent event;
        while (waiting && GetTimeMS() < deadline)
        {
            // Data that arrives during the goodbye is freed unread. Disconnect events are not
            // passed to handleEvent, so their Links stay until the loop below.
            if (enet_host_service(host, &event, kServiceWaitMs) > 0 && event.type == ENET_EVENT_TYPE_RECEIVE)
                enet_packet_destroy(event.packet);
            waiting = false;
            for (size_t i = 0; i < host->peerCount; ++i)
                waiting |= host->peers[i].state != ENET_PEER_STATE_DISCONNECTED;
        }
        // With a time-out of 0 the loop never runs, and this flush is what sends the goodbyes.
        enet_host_flush(host);
        for (size_t i = 0; i < host->peerCount; ++i)
        {
            delete static_cast<Link*>(host->peers[i].data);
            host->peers[i].data = nullptr;
        }
        enet_host_destroy(host);
    };

    std::deque<Command> commands;
    for (;;)
    {
        bool stopping = false;
        uint32_t stopTimeoutMs = 0;
        {
            std::lock_guard lock(m_Mutex);
            commands.swap(m_Commands);
            stopping = m_ShutdownRequested;
            stopTimeoutMs = m_ShutdownTimeoutMs;
            uint64_t wakes = 0;
            // Emptied under the same lock as the queue: a wake written between the two steps would
            // otherwise be swallowed while its command stayed queued. On an empty counter the read
            // fails at once.
            [[maybe_unused]] const ssize_t read = ::read(m_WakeEvent, &wakes, sizeof(wakes));
        }
        const bool ranCommands = !commands.empty();
        // Lower priority values go first. The sort is stable, so sends of equal priority keep the
        // order in which they were queued; it is skipped when the batch is already in order.
        const auto byPriority = [](const Command& a, const Command& b) { return a.priority < b.priority; };
        if (!std::is_sorted(commands.begin(), commands.end(), byPriority))
            std::stable_sort(commands.begin(), commands.end(), byPriority);
        for (Command& command : commands)
            runCommand(command);
        commands.clear();
        if (stopping)
        {
            shutDown(stopTimeoutMs);
            // Cleared after shutDown, whose servicing can still intercept a pong, and before the
            // list it points to goes away.
            t_Arrived = nullptr;
            return;
        }

        // ENet waits only for its socket, so the thread waits itself for the socket or a new
        // command: commands queued during a burst go out at once, not after ENet's wait.
        ENetEvent event;
        // A wait of 0 sends what the commands queued and reads the socket without blocking. The
        // loop then drains the events already gathered, with no further network traffic.
        int serviced = enet_host_service(host, &event, 0);
        const bool hadEvents = serviced > 0;
        while (serviced > 0)
        {
            handleEvent(event);
            serviced = enet_host_check_events(host, &event);
        }
        // A round that did something is followed by another at once, since more may be waiting;
        // only an idle one sleeps.
        if (!hadEvents && !ranCommands)
        {
            pollfd ready[2] = {{host->socket, POLLIN, 0}, {m_WakeEvent, POLLIN, 0}};
            poll(ready, 2, int(kServiceWaitMs));
        }
        std::lock_guard lock(m_Mutex);
        for (std::unique_ptr<Packet>& packet : arrived)
            m_Received.push_back(std::move(packet));
        arrived.clear();
        for (size_t i = 0; i < host->peerCount; ++i)
        {
            const ENetPeer& peer = host->peers[i];
            // Slots still in the hand-shake have no entry in m_Connections and are passed over.
            // The rest get ENet's latest and smoothed round-trip times, which is how the ping
            // getters answer without touching ENet.
            if (auto* link = static_cast<Link*>(peer.data); link && link->established)
                if (auto found = m_Connections.find(FromENet(peer.address)); found != m_Connections.end())
                {
                    found->second.lastPing = int32_t(peer.lastRoundTripTime);
                    found->second.averagePing = int32_t(peer.roundTripTime);
                }
        }
    }
}

} // namespace NetKit
