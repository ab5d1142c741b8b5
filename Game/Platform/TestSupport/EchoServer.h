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

#include "Game/Platform/TestSupport/LoopbackListener.h"

namespace GamePlatform
{
// Echoes every byte of one accepted connection until the client closes it.
class EchoServer
{
public:
    EchoServer()
    {
        m_Listener = OpenLoopbackListener(m_Port, 4);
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
