#pragma once
// An asynchronous request built from the synchronous one, for any code that wants it (the
// engine's downloads use their own connections): the request runs on a worker of the given
// queue and the handler is called there, not moved to the main thread.
#include <functional>
#include <optional>
#include <vector>

#include "Host/Http/OperationQueue.h"
#include "Host/Http/URLConnection.h"

// (response, data, error): no data and an error when the request failed.
using URLCompletionHandler = std::function<void(const std::optional<http::URLResponse>& response,
                                                const std::optional<std::vector<uint8_t>>& data,
                                                const std::optional<http::URLError>& error)>;

// Returns at once; the operation holds the request and the handler until it ran.
void CustomSendAsynchronousRequest(const http::URLRequest& request, http::OperationQueue& queue,
                                   URLCompletionHandler handler);
