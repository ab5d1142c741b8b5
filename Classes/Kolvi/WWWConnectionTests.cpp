#include "Classes/Kolvi/WWWConnection.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "Classes/ShellAssert.h"
#include "Host/Http/Testing/HttpTestPeer.h"
#include "Runtime/Core/Threads/ProcessorCount.h"
#include "Runtime/Files/Downloads/WWW.h"
#include "Runtime/Files/Downloads/WebTransport.h"

namespace
{
// What the transport passes on, with the error the transport held when the response came.
class RecordingListener : public WebConnectionListener
{
public:
    void OnResponse(int64_t, const std::string& headerText, int64_t contentLength) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        char name[16] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        threadName = name;
        calls.push_back("response " + std::to_string(contentLength) + " error so far '" +
                        (transport ? transport->errorText : "") + "'");
        headers = headerText;
    }
    void OnData(const void* bytes, size_t size) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        body.append(static_cast<const char*>(bytes), size);
        ++dataCalls;
    }
    void OnBodySent(int64_t totalWritten, int64_t) override { sent = totalWritten; }
    void OnFinished(const std::string& error) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        calls.push_back("finished '" + error + "'");
    }
    int DataCalls()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return dataCalls;
    }

    WebTransport* transport = nullptr;
    std::mutex mutex;
    std::vector<std::string> calls;
    std::string headers;
    std::string body;
    std::string threadName;
    int dataCalls = 0;
    int64_t sent = 0;
};

// One transfer through the six shell functions.
struct ShellTransfer
{
    ShellTransfer(const std::string& url, const char* method = "GET", const std::string& body = std::string(),
                  bool wait = false)
        : transport(listener)
    {
        listener.transport = &transport;
        delegate = ShellWWWCreateConnection(&transport, method, nullptr, url.c_str());
        ShellWWWStartConnection(delegate, body.data(), uint32_t(body.size()), wait);
    }
    ~ShellTransfer()
    {
        WebTransportMarkAborted(&transport);
        ShellWWWAbortConnection(delegate);
        ShellWWWDestroyConnection(delegate);
        // The queue's worker may still be on its way out of a callback.
        ShellWWWWebQueue().WaitUntilAllOperationsAreFinished();
        ShellWWWFileQueue().WaitUntilAllOperationsAreFinished();
    }
    void Wait() { ShellWWWWaitForConnection(delegate); }

    RecordingListener listener;
    WebTransport transport;
    KolviWWWConnectionDelegate* delegate;
};

class WWWConnectionTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NE(m_Peer.Port(), 0); }
    std::string Url(const std::string& path) { return m_Peer.Url(path); }

    HttpTestPeer m_Peer{KOLVI_PYTHON, KOLVI_HTTP_PEER_PATH};
};
} // namespace

TEST_F(WWWConnectionTest, A200ResponseStartsItsHeaderTextWithTheStatusLine)
{
    ShellTransfer transfer(Url("/text?body=abc"));
    transfer.Wait();
    EXPECT_TRUE(ShellWWWIsConnectionDone(transfer.delegate));
    ASSERT_TRUE(transfer.delegate->responseHeader);
    EXPECT_EQ(transfer.delegate->responseHeader->substr(0, 30), "Status: HTTP/1.1 200 no error\n");
    EXPECT_NE(transfer.delegate->responseHeader->find("Content-Type: text/plain\n"), std::string::npos);
    EXPECT_EQ(transfer.delegate->estimatedLength, 3u);
    EXPECT_EQ(transfer.listener.calls, (std::vector<std::string>{"response 3 error so far ''", "finished ''"}));
    EXPECT_NE(transfer.listener.headers.find("Status: HTTP/1.1 200 no error\r\n"), std::string::npos);
    EXPECT_EQ(transfer.listener.body, "abc");
    EXPECT_EQ(transfer.transport.status.Get(), 200);
    EXPECT_EQ(transfer.listener.threadName, std::string("com.kolvi.WebOperationQueue").substr(0, 15));
    ShellWWWWaitForConnection(transfer.delegate);
}

