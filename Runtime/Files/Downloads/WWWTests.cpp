#include "Runtime/Files/Downloads/WWW.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Core/Services/StreamedBundleDownload.h"
#include "Runtime/Files/Archive/ArchiveFormat.h"
#include "Runtime/Files/Downloads/DownloadTestSupport.h"
#include "Runtime/Files/Downloads/UploadHandlerRaw.h"

namespace
{
// A stream load that keeps what it was given.
class RecordingOperation : public StreamedBundleOperation
{
public:
    explicit RecordingOperation(std::string url) : url(std::move(url)) { s_Last = this; }
    ~RecordingOperation() override
    {
        if (s_Last == this)
            s_Last = nullptr;
    }

    void Release() override
    {
        if (--references == 0)
            delete this;
    }
    void SetCachePath(const std::string& path) override { cacheName = path; }
    void SetExpectedCRC(uint32_t crc) override { expectedCRC = crc; }
    void SetConvertOnWorkerThread(bool) override {}
    void SetPriority(int32_t value) override { priority = value; }
    bool FeedStream(const void* data, size_t size) override
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        fed.insert(fed.end(), bytes, bytes + size);
        return !refuse;
    }
    bool FinishStream() override
    {
        ++finishCalls;
        return true;
    }
    bool IsDone() const override { return finishCalls > 0; }
    bool HasCachePath() const override { return !cacheName.empty(); }
    std::string GetErrorText() const override { return "The 'x' file is not a valid AssetBundle."; }
    uint64_t GetArchiveFileSize() const override { return announcedSize; }
    int32_t GetAssetBundleInstanceID() const override { return 0; }

    std::string url;
    int32_t references = 2;
    std::string cacheName;
    uint32_t expectedCRC = 0;
    int32_t priority = 0;
    std::vector<uint8_t> fed;
    int finishCalls = 0;
    bool refuse = false;
    uint64_t announcedSize = 0;

    static inline RecordingOperation* s_Last = nullptr;
};

class CountedUploadHandler final : public Networking::UploadHandlerRaw
{
public:
    explicit CountedUploadHandler(int& destroyed) : UploadHandlerRaw(nullptr, 0), m_Destroyed(destroyed) {}
    ~CountedUploadHandler() override { ++m_Destroyed; }

private:
    int& m_Destroyed;
};

class WWWTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetStreamedBundleServices({[](const std::string& url) -> StreamedBundleOperation* {
                                       return new RecordingOperation(url);
                                   },
                                   [](const std::string& url, const Hash128&) { return "entry:" + url; }});
        CreateStreamedBundleDownloadList();
    }
    void TearDown() override
    {
        DestroyStreamedBundleDownloadList();
        SetStreamedBundleServices({});
    }

    static WWW* Start(const char* url, bool cache = false)
    {
        return CreateWWW(url, nullptr, 0, {}, cache ? 1 : 0, Hash128{{3, 4}}, 0xABCD);
    }

    static std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

    ScriptedWebConnections m_Connections;
};
} // namespace

TEST_F(WWWTest, OnlyHttpAndHttpsAddressesCarryTheEngineVersion)
{
    struct Case
    {
        const char* url;
        const char* expected;
    };
    const Case cases[] = {
        {"http://host/a.bundle", kEngineReleaseString},
        {"https://host/a.bundle", kEngineReleaseString},
        {"file:///data/a.bundle", "mine"},
        {"htt", "mine"},
        {"HTTP://host/a", "mine"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.url);
        const size_t index = m_Connections.Count();
        WWW* download = CreateWWW(test.url, nullptr, 0, {{kKolviVersionHeader, "mine"}, {"Accept", "*/*"}}, 0,
                                  Hash128(), 0);
        const WebRequest request = m_Connections.Request(index);
        EXPECT_EQ(request.url, test.url);
        EXPECT_EQ(request.headers.at(kKolviVersionHeader), test.expected);
        EXPECT_EQ(request.headers.at("Accept"), "*/*");
        download->Release();
    }
    WWW* plain = Start("file:///x");
    EXPECT_EQ(m_Connections.Request(m_Connections.Count() - 1).headers.count(kKolviVersionHeader), 0u);
    plain->Release();
}

