#pragma once
// The ICMP echo "ping" of the legacy networking layer: a reference-counted record shared by the
// manager's queue, the script side and the worker thread that runs one ping at a time. The
// record's lock guards its fields; the worker touches nothing else.
#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class Ping
{
public:
    // One reference, the creator's.
    explicit Ping(std::string address) : m_Address(std::move(address)) {}
    Ping(const Ping&) = delete;
    Ping& operator=(const Ping&) = delete;

    void Retain() { m_References.fetch_add(1, std::memory_order_acq_rel); }
    // Frees the record with the last reference.
    void Release()
    {
        if (m_References.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

    // Milliseconds, -1 while pending and after a failed receive.
    int32_t GetTime() const;
    bool IsDone() const;
    std::string GetAddress() const;
    void SetTime(int32_t milliseconds);
    void SetDone(bool done);

private:
    ~Ping() = default;

    mutable std::mutex m_Mutex;
    int32_t m_Time = -1;
    bool m_Done = false;
    std::string m_Address;
    std::atomic<int32_t> m_References{1};
};

// The worker's ICMP socket, one per ping. The system's: a datagram ICMP socket where the system
// allows one, else a raw ICMP socket (root or the raw capability).
class PingSocket
{
public:
    virtual ~PingSocket() = default;
    // False (errno set) when the system refuses every kind of socket.
    virtual bool Open() = 0;
    virtual bool SetReceiveTimeout(int32_t seconds) = 0;
    virtual bool Connect(const std::string& address) = 0;
    virtual ssize_t Send(const void* data, size_t size) = 0;
    // The echo reply's ICMP bytes (at most size); -1 on an error or the time-out.
    virtual ssize_t Receive(void* data, size_t size) = 0;
    // False (errno set) when closing fails.
    virtual bool Close() = 0;
};

using PingSocketFactory = std::function<std::unique_ptr<PingSocket>()>;
std::unique_ptr<PingSocket> CreateSystemPingSocket();

// The 64-byte echo request: type 8, code 0, the checksum, identifier and sequence 0, then 56
// bytes of 'X'.
constexpr size_t kPingPacketSize = 64;
void BuildEchoRequest(uint8_t (&packet)[kPingPacketSize]);
// The Internet checksum (RFC 1071) of the bytes, an odd last byte added alone.
uint16_t InternetChecksum(const uint8_t* data, size_t size);

// One ping on the calling thread: sets the record's time and done, then releases the worker's
// reference. Socket errors are written to the standard error stream.
void RunPing(Ping& ping, PingSocket& socket);
