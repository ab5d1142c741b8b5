#include "Game/Platform/Network/ReceivePath.h"

#include "Game/Platform/Threads/PlatformLog.h"

namespace GamePlatform
{
FrameStep MessageReader::Process()
{
    MessageHeader header;
    if (m_Buffer.Peek(reinterpret_cast<uint8_t*>(&header), NetMessage::HeaderSize) < NetMessage::HeaderSize)
        return FrameStep::Incomplete;
    if (header.Size < NetMessage::HeaderSize || header.Size > Wire::kMaxFrameLength)
    {
        if (!m_BrokenReported)
            WriteLog(LogLevel::Error, "MessageReader",
                     "client " + std::to_string(m_Kind) + ": a frame of " + std::to_string(header.Size) +
                         " bytes cannot be valid (main " + std::to_string(header.MainId) + ", sub " +
                         std::to_string(header.SubId) + ")");
        m_BrokenReported = true;
        return FrameStep::Broken;
    }
    if (m_Buffer.Count() < header.Size)
        return FrameStep::Incomplete;
    Bytes bytes(static_cast<size_t>(header.Size));
    m_Buffer.Read(bytes.data(), header.Size);
    auto message = NetMessage::Parse(std::move(bytes));
    if (IsLogWanted(LogLevel::Trace))
        WriteLog(LogLevel::Trace, "MessageReader",
                 "client " + std::to_string(m_Kind) + " framed " + std::to_string(header.MainId) + "/" +
                     std::to_string(header.SubId) + ", " + std::to_string(header.Size) + " bytes");
    m_Sink.Deliver(std::move(*message));
    return FrameStep::Delivered;
}

FrameStep MessageReader::ProcessAll()
{
    FrameStep step;
    while ((step = Process()) == FrameStep::Delivered)
    {
    }
    return step;
}
} // namespace GamePlatform