TEST_F(WWWTest, UploadBytesBecomeTheBodyOnlyWhenThereAreAny)
{
    const char form[] = "a=1&b=2";
    WWW* none = CreateWWW("http://host/p", nullptr, 0, {}, 0, Hash128(), 0);
    WWW* empty = CreateWWW("http://host/p", form, 0, {}, 0, Hash128(), 0);
    WWW* posted = CreateWWW("http://host/p", form, 7, {}, 0, Hash128(), 0);
    EXPECT_TRUE(m_Connections.Request(0).body.empty());
    EXPECT_TRUE(m_Connections.Request(1).body.empty());
    EXPECT_EQ(m_Connections.Request(2).body, Bytes("a=1&b=2"));
    EXPECT_EQ(m_Connections.Request(0).method, "GET");
    EXPECT_EQ(m_Connections.Request(1).method, "GET") << "an empty body is no body";
    EXPECT_EQ(m_Connections.Request(2).method, "POST");
    EXPECT_FLOAT_EQ(none->GetUploadProgress(), 1.0f);
    EXPECT_FLOAT_EQ(empty->GetUploadProgress(), 1.0f);
    EXPECT_FLOAT_EQ(posted->GetUploadProgress(), 0.0f);
    m_Connections.ReportBodySent(2, 3, 7);
    EXPECT_FLOAT_EQ(posted->GetUploadProgress(), 3.0f / 7.0f) << "the bytes sent over the body's size";
    m_Connections.ReportBodySent(2, 7, 7);
    EXPECT_FLOAT_EQ(posted->GetUploadProgress(), 1.0f);
    m_Connections.ReportBodySent(2, 2, 7);
    EXPECT_FLOAT_EQ(posted->GetUploadProgress(), 2.0f / 7.0f);
    m_Connections.Respond(2, "HTTP/1.1 200 OK\r\n", 2);
    EXPECT_FLOAT_EQ(posted->GetUploadProgress(), 1.0f);
    for (WWW* download : {none, empty, posted})
        download->Release();
}

TEST_F(WWWTest, APlainDownloadCollectsItsBytesAndEndsWithTheTransfer)
{
    WWW* download = Start("http://host/page.txt");
    EXPECT_EQ(download->GetType(), kWWWTypePlatform);
    EXPECT_EQ(download->GetCrossDomainPolicy(), 1);
    EXPECT_FALSE(download->IsDone());
    EXPECT_FALSE(download->HasDownloadedData());
    m_Connections.Respond(0, "Content-Length: 10\r\n", 10);
    m_Connections.Send(0, "hello", 5);
    EXPECT_FLOAT_EQ(download->GetProgress(), 0.5f);
    EXPECT_EQ(download->GetPartialSize(), 5u);
    m_Connections.Send(0, "world", 5);
    EXPECT_FALSE(download->IsDone());
    m_Connections.Finish(0);
    EXPECT_TRUE(download->IsDone());
    EXPECT_TRUE(download->HasDownloadedData());
    download->BlockUntilDone();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(download->GetData()), download->GetSize()), "helloworld");
    EXPECT_FLOAT_EQ(download->GetProgress(), 1.0f);
    EXPECT_EQ(download->GetETA(), 0.0);
    EXPECT_EQ(download->GetError(), "");
    EXPECT_EQ(download->GetResponseHeaders(), "Content-Length: 10\r\n");
    EXPECT_EQ(download->GetBundleStream(), nullptr);
    EXPECT_FALSE(download->IsStoredInCache());
    EXPECT_STREQ(download->GetUrl(), "http://host/page.txt");
    download->Release();
}

TEST_F(WWWTest, TransferErrorsAndMissingConnectionsEndTheDownloadWithTheirText)
{
    WWW* failed = Start("http://host/missing");
    m_Connections.Respond(0, "HTTP/1.1 404 Not Found\r\n", -1);
    EXPECT_EQ(failed->GetError(), "") << "no error before the transfer ends";
    m_Connections.Finish(0, "404 Not Found");
    EXPECT_TRUE(failed->IsDone());
    EXPECT_EQ(failed->GetError(), "404 Not Found");
    failed->Release();

    SetWebConnectionFactory(nullptr);
    WWW* offline = Start("http://host/a");
    EXPECT_TRUE(offline->IsDone());
    EXPECT_EQ(offline->GetError(), kNoConnectionLayerError);
    offline->Release();
}

TEST_F(WWWTest, CancelStopsTheConnectionAndEndsWithTheCancelText)
{
    WWW* download = Start("http://host/a.bundle");
    m_Connections.Send(0, "KolviFS\0", 8);
    ASSERT_NE(download->GetBundleStream(), nullptr);
    download->Cancel();
    EXPECT_TRUE(m_Connections.IsCancelled(0));
    EXPECT_TRUE(download->IsDownloadingDone());
    EXPECT_EQ(download->GetError(), kDownloadCancelledError);
    EXPECT_EQ(RecordingOperation::s_Last->finishCalls, 1) << "the stream was ended";
    m_Connections.Finish(0);
    EXPECT_EQ(RecordingOperation::s_Last->finishCalls, 1);
    download->Release();
    EXPECT_FALSE(m_Connections.IsAlive(0));
}

