#include "Runtime/Files/Downloads/WWW.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Files/Downloads/DownloadTestSupport.h"
#include "Runtime/Files/Downloads/UploadHandlerRaw.h"

namespace
{
constexpr size_t kBytes = 200000;

std::vector<uint8_t> Payload()
{
    std::vector<uint8_t> bytes(kBytes);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 31 + 7);
    return bytes;
}
} // namespace

// The connection's thread appends while the main thread reads progress and the partial bytes
// under the data lock; every byte read is the byte sent.
TEST(WWWConcurrencyTest, PartialDataStaysConsistentWhileTheTransferAppends)
{
    ScriptedWebConnections connections;
    WWW* download = CreateWWW("http://host/big.bin", nullptr, 0, {}, 0, Hash128(), 0);
    const std::vector<uint8_t> payload = Payload();
    std::thread transfer([&] {
        connections.Respond(0, "Content-Length: 200000\r\n", int64_t(kBytes));
        connections.SendInChunks(0, payload, {1, 999, 4096, 17, 30000});
        connections.Finish(0);
    });
    float lastProgress = 0.0f;
    size_t checked = 0;
    while (!download->IsDone())
    {
        const float progress = download->GetProgress();
        EXPECT_GE(progress, lastProgress);
        lastProgress = progress;
        download->LockPartialData();
        const uint8_t* bytes = download->GetPartialData();
        const size_t size = download->GetPartialSize();
        for (size_t i = checked; i < size; i += 97)
            ASSERT_EQ(bytes[i], payload[i]);
        checked = size;
        download->UnlockPartialData();
    }
    transfer.join();
    ASSERT_EQ(download->GetSize(), kBytes);
    EXPECT_TRUE(std::equal(payload.begin(), payload.end(), download->GetData()));
    download->Release();
}

// A reader holding the data lock asks for progress and the end (as the audio stream's reader
// does) while the connection's thread delivers under the transfer's lock and then takes the data
// lock: neither waits for the other.
TEST(WWWConcurrencyTest, QueriesUnderTheDataLockDoNotWaitForTheTransfer)
{
    ScriptedWebConnections connections;
    WWW* download = CreateWWW("http://host/form", "a=1", 3, {}, 0, Hash128(), 0);
    const std::vector<uint8_t> payload = Payload();
    std::thread transfer([&] {
        connections.SendInChunks(0, payload, {1, 999, 4096});
        connections.Finish(0);
    });
    bool done = false;
    while (!done)
    {
        download->LockPartialData();
        const float progress = download->GetProgress();
        EXPECT_GE(progress, 0.0f);
        EXPECT_LE(download->GetUploadProgress(), 1.0f);
        EXPECT_GE(download->GetETA(), 0.0);
        done = download->IsDone();
        download->UnlockPartialData();
    }
    transfer.join();
    EXPECT_EQ(download->GetSize(), kBytes);
    download->Release();
}

// A waiter blocks until the transfer ends on the connection's thread.
TEST(WWWConcurrencyTest, BlockUntilDoneWaitsForTheTransfer)
{
    ScriptedWebConnections connections;
    WWW* download = CreateWWW("http://host/a.txt", nullptr, 0, {}, 0, Hash128(), 0);
    std::thread transfer([&] {
        connections.Send(0, "abc", 3);
        connections.Finish(0);
    });
    download->BlockUntilDone();
    EXPECT_TRUE(download->IsDone());
    EXPECT_EQ(download->GetSize(), 3u);
    transfer.join();
    download->Release();
}

// Whoever releases last destroys the download, a background thread included.
TEST(WWWConcurrencyTest, TheLastReleaseOnABackgroundThreadDestroysTheDownload)
{
    ScriptedWebConnections connections;
    WWW* download = CreateWWW("http://host/a.txt", nullptr, 0, {}, 0, Hash128(), 0);
    download->Retain();
    std::atomic<bool> released{false};
    std::thread keeper([&] {
        connections.Send(0, "abc", 3);
        download->Release();
        released = true;
    });
    keeper.join();
    EXPECT_TRUE(released);
    EXPECT_TRUE(connections.IsAlive(0));
    std::thread last([&] { download->Release(); });
    last.join();
    EXPECT_FALSE(connections.IsAlive(0));
}

// A download destroyed on its connection's thread drops its upload handler reference there while
// the main thread drops its own: the handler is destroyed once, by whichever comes last.
TEST(WWWConcurrencyTest, ADownloadDestroyedOnAnotherThreadReleasesItsUploadHandlerOnce)
{
    class CountedUploadHandler final : public Networking::UploadHandlerRaw
    {
    public:
        explicit CountedUploadHandler(std::atomic<int>& destroyed) : UploadHandlerRaw(nullptr, 0), m_Destroyed(destroyed) {}
        ~CountedUploadHandler() override { m_Destroyed.fetch_add(1); }

    private:
        std::atomic<int>& m_Destroyed;
    };
    constexpr int kDownloads = 50;
    ScriptedWebConnections connections;
    for (int i = 0; i < kDownloads; ++i)
    {
        std::atomic<int> destroyed{0};
        auto* handler = Networking::NewUploadHandler<CountedUploadHandler>(destroyed);
        handler->Retain();
        WWW* download = CreateWWW("http://host/form", "a=1", 3, {}, 0, Hash128(), 0, handler);
        std::thread transfer([&] {
            connections.Finish(size_t(i));
            download->Release();
        });
        handler->Release();
        transfer.join();
        EXPECT_EQ(destroyed.load(), 1) << i;
    }
}
