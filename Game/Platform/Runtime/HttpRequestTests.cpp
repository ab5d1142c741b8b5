// HTTP requests against the scripted loopback web peer: attempts counted by the peer, one
// callback a request on the request's own thread, the running list's refusals, and the error
// paths of a server that fails, stalls or closes mid-body.
#include "Game/Platform/Runtime/HttpRequest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>

#include "Game/Platform/Runtime/JsonReader.h"
#include "Game/Platform/TestSupport/EngineCalls.h"
#include "Game/Platform/TestSupport/LogRecorder.h"
#include "Host/Http/Testing/HttpTestPeer.h"

namespace GamePlatform {
namespace {

// The requests' callbacks, counted, with a wait for the next one.
class CallbackLog
{
public:
    // The returned handler keeps a pointer to this log, so the log must outlive each request made
    // with it; tests join the request's thread before the log goes. The handler runs on that
    // thread, not on the test's.
    HttpCallback Callback(std::function<void(HttpRequest&)> inside = nullptr)
    {
        return [this, inside](HttpRequest& request) {
            // Runs before the lock is taken and before the result is stored. While `inside` is
            // still working, WaitFor does not count this callback, and if `inside` throws, no
            // result is stored at all.
            if (inside)
                inside(request);
            std::lock_guard lock(m_Mutex);
            m_Results.push_back({request.IsError, request.ResultBytes, request.get_Text()});
            m_Changed.notify_all();
        };
    }
    // A copy of the request's state taken inside the callback, so a test can check it without
    // reading the request across threads.
    struct Result
    {
        bool isError;
        // No value means no answer was read to its end; an empty vector means one was, and it held
        // no bytes. The tests tell the two apart.
        std::optional<std::vector<uint8_t>> bytes;
        std::string text;
    };
    // Waits (generously) until `count` callbacks ran.
    std::vector<Result> WaitFor(size_t count)
    {
        std::unique_lock lock(m_Mutex);
        // The count is cumulative over the log's life, and a time-out is not reported: after 30
        // seconds the caller gets what is there, perhaps fewer than `count`. That is why tests
        // check the size before indexing.
        m_Changed.wait_for(lock, std::chrono::seconds(30), [&] { return m_Results.size() >= count; });
        return m_Results;
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    // Written by request threads and read by the test, both under m_Mutex.
    std::vector<Result> m_Results;
};

class HttpRequestTest : public ::testing::Test
{
protected:
    HttpRequestTest() { RegisterEngineCallsOnce(); }

    // The peer's records of the requests for one path.
    std::vector<JsonValue> RecordsFor(const std::string& path)
    {
        // The peer's log is itself fetched with an HttpRequest, so it gets its own CallbackLog;
        // otherwise the fetch would add to m_Callbacks and upset a test's counts.
        CallbackLog log;
        auto request = HttpRequest::Get(m_Peer.Url("/log"), log.Callback());
        request->StartThread();
        const auto results = log.WaitFor(1);
        // Each call uses the same address with the empty key. Without waiting for the thread to
        // end, the next call could find this request still listed, and Get would return null.
        EXPECT_TRUE(request->RequestThread()->JoinFor(std::chrono::seconds(10)));
        // If no callback came within the wait, at() throws and the test fails here instead of
        // reading past the vector.
        const std::string& text = results.at(0).text;
        // Each byte becomes one UTF-16 unit, which is exact for ASCII. Paths compared here are
        // ASCII, since other characters are sent percent-encoded.
        const JsonValue records = JsonReader::Parse(std::u16string(text.begin(), text.end()));
        std::vector<JsonValue> matching;
        if (const JsonArray* all = records.As<JsonArray>())
            for (const JsonValue& record : *all)
            {
                // The whole path with its query must match, so "/echo" does not count
                // "/echo?empty". A record without a text path yields an empty string and matches
                // no path asked for.
                const std::u16string recorded = record.StringAt(u"path");
                if (recorded == std::u16string(path.begin(), path.end()))
                    matching.push_back(record);
            }
        return matching;
    }
    static void ExpectThreadEnds(const std::shared_ptr<HttpRequest>& request)
    {
        // ASSERT_TRUE leaves only this helper; the calling test goes on.
        ASSERT_TRUE(request->RequestThread());
        EXPECT_TRUE(request->RequestThread()->JoinFor(std::chrono::seconds(10))) << "no thread left behind";
    }
    // One request of the path on its own thread, run to its end: the callbacks it made.
    std::vector<CallbackLog::Result> RunAlone(const std::string& path)
    {
        CallbackLog callbacks;
        auto request = HttpRequest::Get(m_Peer.Url(path), callbacks.Callback());
        EXPECT_TRUE(request);
        // ASSERT_TRUE cannot be used in a function that returns a value, so a refused request is
        // reported above and left here before it is dereferenced.
        if (!request)
            return {};
        request->StartThread();
        callbacks.WaitFor(1);
        ExpectThreadEnds(request);
        return callbacks.WaitFor(1); // nothing more can come once the thread has ended
    }

