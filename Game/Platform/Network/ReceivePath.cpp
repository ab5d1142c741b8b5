#include "Game/Platform/Network/ReceivePath.h"

#include "Game/Platform/Threads/PlatformLog.h"

#include <algorithm>

namespace GamePlatform
{
Bytes MessageBufferPool::TakeFromReturned(size_t size)
{
    // The flag spares a lock per message while nothing was given back.
    if (m_AnyReturned.load(std::memory_order_relaxed))
    {
        std::lock_guard lock(m_Mutex);
        m_Ready.swap(m_Returned);
        m_ReturnedBytes = 0;
        m_AnyReturned.store(false, std::memory_order_relaxed);
    }
    if (m_Ready.empty())
        return Bytes(size);
    return Take(size);
}

void MessageBufferPool::GiveBack(std::vector<Bytes>& buffers)
{
    {
        std::lock_guard lock(m_Mutex);
        // An empty list takes all of them by a swap when every one is kept, so the usual return
        // of a pump moves no buffer; `buffers` then holds the empty list's storage.
        if (m_Returned.empty())
        {
            size_t kept = 0;
            const bool all = std::ranges::all_of(buffers, [&kept](const Bytes& bytes) {
                const size_t capacity = bytes.capacity();
                kept += capacity;
                return capacity != 0 && capacity <= kLargestKept && kept <= kKeptBytes;
            });
            if (all)
            {
                m_Returned.swap(buffers);
                m_ReturnedBytes = kept;
            }
        }
        for (Bytes& bytes : buffers)
        {
            const size_t capacity = bytes.capacity();
            if (capacity == 0 || capacity > kLargestKept || m_ReturnedBytes + capacity > kKeptBytes)
                continue;
            m_ReturnedBytes += capacity;
            m_Returned.push_back(std::move(bytes));
        }
        m_AnyReturned.store(!m_Returned.empty(), std::memory_order_relaxed);
    }
    // What did not fit goes back to the heap outside the lock.
    buffers.clear();
}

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
    Bytes bytes = m_Buffers.Take(static_cast<size_t>(header.Size));
    m_Buffer.Read(bytes.data(), header.Size);
    if (IsLogWanted(LogLevel::Trace))
        WriteLog(LogLevel::Trace, "MessageReader",
                 "client " + std::to_string(m_Kind) + " framed " + std::to_string(header.MainId) + "/" +
                     std::to_string(header.SubId) + ", " + std::to_string(header.Size) + " bytes");
    // Made straight in the sink's argument, so the message is not moved on the way.
    m_Sink.Deliver(NetMessage::FromFrame(header, std::move(bytes)));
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
