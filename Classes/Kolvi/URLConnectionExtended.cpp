/*
 * The request is copied and the handler moved into the queued operation, so the caller's objects
 * may go while a worker blocks on the synchronous call.
 */
#include "Classes/Kolvi/URLConnectionExtended.h"

void CustomSendAsynchronousRequest(const http::URLRequest& request, http::OperationQueue& queue,
                                   URLCompletionHandler handler)
{
    queue.AddOperation([request, handler = std::move(handler)] {
        std::optional<http::URLResponse> response;
        std::optional<http::URLError> error;
        const std::optional<std::vector<uint8_t>> data =
            http::URLConnection::SendSynchronousRequest(request, response, error);
        handler(response, data, error);
    });
}
