// The script download handler: blocks queued on the connection's side reach the script once a
// frame, whole or in pieces of the script's own array; a false answer or a throw ends the
// delivery; the completion ends it once everything queued before it has been delivered.
#include "Runtime/Network/WebRequest/ScriptDownloadHandler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Network/WebRequest/WebRequestModule.h"

namespace
{
using Networking::ScriptDownloadHandler;
using Networking::ScriptDownloadTarget;

// Stands in for the script object: it keeps what each callback received and gives the answers the
// test has set. Tests declare it before the handler, so it is destroyed after the handler that
// points to it.
class RecordingTarget final : public ScriptDownloadTarget
{
public:
    CallResult ReceiveContentLength(int32_t length) override
    {
        // Recorded before answering, so even a call that answers kThrew leaves its length in the
        // list.
        lengths.push_back(length);
        return lengthAnswer;
    }
    CallResult ReceiveData(const uint8_t* bytes, int32_t count) override
    {
        // Copies the bytes, because the pointer leads into the handler's delivery buffer, which is
        // emptied after the pass.
        pieces.emplace_back(reinterpret_cast<const char*>(bytes), size_t(count));
        // The piece just added is already counted, so stopAtPiece is 1-based: 1 stops at the first
        // piece. The default 0 matches no piece, since the size is at least 1 here.
        return pieces.size() == stopAtPiece ? dataAnswerAtStop : kContinue;
    }
    int32_t GetSuppliedArraySize() const override { return suppliedSize; }

