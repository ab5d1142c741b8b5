/*
 * Drives WebRequestTransfer without a network: scripted connections record each request, and the
 * test plays the response, data and finish reports by index. The handlers defined here count
 * calls, read in small pieces, claim too large a body or refuse data, to reach the paths a plain
 * buffer would not. The cases go from verb and body through abort, response and redirect to the
 * end of the transfer. A last case checks the header parser on single lines, without a transfer.
 */
#include "Runtime/Files/Downloads/WebRequestTransfer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/Files/Downloads/DownloadHandlerBuffer.h"
#include "Runtime/Files/Downloads/DownloadTestSupport.h"
#include "Runtime/Files/Downloads/UploadHandlerRaw.h"
#include "Runtime/Files/Downloads/WebTransport.h"

namespace
{
using Networking::DownloadHandlerBuffer;
using Networking::kCompleteContentOnFinish;
using Networking::kUploadReadFailed;
using Networking::kWebRequestMethodGet;
using Networking::kWebRequestMethodPost;
using Networking::NewDownloadHandler;
using Networking::NewUploadHandler;
using Networking::ResponseTarget;
using Networking::UploadHandler;
using Networking::UploadHandlerRaw;
using Networking::WebRequestTransfer;

// Tells the two ways a transfer can let its handler go apart. CompleteContent still forwards to
// the buffer, while OnAbort only counts, so data received before an abort can be read afterwards.
class CountingDownloadHandler final : public DownloadHandlerBuffer
{
public:
    void CompleteContent() override
    {
        ++completions;
        DownloadHandlerBuffer::CompleteContent();
    }
    void OnAbort() override { ++aborts; }
    std::string Text() const { return std::string(reinterpret_cast<const char*>(GetData()), GetDataLength()); }

    int completions = 0;
    int aborts = 0;
};

// Hands out at most a few bytes a read, then fails or ends early after a given position.
class ScriptedUploadHandler final : public UploadHandlerRaw
{
public:
    enum class AtStop
    {
        Fail,
        End,
    };
    ScriptedUploadHandler(const std::string& body, uint64_t stopAt, AtStop atStop)
        : UploadHandlerRaw(body.data(), body.size()), m_StopAt(stopAt), m_AtStop(atStop)
    {
    }
    uint64_t Read(void* destination, uint64_t elementSize, uint64_t count) override
    {
        // The stop is checked between reads, not inside one. With a stop at 4, the reads at
        // positions 0 and 3 still deliver three bytes each, and the one at position 6 is the first
        // to stop.
        if (GetPosition() >= m_StopAt)
            return m_AtStop == AtStop::Fail ? kUploadReadFailed : 0;
        return UploadHandlerRaw::Read(destination, elementSize, std::min<uint64_t>(count, 3));
    }

private:
    uint64_t m_StopAt;
    AtStop m_AtStop;
};

// The transfers are locals of the test bodies, so they are destroyed before these members. That
// keeps the target alive for as long as a transfer can write to it.
class WebRequestTransferTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Drops the test's own reference; the transfers have released theirs by the time TearDown
        // runs.
        if (download)
            download->Release();
    }

    int32_t Start(WebRequestTransfer& transfer, int64_t completionMode = kCompleteContentOnFinish,
                  uint32_t method = kWebRequestMethodGet, UploadHandler* upload = nullptr)
    {
        // With wait false, Start returns once the connection is open and the test itself plays the
        // reports. The custom verb is passed each time but matters only for method index 4.
        return transfer.Start("http://127.0.0.1/item", completionMode, method, "PATCH", nullptr, upload, download,
                              &target, false);
    }

    ScriptedWebConnections connections;
    StatusHelper status;
    ResponseHeaderMap headers;
    // Holds references to the two members above, so a test reads the results straight from status
    // and headers.
    ResponseTarget target{status, headers};
    CountingDownloadHandler* download = NewDownloadHandler<CountingDownloadHandler>();
};

TEST_F(WebRequestTransferTest, TheMethodIndexChoosesTheVerb)
{
    const std::vector<std::pair<uint32_t, std::string>> cases = {
        {0, "GET"}, {1, "POST"}, {2, "PUT"}, {3, "HEAD"}, {4, "PATCH"}, {5, "unknown"}, {77, "unknown"}};
    for (size_t i = 0; i < cases.size(); ++i)
    {
        // A transfer starts only once, so each case needs a new one. Each opens one connection,
        // which makes the case index the request index too.
        WebRequestTransfer transfer;
        EXPECT_EQ(Start(transfer, kCompleteContentOnFinish, cases[i].first), 0);
        EXPECT_EQ(connections.Request(i).method, cases[i].second) << "method " << cases[i].first;
    }
}

