#include "Host/Http/URLConnection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Host/Http/OperationQueue.h"
#include "Host/Http/Testing/HttpTestPeer.h"
#include "Testing/ThreadCreationRefused.h"

namespace
{
using namespace http;

// Records every delegate call as a line, and the body.
class RecordingDelegate : public URLConnectionDelegate
{
public:
    std::optional<URLRequest> WillSendRequest(URLConnection&, const URLRequest& request,
                                              const URLResponse& redirect) override
    {
        calls.push_back("redirect " + std::to_string(redirect.statusCode));
        if (!followRedirects)
            return std::nullopt;
        return request;
    }
    ChallengeAnswer WillSendRequestForAuthenticationChallenge(URLConnection&,
                                                              const AuthenticationChallenge& challenge) override
    {
        calls.push_back("challenge " + challenge.authenticationMethod + " " + challenge.realm + " " +
                        std::to_string(challenge.previousFailureCount));
        return challenge.previousFailureCount < int(answers.size()) ? answers[challenge.previousFailureCount]
                                                                    : ChallengeAnswer{ChallengeDisposition::Cancel};
    }
    void DidReceiveResponse(URLConnection&, const URLResponse& received) override
    {
        calls.push_back("response " + std::to_string(received.statusCode));
        response = received;
        thread = std::this_thread::get_id();
    }
    void DidReceiveData(URLConnection& connection, const uint8_t* bytes, size_t length) override
    {
        ++dataCalls;
        body.append(reinterpret_cast<const char*>(bytes), length);
        if (cancelAfterBytes && body.size() >= cancelAfterBytes)
            connection.Cancel();
    }
    void DidSendBodyData(URLConnection&, int64_t, int64_t totalWritten, int64_t totalExpected) override
    {
        lastBodySent = totalWritten;
        bodyExpected = totalExpected;
    }
    void DidFailWithError(URLConnection&, const URLError& failure) override
    {
        calls.push_back("fail " + std::to_string(failure.code));
        error = failure;
    }
    void DidFinishLoading(URLConnection&) override { calls.push_back("finish"); }

    bool followRedirects = true;
    std::vector<ChallengeAnswer> answers;
    size_t cancelAfterBytes = 0;
    std::vector<std::string> calls;
    URLResponse response;
    std::string body;
    int dataCalls = 0;
    int64_t lastBodySent = 0;
    int64_t bodyExpected = 0;
    std::optional<URLError> error;
    std::thread::id thread;
};

class URLConnectionTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NE(m_Peer.Port(), 0) << "the HTTP peer did not start"; }

    std::shared_ptr<RecordingDelegate> Run(URLRequest request,
                                           std::shared_ptr<RecordingDelegate> delegate = nullptr)
    {
        if (!delegate)
            delegate = std::make_shared<RecordingDelegate>();
        URLConnection connection(std::move(request), delegate);
        connection.Run();
        return delegate;
    }
    URLRequest Get(const std::string& path) { return URLRequest{m_Peer.Url(path)}; }

    HttpTestPeer m_Peer{KOLVI_PYTHON, KOLVI_HTTP_PEER_PATH};
};
} // namespace

TEST_F(URLConnectionTest, AGetDeliversItsResponseAndBodyOnTheRunningThread)
{
    auto delegate = Run(Get("/text?body=abc"));
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"response 200", "finish"}));
    EXPECT_EQ(delegate->thread, std::this_thread::get_id());
    EXPECT_TRUE(delegate->response.isHTTP);
    EXPECT_EQ(delegate->response.expectedContentLength, 3);
    ASSERT_NE(FindHeaderField(delegate->response.headers, "content-type"), nullptr);
    EXPECT_EQ(*FindHeaderField(delegate->response.headers, "content-type"), "text/plain");
    EXPECT_EQ(delegate->body, "abc");
}

TEST_F(URLConnectionTest, BadTransfersFailWithTheirErrorCode)
{
    struct Case
    {
        std::string url;
        double timeout;
        int64_t code;
    };
    const Case cases[] = {
        {m_Peer.Url("/short"), 60, kURLErrorNetworkConnectionLost},
        {m_Peer.Url("/silent?seconds=4"), 1, kURLErrorTimedOut},
        {"http://127.0.0.1:1/nobody", 60, kURLErrorCannotConnectToHost},
        {"file:///nonexistent/kolvi/file", 60, kURLErrorFileDoesNotExist},
        {"gopher://127.0.0.1/x", 60, kURLErrorUnsupportedURL},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.url);
        URLRequest request{test.url};
        request.timeoutSeconds = test.timeout;
        auto delegate = Run(request);
        ASSERT_TRUE(delegate->error);
        EXPECT_EQ(delegate->error->code, test.code);
        EXPECT_FALSE(delegate->error->description.empty());
        EXPECT_EQ(delegate->calls.back(), "fail " + std::to_string(test.code));
    }
}