    // Members are destroyed in reverse order, the callback log first and the peer last. Handlers
    // point into m_Callbacks, so a test has to join its threads before it returns.
    HttpTestPeer m_Peer{KOLVI_PYTHON, KOLVI_HTTP_PEER};
    LogRecorder m_Lines;
    CallbackLog m_Callbacks;
};

// Three attempts are the first plus kMaxRetries (2), hence two retry lines but one callback. The
// result bytes are present and empty because the answer was read to its end.
TEST_F(HttpRequestTest, AnEmptyAnswerIsTriedThreeTimesAndReportedOnce)
{
    ASSERT_GT(m_Peer.Port(), 0);
    const auto results = RunAlone("/stream?size=0");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].isError);
    ASSERT_TRUE(results[0].bytes);
    EXPECT_TRUE(results[0].bytes->empty());
    EXPECT_EQ(RecordsFor("/stream?size=0").size(), 3u);
    // Counts lines from every request so far, the log fetch in RecordsFor included, so that fetch
    // must succeed at its first attempt.
    EXPECT_EQ(m_Lines.CountContaining("retry "), 2u);
    EXPECT_FALSE(HttpRequest::IsRunning(m_Peer.Url("/stream?size=0"), ""));
}

// An error status is a final answer: unlike an empty one it is not retried, and its body is not
// kept as the result.
TEST_F(HttpRequestTest, AnErrorStatusIsOneAttemptWithoutResultBytes)
{
    const auto results = RunAlone("/status/500");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].isError);
    EXPECT_FALSE(results[0].bytes);
    EXPECT_EQ(RecordsFor("/status/500").size(), 1u);
}

TEST_F(HttpRequestTest, TheBodyFormSendsItsParametersWithTheirLength)
{
    auto request = HttpRequest::Post(m_Peer.Url("/echo"), m_Callbacks.Callback());
    request->AddParameter("order", "A17");
    request->AddParameter("token", "s3cret-token");
    // The refused second "order" leaves the first value in place, as the query text below shows.
    EXPECT_THROW(request->AddParameter("order", "again"), std::invalid_argument);
    EXPECT_EQ(request->BuildQuery(), "order=A17&token=s3cret-token");
    request->StartThread();
    // The different query keeps this request from being refused as a duplicate of the running one,
    // and lets the peer's records be told apart.
    auto empty = HttpRequest::Post(m_Peer.Url("/echo?empty"), m_Callbacks.Callback());
    empty->StartThread();
    const auto results = m_Callbacks.WaitFor(2);
    ExpectThreadEnds(request);
    ExpectThreadEnds(empty);
    ASSERT_EQ(results.size(), 2u);
    std::vector<std::string> texts{results[0].text, results[1].text};
    // Each request has its own thread, so the callbacks may come in either order; sorting puts the
    // bare "POST:" first.
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"POST:", "POST:order=A17&token=s3cret-token"}));

    const auto withBody = RecordsFor("/echo");
    ASSERT_EQ(withBody.size(), 1u);
    // "order=A17" is 9 characters, "&" is 1 and "token=s3cret-token" is 18: 28 together.
    EXPECT_EQ(withBody[0].Find(u"headers")->StringAt(u"Content-Length"), u"28");
    const auto withoutBody = RecordsFor("/echo?empty");
    ASSERT_EQ(withoutBody.size(), 1u);
    EXPECT_EQ(withoutBody[0].Find(u"headers")->StringAt(u"Content-Length"), u"0");
    EXPECT_EQ(m_Lines.CountContaining("s3cret"), 0u) << "parameter values never reach the log";
}