TEST_F(WebRequestTransferTest, TheBodyIsReadInPiecesAndAnEmptyHandlerSendsAnEmptyBody)
{
    UploadHandlerRaw* empty = NewUploadHandler<UploadHandlerRaw>(nullptr, 0);
    // The stop at 100 lies past the end, so ten bytes arrive as 3, 3, 3 and 1.
    auto* pieces = NewUploadHandler<ScriptedUploadHandler>("0123456789", 100, ScriptedUploadHandler::AtStop::End);
    // Ends after two reads of three bytes although GetRemaining announced ten, so the body must
    // shrink to six.
    auto* shortened = NewUploadHandler<ScriptedUploadHandler>("0123456789", 6, ScriptedUploadHandler::AtStop::End);
    {
        WebRequestTransfer first, second, third;
        EXPECT_EQ(Start(first, kCompleteContentOnFinish, kWebRequestMethodPost, empty), 0);
        EXPECT_EQ(Start(second, kCompleteContentOnFinish, kWebRequestMethodPost, pieces), 0);
        EXPECT_EQ(Start(third, kCompleteContentOnFinish, kWebRequestMethodPost, shortened), 0);
        const std::vector<uint8_t> whole = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
        EXPECT_TRUE(connections.Request(0).body.empty());
        EXPECT_EQ(connections.Request(1).body, whole);
        EXPECT_EQ(connections.Request(2).body, std::vector<uint8_t>(whole.begin(), whole.begin() + 6));
        // The transfers hold their own references.
        EXPECT_EQ(pieces->GetRefCount(), 2);
    }
    EXPECT_EQ(pieces->GetRefCount(), 1);
    empty->Release();
    pieces->Release();
    shortened->Release();
}

TEST_F(WebRequestTransferTest, ABodyThatFailsToReadStartsNothing)
{
    // Two reads give six bytes, then the third reports the failure. The partial body must not be
    // sent, so no connection may be opened.
    auto* failing = NewUploadHandler<ScriptedUploadHandler>("0123456789", 4, ScriptedUploadHandler::AtStop::Fail);
    WebRequestTransfer transfer;
    EXPECT_EQ(Start(transfer, kCompleteContentOnFinish, kWebRequestMethodPost, failing), kWebErrorAborted);
    EXPECT_EQ(connections.Count(), 0u);
    EXPECT_TRUE(transfer.IsDone());
    EXPECT_EQ(transfer.GetErrorText(), Networking::kRequestBodyUnreadableError);
    EXPECT_EQ(download->completions, 0);
    failing->Release();
}

// Claims a body beyond what the connection can announce, without holding one.
class OversizedUploadHandler final : public UploadHandlerRaw
{
public:
    OversizedUploadHandler() : UploadHandlerRaw(nullptr, 0) {}
    // One byte past the limit, 4294967296. The transfer compares this number before it sizes a
    // buffer, so the test needs no such memory.
    uint64_t GetRemaining() const override { return Networking::kMaxRequestBodySize + 1; }
};

TEST_F(WebRequestTransferTest, ABodyTooLargeToAnnounceStartsNothing)
{
    auto* oversized = NewUploadHandler<OversizedUploadHandler>();
    WebRequestTransfer transfer;
    EXPECT_EQ(Start(transfer, kCompleteContentOnFinish, kWebRequestMethodPost, oversized), kWebErrorAborted);
    EXPECT_EQ(connections.Count(), 0u);
    EXPECT_EQ(transfer.GetErrorText(), Networking::kRequestBodyTooLargeError);
    oversized->Release();
}

TEST_F(WebRequestTransferTest, AnAbortBeforeTheStartKeepsItFromStarting)
{
    WebRequestTransfer transfer;
    // No connection exists yet, so this only marks the transfer aborted and done; the later Start
    // sees the mark and opens nothing.
    transfer.Abort();
    EXPECT_EQ(transfer.GetErrorCode(), kWebErrorAborted);
    EXPECT_EQ(Start(transfer), kWebErrorAborted);
    EXPECT_EQ(connections.Count(), 0u);
}