TEST_F(URLConnectionTest, TheWholeLimitAndTheReadLimitEndATransferAsTimedOut)
{
    struct Case
    {
        const char* path;
        double total;
        double read;
        // The delegate's calls; a timed-out transfer ends with "fail -1001".
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        // The answer comes after 1.5 s: inside a whole limit of 10 s, the read limit of 1 s does
        // not run before the head.
        {"/late?seconds=1.5", 10, 1, {"response 200", "finish"}},
        {"/late?seconds=3", 1, 0, {"fail -1001"}},
        // The head is in and the body pauses for 3 s.
        {"/block?seconds=3", 0, 0.5, {"response 200", "fail -1001"}},
        {"/block?seconds=0.2", 0, 2, {"response 200", "finish"}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.path);
        URLRequest request = Get(test.path);
        request.totalTimeoutSeconds = test.total;
        request.readTimeoutSeconds = test.read;
        const auto started = std::chrono::steady_clock::now();
        auto delegate = Run(request);
        EXPECT_EQ(delegate->calls, test.calls);
        if (delegate->error)
        {
            EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(2900))
                << "the limit ended the transfer before the server did";
        }
    }
}

TEST_F(URLConnectionTest, APulledTransferDeliversOneCallAStepOnTheCallingThread)
{
    auto delegate = std::make_shared<RecordingDelegate>();
    URLConnection connection(Get("/text?body=abc"), delegate);
    connection.Begin();
    int steps = 0;
    while (connection.DeliverNext())
        ++steps;
    EXPECT_GE(steps, 2) << "the head and the body come in steps of their own";
    EXPECT_FALSE(connection.DeliverNext()) << "nothing follows the end";
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"response 200", "finish"}));
    EXPECT_EQ(delegate->thread, std::this_thread::get_id());
    EXPECT_EQ(delegate->body, "abc");
}

TEST(URLResponseTest, TheHeaderTextHasTheStatusLineAndEveryField)
{
    URLResponse response;
    EXPECT_EQ(ResponseHeaderText(response), "") << "a response that is not HTTP";
    response.isHTTP = true;
    response.statusCode = 404;
    response.headers = {{"Content-Type", "text/html"}, {"X-A", ""}};
    EXPECT_EQ(ResponseHeaderText(response), "Status: HTTP/1.1 404 not found\nContent-Type: text/html\nX-A: \n");
}

TEST_F(URLConnectionTest, HttpErrorStatusesAreResponsesWithTheirBody)
{
    auto delegate = Run(Get("/status/404?body=gone"));
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"response 404", "finish"}));
    EXPECT_EQ(delegate->body, "gone");
}

TEST_F(URLConnectionTest, RedirectsAreFollowedOrDeliveredAsTheDelegateChooses)
{
    auto followed = Run(Get("/redirect?to=/text%3Fbody%3Dthere"));
    EXPECT_EQ(followed->calls, (std::vector<std::string>{"redirect 302", "response 200", "finish"}));
    EXPECT_EQ(followed->body, "there");
    EXPECT_EQ(followed->response.url, m_Peer.Url("/text?body=there"));

    auto held = std::make_shared<RecordingDelegate>();
    held->followRedirects = false;
    Run(Get("/redirect?code=307&to=/elsewhere"), held);
    EXPECT_EQ(held->calls, (std::vector<std::string>{"redirect 307", "response 307", "finish"}));
    EXPECT_EQ(*FindHeaderField(held->response.headers, "Location"), "/elsewhere");
    EXPECT_EQ(held->body, "moved");

    auto endless = Run(Get("/redirect?loop=1"));
    ASSERT_TRUE(endless->error);
    EXPECT_EQ(endless->error->code, kURLErrorHTTPTooManyRedirects);
}

