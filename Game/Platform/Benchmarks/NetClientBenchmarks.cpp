// Framed messages through the network client against the same bytes through a raw socket, both
// echoed by one in-process loopback server. Each iteration sends a batch of messages of one size
// and waits until all of them are back: the client frames each echoed message and dispatches it
// on the main thread's pump, the raw socket only counts bytes. Both sockets use the client's
// buffer sizes, so the difference is the client's own work. Both waits yield between looks, so
// on a single pinned core the echo and the client's threads run at once instead of after the
// waiting thread's time slice.
#include "Game/Platform/Network/NetClient.h"
#include "Game/Platform/Network/NetConnection.h"
#include "Game/Platform/TestSupport/EchoServer.h"
#include "Game/Platform/Threads/ThreadManager.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace GamePlatform
{
namespace
{
constexpr int kBatch = 256;

template<size_t N>
struct PayloadRecord
{
    uint8_t bytes[N];
};

template<size_t MessageSize>
void BM_RawSocketEcho(benchmark::State& state)
{
    EchoServer server;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    SetClientSocketOptions(fd);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(server.Port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    {
        state.SkipWithError("cannot connect");
        return;
    }
    std::atomic<int64_t> echoed{0};
    std::thread reader([&] {
        std::vector<char> block(static_cast<size_t>(Wire::kReceiveBlock));
        for (ssize_t n; (n = ::recv(fd, block.data(), block.size(), 0)) > 0;)
            echoed.fetch_add(n, std::memory_order_release);
    });
    std::vector<uint8_t> message(MessageSize, 0x5A);
    int64_t expected = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < kBatch; ++i)
            for (size_t sent = 0; sent < MessageSize;)
                sent += static_cast<size_t>(std::max<ssize_t>(0, ::send(fd, message.data() + sent, MessageSize - sent, MSG_NOSIGNAL)));
        expected += static_cast<int64_t>(kBatch * MessageSize);
        while (echoed.load(std::memory_order_acquire) < expected)
            std::this_thread::yield();
    }
    ::shutdown(fd, SHUT_RDWR);
    reader.join();
    ::close(fd);
    state.SetBytesProcessed(state.iterations() * kBatch * static_cast<int64_t>(MessageSize));
}

template<size_t MessageSize>
void BM_FramedClientEcho(benchmark::State& state)
{
    MainThreadDispatcher::Shared().CaptureMainThread();
    EchoServer server;
    NetClient client(3);
    int64_t handled = 0;
    client.RegisterMainHandler(9, [&](const NetMessage&) { ++handled; });
    client.SetServer("127.0.0.1", server.Port());
    client.Connect();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!client.IsConnected() && std::chrono::steady_clock::now() < deadline)
        client.Pump();
    if (!client.IsConnected())
    {
        state.SkipWithError("cannot connect");
        return;
    }
    const PayloadRecord<MessageSize - NetMessage::HeaderSize> record{};
    int64_t expected = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < kBatch; ++i)
            client.SendStruct(9, i, record);
        expected += kBatch;
        while (handled < expected)
        {
            client.Pump();
            std::this_thread::yield();
        }
    }
    client.Dispose();
    state.SetBytesProcessed(state.iterations() * kBatch * static_cast<int64_t>(MessageSize));
}

BENCHMARK(BM_RawSocketEcho<64>)->UseRealTime();
BENCHMARK(BM_FramedClientEcho<64>)->UseRealTime();
BENCHMARK(BM_RawSocketEcho<4096>)->UseRealTime();
BENCHMARK(BM_FramedClientEcho<4096>)->UseRealTime();
} // namespace
} // namespace GamePlatform