TEST_F(HttpRequestTest, TheQueryFormCarriesItsParametersInTheAddress)
{
    struct Case
    {
        const char* address;
        std::vector<std::pair<std::string, std::string>> parameters;
        const char* sent;
    };
    // An address without a query gets "?" before its parameters, one that has a query gets "&",
    // and without parameters it stays as it is. In the last case 北 becomes its three UTF-8 bytes,
    // %E5%8C%97, and "#" becomes %23, as a bare one would start the fragment; "%2B" is not escaped
    // again to "%252B".
    const std::vector<Case> cases = {
        {"/echo", {{"order", "A17"}, {"token", "s3cret-token"}}, "/echo?order=A17&token=s3cret-token"},
        {"/echo?kind=x", {{"a", "1"}}, "/echo?kind=x&a=1"},
        {"/echo?plain", {}, "/echo?plain"},
        // What an address cannot carry is percent-encoded; the caller's own escapes stay.
        {"/echo?typed", {{"note", "北京 1#\"x\""}, {"pic", "a%2Bb"}}, "/echo?typed&note=%E5%8C%97%E4%BA%AC%201%23%22x%22&pic=a%2Bb"},
    };
    // All four run at once, which the running list allows because their addresses differ. They are
    // kept here to be joined later.
    std::vector<std::shared_ptr<HttpRequest>> requests;
    for (const Case& c : cases)
    {
        auto request = HttpRequest::Get(m_Peer.Url(c.address), m_Callbacks.Callback());
        ASSERT_TRUE(request);
        for (const auto& [name, value] : c.parameters)
            request->AddParameter(name, value);
        request->StartThread();
        requests.push_back(request);
    }
    const auto results = m_Callbacks.WaitFor(cases.size());
    for (const auto& request : requests)
        ExpectThreadEnds(request);
    ASSERT_EQ(results.size(), cases.size());
    for (const auto& result : results)
        EXPECT_EQ(result.text, "GET:") << "no body";
    for (const Case& c : cases)
    {
        const auto records = RecordsFor(c.sent);
        ASSERT_EQ(records.size(), 1u) << c.sent;
        EXPECT_EQ(records[0].StringAt(u"method"), u"GET");
        EXPECT_FALSE(HttpRequest::IsRunning(m_Peer.Url(c.address), "")) << "listed under its own address";
    }
    EXPECT_EQ(m_Lines.CountContaining("s3cret"), 0u) << "parameter values never reach the log";
}

TEST_F(HttpRequestTest, ADuplicateIsRefusedUntilTheFirstCallbackHasReturned)
{
    const std::string url = m_Peer.Url("/text");
    // Starts non-null, so the null expected at the end can only come from the refused Get inside
    // the callback, not from a callback that never ran.
    std::shared_ptr<HttpRequest> insideCallback = std::make_shared<HttpRequest>("", nullptr, true);
    auto first = HttpRequest::Get(url, m_Callbacks.Callback([&](HttpRequest&) { insideCallback = HttpRequest::Get(url, nullptr); }));
    ASSERT_TRUE(first);
    EXPECT_FALSE(HttpRequest::Get(url, nullptr)) << "the same address and key";
    EXPECT_FALSE(HttpRequest::CreateWithBody(url, nullptr, "application/json"));
    // One refusal from Get and one from CreateWithBody: the content type is not part of a
    // request's identity.
    EXPECT_EQ(m_Lines.CountContaining("is already being requested"), 2u);

    // Built directly because Get would list it under the empty key at once and be refused. The key
    // is set first, then the request is listed.
    auto other = std::make_shared<HttpRequest>(url, m_Callbacks.Callback(), true);
    other->set_Key("seat 2");
    HttpRequest::AddToRunning(other);
    EXPECT_TRUE(HttpRequest::IsRunning(url, "seat 2")) << "the same address with another key runs";
    HttpRequest::AddToRunning(other);
    EXPECT_EQ(m_Lines.CountContaining("is already being requested"), 3u);
    first->StartThread();
    other->StartThread();
    const auto results = m_Callbacks.WaitFor(2);
    ExpectThreadEnds(first);
    ExpectThreadEnds(other);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_FALSE(results[0].isError);
    EXPECT_EQ(results[0].text, "hello world");
    EXPECT_FALSE(insideCallback) << "refused while the first request's callback runs";

    auto after = HttpRequest::Get(url, m_Callbacks.Callback());
    ASSERT_TRUE(after) << "accepted once both have ended";
    after->StartThread();
    // Three counts the two earlier callbacks in the same log plus this one.
    m_Callbacks.WaitFor(3);
    ExpectThreadEnds(after);
}

