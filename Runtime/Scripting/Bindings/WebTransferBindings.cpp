// The engine side of KolviEngine.WebTransfer: one web transfer over the URL connections, pulled
// by the thread that calls it (a worker: each read waits for the network). The connection's
// delegate calls run inside those reads; the time limits are the connection's own.
#include <algorithm>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "Host/Http/URLConnection.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/Scripting/Bindings/NativeHandles.h"

namespace
{
// What the connection told about the transfer, kept until the script side reads it.
class WebTransferRecord final : public http::URLConnectionDelegate
{
public:
    void DidReceiveResponse(http::URLConnection&, const http::URLResponse& response) override
    {
        head = response;
        pieces.clear();
    }
    void DidReceiveData(http::URLConnection&, const uint8_t* bytes, size_t length) override
    {
        pieces.emplace_back(bytes, bytes + length);
    }
    void DidFailWithError(http::URLConnection&, const http::URLError& failure) override { error = failure; }

    std::optional<http::URLResponse> head;
    std::deque<std::vector<uint8_t>> pieces;
    std::optional<http::URLError> error;
};

struct WebTransferBlock
{
    WebTransferBlock(http::URLRequest request, std::shared_ptr<WebTransferRecord> transferRecord)
        : record(std::move(transferRecord)), connection(std::move(request), record)
    {
    }

    // Delivers the connection's calls until the condition holds or the transfer ended.
    template <class Condition>
    void DeliverUntil(const Condition& condition)
    {
        while (!ended && !condition())
            ended = !connection.DeliverNext();
    }

    std::shared_ptr<WebTransferRecord> record;
    http::URLConnection connection;
    bool ended = false;
};

WebTransferBlock& RequireTransfer(sr::IntPtr handle)
{
    auto* block = reinterpret_cast<WebTransferBlock*>(intptr_t(handle));
    if (!block)
        RaiseNullReferenceException("%s", "The web transfer has already ended.");
    return *block;
}

constexpr double kMillisecondsPerSecond = 1000.0;
// Without any limit from the caller, a transfer that makes no progress for this long fails.
constexpr double kDefaultIdleSeconds = 60.0;
} // namespace

sr::IntPtr ICALL_WebTransfer_Begin(sr::String* url, sr::String* method, sr::Array<sr::Ref<sr::String>>* headerPairs,
                                   sr::Array<uint8_t>* body, int32_t timeoutMs, int32_t readTimeoutMs)
{
    http::URLRequest request(ToEngineString(RequireNonNull(url)));
    if (method && method->Length() > 0)
        request.method = ToEngineString(method);
    for (const auto& [name, value] : HeadersOfPairs(headerPairs))
        request.SetValueForHeaderField(value, name);
    if (body && body->Length() > 0)
        request.body.assign(&(*body)[0], &(*body)[0] + body->Length());
    request.totalTimeoutSeconds = std::max(timeoutMs, 0) / kMillisecondsPerSecond;
    request.readTimeoutSeconds = std::max(readTimeoutMs, 0) / kMillisecondsPerSecond;
    // The transport's own limit on silence never ends the exchange before the caller's limits.
    const double longest = std::max(request.totalTimeoutSeconds, request.readTimeoutSeconds);
    request.timeoutSeconds = longest > 0 ? longest : kDefaultIdleSeconds;
    auto* block = new WebTransferBlock(std::move(request), std::make_shared<WebTransferRecord>());
    block->connection.Begin();
    return sr::IntPtr(reinterpret_cast<intptr_t>(block));
}

sr::String* ICALL_WebTransfer_ReadHead(sr::IntPtr handle)
{
    WebTransferBlock& block = RequireTransfer(handle);
    block.DeliverUntil([&] { return block.record->head.has_value(); });
    return block.record->head ? ToScriptString(http::ResponseHeaderText(*block.record->head)) : nullptr;
}

int64_t ICALL_WebTransfer_GetContentLength(sr::IntPtr handle)
{
    const WebTransferBlock& block = RequireTransfer(handle);
    return block.record->head ? block.record->head->expectedContentLength : -1;
}

sr::Array<uint8_t>* ICALL_WebTransfer_ReadBodyChunk(sr::IntPtr handle)
{
    WebTransferBlock& block = RequireTransfer(handle);
    block.DeliverUntil([&] { return !block.record->pieces.empty(); });
    if (block.record->pieces.empty())
        return nullptr;
    std::vector<uint8_t> piece = std::move(block.record->pieces.front());
    block.record->pieces.pop_front();
    return ToScriptBytes(piece);
}

sr::String* ICALL_WebTransfer_GetError(sr::IntPtr handle, int64_t* code)
{
    const WebTransferBlock& block = RequireTransfer(handle);
    const std::optional<http::URLError>& error = block.record->error;
    if (!error)
        return nullptr;
    if (code)
        *code = error->code;
    return ToScriptString(error->description.empty() ? "transfer failed" : error->description);
}

void ICALL_WebTransfer_Cancel(sr::IntPtr handle)
{
    RequireTransfer(handle).connection.Cancel();
}

void ICALL_WebTransfer_End(sr::IntPtr handle)
{
    delete reinterpret_cast<WebTransferBlock*>(intptr_t(handle));
}