TEST_F(WWWConnectionTest, A404CallsBackErrorResponseDataAndFinishedInThatOrder)
{
    ShellTransfer transfer(Url("/status/404?body=gone"));
    transfer.Wait();
    EXPECT_EQ(transfer.listener.calls,
              (std::vector<std::string>{"response 4 error so far 'not found'", "finished 'not found'"}));
    EXPECT_EQ(transfer.listener.body, "gone");
    EXPECT_EQ(transfer.transport.status.Get(), 404);
    EXPECT_EQ(transfer.transport.errorCode, 2);
}

TEST_F(WWWConnectionTest, RedirectsAreFollowedOrWithTheWaitFlagReportedWithTheirLocation)
{
    ShellTransfer followed(Url("/redirect?to=/text"));
    followed.Wait();
    EXPECT_EQ(followed.listener.body, "hello world");
    EXPECT_EQ(followed.transport.status.Get(), 200);

    ShellTransfer manual(Url("/redirect?to=/text"), "GET", "", true);
    EXPECT_TRUE(ShellWWWIsConnectionDone(manual.delegate)) << "the start waited for the redirect";
    EXPECT_EQ(manual.transport.status.Get(), 302);
    EXPECT_EQ(manual.transport.headers.at("location"), Url("/text"));
    EXPECT_EQ(manual.delegate->estimatedLength, 0u);
    EXPECT_EQ(manual.listener.body, "");
}

TEST_F(WWWConnectionTest, BasicAuthenticationAnswersTheFirstChallengeOnlyAndTheAddressLosesItsCredentials)
{
    const std::string port = std::to_string(m_Peer.Port());
    ShellTransfer good("http://user:secret@127.0.0.1:" + port + "/auth?ignored=1#part");
    good.Wait();
    EXPECT_EQ(good.delegate->url, "http://127.0.0.1:" + port + "/auth#part");
    EXPECT_EQ(good.listener.body, "welcome");
    EXPECT_EQ(good.delegate->retryCount, 1);

    ShellTransfer wrong("http://user:nope@127.0.0.1:" + port + "/auth");
    wrong.Wait();
    EXPECT_EQ(wrong.delegate->retryCount, 2);
    EXPECT_EQ(wrong.transport.status.Get(), http::kURLErrorUserCancelledAuthentication);
    EXPECT_EQ(wrong.listener.calls.size(), 1u);
    EXPECT_EQ(wrong.listener.calls.back(), "finished 'cancelled'");

    ShellTransfer plain(Url("/text?x=1"));
    EXPECT_EQ(plain.delegate->url, Url("/text?x=1")) << "an address without a user part is kept, query included";
    plain.Wait();

    ShellTransfer log(Url("/log"));
    log.Wait();
    EXPECT_NE(log.listener.body.find("\"path\": \"/auth\""), std::string::npos) << log.listener.body;
    EXPECT_EQ(log.listener.body.find("ignored"), std::string::npos) << "the query went with the user part";
    const size_t firstAuth = log.listener.body.find("\"/auth");
    const size_t firstAnswer = log.listener.body.find("Authorization");
    EXPECT_LT(firstAuth, firstAnswer) << "the first request goes without credentials";
}

TEST_F(WWWConnectionTest, AFileAddressRunsOnTheFileQueueWithStatus200AndNoHeaderText)
{
    EXPECT_EQ(ShellWWWFileQueue().GetMaxConcurrentOperationCount(), GetProcessorCount());
    char path[] = "/tmp/kolvi-www-XXXXXX";
    const int file = mkstemp(path);
    ASSERT_EQ(write(file, "local", 5), 5);
    close(file);
    ShellTransfer transfer(std::string("file://") + path);
    transfer.Wait();
    unlink(path);
    EXPECT_EQ(transfer.listener.threadName, std::string("com.kolvi.FileOperationQueue").substr(0, 15));
    EXPECT_EQ(transfer.transport.status.Get(), 200);
    EXPECT_FALSE(transfer.delegate->responseHeader);
    EXPECT_EQ(transfer.listener.body, "local");
}