TEST_F(URLConnectionTest, ARedirectToALocalFileFailsWithoutItsBytes)
{
    char path[] = "/tmp/kolvi-http-XXXXXX";
    const int file = mkstemp(path);
    ASSERT_GE(file, 0);
    ASSERT_EQ(write(file, "local secret", 12), 12);
    close(file);
    auto delegate = Run(Get(std::string("/redirect?to=file%3A%2F%2F") + path));
    unlink(path);
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"redirect 302", "fail -1002"}));
    ASSERT_TRUE(delegate->error);
    EXPECT_EQ(delegate->error->code, kURLErrorUnsupportedURL);
    EXPECT_TRUE(delegate->body.empty()) << delegate->body;
}

TEST_F(URLConnectionTest, ABodyHeldForARedirectOrAChallengeStaysAsBoundedAsAnyBody)
{
    // A delegate that lags behind holds at most 8 MiB and a receive piece (256 KiB) of a body.
    constexpr size_t kBodyBound = (8u << 20) + (256u << 10);
    struct Case
    {
        const char* path;
        bool follow;
        std::vector<ChallengeAnswer> answers;
        std::vector<std::string> calls;
        std::string body;
    };
    const Case cases[] = {
        {"/stream?size=67108864&chunk=262144", true, {}, {"response 200", "finish"}, ""},
        {"/redirect?size=67108864&to=/text", true, {}, {"redirect 302", "response 200", "finish"}, "hello world"},
        {"/redirect?size=67108864&to=/text", false, {}, {"redirect 302", "response 302", "finish"}, ""},
        {"/auth?size=67108864",
         true,
         {{ChallengeDisposition::UseCredential, "user", "secret"}},
         {"challenge Basic kolvi 0", "response 200", "finish"},
         "welcome"},
    };
    for (const Case& test : cases)
    {
        auto delegate = std::make_shared<RecordingDelegate>();
        delegate->followRedirects = test.follow;
        delegate->answers = test.answers;
        URLConnection connection(Get(test.path), delegate);
        connection.Run();
        EXPECT_EQ(delegate->calls, test.calls) << test.path;
        if (!test.body.empty())
        {
            EXPECT_EQ(delegate->body, test.body) << test.path;
        }
        EXPECT_GT(connection.GetPeakHeldBytes(), 0u) << test.path;
        EXPECT_LE(connection.GetPeakHeldBytes(), kBodyBound) << test.path;
        std::printf("%s (follow %d): at most %zu bytes held\n", test.path, int(test.follow),
                    connection.GetPeakHeldBytes());
    }
}

TEST_F(URLConnectionTest, ChallengesAreAnsweredOrCancelledByTheDelegate)
{
    auto answered = std::make_shared<RecordingDelegate>();
    answered->answers = {{ChallengeDisposition::UseCredential, "user", "secret"}};
    Run(Get("/auth"), answered);
    EXPECT_EQ(answered->calls, (std::vector<std::string>{"challenge Basic kolvi 0", "response 200", "finish"}));
    EXPECT_EQ(answered->body, "welcome");

    auto wrong = std::make_shared<RecordingDelegate>();
    wrong->answers = {{ChallengeDisposition::UseCredential, "user", "wrong"}};
    Run(Get("/auth"), wrong);
    EXPECT_EQ(wrong->calls,
              (std::vector<std::string>{"challenge Basic kolvi 0", "challenge Basic kolvi 1", "fail -1012"}));

    auto declined = std::make_shared<RecordingDelegate>();
    declined->answers = {{ChallengeDisposition::PerformDefaultHandling}};
    Run(Get("/auth"), declined);
    EXPECT_EQ(declined->calls, (std::vector<std::string>{"challenge Basic kolvi 0", "response 401", "finish"}));
    EXPECT_EQ(declined->body, "who are you");
}

TEST_F(URLConnectionTest, CredentialsInTheAddressAreNeverSentUnasked)
{
    const std::string url = "http://user:secret@127.0.0.1:" + std::to_string(m_Peer.Port()) + "/text";
    auto delegate = Run(URLRequest{url});
    EXPECT_EQ(delegate->body, "hello world");
    auto log = Run(Get("/log"));
    EXPECT_EQ(log->body.find("Authorization"), std::string::npos) << log->body;
}

