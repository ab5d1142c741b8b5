#pragma once
// Test support: a loopback server on an ephemeral port that accepts one connection and echoes
// every byte of it until the client closes it (benchmarks measure clients against it).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace GamePlatform
{
// Echoes every byte of one accepted connection until the client closes it.
class EchoServer
{
public:
    EchoServer()
    {
        m_Listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_Listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_Listener, 4);
        socklen_t length = sizeof address;
        ::getsockname(m_Listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_Port = ntohs(address.sin_port);
        m_Thread = std::thread([this] {
            const int connection = ::accept(m_Listener, nullptr, nullptr);
            const int noDelay = 1;
            ::setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
            std::vector<char> block(65536);
            for (ssize_t n; (n = ::recv(connection, block.data(), block.size(), 0)) > 0;)
                for (ssize_t sent = 0; sent < n;)
                {
                    const ssize_t written = ::send(connection, block.data() + sent, static_cast<size_t>(n - sent), MSG_NOSIGNAL);
                    if (written <= 0)
                        break;
                    sent += written;
                }
            ::close(connection);
        });
    }
    ~EchoServer()
    {
        m_Thread.join();
        ::close(m_Listener);
    }
    int Port() const { return m_Port; }

private:
    int m_Listener;
    int m_Port;
    std::thread m_Thread;
};
} // namespace GamePlatform
