// Handler transfers through the shell's HTTP connections against the scripted loopback peer.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>

#include "Classes/Kolvi/WWWConnection.h"
#include "Host/Http/Testing/HttpTestPeer.h"
#include "Runtime/Files/Downloads/DownloadHandlerBuffer.h"
#include "Runtime/Files/Downloads/UploadHandlerRaw.h"
#include "Runtime/Files/Downloads/WebRequestTransfer.h"

namespace
{
// Passes the calls on to the real buffer handler and keeps counts beside it, so a test can check
// how the body was stored as well as what it held. The counters are atomic, so a callback on
// another thread can update them while the test reads them.
class RecordingDownloadHandler final : public Networking::DownloadHandlerBuffer
{
public:
    uint64_t ReceiveData(const void* bytes, uint64_t length) override
    {
        // The base class stores the bytes first, so the pointer read next is the block that holds
        // them. The exchange compares with the previous block and remembers the new one: addresses
        // null, A, A, B count 2 blocks.
        const uint64_t taken = DownloadHandlerBuffer::ReceiveData(bytes, length);
        const uint8_t* block = GetData();
        if (block != lastBlock.exchange(block))
            blocks.fetch_add(1);
        return taken;
    }
    void CompleteContent() override
    {
        completions.fetch_add(1);
        DownloadHandlerBuffer::CompleteContent();
    }
    std::string Text() const { return std::string(reinterpret_cast<const char*>(GetData()), GetDataLength()); }

    std::atomic<const uint8_t*> lastBlock{nullptr};
    // How many different blocks the body has lived in.
    std::atomic<int> blocks{0};
    std::atomic<int> completions{0};
};

// Keeps the last running total it was told, not a sum of the calls, so after a full upload it
// equals the body size.
class SentCountingUploadHandler final : public Networking::UploadHandlerRaw
{
public:
    using UploadHandlerRaw::UploadHandlerRaw;
    void OnBytesSent(uint64_t totalSent) override { lastSent.store(totalSent); }
    std::atomic<uint64_t> lastSent{0};
};

// A loopback port nobody listens on.
int RefusedPort()
{
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    // Zero initialisation leaves the port at 0, which asks the system to choose a free one when
    // the socket is bound.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // The chosen port is known only after the bind, so the address is read back before the socket
    // is closed.
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    close(probe);
    return ntohs(address.sin_port);
}

class WebRequestTransferOverHttpTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(m_Peer.Port(), 0);
        InstallShellWebConnections();
    }
    // Runs after the transfer, which is local to the test, is gone. The handler is reference
    // counted and held by a raw pointer, so the fixture gives up its own reference here.
    void TearDown() override
    {
        SetWebConnectionFactory(nullptr);
        download->Release();
    }

    // Runs the request to its end.
    int32_t Run(Networking::WebRequestTransfer& transfer, const std::string& url, uint32_t method = 0,
                Networking::UploadHandler* upload = nullptr)
    {
        // The return value is the transfer's result: the tests below expect 0 for success and 2
        // for both an HTTP error status and a failed connection.
        return transfer.Start(url, Networking::kCompleteContentOnFinish, method, "", nullptr, upload, download,
                              &target, true);
    }
    std::string Url(const std::string& path) { return m_Peer.Url(path); }

    HttpTestPeer m_Peer{KOLVI_PYTHON, KOLVI_HTTP_PEER_PATH};
    StatusHelper status;
    ResponseHeaderMap headers;
    // Built from the two members above, so it must stay declared after them: members are
    // initialised in declaration order.
    Networking::ResponseTarget target{status, headers};
    RecordingDownloadHandler* download = Networking::NewDownloadHandler<RecordingDownloadHandler>();
};

TEST_F(WebRequestTransferOverHttpTest, AGetAnswersItsStatusHeadersAndBody)
{
    Networking::WebRequestTransfer transfer;
    EXPECT_EQ(Run(transfer, Url("/text?body=abc")), 0);
    EXPECT_TRUE(transfer.IsDone());
    EXPECT_EQ(status.Get(), 200);
    EXPECT_EQ(headers["content-type"], "text/plain");
    EXPECT_EQ(download->Text(), "abc");
    EXPECT_EQ(download->completions.load(), 1);
}

// An error status changes the result to 2 but does not cut the transfer short: the body still
// reaches the handler, which is completed once.
TEST_F(WebRequestTransferOverHttpTest, AnHttpErrorKeepsItsReasonAndStillDeliversTheBody)
{
    Networking::WebRequestTransfer transfer;
    EXPECT_EQ(Run(transfer, Url("/status/404?body=gone")), 2);
    EXPECT_EQ(status.Get(), 404);
    EXPECT_FALSE(transfer.GetErrorText().empty());
    EXPECT_EQ(download->Text(), "gone");
    EXPECT_EQ(download->completions.load(), 1);
}

// Only the final answer may show: status 200 and the default body of /text, with nothing from the
// redirect response in front of it.
TEST_F(WebRequestTransferOverHttpTest, ARedirectIsFollowedWithoutItsOwnBody)
{
    Networking::WebRequestTransfer transfer;
    EXPECT_EQ(Run(transfer, Url("/redirect?to=/text")), 0);
    EXPECT_EQ(status.Get(), 200);
    EXPECT_EQ(download->Text(), "hello world");
}

// The peer echoes the verb, a colon and the body, so one comparison checks both. The body has 10
// bytes, and the last progress report must be 10.
TEST_F(WebRequestTransferOverHttpTest, AVerbAndBodyReachThePeerWithUploadProgress)
{
    const std::string body = "form=1&x=2";
    auto* upload = Networking::NewUploadHandler<SentCountingUploadHandler>(body.data(), body.size());
    Networking::WebRequestTransfer transfer;
    EXPECT_EQ(Run(transfer, Url("/echo"), Networking::kWebRequestMethodPut, upload), 0);
    EXPECT_EQ(download->Text(), "PUT:" + body);
    EXPECT_EQ(upload->lastSent.load(), body.size());
    upload->Release();
}

// With no response there is no data, yet completion must still come exactly once so that a handler
// waiting for it can finish.
TEST_F(WebRequestTransferOverHttpTest, ARefusedPortFailsAndStillCompletesTheHandler)
{
    Networking::WebRequestTransfer transfer;
    EXPECT_EQ(Run(transfer, "http://127.0.0.1:" + std::to_string(RefusedPort()) + "/text"), 2);
    EXPECT_FALSE(transfer.GetErrorText().empty());
    EXPECT_EQ(download->completions.load(), 1);
    EXPECT_EQ(download->GetDataLength(), 0u);
}

// The size is 67108864 + 12345 = 67121209 bytes. A capacity of just that, in a single block, shows
// that the buffer was sized from the announced length instead of growing as data came in.
TEST_F(WebRequestTransferOverHttpTest, ALargeAnnouncedBodyLandsInOneBlock)
{
    // Not a power of two, so a doubling buffer could not end at exactly this capacity.
    const uint64_t size = (uint64_t(64) << 20) + 12345;
    Networking::WebRequestTransfer transfer;
    EXPECT_EQ(Run(transfer, Url("/stream?size=" + std::to_string(size) + "&chunk=262144")), 0);
    EXPECT_EQ(download->GetDataLength(), size);
    EXPECT_EQ(download->GetCapacity(), size);
    EXPECT_EQ(download->blocks.load(), 1);
}
} // namespace