TEST_F(WebRequestTransferTest, AnAbortMidTransferCancelsAndNeverCompletes)
{
    WebRequestTransfer transfer;
    Start(transfer);
    connections.Respond(0, "Status: HTTP/1.1 200 OK\n", 0);
    connections.Send(0, "abc", 3);
    // Data delivered before the abort stay in the buffer; only the completion is withheld, and
    // OnAbort is called in its place.
    transfer.Abort();
    EXPECT_TRUE(connections.IsCancelled(0));
    EXPECT_TRUE(transfer.IsDone());
    EXPECT_EQ(transfer.GetErrorCode(), kWebErrorAborted);
    EXPECT_EQ(download->aborts, 1);
    EXPECT_EQ(download->completions, 0);
    EXPECT_EQ(download->Text(), "abc");
}

TEST_F(WebRequestTransferTest, TheResponseFillsTheTargetWithMergedHeaders)
{
    WebRequestTransfer transfer;
    Start(transfer);
    // The names differ only in case, so they share one entry: it keeps the first spelling,
    // Content-Length, and takes the last value, 13. The last argument is the announced length,
    // from which the capacity is reserved.
    connections.Respond(0, "Status: HTTP/1.1 200 OK\nContent-Length: 12\ncontent-length: 13\n", 13);
    EXPECT_EQ(status.Get(), 200);
    ASSERT_EQ(headers.size(), 2u);
    EXPECT_EQ(headers.begin()->first, "Content-Length");
    EXPECT_EQ(headers.begin()->second, "13");
    EXPECT_EQ(FormatResponseHeaders(headers), "Content-Length: 13\r\nStatus: HTTP/1.1 200 OK\r\n");
    // The announced length is reserved before any data.
    EXPECT_EQ(download->GetCapacity(), 13u);
}

// A server's own "Status" header merges over the connection layer's line; the status stays the
// number the layer read, so a 200 cannot be made to look like a redirect and lose its body.
TEST_F(WebRequestTransferTest, AServersOwnStatusHeaderDoesNotChangeTheStatus)
{
    WebRequestTransfer transfer;
    Start(transfer);
    // The map ends up holding "x 302" under Status, but the redirect check uses the 200 given as
    // the last argument, so the four bytes pass.
    connections.Respond(0, "Status: HTTP/1.1 200 OK\nStatus: x 302\n", 4, 200);
    connections.Send(0, "body", 4);
    EXPECT_EQ(status.Get(), 200);
    EXPECT_EQ(download->GetDataLength(), 4u);
}

TEST_F(WebRequestTransferTest, ARedirectsBodyIsDroppedButNotThatOfA304Or306)
{
    const std::vector<std::pair<int, bool>> cases = {{302, false}, {301, false}, {304, true}, {306, true}, {200, true}};
    for (size_t i = 0; i < cases.size(); ++i)
    {
        // A handler of its own for each case, since bytes kept from an earlier one would add to
        // the length checked below.
        auto* handler = NewDownloadHandler<CountingDownloadHandler>();
        StatusHelper caseStatus;
        ResponseHeaderMap caseHeaders;
        ResponseTarget caseTarget{caseStatus, caseHeaders};
        WebRequestTransfer transfer;
        transfer.Start("http://127.0.0.1/", kCompleteContentOnFinish, 0, "", nullptr, nullptr, handler, &caseTarget,
                       false);
        connections.Respond(i, "Status: HTTP/1.1 " + std::to_string(cases[i].first) + " x\n", 0, cases[i].first);
        connections.Send(i, "body", 4);
        EXPECT_EQ(handler->GetDataLength(), cases[i].second ? 4u : 0u) << "status " << cases[i].first;
        handler->Release();
    }
}

TEST_F(WebRequestTransferTest, TheEndCompletesTheHandlerOnceAndOnlyInTheFinishMode)
{
    {
        WebRequestTransfer transfer;
        Start(transfer);
        // Data without a response before them are accepted; the content length handed to the
        // handler is then 0.
        connections.Send(0, "abc", 3);
        connections.Finish(0);
        // The repeated report finds the transfer already done and must not complete the handler
        // again.
        connections.Finish(0);
        EXPECT_TRUE(transfer.IsDone());
        EXPECT_EQ(download->completions, 1);
        EXPECT_EQ(transfer.GetErrorCode(), 0);
        EXPECT_EQ(download->Text(), "abc");
    }
    auto* other = NewDownloadHandler<CountingDownloadHandler>();
    WebRequestTransfer transfer;
    // Mode 0 differs from kCompleteContentOnFinish, which is -1, so no completion is pending at
    // the end.
    transfer.Start("http://127.0.0.1/", 0, 0, "", nullptr, nullptr, other, &target, false);
    // Index 1, because the transfer in the block above opened connection 0. A non-empty text makes
    // the error code 2.
    connections.Finish(1, "Not Found");
    EXPECT_EQ(other->completions, 0);
    EXPECT_EQ(transfer.GetErrorText(), "Not Found");
    EXPECT_EQ(transfer.GetErrorCode(), 2);
    other->Release();
}

