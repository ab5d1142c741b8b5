// Download throughput of a 64 MiB body from a loopback server:
// - EngineDownload: the engine's download object over the shell's HTTP connections (libcurl's
//   multi handle on the transfer thread, the delegate on a web-queue worker, the web transport
//   into the download's growing buffer).
// - HandlerTransferDownload: a handler transfer over the same connections into a
//   DownloadHandlerBuffer; /1 with the length announced (one block, counted), /0 without it
//   (the buffer doubles).
// - CurlEasyDownload: libcurl's easy interface on the calling thread into a buffer reserved for
//   the whole body, the least any client of the library does; /0 with libcurl's default receive
//   buffer, /262144 with the receive buffer the backend uses.
// Both read from the same server, a thread of this process that answers every request with the
// body from memory. Compare them pinned, with interleaved repetitions:
//   taskset -c 2,3 kolvi_shell_benchmarks --benchmark_filter=Download --benchmark_repetitions=10
//     --benchmark_enable_random_interleaving=true
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Classes/Kolvi/WWWConnection.h"
#include "Runtime/Core/Hashing/Hash128.h"
#include "Runtime/Files/Downloads/DownloadHandlerBuffer.h"
#include "Runtime/Files/Downloads/WWW.h"
#include "Runtime/Files/Downloads/WebRequestTransfer.h"
#include "Runtime/Files/Downloads/WebConnection.h"

namespace
{
constexpr size_t kBodySize = size_t(64) << 20;

// Answers every connection with one response of kBodySize bytes, then closes it.
class LoopbackBodyServer
{
public:
    LoopbackBodyServer() : m_Chunk(size_t(1) << 20, uint8_t('k'))
    {
        m_Listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(m_Listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(m_Listener, 8) != 0 ||
            getsockname(m_Listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_Port = ntohs(address.sin_port);
        m_Thread = std::thread([this] { Serve(); });
    }
    ~LoopbackBodyServer()
    {
        m_Stopping = true;
        shutdown(m_Listener, SHUT_RDWR);
        close(m_Listener);
        if (m_Thread.joinable())
            m_Thread.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_Port) + "/body"; }
    // Answered without a Content-Length, the end of the body being the connection's close.
    std::string UnannouncedUrl() const { return "http://127.0.0.1:" + std::to_string(m_Port) + "/unannounced"; }
    bool IsListening() const { return m_Port != 0; }

private:
    void Serve()
    {
        while (!m_Stopping)
        {
            const int client = accept(m_Listener, nullptr, nullptr);
            if (client < 0)
                return;
            std::string head;
            char buffer[4096];
            while (head.find("\r\n\r\n") == std::string::npos)
            {
                const ssize_t got = read(client, buffer, sizeof buffer);
                if (got <= 0)
                    break;
                head.append(buffer, size_t(got));
            }
            const bool announced = head.find(" /unannounced ") == std::string::npos;
            const std::string response =
                "HTTP/1.1 200 OK\r\n" + (announced ? "Content-Length: " + std::to_string(kBodySize) + "\r\n" : "") +
                "Content-Type: application/octet-stream\r\nConnection: close\r\n\r\n";
            bool open = write(client, response.data(), response.size()) == ssize_t(response.size());
            for (size_t sent = 0; open && sent < kBodySize;)
            {
                const ssize_t wrote = write(client, m_Chunk.data(), std::min(m_Chunk.size(), kBodySize - sent));
                open = wrote > 0;
                sent += open ? size_t(wrote) : 0;
            }
            close(client);
        }
    }

    std::vector<uint8_t> m_Chunk;
    int m_Listener = -1;
    uint16_t m_Port = 0;
    std::atomic<bool> m_Stopping{false};
    std::thread m_Thread;
};

LoopbackBodyServer& Server()
{
    static LoopbackBodyServer* server = new LoopbackBodyServer();
    return *server;
}

void EngineDownload(benchmark::State& state)
{
    if (!Server().IsListening())
    {
        state.SkipWithError("no loopback server");
        return;
    }
    InstallShellWebConnections();
    const std::string url = Server().Url();
    for (auto _ : state)
    {
        WWW* download = CreateWWW(url.c_str(), nullptr, 0, {}, 0, Hash128(), 0);
        download->BlockUntilDone();
        if (download->GetSize() != kBodySize || !download->GetError().empty())
            state.SkipWithError(("incomplete download: " + download->GetError()).c_str());
        download->Release();
    }
    SetWebConnectionFactory(nullptr);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBodySize));
}

// Counts the blocks the body lived in.
class BlockCountingBuffer final : public Networking::DownloadHandlerBuffer
{
public:
    uint64_t ReceiveData(const void* bytes, uint64_t length) override
    {
        const uint64_t taken = DownloadHandlerBuffer::ReceiveData(bytes, length);
        if (GetData() != m_LastBlock)
        {
            m_LastBlock = GetData();
            ++blocks;
        }
        return taken;
    }
    // Written on the transfer's thread, read after the transfer's end.
    int blocks = 0;

private:
    const uint8_t* m_LastBlock = nullptr;
};

void HandlerTransferDownload(benchmark::State& state)
{
    if (!Server().IsListening())
    {
        state.SkipWithError("no loopback server");
        return;
    }
    InstallShellWebConnections();
    const std::string url = state.range(0) ? Server().Url() : Server().UnannouncedUrl();
    int blocks = 0;
    for (auto _ : state)
    {
        auto* buffer = Networking::NewDownloadHandler<BlockCountingBuffer>();
        Networking::WebRequestTransfer transfer;
        const int32_t error = transfer.Start(url, Networking::kCompleteContentOnFinish, Networking::kWebRequestMethodGet,
                                             "", nullptr, nullptr, buffer, nullptr, true);
        if (error != 0 || buffer->GetDataLength() != kBodySize)
            state.SkipWithError(("incomplete transfer: " + transfer.GetErrorText()).c_str());
        blocks = buffer->blocks;
        buffer->Release();
    }
    SetWebConnectionFactory(nullptr);
    state.counters["blocks"] = blocks;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBodySize));
}

size_t AppendToBuffer(char* bytes, size_t size, size_t count, void* user)
{
    auto* body = static_cast<std::vector<uint8_t>*>(user);
    body->insert(body->end(), bytes, bytes + size * count);
    return size * count;
}

void CurlEasyDownload(benchmark::State& state)
{
    if (!Server().IsListening())
    {
        state.SkipWithError("no loopback server");
        return;
    }
    const std::string url = Server().Url();
    for (auto _ : state)
    {
        // A buffer of its own for every transfer, as every download has.
        std::vector<uint8_t> body;
        body.reserve(kBodySize);
        CURL* easy = curl_easy_init();
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &AppendToBuffer);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
        if (state.range(0) > 0)
            curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, long(state.range(0)));
        const CURLcode result = curl_easy_perform(easy);
        curl_easy_cleanup(easy);
        if (result != CURLE_OK || body.size() != kBodySize)
            state.SkipWithError("incomplete transfer");
        benchmark::DoNotOptimize(body.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBodySize));
}
} // namespace

BENCHMARK(EngineDownload)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(HandlerTransferDownload)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CurlEasyDownload)->Arg(0)->Arg(256 * 1024)->Unit(benchmark::kMillisecond)->UseRealTime();
