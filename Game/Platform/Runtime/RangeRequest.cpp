#include "Game/Platform/Runtime/RangeRequest.h"

#include <memory>

#include "Host/Http/URLConnection.h"

namespace GamePlatform
{
namespace
{
class RangeTransfer final : public http::URLConnectionDelegate
{
public:
    explicit RangeTransfer(RangeRequest::Sink sink) : m_Sink(std::move(sink)) {}

    void DidReceiveResponse(http::URLConnection& connection, const http::URLResponse& head) override
    {
        response.statusCode = head.statusCode;
        response.contentLength = head.expectedContentLength;
        if (!m_Sink)
            connection.Cancel();
    }
    void DidReceiveData(http::URLConnection& connection, const uint8_t* bytes, size_t length) override
    {
        if (!m_Sink(bytes, length))
            connection.Cancel();
    }
    void DidFailWithError(http::URLConnection&, const http::URLError& failure) override
    {
        response.error = failure.description.empty() ? "transfer failed" : failure.description;
    }

    RangeResponse response;

private:
    RangeRequest::Sink m_Sink;
};
} // namespace

RangeResponse RangeRequest::Get(const std::string& url, int32_t timeoutMs, int64_t from, Sink sink)
{
    http::URLRequest request;
    request.url = url;
    request.timeoutSeconds = timeoutMs / 1000.0;
    request.SetValueForHeaderField("no-cache", "Cache-Control");
    if (from > 0)
        request.SetValueForHeaderField("bytes=" + std::to_string(from) + "-", "Range");
    auto transfer = std::make_shared<RangeTransfer>(std::move(sink));
    http::URLConnection connection(request, transfer);
    connection.Run();
    return transfer->response;
}
} // namespace GamePlatform