TEST_F(WWWTest, TheFirstBytesDecideOnceWhetherTheDownloadIsABundle)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> chunks;
        bool bundle;
    };
    const std::string kolviFS("KolviFS\0rest", 12);
    const Case cases[] = {
        {"current signature in one chunk", {kolviFS}, true},
        {"signature cut inside the text", {"Kol", std::string("viWeb\0", 6), "x"}, true},
        {"signature cut before its zero", {"KolviRaw", std::string("\0x", 2)}, true},
        {"oldest signature", {std::string("KolviArchive\0", 13)}, true},
        {"plain text", {"<html>", std::string("KolviFS\0", 8)}, false},
        {"longer text that starts like a signature", {std::string("KolviFSX\0", 9)}, false},
        {"signature without its zero at the end", {"KolviFS"}, false},
        {"an empty download", {}, false},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        RecordingOperation::s_Last = nullptr;
        const size_t index = m_Connections.Count();
        WWW* download = Start("http://host/b.bundle");
        std::string all;
        for (const std::string& chunk : test.chunks)
        {
            m_Connections.Send(index, chunk.data(), chunk.size());
            all += chunk;
        }
        m_Connections.Finish(index);
        ASSERT_EQ(download->GetBundleStream() != nullptr, test.bundle);
        if (test.bundle)
        {
            RecordingOperation& operation = *RecordingOperation::s_Last;
            EXPECT_EQ(operation.url, "http://host/b.bundle");
            EXPECT_EQ(operation.expectedCRC, 0xABCDu);
            EXPECT_EQ(operation.fed, Bytes(all)) << "every byte reaches the stream once, in order";
            EXPECT_EQ(operation.finishCalls, 1);
        }
        else
        {
            EXPECT_EQ(RecordingOperation::s_Last, nullptr);
        }
        EXPECT_EQ(download->GetSize(), all.size());
        download->Release();
    }
}

TEST_F(WWWTest, ABundleDownloadIsDoneWhenItsLoadFinishedOrFailed)
{
    WWW* download = Start("http://host/b.bundle", true);
    download->SetThreadPriority(4);
    m_Connections.Send(0, "KolviFS\0", 8);
    RecordingOperation& operation = *RecordingOperation::s_Last;
    EXPECT_EQ(operation.priority, 4) << "a priority set before the stream existed";
    EXPECT_EQ(operation.cacheName, "entry:http://host/b.bundle");
    download->SetThreadPriority(1);
    EXPECT_EQ(operation.priority, 1);
    operation.announcedSize = 32;
    EXPECT_EQ(download->GetExpectedBundleSize(), 32u);
    EXPECT_FLOAT_EQ(download->GetProgress(), 0.25f) << "without a content length the archive's size counts";
    m_Connections.Send(0, "abcdefgh", 8);
    m_Connections.Finish(0);
    EXPECT_TRUE(download->IsDownloadingDone());
    EXPECT_FALSE(download->IsDone()) << "the player loop has not seen the load finish";
    UpdateStreamedBundleDownloads();
    EXPECT_TRUE(download->IsDone());
    EXPECT_TRUE(download->IsStoredInCache());
    download->Release();

    WWW* refused = Start("http://host/c.bundle", true);
    m_Connections.Send(1, "KolviFS\0", 8);
    RecordingOperation::s_Last->refuse = true;
    m_Connections.Send(1, "x", 1);
    EXPECT_FALSE(refused->IsDownloadingDone());
    EXPECT_TRUE(refused->IsDone()) << "a failed load ends the download at once";
    EXPECT_EQ(refused->GetError(), "The 'x' file is not a valid AssetBundle.");
    EXPECT_FALSE(refused->IsStoredInCache());
    refused->Release();
}

TEST_F(WWWTest, EveryKeeperHoldsAReferenceAndTheLastReleaseDestroys)
{
    WWW* download = Start("http://host/b.bundle");
    m_Connections.Send(0, "KolviFS\0", 8);
    StreamedBundleDownload* stream = download->GetBundleStream();
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->GetReferenceCount(), 1);
    download->Retain();
    EXPECT_EQ(download->GetReferenceCount(), 2);
    download->Release();
    EXPECT_TRUE(m_Connections.IsAlive(0));
    download->Release();
    EXPECT_FALSE(m_Connections.IsAlive(0)) << "the connection went with the download";
    EXPECT_EQ(RecordingOperation::s_Last, nullptr) << "and the stream with its operation";
}

