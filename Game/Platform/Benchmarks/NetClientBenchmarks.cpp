// Framed messages through the network client against the same bytes through a raw socket and
// through a plain framed client, all echoed by one in-process loopback server. Each iteration
// sends a batch of messages of one size and waits until all of them are back: the client frames
// each echoed message and dispatches it on the main thread's pump, the raw socket only counts
// bytes, and the plain client does the client's work the way a plain program would (below). All
// sockets use the client's buffer sizes, so the difference is the client's own work. The waits
// yield between looks, so on a single pinned core the echo and the client's threads run at once
// instead of after the waiting thread's time slice.
#include "Game/Platform/Network/NetClient.h"
#include "Game/Platform/Network/NetConnection.h"
#include "Game/Platform/TestSupport/EchoServer.h"
#include "Game/Platform/Threads/ThreadManager.h"
#include "Testing/PlainAllocator.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>

namespace GamePlatform
{
namespace
{
constexpr int kBatch = 256;
// Far beyond any batch's round trip, even on a loaded machine.
constexpr auto kEchoLimit = std::chrono::seconds(30);

template<size_t N>
struct PayloadRecord
{
    uint8_t bytes[N];
};

int ConnectLoopback(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    SetClientSocketOptions(fd);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    {
        ::close(fd);
        return -1;
    }
    return fd;
}

template<size_t MessageSize>
void BM_RawSocketEcho(benchmark::State& state)
{
    EchoServer server;
    const int fd = ConnectLoopback(server.Port());
    if (fd < 0)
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
    // The batch goes in one send, as the clients send theirs: a send a message would leave small
    // messages waiting on the stream's acknowledgements and time the stall, not the bytes.
    const std::vector<uint8_t> batch(kBatch * MessageSize, 0x5A);
    int64_t expected = 0;
    for (auto _ : state)
    {
        for (size_t sent = 0; sent < batch.size();)
            sent += static_cast<size_t>(std::max<ssize_t>(0, ::send(fd, batch.data() + sent, batch.size() - sent, MSG_NOSIGNAL)));
        expected += static_cast<int64_t>(batch.size());
        while (echoed.load(std::memory_order_acquire) < expected)
            std::this_thread::yield();
    }
    ::shutdown(fd, SHUT_RDWR);
    reader.join();
    ::close(fd);
    state.SetBytesProcessed(state.iterations() * kBatch * static_cast<int64_t>(MessageSize));
}

// The client's work as a plain program does it, on malloc: the same 20-byte header, a reader
// thread that cuts whole frames off its stream and hands them to the main thread under a mutex,
// dispatch by main identifier through a map of callbacks, and one send a batch.
class PlainFramedClient
{
public:
    using Frame = std::vector<uint8_t, PlainAllocator<uint8_t>>;
    using Handler = std::function<void(const MessageHeader&, const Frame&)>;

    explicit PlainFramedClient(int fd) : m_Fd(fd), m_Reader([this] { ReadLoop(); }) {}
    ~PlainFramedClient()
    {
        ::shutdown(m_Fd, SHUT_RDWR);
        m_Reader.join();
        ::close(m_Fd);
    }

    void Register(int32_t mainId, Handler handler) { m_Handlers.emplace(mainId, std::move(handler)); }

    void SendBatch(const Frame& frames)
    {
        for (size_t sent = 0; sent < frames.size();)
        {
            const ssize_t written = ::send(m_Fd, frames.data() + sent, frames.size() - sent, MSG_NOSIGNAL);
            if (written <= 0)
                return;
            sent += static_cast<size_t>(written);
        }
    }

