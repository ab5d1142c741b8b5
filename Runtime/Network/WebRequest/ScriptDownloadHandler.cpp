/*
 * Moves a downloaded body from the thread that receives it to the script callbacks that consume
 * it, through a byte queue guarded by m_Mutex. ReceiveData appends records to m_Pending, and
 * ProcessPendingData swaps that buffer with m_Delivering and walks it unlocked, so a slow callback
 * does not hold up the receiver. Announced length and completion travel beside the queue in
 * atomics. Completion must be signalled after the last block, because the consumer reads the flag
 * before it takes the records.
 */
#include "Runtime/Network/WebRequest/ScriptDownloadHandler.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace Networking
{
namespace
{
constexpr size_t kRecordHeaderSize = sizeof(uint32_t);

size_t PaddedToFour(size_t length)
{
    // Rounds up to a multiple of four: 5 gives 8, 8 stays 8. Writer and reader both use it, so
    // their record boundaries agree.
    return (length + 3) & ~size_t(3);
}
} // namespace

uint64_t ScriptDownloadHandler::ReceiveData(const void* bytes, uint64_t length)
{
    // A record holds at most a 32-bit length; the script's arrays are indexed by 32-bit counts.
    const uint64_t taken = std::min<uint64_t>(length, std::numeric_limits<int32_t>::max());
    if (taken == 0)
        return 0;
    // Held across the resize and both copies, so the swap in ProcessPendingData cannot pick up a
    // half-written record.
    std::lock_guard<std::mutex> lock(m_Mutex);
    const size_t start = m_Pending.size();
    m_Pending.resize(start + kRecordHeaderSize + PaddedToFour(size_t(taken)));
    const uint32_t recordLength = uint32_t(taken);
    std::memcpy(m_Pending.data() + start, &recordLength, kRecordHeaderSize);
    std::memcpy(m_Pending.data() + start + kRecordHeaderSize, bytes, size_t(taken));
    AddReceived(taken);
    return taken;
}

void ScriptDownloadHandler::ReceiveContentLength(uint64_t length)
{
    // The exchange stores the new length and yields the old one, so repeating 10 after 10 is not
    // announced again, while 20 after 10 is.
    if (length == 0 || m_ExpectedLength.exchange(length) == length)
        return;
    m_PendingContentLength.store(uint32_t(std::min<uint64_t>(length, std::numeric_limits<uint32_t>::max())));
}

void ScriptDownloadHandler::CompleteContent()
{
    // The base class finishes first, so whoever sees the flag set also sees its completed state.
    DownloadHandler::CompleteContent();
    m_CompletionFlag.store(1);
}

float ScriptDownloadHandler::GetProgress() const
{
    if (IsDone())
        return 1.0f;
    const uint64_t expected = m_ExpectedLength.load();
    // Stays at 0 until a length is known, which also avoids dividing by zero; 7 of 10 bytes gives
    // 0.7.
    return expected ? float(double(GetReceived()) / double(expected)) : 0.0f;
}

void ScriptDownloadHandler::Stop()
{
    m_Stopped = true;
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Pending = {};
    m_Delivering = {};
}

bool ScriptDownloadHandler::Deliver(const uint8_t* bytes, uint32_t length)
{
    if (!m_Target)
        return true;
    const int32_t pieceSize = m_Target->GetSuppliedArraySize();
    // With a 4-byte array a 10-byte block goes out as 4, 4 and 2; with no array the step is the
    // whole block.
    const uint32_t step = pieceSize > 0 ? uint32_t(pieceSize) : length;
    for (uint32_t offset = 0; offset < length; offset += step)
    {
        const uint32_t count = std::min(step, length - offset);
        if (m_Target->ReceiveData(bytes + offset, int32_t(count)) != ScriptDownloadTarget::kContinue)
            return false;
    }
    return true;
}

bool ScriptDownloadHandler::ProcessPendingData()
{
    if (m_Stopped)
        return true;
    // Read before the records: a completion seen here has all its data queued already.
    const bool completed = m_CompletionFlag.load() == 1;
    // Taking the value and leaving 0 delivers each announcement once. If two lengths arrive
    // between frames, the later one wins.
    const uint32_t contentLength = m_PendingContentLength.exchange(0);
    if (contentLength != 0 && m_Target &&
        m_Target->ReceiveContentLength(int32_t(std::min<uint32_t>(contentLength, std::numeric_limits<int32_t>::max()))) ==
            ScriptDownloadTarget::kThrew)
    {
        Stop();
        return true;
    }
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // m_Delivering is empty here, so the receiver goes on with an empty queue.
        m_Delivering.swap(m_Pending);
    }
    // Blocks of 5 and 2 bytes occupy 4+8 and 4+4 bytes, so the position goes 0, 12, 20 and the
    // walk ends.
    for (size_t position = 0; position + kRecordHeaderSize <= m_Delivering.size();)
    {
        uint32_t length = 0;
        std::memcpy(&length, m_Delivering.data() + position, kRecordHeaderSize);
        if (!Deliver(m_Delivering.data() + position + kRecordHeaderSize, length))
        {
            // Stop empties the buffer being walked, so the loop must be left at once.
            Stop();
            return true;
        }
        position += kRecordHeaderSize + PaddedToFour(length);
    }
    m_Delivering.clear();
    if (!completed)
        return false;
    uint32_t expected = 1;
    // Consumes the completion: the flag returns to 0 and this call reports the end.
    return m_CompletionFlag.compare_exchange_strong(expected, 0);
}
} // namespace Networking
