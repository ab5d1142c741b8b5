#include "Runtime/Network/Ping.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "Host/NetKit/Peer.h"
#include "Runtime/Core/Utilities/LogAssert.h"

int32_t Ping::GetTime() const
{
    std::lock_guard lock(m_Mutex);
    return m_Time;
}

bool Ping::IsDone() const
{
    std::lock_guard lock(m_Mutex);
    return m_Done;
}

std::string Ping::GetAddress() const
{
    std::lock_guard lock(m_Mutex);
    return m_Address;
}

void Ping::SetTime(int32_t milliseconds)
{
    std::lock_guard lock(m_Mutex);
    m_Time = milliseconds;
}

void Ping::SetDone(bool done)
{
    std::lock_guard lock(m_Mutex);
    m_Done = done;
}

namespace {

constexpr uint8_t kEchoRequest = 8;
constexpr uint8_t kEchoReply = 0;

class SystemPingSocket final : public PingSocket
{
public:
    ~SystemPingSocket() override
    {
        if (m_Socket >= 0)
            close(m_Socket);
    }

    bool Open() override
    {
        m_Socket = socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
        if (m_Socket < 0)
        {
            m_Socket = socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
            m_Raw = m_Socket >= 0;
        }
        return m_Socket >= 0;
    }

    bool SetReceiveTimeout(int32_t seconds) override
    {
        timeval timeout{};
        timeout.tv_sec = seconds;
        return setsockopt(m_Socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout)) == 0;
    }

    bool Connect(const std::string& address) override
    {
        sockaddr_in target{};
        target.sin_family = AF_INET;
        if (inet_pton(AF_INET, address.c_str(), &target.sin_addr) != 1)
        {
            errno = EINVAL;
            return false;
        }
        return connect(m_Socket, reinterpret_cast<const sockaddr*>(&target), sizeof(target)) == 0;
    }

    ssize_t Send(const void* data, size_t size) override { return send(m_Socket, data, size, 0); }

    ssize_t Receive(void* data, size_t size) override
    {
        if (!m_Raw)
            return recv(m_Socket, data, size, 0);
        // A raw socket hands over the IP header too, and on the loopback our own request first.
        uint8_t datagram[sizeof(ip) + 60 + kPingPacketSize];
        for (;;)
        {
            const ssize_t received = recv(m_Socket, datagram, sizeof(datagram), 0);
            if (received <= 0)
                return received;
            const size_t header = size_t(datagram[0] & 0x0F) * 4;
            if (size_t(received) <= header || datagram[header] != kEchoReply)
                continue;
            const size_t length = std::min(size, size_t(received) - header);
            std::memcpy(data, datagram + header, length);
            return ssize_t(length);
        }
    }

    bool Close() override
    {
        const int handle = m_Socket;
        m_Socket = -1;
        return close(handle) == 0;
    }

private:
    int m_Socket = -1;
    bool m_Raw = false;
};

} // namespace

std::unique_ptr<PingSocket> CreateSystemPingSocket()
{
    return std::make_unique<SystemPingSocket>();
}

uint16_t InternetChecksum(const uint8_t* data, size_t size)
{
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < size; i += 2)
        sum += uint32_t(data[i] << 8 | data[i + 1]);
    if (size % 2)
        sum += uint32_t(data[size - 1]) << 8;
    while (sum >> 16)
        sum = (sum & 0xFFFFu) + (sum >> 16);
    return uint16_t(~sum);
}

void BuildEchoRequest(uint8_t (&packet)[kPingPacketSize])
{
    std::memset(packet, 0, sizeof(packet));
    packet[0] = kEchoRequest;
    std::memset(packet + 8, 'X', kPingPacketSize - 8);
    const uint16_t checksum = InternetChecksum(packet, sizeof(packet));
    packet[2] = uint8_t(checksum >> 8);
    packet[3] = uint8_t(checksum);
}

void RunPing(Ping& ping, PingSocket& socket)
{
    ping.SetTime(-1);
    ping.SetDone(false);
    // Every way out completes the ping, so no one waits for it forever.
    auto finish = [&](int32_t time) {
        ping.SetTime(time);
        ping.SetDone(true);
        ping.Release();
    };
    const std::string address = ping.GetAddress();
    if (address.empty())
    {
        KV_LOG_ERROR("No IP present in PingTime structure.");
        finish(-1);
        return;
    }
    if (!socket.Open())
    {
        std::perror("Ping: Error creating socket");
        finish(-1);
        return;
    }
    if (!socket.SetReceiveTimeout(1))
    {
        std::perror("Ping: Error setting socket options");
        socket.Close();
        finish(-1);
        return;
    }
    if (!socket.Connect(address))
    {
        std::perror("Ping: Error during connect");
        socket.Close();
        finish(-1);
        return;
    }
    uint8_t request[kPingPacketSize];
    BuildEchoRequest(request);
    const uint64_t sentAt = NetKit::GetTimeMS();
    if (socket.Send(request, sizeof(request)) != ssize_t(sizeof(request)))
    {
        std::perror("Ping: Error sending ICMP packet");
        socket.Close();
        finish(-1);
        return;
    }
    uint8_t reply[kPingPacketSize];
    const ssize_t received = socket.Receive(reply, sizeof(reply));
    int32_t time = -1;
    if (received < 0)
        std::perror("Ping: Error receiving ICMP packet response. Possibly a timeout.");
    else if (received == 0)
        std::fputs("Ping: Nothing to receive\n", stderr);
    else
        time = int32_t(NetKit::GetTimeMS() - sentAt);
    if (!socket.Close())
        std::perror("Ping: Error closing socket");
    finish(time);
}