// The thread logs what a callback throws; the request must still leave the running list, or
// every later request for the address would be refused for the rest of the run.
TEST_F(HttpRequestTest, ACallbackThatThrowsIsLoggedAndTheAddressCanBeRequestedAgain)
{
    const std::string url = m_Peer.Url("/text");
    auto first = HttpRequest::Get(url, m_Callbacks.Callback([](HttpRequest&) { throw std::runtime_error("the reply was bad"); }));
    ASSERT_TRUE(first);
    first->StartThread();
    // Waits for the thread, not for a callback: the throw happens before the log stores a result.
    // For the same reason the later WaitFor(1) sees only the second request.
    ExpectThreadEnds(first);
    EXPECT_EQ(m_Lines.CountContaining("the reply was bad"), 1u);
    EXPECT_FALSE(HttpRequest::IsRunning(url, ""));

    auto again = HttpRequest::Get(url, m_Callbacks.Callback());
    ASSERT_TRUE(again) << "the address is free once the first request has ended";
    again->StartThread();
    const auto results = m_Callbacks.WaitFor(1);
    ExpectThreadEnds(again);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].text, "hello world");
}

// Three failures with different addresses run side by side. Only the time-out is retried; a body
// cut short is final after one attempt. The refused connection never reaches the peer, so there is
// no record of it to count.
TEST_F(HttpRequestTest, AServerThatStallsOrClosesMidBodyEndsInOneErrorCallback)
{
    auto stalled = HttpRequest::Get(m_Peer.Url("/silent?seconds=3"), m_Callbacks.Callback());
    stalled->ReadTimeout = 300;
    stalled->StartThread();
    auto closed = HttpRequest::Get(m_Peer.Url("/short"), m_Callbacks.Callback());
    closed->StartThread();
    auto refused = HttpRequest::Get("http://127.0.0.1:1/nothing", m_Callbacks.Callback());
    refused->StartThread();
    const auto results = m_Callbacks.WaitFor(3);
    ExpectThreadEnds(stalled);
    ExpectThreadEnds(closed);
    ExpectThreadEnds(refused);
    ASSERT_EQ(results.size(), 3u);
    for (const auto& result : results)
    {
        EXPECT_TRUE(result.isError);
        EXPECT_FALSE(result.bytes);
    }
    EXPECT_EQ(RecordsFor("/silent?seconds=3").size(), 3u) << "a time-out is tried again";
    EXPECT_EQ(RecordsFor("/short").size(), 1u);
}

// The 2.5 seconds lie between the default ReadTimeout (1000 ms), which counts only once the
// answer's head is in, and the default Timeout (10000 ms).
TEST_F(HttpRequestTest, AServerThatAnswersWithinTheRequestsLimitIsAskedOnce)
{
    // Far longer than the read limit (the transport sees that silence only after about two
    // seconds), well within the whole request's limit.
    const auto results = RunAlone("/late?seconds=2.5");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(results[0].isError);
    EXPECT_EQ(results[0].text, "late answer");
    EXPECT_EQ(RecordsFor("/late?seconds=2.5").size(), 1u) << "one attempt";
}

TEST_F(HttpRequestTest, TheWholeRequestsLimitEndsAnAttemptThatWaitsForItsAnswer)
{
    auto request = HttpRequest::Get(m_Peer.Url("/late?seconds=3"), m_Callbacks.Callback());
    // The limit applies to each attempt, so with three attempts the callback comes only after
    // about 3 x 400 = 1200 ms.
    request->Timeout = 400;
    request->StartThread();
    const auto results = m_Callbacks.WaitFor(1);
    ExpectThreadEnds(request);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].isError);
    EXPECT_EQ(RecordsFor("/late?seconds=3").size(), 3u) << "a time-out is tried again";
}

// An answer that cannot be understood is final, like an error status, while an empty answer or a
// time-out is retried.
TEST_F(HttpRequestTest, AServerThatAnswersGarbageEndsInOneErrorCallbackAfterOneAttempt)
{
    for (const char* path : {"/garbage?kind=binary", "/garbage?kind=status"})
    {
        SCOPED_TRACE(path);
        const auto results = RunAlone(path);
        ASSERT_EQ(results.size(), 1u) << "one callback";
        EXPECT_TRUE(results[0].isError);
        EXPECT_FALSE(results[0].bytes) << "nothing of the garbage is kept";
        EXPECT_EQ(RecordsFor(path).size(), 1u) << "a broken answer is not tried again";
        EXPECT_FALSE(HttpRequest::IsRunning(m_Peer.Url(path), ""));
    }
}

} // namespace
} // namespace GamePlatform