TEST_F(URLConnectionTest, APostSendsItsBodyAndReportsItsProgress)
{
    URLRequest request = Get("/echo");
    request.method = "POST";
    const std::string form(300000, 'x');
    request.body.assign(form.begin(), form.end());
    auto delegate = Run(request);
    EXPECT_EQ(delegate->body, "POST:" + form);
    EXPECT_EQ(delegate->lastBodySent, int64_t(form.size()));
    EXPECT_EQ(delegate->bodyExpected, int64_t(form.size()));

    URLRequest put = Get("/echo");
    put.method = "PUT";
    put.body = {'p'};
    EXPECT_EQ(Run(put)->body, "PUT:p");
}

TEST_F(URLConnectionTest, CancelInsideADataCallStopsTheDataAtOnce)
{
    auto delegate = std::make_shared<RecordingDelegate>();
    delegate->cancelAfterBytes = 1;
    Run(Get("/stream?size=16777216&chunk=16384&pause=0.001"), delegate);
    EXPECT_EQ(delegate->dataCalls, 1);
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"response 200"}));
}

TEST_F(URLConnectionTest, AFileAddressAnswersWithoutStatusOrHeaders)
{
    char path[] = "/tmp/kolvi-http-XXXXXX";
    const int file = mkstemp(path);
    ASSERT_GE(file, 0);
    ASSERT_EQ(write(file, "file bytes", 10), 10);
    close(file);
    auto delegate = Run(URLRequest{std::string("file://") + path});
    unlink(path);
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"response 0", "finish"}));
    EXPECT_FALSE(delegate->response.isHTTP);
    EXPECT_TRUE(delegate->response.headers.empty());
    EXPECT_EQ(delegate->body, "file bytes");
}

TEST_F(URLConnectionTest, AQueueRunsAtMostItsLimitOfTransfersAtOnce)
{
    constexpr int kLimit = 3;
    constexpr int kTransfers = 8;
    std::mutex mutex;
    int inFlight = 0;
    int mostInFlight = 0;
    int finished = 0;
    struct Counting : URLConnectionDelegate
    {
        std::function<void(int)> change;
        void DidReceiveResponse(URLConnection&, const URLResponse&) override { change(+1); }
        void DidFinishLoading(URLConnection&) override { change(-1); }
    };
    {
        OperationQueue queue("com.kolvi.TestQueue", kLimit);
        EXPECT_EQ(queue.GetMaxConcurrentOperationCount(), kLimit);
        for (int index = 0; index < kTransfers; ++index)
        {
            auto delegate = std::make_shared<Counting>();
            delegate->change = [&](int step) {
                std::lock_guard<std::mutex> lock(mutex);
                inFlight += step;
                mostInFlight = std::max(mostInFlight, inFlight);
                finished += step < 0;
            };
            queue.AddOperation([this, delegate] { URLConnection(Get("/block?seconds=0.3"), delegate).Run(); });
        }
        queue.WaitUntilAllOperationsAreFinished();
    }
    EXPECT_EQ(mostInFlight, kLimit);
    EXPECT_EQ(finished, kTransfers);
}

TEST_F(URLConnectionTest, ASynchronousRequestAnswersItsBodyOrItsError)
{
    std::optional<URLResponse> response;
    std::optional<URLError> error;
    auto body = URLConnection::SendSynchronousRequest(Get("/text"), response, error);
    ASSERT_TRUE(body);
    EXPECT_EQ(std::string(body->begin(), body->end()), "hello world");
    EXPECT_EQ(response->statusCode, 200);
    EXPECT_FALSE(error);

    body = URLConnection::SendSynchronousRequest(URLRequest{"http://127.0.0.1:1/"}, response, error);
    EXPECT_FALSE(body);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, kURLErrorCannotConnectToHost);
}

// Out of threads, a queue's operations wait for whoever waits for the queue, which runs them
// itself; once a worker can start again, the next operation runs on it.
TEST(OperationQueueTest, WhileNoWorkerCanStartTheWaitingThreadRunsTheOperations)
{
    OperationQueue queue("com.kolvi.RefusedQueue", 2);
    std::mutex mutex;
    std::vector<std::thread::id> ranOn;
    const auto record = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        ranOn.push_back(std::this_thread::get_id());
    };
    const auto ranCount = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        return ranOn.size();
    };
    {
        ThreadCreationRefused refused;
        for (int index = 0; index < 3; ++index)
            queue.AddOperation(record);
        EXPECT_EQ(ranCount(), 0u);
        queue.WaitUntilAllOperationsAreFinished();
    }
    EXPECT_EQ(ranOn, std::vector<std::thread::id>(3, std::this_thread::get_id()));
    queue.AddOperation(record);
    queue.WaitUntilAllOperationsAreFinished();
    ASSERT_EQ(ranCount(), 4u);
    EXPECT_NE(ranOn[3], std::this_thread::get_id());
}

