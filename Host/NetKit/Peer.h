#pragma once
// The kit's peer: a connection endpoint over ENet. A started peer owns one ENet host, which only
// its own thread ("KolviNetKit") touches: calls from other threads queue commands for it under
// one lock, and the packets and connection events it receives queue for Receive. Every public
// operation is safe from any thread.
//
// The peer binds the loopback address only, so it never reaches beyond this machine.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Host/NetKit/RPCNameTable.h"
#include "Runtime/Core/Threads/Thread.h"

struct _ENetPacket;

namespace NetKit {

// The identifiers of the kit's own messages, as the first byte of a received packet.
enum MessageIdentifier : uint8_t
{
    kIDRemoteProcedureCall = 11,
    kIDConnectionRequestAccepted = 14,
    kIDConnectionAttemptFailed = 15,
    kIDAlreadyConnected = 16,
    kIDNewIncomingConnection = 17,
    kIDNoFreeIncomingConnections = 18,
    kIDDisconnectionNotification = 19,
    kIDConnectionLost = 20,
    kIDRSAPublicKeyMismatch = 21,
    kIDConnectionBanned = 22,
    kIDInvalidPassword = 23,
    kIDModifiedPacket = 26,
    kIDTimestamp = 27,
    kIDPong = 28,
    // NAT punch-through results: 69 and 71 carry the target's 64-bit guid, 73 one bit (1 when this
    // peer started the attempt), 74 a byte (non-zero when this peer started it).
    kIDNATTargetNotConnected = 69,
    kIDNATConnectionToTargetLost = 71,
    kIDNATPunchthroughFailed = 73,
    kIDNATPunchthroughSucceeded = 74,
    // The NAT type detection: a request to a connection tester and its answer (byte 1: NatType).
    kIDDetectNATType = 107,
    kIDNATTypeDetectionResult = 108,
};

// The kit's NAT type codes, as a connection tester answers them.
enum NatType : uint8_t
{
    kNatTypeNone = 0,
    kNatTypeFullCone = 1,
    kNatTypeAddressRestricted = 2,
    kNatTypePortRestricted = 3,
    kNatTypeSymmetric = 4,
};

enum PacketPriority : int32_t
{
    kSystemPriority = 0,
    kHighPriority = 1,
    kMediumPriority = 2,
    kLowPriority = 3,
};

enum PacketReliability : int32_t
{
    kUnreliable = 0,
    kUnreliableSequenced = 1,
    kReliable = 2,
    kReliableOrdered = 3,
    kReliableSequenced = 4,
};

// The ordering channels an application may use.
constexpr uint8_t kOrderingChannels = 32;

// An IPv4 address (host byte order) and port; all zero is the unassigned address.
struct SystemAddress
{
    uint32_t address = 0;
    uint16_t port = 0;

    friend bool operator==(const SystemAddress&, const SystemAddress&) = default;
    friend auto operator<=>(const SystemAddress&, const SystemAddress&) = default;
    bool IsAssigned() const { return address != 0 || port != 0; }
    // Dotted text, with "|port" when asked for.
    std::string ToString(bool withPort = true) const;
    // False (and the address left) for text that is not a dotted IPv4 address.
    bool SetAddress(const std::string& dotted);
};

// The 64-bit identifier a peer draws at construction; its text is the decimal number.
struct GlobalID
{
    uint64_t value = 0;
    friend bool operator==(const GlobalID&, const GlobalID&) = default;
    std::string ToString() const { return std::to_string(value); }
};

struct Packet
{
    SystemAddress systemAddress;
    GlobalID guid;
    std::vector<uint8_t> bytes;

    const uint8_t* GetData() const { return bytes.data(); }
    size_t GetLength() const { return bytes.size(); }
};

enum StartupResult : int32_t
{
    kStarted = 0,
    kAlreadyStarted = 1,
    kInvalidConnectionLimit = 2,
    kTransportFailed = 3,
};

// Milliseconds of a monotonic clock, the time of the kit's time stamps.
uint64_t GetTimeMS();

// What a remote procedure call's function gets: its data (bits, most significant first) and
// the caller.
struct RPCParameters
{
    const uint8_t* input = nullptr;
    uint32_t numberOfBitsOfData = 0;
    SystemAddress sender;
    // The sender's kit time (GetTimeMS) of a stamped call, else 0.
    uint64_t timestamp = 0;
    // The name's number, as its registration answered.
    RPCID id = 0;
};

// A remote procedure call as one packet: 11, the name's length (1 to 255) and bytes, the data's
// bit count (32 bits, network order), then the data's bytes. A stamped call starts with 27 and
// the sender's kit time (64 bits, network order). Empty for a name that does not fit.
std::vector<uint8_t> BuildRPCPacket(const std::string& name, const uint8_t* data, uint32_t bits,
                                    std::optional<uint64_t> timestamp = std::nullopt);

class Peer
{
public:
    Peer();
    ~Peer();
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    // Binds 127.0.0.1 at the port (0: any free one) and starts the network thread. At most
    // maxConnections other peers connect to this one.
    StartupResult Startup(uint16_t maxConnections, uint16_t port);
    // Tells every connection, waits at most timeoutMs for the notices to go, stops the thread
    // and forgets everything queued.
    void Shutdown(uint32_t timeoutMs);
    bool IsActive() const;