TEST_F(WWWConnectionTest, AnAbortMidBodyStopsTheDataAtOnce)
{
    ShellTransfer transfer(Url("/stream?size=33554432&chunk=16384&pause=0.002"));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (transfer.listener.DataCalls() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GT(transfer.listener.DataCalls(), 0);
    WebTransportMarkAborted(&transfer.transport);
    ShellWWWAbortConnection(transfer.delegate);
    EXPECT_TRUE(ShellWWWIsConnectionDone(transfer.delegate));
    EXPECT_EQ(transfer.transport.errorCode, kWebErrorAborted);
    const int callsAtAbort = transfer.listener.DataCalls();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(transfer.listener.DataCalls(), callsAtAbort);
    EXPECT_LT(transfer.listener.body.size(), 33554432u);
    transfer.Wait();
}

TEST_F(WWWConnectionTest, AtMostFiveTimesTheProcessorCountOfTransfersRunAtOnce)
{
    const int limit = 5 * GetProcessorCount();
    EXPECT_EQ(ShellWWWWebQueue().GetMaxConcurrentOperationCount(), limit);
    std::vector<std::unique_ptr<ShellTransfer>> transfers;
    // Each transfer is held open long enough for the limit's worth to run together on a busy
    // machine; the queue is watched until every transfer has ended.
    for (int index = 0; index < limit + 3; ++index)
        transfers.push_back(std::make_unique<ShellTransfer>(Url("/block?seconds=3")));
    const auto allDone = [&] {
        return std::ranges::all_of(transfers, [](const auto& transfer) { return ShellWWWIsConnectionDone(transfer->delegate); });
    };
    int mostRunning = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!allDone() && std::chrono::steady_clock::now() < deadline)
    {
        mostRunning = std::max(mostRunning, ShellWWWWebQueue().GetRunningOperationCount());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(mostRunning, limit);
    for (auto& transfer : transfers)
        transfer->Wait();
    for (auto& transfer : transfers)
        EXPECT_EQ(transfer->listener.body, "ab");
}

TEST_F(WWWConnectionTest, ABodyIsSentWithItsLengthAndAnEmptyOneIsNot)
{
    ShellTransfer posted(Url("/echo"), "POST", "a=1&b=2");
    posted.Wait();
    EXPECT_EQ(posted.listener.body, "POST:a=1&b=2");
    EXPECT_EQ(posted.listener.sent, 7);
    ShellTransfer empty(Url("/echo"), "POST", "");
    empty.Wait();
    EXPECT_EQ(empty.listener.body, "POST:");
    EXPECT_EQ(empty.delegate->request, nullptr);
}

TEST_F(WWWConnectionTest, AMisnamedDelegateClassIsAnAssertion)
{
    ShellAssertionRecorder recorder;
    const char* saved = g_WWWDelegateClassName;
    g_WWWDelegateClassName = "NoSuchDelegate";
    auto delegate = KolviWWWConnectionDelegate::NewDelegateWithCStringURL("http://127.0.0.1/", nullptr);
    g_WWWDelegateClassName = saved;
    const char* savedProvider = g_WWWRequestProviderClassName;
    g_WWWRequestProviderClassName = "NoSuchProvider";
    KolviWWWConnectionDelegate::NewRequestForHTTPMethod("GET", "http://127.0.0.1/", nullptr);
    g_WWWRequestProviderClassName = savedProvider;
    EXPECT_EQ(recorder.Messages(), (std::vector<std::string>{"You MUST subclass KolviWWWConnectionDelegate",
                                                             "You MUST implement KolviWWWRequestProvider protocol"}));
}

TEST(WebTransportTest, ErrorCodesAndStatusKinds)
{
    const std::pair<int64_t, int32_t> codes[] = {{300, 20},   {303, 32},    {305, 5},  {306, 6},   {404, 2},
                                                 {-999, 17},  {-1003, 7},   {-1004, 8}, {-1007, 18}, {-1009, 38},
                                                 {-1010, 30}, {-1015, 26},  {-1016, 26}, {-1102, 12}, {-1200, 16},
                                                 {-1201, 23}, {-1206, 23},  {-1207, 2}, {-3003, 11}, {-72007, 14},
                                                 {122, 27},   {-1001, 2}};
    for (const auto& [code, expected] : codes)
        EXPECT_EQ(WebTransportErrorCode(code), expected) << code;
    StatusHelper status;
    status.Set(302);
    EXPECT_TRUE(status.IsRedirect());
    EXPECT_FALSE(status.IsFinal());
    status.Set(304);
    EXPECT_FALSE(status.IsRedirect());
    EXPECT_TRUE(status.IsFinal());
    status.Set(404);
    EXPECT_TRUE(status.IsError());
}

TEST(WebTransportTest, HeaderNamesThatDifferOnlyInCaseMerge)
{
    ResponseHeaderMap headers;
    ParseResponseHeaders("Status: HTTP/1.1 200 no error\nX-Case: one\r\nx-case:   two\nbroken line\n", headers);
    EXPECT_EQ(FormatResponseHeaders(headers), "Status: HTTP/1.1 200 no error\r\nX-Case: two\r\n");
}

// The engine's downloads over the shell's connections.
class WWWOverHttpTest : public WWWConnectionTest
{
protected:
    void SetUp() override
    {
        WWWConnectionTest::SetUp();
        InstallShellWebConnections();
    }
    void TearDown() override { SetWebConnectionFactory(nullptr); }

    static WWW* Download(const std::string& url, const std::string& body = std::string())
    {
        return CreateWWW(url.c_str(), body.data(), body.size(), {}, 0, Hash128(), 0);
    }
    static std::string Data(WWW* download)
    {
        return std::string(reinterpret_cast<const char*>(download->GetData()), download->GetSize());
    }
};

TEST_F(WWWOverHttpTest, GetAndPostDeliverTheirBodiesAndMergedHeaders)
{
    WWW* get = Download(Url("/cases"));
    WWW* post = Download(Url("/echo"), "form=1");
    get->BlockUntilDone();
    post->BlockUntilDone();
    EXPECT_EQ(Data(get), "ok");
    EXPECT_EQ(get->GetError(), "");
    EXPECT_NE(get->GetResponseHeaders().find("X-Case: two\r\n"), std::string::npos) << get->GetResponseHeaders();
    EXPECT_EQ(get->GetResponseHeaders().find("one"), std::string::npos);
    EXPECT_EQ(Data(post), "POST:form=1");
    EXPECT_FLOAT_EQ(post->GetUploadProgress(), 1.0f);
    get->Release();
    post->Release();
}

TEST_F(WWWOverHttpTest, BadResponsesEndWithAClearError)
{
    struct Case
    {
        std::string path;
        std::string error;
    };
    const Case cases[] = {
        {"/status/500?body=oops", "internal server error"},
        {"/short", "The network connection was lost."},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.path);
        WWW* download = Download(Url(test.path));
        download->BlockUntilDone();
        EXPECT_TRUE(download->IsDone());
        EXPECT_EQ(download->GetError().substr(0, test.error.size()), test.error);
        download->Release();
    }
}

TEST_F(WWWOverHttpTest, CancelEndsTheDownloadAndReleasingItMidTransferIsSafe)
{
    WWW* cancelled = Download(Url("/stream?size=33554432&chunk=16384&pause=0.002"));
    cancelled->Cancel();
    EXPECT_TRUE(cancelled->IsDone());
    EXPECT_EQ(cancelled->GetError(), kDownloadCancelledError);
    cancelled->Release();
    WWW* dropped = Download(Url("/stream?size=33554432&chunk=16384&pause=0.002"));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    dropped->Release();
    ShellWWWWebQueue().WaitUntilAllOperationsAreFinished();
}
