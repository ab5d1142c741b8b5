/*
 * Runs one blocking transfer and copies its outcome into a RangeResponse. The head comes first and
 * supplies status and length, then the body goes to the sink piece by piece, and the transfer's
 * error is read last.
 */
#include "Game/Platform/Runtime/RangeRequest.h"

#include "ScriptAPI/Platform/WebRequests.h"

namespace GamePlatform
{
RangeResponse RangeRequest::Get(const std::string& url, int32_t timeoutMs, int64_t from, Sink sink)
{
    KolviEngine::WebTransfer::HeaderPairs headers = {{"Cache-Control", "no-cache"}};
    // An offset of 500 sends "bytes=500-", from that byte to the end; 0 sends no Range header.
    if (from > 0)
        headers.emplace_back("Range", "bytes=" + std::to_string(from) + "-");
    // The time-out is one on silence: no whole-request limit.
    KolviEngine::WebTransfer transfer(url, "GET", headers, {}, 0, timeoutMs);
    RangeResponse response;
    if (const sr::Ref<sr::String> head = transfer.ReadHead())
    {
        response.statusCode = KolviEngine::WWWHeaders::StatusCode(KolviEngine::WWWHeaders::ParseHeaderText(head.Get()));
        response.contentLength = transfer.ContentLength();
        // Without a sink the head is all that was asked for.
        if (sink)
            while (const sr::Ref<sr::Array<uint8_t>> piece = transfer.ReadBodyChunk())
                if (!sink(piece->begin(), piece->Length()))
                {
                    transfer.Cancel();
                    break;
                }
    }
    // Read after the body, so a failure there is reported beside the status already filled in.
    if (const std::optional<KolviEngine::WebTransfer::Failure> failure = transfer.Error())
        response.error = failure->description;
    return response;
}
} // namespace GamePlatform
