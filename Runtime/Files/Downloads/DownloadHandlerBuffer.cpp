/*
 * Collects a response body in one array guarded by a mutex, so that progress can be read on one
 * thread while another appends. An announced length sets the capacity in advance, and progress
 * then takes the capacity as the expected total; without one, the capacity simply follows the
 * growth of the array.
 */
#include "Runtime/Files/Downloads/DownloadHandlerBuffer.h"

#include <algorithm>
#include <cstring>

namespace Networking
{
DownloadHandlerBuffer::DownloadHandlerBuffer() : m_Data(kMemWebRequest) {}

uint64_t DownloadHandlerBuffer::ReceiveData(const void* bytes, uint64_t length)
{
    if (length == 0)
        return 0;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        const size_t start = m_Data.size();
        if (length > SIZE_MAX - start)
            return 0;
        const size_t needed = start + size_t(length);
        const size_t capacity = m_Data.capacity();
        // With 3 bytes in a capacity of 3, a block of 1 needs 4 and reserves 6. Doubling is
        // skipped where it would overflow size_t. A failed reserve returns before the size
        // changes, so the bytes already held stay as they were.
        if (needed > capacity && !m_Data.reserve(capacity > SIZE_MAX / 2 ? needed : std::max(needed, capacity * 2)))
            return 0;
        m_Data.resize_uninitialized(needed);
        std::memcpy(m_Data.data() + start, bytes, size_t(length));
    }
    // Reached only after the copy, so a refused block is not counted.
    AddReceived(length);
    return length;
}

void DownloadHandlerBuffer::ReceiveContentLength(uint64_t length)
{
    if (length == 0 || length > kMaxReservedContentLength)
        return;
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Without the memory the array grows as the data arrives.
    if (length > m_Data.capacity())
        m_Data.reserve(size_t(length));
}

float DownloadHandlerBuffer::GetProgress() const
{
    if (IsDone())
        return 1.0f;
    std::lock_guard<std::mutex> lock(m_Mutex);
    const size_t capacity = m_Data.capacity();
    return capacity > 0 ? float(double(m_Data.size()) / double(capacity)) : 0.5f;
}

uint64_t DownloadHandlerBuffer::GetCapacity() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Data.capacity();
}

uint64_t DownloadHandlerBuffer::GetDataLength() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Data.size();
}
} // namespace Networking