// The download keeps the upload handler's reference it was given however its transfer ends, and
// drops it exactly once, when it is destroyed.
TEST_F(WWWTest, TheDownloadReleasesItsUploadHandlerOnceWhenDestroyed)
{
    enum class Ending
    {
        kTransferEnds,
        kCancelled,
        kNoConnectionLayer,
    };
    for (Ending ending : {Ending::kTransferEnds, Ending::kCancelled, Ending::kNoConnectionLayer})
    {
        SCOPED_TRACE(int(ending));
        if (ending == Ending::kNoConnectionLayer)
            SetWebConnectionFactory(nullptr);
        int destroyed = 0;
        auto* handler = Networking::NewUploadHandler<CountedUploadHandler>(destroyed);
        handler->Retain();
        const size_t index = m_Connections.Count();
        WWW* download = CreateWWW("http://host/form", "a=1", 3, {}, 0, Hash128(), 0, handler);
        if (ending == Ending::kTransferEnds)
            m_Connections.Finish(index);
        else if (ending == Ending::kCancelled)
            download->Cancel();
        EXPECT_TRUE(download->IsDone());
        EXPECT_EQ(handler->GetRefCount(), 2) << "kept until the download goes";
        download->Release();
        EXPECT_EQ(destroyed, 0);
        EXPECT_EQ(handler->GetRefCount(), 1);
        handler->Release();
        EXPECT_EQ(destroyed, 1);
    }

    int destroyed = 0;
    WWW* download = CreateWWW("http://host/form", nullptr, 0, {}, 0, Hash128(), 0,
                              Networking::NewUploadHandler<CountedUploadHandler>(destroyed));
    download->Release();
    EXPECT_EQ(destroyed, 1) << "the download held the only reference";
}

// An announced length is reserved before the first block, so the body lands in one block that
// never moves; without one the buffer grows and still holds every byte in order.
TEST_F(WWWTest, AnAnnouncedBodyLandsInOneBlock)
{
    std::vector<uint8_t> payload(10000);
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = uint8_t(i * 7 + 1);
    WWW* announced = Start("http://host/a.bin");
    m_Connections.Respond(0, "Content-Length: 10000\r\n", 10000);
    m_Connections.Send(0, payload.data(), 1);
    const uint8_t* block = announced->GetPartialData();
    m_Connections.SendInChunks(0, std::vector<uint8_t>(payload.begin() + 1, payload.end()), {999, 17, 4096});
    EXPECT_EQ(announced->GetPartialData(), block) << "never reallocated";
    m_Connections.Finish(0);
    ASSERT_EQ(announced->GetSize(), payload.size());
    EXPECT_TRUE(std::equal(payload.begin(), payload.end(), announced->GetData()));
    announced->Release();

    WWW* unannounced = Start("http://host/b.bin");
    m_Connections.SendInChunks(1, payload, {999, 17, 4096});
    EXPECT_FLOAT_EQ(unannounced->GetProgress(), 0.0f) << "no total known";
    m_Connections.Finish(1);
    ASSERT_EQ(unannounced->GetSize(), payload.size());
    EXPECT_TRUE(std::equal(payload.begin(), payload.end(), unannounced->GetData()));
    EXPECT_FLOAT_EQ(unannounced->GetProgress(), 1.0f);
    unannounced->Release();
}

// Readers parse the text themselves (the script side's dictionary, the pictures' content type
// and status line), so the download hands it on as the connection reported it.
TEST_F(WWWTest, ResponseHeadersAreTheReportedTextAndEmptyBeforeAResponse)
{
    WWW* download = Start("http://host/a.txt");
    EXPECT_EQ(download->GetResponseHeaders(), "");
    const std::string reported = "HTTP/1.1 200 OK\r\nContent-Length: 12\r\ncontent-length: 13\r\nContent-Type: image/png\r\n";
    m_Connections.Respond(0, reported, 13);
    EXPECT_EQ(download->GetResponseHeaders(), reported);
    download->Release();
}

// A cancel after the transfer ended changes nothing; one before its end reports the cancel and
// keeps the bytes that had arrived.
TEST_F(WWWTest, ACancelAfterTheEndKeepsTheOutcome)
{
    WWW* finished = Start("http://host/a.txt");
    m_Connections.Send(0, "abc", 3);
    m_Connections.Finish(0);
    finished->Cancel();
    EXPECT_EQ(finished->GetError(), "");
    EXPECT_EQ(finished->GetSize(), 3u);
    finished->Release();

    WWW* cancelled = Start("http://host/b.txt");
    m_Connections.Send(1, "abc", 3);
    cancelled->Cancel();
    EXPECT_TRUE(cancelled->IsDone());
    EXPECT_EQ(cancelled->GetError(), kDownloadCancelledError);
    EXPECT_EQ(cancelled->GetSize(), 3u);
    EXPECT_FLOAT_EQ(cancelled->GetProgress(), 1.0f);
    cancelled->Release();
}