// Holds at most a few bytes, as a buffer that could not grow would.
class SmallDownloadHandler final : public DownloadHandlerBuffer
{
public:
    uint64_t ReceiveData(const void* bytes, uint64_t length) override
    {
        // The limit is five bytes: "abc" fits, "defg" would make seven and is answered with 0,
        // which the transfer takes as a block not held. A later "h" would make four and fit.
        return GetDataLength() + length > 5 ? 0 : DownloadHandlerBuffer::ReceiveData(bytes, length);
    }
    void CompleteContent() override
    {
        ++completions;
        DownloadHandlerBuffer::CompleteContent();
    }
    int completions = 0;
};

TEST_F(WebRequestTransferTest, ABlockTheHandlerCannotHoldEndsTheTransferInErrorUncompleted)
{
    auto* small = NewDownloadHandler<SmallDownloadHandler>();
    WebRequestTransfer transfer;
    transfer.Start("http://127.0.0.1/", kCompleteContentOnFinish, 0, "", nullptr, nullptr, small, &target, false);
    connections.Respond(0, "Status: HTTP/1.1 200 OK\n", 0);
    connections.Send(0, "abc", 3);
    connections.Send(0, "defg", 4);
    // Nothing after the lost block reaches the handler, though it would fit.
    connections.Send(0, "h", 1);
    // Reports success, yet the error recorded for the lost block has to remain.
    connections.Finish(0);
    EXPECT_TRUE(transfer.IsDone());
    EXPECT_EQ(transfer.GetErrorCode(), 2);
    EXPECT_EQ(transfer.GetErrorText(), Networking::kResponseBodyNotHeldError);
    EXPECT_EQ(small->completions, 0);
    EXPECT_EQ(small->GetDataLength(), 3u);
    small->Release();
}

TEST(WebRequestTransfer, WithoutAConnectionLayerTheRequestFailsAndStillCompletes)
{
    // Outside the fixture there are no scripted connections, so opening gives null. Start then
    // ends the transfer itself, which completes the handler, and returns without waiting despite
    // the true flag. The null target is allowed.
    auto* download = NewDownloadHandler<CountingDownloadHandler>();
    WebRequestTransfer transfer;
    EXPECT_EQ(transfer.Start("http://127.0.0.1/", kCompleteContentOnFinish, 0, "", nullptr, nullptr, download,
                             nullptr, true),
              2);
    EXPECT_EQ(transfer.GetErrorText(), kNoConnectionLayerError);
    EXPECT_EQ(download->completions, 1);
    download->Release();
}

// The name runs up to the first colon, blanks and all; the value starts after the blanks that
// follow it, so a colon followed only by blanks gives an empty value; a line without a colon is
// no header.
TEST(WebResponseHeaders, TheNameEndsAtTheFirstColonAndTheValueAfterItsBlanks)
{
    struct HeaderCase
    {
        const char* line;
        const char* name; // null: no entry
        const char* value;
    };
    // The blanks before a colon or at the start of a line stay in the name, and only the first
    // colon splits, so "X-Time: 10:30" keeps 10:30 as its value.
    const HeaderCase cases[] = {
        {"X-Empty:   ", "X-Empty", ""},
        {"X-Tab:\t \tv", "X-Tab", "v"},
        {"X-Name :value", "X-Name ", "value"},
        {" X-Lead: v", " X-Lead", "v"},
        {"X-Time: 10:30", "X-Time", "10:30"},
        {"no colon here", nullptr, nullptr},
        {"", nullptr, nullptr},
    };
    for (const HeaderCase& c : cases)
    {
        // Adds the input line to a failure message, since the cases share the same checks.
        SCOPED_TRACE(c.line);
        ResponseHeaderMap headers;
        ParseResponseHeaders(c.line, headers);
        if (!c.name)
        {
            EXPECT_TRUE(headers.empty());
            continue;
        }
        ASSERT_EQ(headers.size(), 1u);
        EXPECT_EQ(headers.begin()->first, c.name);
        EXPECT_EQ(headers.begin()->second, c.value);
    }
}
} // namespace