    void Pump()
    {
        {
            std::lock_guard lock(m_Mutex);
            m_Taken.swap(m_Arrived);
        }
        for (const Frame& frame : m_Taken)
        {
            MessageHeader header;
            std::memcpy(&header, frame.data(), sizeof header);
            const auto found = m_Handlers.find(header.MainId);
            if (found != m_Handlers.end())
                found->second(header, frame);
        }
        m_Taken.clear();
    }

private:
    void ReadLoop()
    {
        Frame stream;
        size_t start = 0;
        std::vector<uint8_t, PlainAllocator<uint8_t>> block(static_cast<size_t>(Wire::kReceiveBlock));
        for (ssize_t n; (n = ::recv(m_Fd, block.data(), block.size(), 0)) > 0;)
        {
            stream.insert(stream.end(), block.begin(), block.begin() + n);
            MessageHeader header;
            while (stream.size() - start >= sizeof header)
            {
                std::memcpy(&header, stream.data() + start, sizeof header);
                if (header.Size < NetMessage::HeaderSize || stream.size() - start < size_t(header.Size))
                    break;
                Frame frame(stream.begin() + start, stream.begin() + start + header.Size);
                start += size_t(header.Size);
                std::lock_guard lock(m_Mutex);
                m_Arrived.push_back(std::move(frame));
            }
            stream.erase(stream.begin(), stream.begin() + start);
            start = 0;
        }
    }

    const int m_Fd;
    std::mutex m_Mutex;
    std::deque<Frame, PlainAllocator<Frame>> m_Arrived;
    std::deque<Frame, PlainAllocator<Frame>> m_Taken;
    std::unordered_map<int32_t, Handler, std::hash<int32_t>, std::equal_to<int32_t>,
                       PlainAllocator<std::pair<const int32_t, Handler>>>
        m_Handlers;
    std::thread m_Reader;
};

template<size_t MessageSize>
void BM_PlainFramedClientEcho(benchmark::State& state)
{
    EchoServer server;
    const int fd = ConnectLoopback(server.Port());
    if (fd < 0)
    {
        state.SkipWithError("cannot connect");
        return;
    }
    PlainFramedClient client(fd);
    int64_t handled = 0;
    client.Register(9, [&](const MessageHeader&, const PlainFramedClient::Frame&) { ++handled; });
    const PayloadRecord<MessageSize - NetMessage::HeaderSize> record{};
    PlainFramedClient::Frame batch;
    int64_t expected = 0;
    for (auto _ : state)
    {
        batch.clear();
        for (int i = 0; i < kBatch; ++i)
        {
            const MessageHeader header{static_cast<int32_t>(MessageSize), 9, i, 0, 0};
            const auto* headerBytes = reinterpret_cast<const uint8_t*>(&header);
            const auto* recordBytes = reinterpret_cast<const uint8_t*>(&record);
            batch.insert(batch.end(), headerBytes, headerBytes + sizeof header);
            batch.insert(batch.end(), recordBytes, recordBytes + sizeof record);
        }
        client.SendBatch(batch);
        expected += kBatch;
        while (handled < expected)
        {
            client.Pump();
            std::this_thread::yield();
        }
    }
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
        // An echo that never comes ends the run with the counts instead of a wait for ever.
        const auto limit = std::chrono::steady_clock::now() + kEchoLimit;
        for (uint32_t spins = 1; handled < expected; ++spins)
        {
            client.Pump();
            std::this_thread::yield();
            if (spins % 4096 == 0 && std::chrono::steady_clock::now() > limit)
                break;
        }
        if (handled < expected)
        {
            const std::string stopped = "echoes stopped: " + std::to_string(handled) + " of " + std::to_string(expected) +
                                        " back, " + std::to_string(client.WaitingBytes()) + " bytes waiting";
            state.SkipWithError(stopped.c_str());
            break;
        }
    }
    client.Dispose();
    state.SetBytesProcessed(state.iterations() * kBatch * static_cast<int64_t>(MessageSize));
}

BENCHMARK(BM_RawSocketEcho<64>)->UseRealTime();
BENCHMARK(BM_PlainFramedClientEcho<64>)->UseRealTime();
BENCHMARK(BM_FramedClientEcho<64>)->UseRealTime();
BENCHMARK(BM_PlainFramedClientEcho<640>)->UseRealTime();
BENCHMARK(BM_FramedClientEcho<640>)->UseRealTime();
BENCHMARK(BM_RawSocketEcho<4096>)->UseRealTime();
BENCHMARK(BM_PlainFramedClientEcho<4096>)->UseRealTime();
BENCHMARK(BM_FramedClientEcho<4096>)->UseRealTime();
} // namespace
} // namespace GamePlatform