    std::vector<int32_t> lengths;
    std::vector<std::string> pieces;
    int32_t suppliedSize = 0;
    CallResult lengthAnswer = kContinue;
    size_t stopAtPiece = 0;
    CallResult dataAnswerAtStop = kStop;
};

// One reference, released with the test.
struct Handler
{
    explicit Handler(ScriptDownloadTarget* target)
        : handler(Networking::NewDownloadHandler<ScriptDownloadHandler>(target))
    {
    }
    ~Handler() { handler->Release(); }
    ScriptDownloadHandler* operator->() const { return handler; }
    ScriptDownloadHandler* handler;
};

void Send(ScriptDownloadHandler* handler, const std::string& block)
{
    // The handler must report the full size as taken, without counting the record header or the
    // padding.
    EXPECT_EQ(handler->ReceiveData(block.data(), block.size()), block.size());
}

TEST(ScriptDownloadHandler, BlocksArriveWholeWithTheAnnouncedLengthFirst)
{
    RecordingTarget target;
    Handler handler(&target);
    // Announced before any data; the pass hands over the length ahead of the queued records.
    handler->ReceiveContentLength(10);
    Send(handler.handler, "abcde"); // 5 bytes: padded to 8 in the queue
    Send(handler.handler, "fg");
    // False because CompleteContent has not been called, even though the queue has been emptied.
    EXPECT_FALSE(handler->ProcessPendingData());
    EXPECT_EQ(target.lengths, (std::vector<int32_t>{10}));
    EXPECT_EQ(target.pieces, (std::vector<std::string>{"abcde", "fg"}));
    // Counts body bytes, 5 + 2, and not the 20 bytes the two records fill in the queue.
    EXPECT_EQ(handler->GetReceived(), 7u);
    EXPECT_FALSE(handler->ProcessPendingData()) << "nothing new: nothing delivered, still running";
    EXPECT_EQ(target.pieces.size(), 2u);
    EXPECT_EQ(target.lengths.size(), 1u) << "the same length is announced once";
}

TEST(ScriptDownloadHandler, ASuppliedArrayTakesEachBlockInPiecesOfItsSize)
{
    RecordingTarget target;
    // Smaller than the block and not a divisor of it, so the last piece is short: offsets 0, 4 and
    // 8 carry 4, 4 and 2 bytes.
    target.suppliedSize = 4;
    Handler handler(&target);
    Send(handler.handler, "0123456789");
    handler->ProcessPendingData();
    EXPECT_EQ(target.pieces, (std::vector<std::string>{"0123", "4567", "89"}));
}

TEST(ScriptDownloadHandler, TheCompletionEndsTheDeliveryAfterTheLastData)
{
    RecordingTarget target;
    Handler handler(&target);
    Send(handler.handler, "last");
    // Data and completion are both waiting when the single pass runs, so that pass must deliver
    // the block and report the end together.
    handler->CompleteContent();
    EXPECT_TRUE(handler->ProcessPendingData());
    EXPECT_EQ(target.pieces, (std::vector<std::string>{"last"})) << "data queued before the end are not lost";
    // No length was announced, so a ratio would give 0; the 1 comes from the done state set by the
    // completion.
    EXPECT_FLOAT_EQ(handler->GetProgress(), 1.0f);
}

TEST(ScriptDownloadHandler, AFalseAnswerOrAThrowStopsTheDelivery)
{
    // One way of ending the delivery: the answer to the length, the piece at which the data answer
    // is given, that answer, and how many pieces the target should have seen.
    struct Case
    {
        const char* name;
        ScriptDownloadTarget::CallResult lengthAnswer;
        size_t stopAtPiece;
        ScriptDownloadTarget::CallResult dataAnswer;
        size_t piecesDelivered;
    };
    // In the first two cases "one" is recorded and its answer keeps "two" back. In the third the
    // length callback throws before the records are taken, so no piece arrives and the data answer
    // is unused.
    const Case cases[] = {
        {"data callback answers false", ScriptDownloadTarget::kContinue, 1, ScriptDownloadTarget::kStop, 1},
        {"data callback throws", ScriptDownloadTarget::kContinue, 1, ScriptDownloadTarget::kThrew, 1},
        {"length callback throws", ScriptDownloadTarget::kThrew, 0, ScriptDownloadTarget::kStop, 0},
    };
    for (const Case& c : cases)
    {
        RecordingTarget target;
        target.lengthAnswer = c.lengthAnswer;
        target.stopAtPiece = c.stopAtPiece;
        target.dataAnswerAtStop = c.dataAnswer;
        Handler handler(&target);
        handler->ReceiveContentLength(6);
        Send(handler.handler, "one");
        Send(handler.handler, "two");
        EXPECT_TRUE(handler->ProcessPendingData()) << c.name;
        EXPECT_TRUE(handler->IsStopped()) << c.name;
        EXPECT_EQ(target.pieces.size(), c.piecesDelivered) << c.name;
        // A block that arrives after the stop must not reach the target: the next pass returns
        // true before it looks at the queue.
        Send(handler.handler, "later");
        EXPECT_TRUE(handler->ProcessPendingData()) << c.name;
        EXPECT_EQ(target.pieces.size(), c.piecesDelivered) << c.name << ": nothing after the stop";
    }
}

TEST(ScriptDownloadHandler, WithoutAScriptObjectTheDataAreTakenAndDropped)
{
    // Deliver answers true for a null target, so the records are consumed and the delivery still
    // waits for the completion before it ends.
    Handler handler(nullptr);
    Send(handler.handler, "ignored");
    EXPECT_FALSE(handler->ProcessPendingData());
    handler->CompleteContent();
    EXPECT_TRUE(handler->ProcessPendingData());
}

// Runs two handlers through the module's own pass, one still receiving and one complete, to check
// that ending one leaves the other registered and delivering.
TEST(ScriptDownloadHandler, TheModulesFramePassDeliversAndDropsEndedHandlers)
{
    RecordingTarget target;
    Handler running(&target);
    Handler ending(nullptr);
    RegisterScriptDownloadDelivery(*running.handler);
    RegisterScriptDownloadDelivery(*ending.handler);
    // One reference belongs to the test's wrapper and one to the delivery list.
    EXPECT_EQ(running->GetRefCount(), 2);
    ending->CompleteContent();
    Send(running.handler, "frame");
    UpdateWebRequests();
    EXPECT_EQ(target.pieces, (std::vector<std::string>{"frame"}));
    EXPECT_EQ(GetScriptDownloadDeliveryCount(), 1u);
    EXPECT_EQ(ending->GetRefCount(), 1) << "the list's reference is dropped";
    // Ending the second handler also empties the process-wide list, so nothing stays registered
    // for later tests.
    running->CompleteContent();
    UpdateWebRequests();
    EXPECT_EQ(GetScriptDownloadDeliveryCount(), 0u);
}
} // namespace
