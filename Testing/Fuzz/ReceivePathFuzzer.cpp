// The network client's receive path: the input is a byte stream from a server, handed to the
// receive buffer in chunks whose sizes come from the first byte, and framed into messages until
// the stream ends or breaks. Every delivered message must be whole: its length equals its Size,
// which lies between a header and the longest frame, and its payload length matches.
#include "Game/Platform/Network/ReceivePath.h"

#include <cstdlib>

namespace
{
struct CheckingSink : GamePlatform::IMessageSink
{
    void Deliver(GamePlatform::NetMessage message) override
    {
        const int32_t size = message.Header().Size;
        if (size != message.BufferLength() || size < GamePlatform::NetMessage::HeaderSize ||
            size > GamePlatform::Wire::kMaxFrameLength ||
            message.PayloadLength() != (size == GamePlatform::NetMessage::HeaderSize ? -1 : size - GamePlatform::NetMessage::HeaderSize))
            std::abort();
        ++delivered;
    }
    size_t delivered = 0;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t chunk = 1 + data[0] % 64;
    // One buffer for the process: making its half-megabyte ring for every input would cost more
    // than framing the input.
    static GamePlatform::ReceiveBuffer buffer;
    buffer.Clear();
    CheckingSink sink;
    GamePlatform::MessageReader reader(1, buffer, sink);
    for (size_t at = 1; at < size; at += chunk)
    {
        buffer.Write(std::span<const uint8_t>(data + at, std::min(chunk, size - at)));
        if (reader.ProcessAll() == GamePlatform::FrameStep::Broken)
            break;
    }
    return 0;
}