// In a process of its own, so that its first transfer is the one that starts the thread moving
// every transfer's bytes: refused, that transfer fails at once with the system's error instead
// of waiting for ever, and the next one, with threads to be had again, starts it and loads.
namespace
{
int FetchAFileWhileNoThreadCanStartAndThenAgain()
{
    char path[] = "/tmp/kolvi-http-XXXXXX";
    const int file = mkstemp(path);
    if (file < 0 || write(file, "file bytes", 10) != 10)
        return 3;
    close(file);
    const URLRequest request{std::string("file://") + path};
    auto refusedDelegate = std::make_shared<RecordingDelegate>();
    {
        ThreadCreationRefused refused;
        URLConnection(request, refusedDelegate).Run();
    }
    auto delegate = std::make_shared<RecordingDelegate>();
    URLConnection(request, delegate).Run();
    unlink(path);
    const auto join = [](const std::vector<std::string>& calls) {
        std::string text;
        for (const std::string& call : calls)
            text += (text.empty() ? "" : ",") + call;
        return text;
    };
    std::fprintf(stderr, "refused: %s; %s; then: %s; %s\n", join(refusedDelegate->calls).c_str(),
                 refusedDelegate->error ? refusedDelegate->error->description.c_str() : "no error",
                 join(delegate->calls).c_str(), delegate->body.c_str());
    return 0;
}
} // namespace

TEST(URLConnectionThreadTest, ATransferWhoseThreadCannotStartFailsAtOnceAndTheNextOneLoads)
{
    const std::string savedStyle = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(FetchAFileWhileNoThreadCanStartAndThenAgain()), testing::ExitedWithCode(0),
                "refused: fail -1; The thread that runs transfers could not start: " + std::to_string(EAGAIN) +
                    "; then: response 0,finish; file bytes");
    GTEST_FLAG_SET(death_test_style, savedStyle);
}

TEST(URLConnectionTlsTest, AServerWhoseCertificateIsNotTrustedIsRefused)
{
    const std::string folder = testing::TempDir();
    const std::string cert = folder + "kolvi-peer-cert.pem";
    const std::string key = folder + "kolvi-peer-key.pem";
    const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout " + key +
                             " -out " + cert + " >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0)
        GTEST_SKIP() << "no openssl tool to make a certificate";
    HttpTestPeer peer(KOLVI_PYTHON, KOLVI_HTTP_PEER_PATH, {"--tls", cert, key});
    ASSERT_NE(peer.Port(), 0);
    auto delegate = std::make_shared<RecordingDelegate>();
    URLConnection(URLRequest{peer.Url("/text", "https")}, delegate).Run();
    ASSERT_TRUE(delegate->error);
    EXPECT_EQ(delegate->error->code, kURLErrorServerCertificateUntrusted);
    EXPECT_TRUE(delegate->body.empty());
}

TEST(URLTest, AddressesSplitIntoTheirPartsAndRedirectsResolve)
{
    URLParts parts;
    ASSERT_TRUE(ParseURL("https://me:pw@host.example:8443/a/b?x=1#frag", parts));
    EXPECT_EQ(parts.scheme, "https");
    EXPECT_TRUE(parts.hasUser);
    EXPECT_EQ(parts.user, "me");
    EXPECT_EQ(parts.password, "pw");
    EXPECT_EQ(parts.host, "host.example");
    EXPECT_EQ(parts.port, "8443");
    EXPECT_EQ(parts.path, "/a/b");
    EXPECT_EQ(parts.query, "x=1");
    EXPECT_EQ(parts.fragment, "frag");
    EXPECT_FALSE(ParseURL("not an address", parts));
    EXPECT_TRUE(IsFileURL("file:///tmp/x"));
    EXPECT_FALSE(IsFileURL("http://host/x"));
    EXPECT_EQ(ResolveURL("http://h/a/b?q", "c"), "http://h/a/c");
    EXPECT_EQ(ResolveURL("http://h/a/b", "https://o/z"), "https://o/z");
    EXPECT_EQ(LocalizedStringForStatusCode(404), "not found");
    EXPECT_EQ(LocalizedStringForStatusCode(599), "server error");
}