    // False when the peer is not started or the address is not dotted IPv4 text. The attempt
    // ends in 14, 15 (no answer within attempts × intervalMs), 18 or 23.
    bool Connect(const std::string& host, uint16_t port, const std::string& password, uint32_t attempts,
                 uint32_t intervalMs);
    // An unconnected ping: a started kit peer at the address answers it at once, and its pong
    // arrives here as 28 from that address with the 64-bit kit time of the ping (network order).
    // False when the peer is not started or the address is not dotted IPv4 text.
    bool Ping(const std::string& host, uint16_t port);
    // With notification the other side gets 19, else it loses the connection (20) later.
    void CloseConnection(const SystemAddress& target, bool notify);
    // The password a connecting peer must present; empty takes anyone.
    void SetIncomingPassword(const std::string& password);
    // How long a silent connection lasts before it is lost (20); applied to later connections.
    void SetTimeoutTime(uint32_t timeoutMs);

    // To the address, or with broadcast to every connection but that address. False when the
    // peer is not started, the data is empty, the channel is out of range or the target is not
    // connected. Priority only orders the sends queued at one time.
    bool Send(const void* data, size_t length, PacketPriority priority, PacketReliability reliability,
              uint8_t orderingChannel, const SystemAddress& target, bool broadcast);
    // The next received packet or connection event, null when none is waiting.
    std::unique_ptr<Packet> Receive();

    // Remote procedure calls by name. The functions run on the thread that hands a received
    // packet 11 to HandleRPCPacket (the receive operation leaves those packets to its caller).
    // Answers the name's number; a name registered again keeps it and takes the new function.
    RPCID RegisterAsRemoteProcedureCall(const std::string& name, RPCFunction function);
    bool RPC(const std::string& name, const uint8_t* data, uint32_t bits, PacketPriority priority,
             PacketReliability reliability, uint8_t orderingChannel, const SystemAddress& target, bool broadcast,
             std::optional<uint64_t> timestamp = std::nullopt);
    // Runs the call's function; answers an error text, empty when the call ran.
    std::string HandleRPCPacket(const uint8_t* data, size_t length, const SystemAddress& sender);

    // The bound address (unassigned while not started).
    SystemAddress GetInternalID() const;
    GlobalID GetGuid() const { return m_Guid; }
    // The peer's guid for a connected address, the own one for the unassigned address, else 0.
    GlobalID GetGuidFromAddress(const SystemAddress& address) const;
    // Round-trip times in milliseconds, -1 for an address that is not connected.
    int32_t GetLastPing(const SystemAddress& address) const;
    int32_t GetAveragePing(const SystemAddress& address) const;
    size_t GetConnectionCount() const;
    bool IsConnected(const SystemAddress& address) const;
    uint16_t GetMaximumIncomingConnections() const { return m_MaxConnections; }

private:
    // A transport packet not yet handed to the network thread's host.
    struct TransportPacketRelease
    {
        void operator()(_ENetPacket* packet) const;
    };

    // A call of another thread, run by the network thread.
    struct Command
    {
        enum Kind
        {
            kConnect,
            kPing,
            kSend,
            kClose,
        };
        Kind kind = kSend;
        SystemAddress target;
        // A send's packet is made by the sending thread: the network thread only queues it.
        std::unique_ptr<_ENetPacket, TransportPacketRelease> packet;
        std::string password;
        uint32_t timeoutMs = 0;
        PacketPriority priority = kMediumPriority;
        uint8_t channel = 0;
        bool broadcast = false;
        bool notify = false;
    };

    // An established connection as the other threads see it.
    struct Connection
    {
        GlobalID guid;
        int32_t lastPing = 0;
        int32_t averagePing = 0;
    };

    static void* ThreadEntry(void* peer);
    void RunHost();
    // Queues a command under m_Mutex (held by the caller) and wakes the network thread.
    void QueueCommand(Command command);
    void WakeHost();

    const GlobalID m_Guid;
    mutable std::mutex m_Mutex;
    // Guarded by m_Mutex.
    std::deque<Command> m_Commands;
    std::deque<std::unique_ptr<Packet>> m_Received;
    // What Receive took from m_Received in one go, so that a burst costs the network thread one
    // contended lock, not one a packet. Guarded by m_ReceiveMutex, which is taken before m_Mutex.
    std::mutex m_ReceiveMutex;
    std::deque<std::unique_ptr<Packet>> m_Taken;
    std::map<SystemAddress, Connection> m_Connections;
    std::string m_IncomingPassword;
    // Looked up by the name as it lies in the packet, without a lock.
    RPCNameTable m_RPCs;
    uint32_t m_TimeoutMs = 10000;
    SystemAddress m_InternalAddress;
    bool m_Active = false;
    // The commands queued before it still run; then the thread says goodbye and ends.
    bool m_ShutdownRequested = false;
    uint32_t m_ShutdownTimeoutMs = 0;
    // Set before the thread starts, read only by it.
    uint16_t m_MaxConnections = 0;
    void* m_Host = nullptr;
    // Written when a command arrives, so the network thread's wait for the socket ends at once.
    int m_WakeEvent = -1;
    Thread m_Thread;
};

} // namespace NetKit
