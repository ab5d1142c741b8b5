#pragma once
// Test support: a loopback server on an ephemeral port that accepts one connection and echoes
// every byte of it until the client closes it or a write fails (benchmarks and tests measure
// clients against it).
#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Game/Platform/TestSupport/LoopbackListener.h"

namespace GamePlatform
{
// Echoes every byte of one accepted connection until the client closes it or a write fails.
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
            // A failed write ends the echo: skipping its bytes and reading on would leave the
            // client waiting for an echo that never comes.
            bool echoing = true;
            for (ssize_t n; echoing && (n = ::recv(connection, block.data(), block.size(), 0)) != 0;)
            {
                if (n < 0)
                {
                    echoing = errno == EINTR;
                    continue;
                }
                for (ssize_t sent = 0; echoing && sent < n;)
                {
                    const ssize_t written = ::send(connection, block.data() + sent, static_cast<size_t>(n - sent), MSG_NOSIGNAL);
                    if (written > 0)
                        sent += written;
                    else
                        echoing = written < 0 && errno == EINTR;
                }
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
