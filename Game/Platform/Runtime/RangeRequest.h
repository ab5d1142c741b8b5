#pragma once
// One HTTP GET on the calling thread for the game's file downloads: optionally from a byte
// offset (a Range request), with an idle time-out, nothing read from or stored in a cache. The
// body goes to a sink that may stop the transfer; without a sink the transfer ends after the
// response head (a length request).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace GamePlatform
{
struct RangeResponse
{
    // None when no response head arrived (the transfer failed before it).
    std::optional<int64_t> statusCode;
    // The announced length of this response's body, -1 when none was announced.
    int64_t contentLength = -1;
    // Why the transfer failed (also after the head: a body cut short); empty when it did not.
    std::string error;
};

class RangeRequest
{
public:
    // False from the sink stops the transfer.
    using Sink = std::function<bool(const uint8_t* bytes, size_t length)>;
    static RangeResponse Get(const std::string& url, int32_t timeoutMs, int64_t from, Sink sink);
};
} // namespace GamePlatform
