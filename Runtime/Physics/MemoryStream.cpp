/*
 * Keeps a byte buffer with separate write and read positions, so written bytes can be read back
 * from the start without a rewind. Whether the constructor got a null buffer decides ownership,
 * and that flag then governs writing, where reading ends and who frees the memory.
 */
#include "Runtime/Physics/MemoryStream.h"

#include <cstring>
#include <limits>

#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
constexpr int32_t kStreamAlignment = 16;
constexpr uint32_t kGrowthStep = 4096;
} // namespace

MemoryStream::MemoryStream(uint8_t* buffer, uint32_t size) : m_OwnsBuffer(buffer == nullptr), m_Capacity(size), m_Buffer(buffer)
{
    if (m_OwnsBuffer)
    {
        m_Buffer = size ? static_cast<uint8_t*>(KV_MALLOC_ALIGNED(kMemFile, size, kStreamAlignment)) : nullptr;
        // A zero size or a failed allocation ends here, and the first write then takes the growth
        // path.
        if (!m_Buffer)
            m_Capacity = 0;
    }
}

MemoryStream::~MemoryStream()
{
    if (m_OwnsBuffer && m_Buffer)
        KV_FREE(kMemFile, m_Buffer);
}

uint32_t MemoryStream::write(const void* source, uint32_t count)
{
    // A caller's bytes are only read.
    if (!m_OwnsBuffer)
        return 0;
    // The 64-bit sum cannot wrap. An exact fit grows too: 4000 written plus 96 in a capacity of
    // 4096 gives 8192.
    if (uint64_t(m_Written) + count >= m_Capacity)
    {
        // The extra is at least count, so one growth is enough: 10000 bytes add 20000.
        const uint64_t extra = count <= kGrowthStep ? kGrowthStep : 2 * uint64_t(count);
        const uint64_t grown = uint64_t(m_Capacity) + extra;
        if (grown > std::numeric_limits<uint32_t>::max())
            return 0;
        uint8_t* buffer = static_cast<uint8_t*>(KV_MALLOC_ALIGNED(kMemFile, grown, kStreamAlignment));
        // The old buffer is still in place, so a failed growth loses nothing.
        if (!buffer)
            return 0;
        if (m_Written)
            std::memcpy(buffer, m_Buffer, m_Written);
        if (m_Buffer)
            KV_FREE(kMemFile, m_Buffer);
        m_Buffer = buffer;
        m_Capacity = uint32_t(grown);
    }
    if (count)
        std::memcpy(m_Buffer + m_Written, source, count);
    m_Written += count;
    return count;
}

uint32_t MemoryStream::read(void* destination, uint32_t count)
{
    // What this stream wrote, or the caller's bytes: never the unwritten rest of its own buffer.
    const uint32_t end = m_OwnsBuffer ? m_Written : m_Capacity;
    // Comparing with what remains avoids overflow in position plus count; the position never
    // passes the end, so the subtraction cannot wrap.
    if (count > end - m_ReadPosition)
        count = end - m_ReadPosition;
    if (count)
        std::memcpy(destination, m_Buffer + m_ReadPosition, count);
    m_ReadPosition += count;
    return count;
}
