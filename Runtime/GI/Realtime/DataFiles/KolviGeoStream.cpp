/*
 * Serves small reads and gathers small writes through one page-sized buffer, with m_BufferStart
 * and m_BufferLength saying which file bytes it holds. Read tries the buffer, then a page fill,
 * then a direct file read; Write tries the buffer, then flushes and either starts a fresh buffer
 * or writes straight through. Both move m_Position only on success, and m_Ok once false stays
 * false.
 */
#include "Runtime/GI/Realtime/DataFiles/KolviGeoStream.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Files/FileEntry.h"

namespace
{
// size x count, false when it does not fit in 64 bits.
bool ByteCount(size_t elementSize, size_t count, uint64_t& bytes)
{
    return !__builtin_mul_overflow(uint64_t(elementSize), uint64_t(count), &bytes);
}
} // namespace

KolviGeoStream::~KolviGeoStream()
{
    FlushWrites();
}

bool KolviGeoStream::InBuffer(uint64_t bytes) const
{
    // The length is tested before the subtraction so that it cannot wrap. With 904 bytes buffered
    // from 4096, 10 bytes at 4990 just fit (894 <= 894).
    return m_Position >= m_BufferStart && bytes <= m_BufferLength && m_Position - m_BufferStart <= m_BufferLength - bytes;
}

size_t KolviGeoStream::Read(void* data, size_t elementSize, size_t count)
{
    uint64_t bytes;
    if (!ByteCount(elementSize, count, bytes) || m_Position > UINT64_MAX - bytes)
    {
        m_Ok = false;
        return 0;
    }
    if (bytes == 0)
        return 0;
    if (!InBuffer(bytes))
    {
        const uint64_t page = m_Position - m_Position % kPageSize;
        if (m_Position + bytes <= page + kPageSize)
        {
            uint64_t delivered = 0;
            if (!m_Accessor->ReadAt(page, kPageSize, m_Buffer, &delivered))
            {
                // A failed fill may have overwritten part of the page, so nothing in it counts as
                // buffered any more.
                m_BufferLength = 0;
                m_Ok = false;
                return 0;
            }
            m_BufferStart = page;
            m_BufferLength = std::min(delivered, kPageSize);
        }
    }
    // Tested again because a fill near the file's end can be short.
    if (InBuffer(bytes))
    {
        std::memcpy(data, m_Buffer + (m_Position - m_BufferStart), size_t(bytes));
        m_Position += bytes;
        return count;
    }
    uint64_t delivered = 0;
    if (!m_Accessor->ReadAt(m_Position, bytes, data, &delivered) || delivered < bytes)
    {
        m_Ok = false;
        // Only whole elements count: 10 bytes delivered for three 4-byte elements give 2, and the
        // position stays put.
        return elementSize ? size_t(std::min(delivered, bytes) / elementSize) : 0;
    }
    m_Position += bytes;
    return count;
}

bool KolviGeoStream::FitsWriteBuffer(uint64_t bytes) const
{
    // The last test refuses a gap: with 8 bytes buffered, a write at offset 20 would otherwise
    // send out 12 bytes that nobody wrote.
    return m_Position >= m_BufferStart && bytes <= kPageSize && m_Position - m_BufferStart <= kPageSize - bytes &&
           m_Position - m_BufferStart <= m_BufferLength;
}

void KolviGeoStream::BufferWrite(const void* data, uint64_t bytes)
{
    const uint64_t offset = m_Position - m_BufferStart;
    std::memcpy(m_Buffer + offset, data, size_t(bytes));
    // Rewriting earlier bytes must not shorten the buffer, hence the max.
    m_BufferLength = std::max(m_BufferLength, offset + bytes);
    m_Position += bytes;
}

bool KolviGeoStream::FlushWrites()
{
    if (m_BufferLength > 0)
    {
        uint64_t written = 0;
        if (!m_Accessor->WriteAt(m_BufferStart, m_BufferLength, m_Buffer, &written) || written != m_BufferLength)
        {
            m_Ok = false;
            return false;
        }
    }
    m_BufferLength = 0;
    m_BufferStart = m_Position;
    return true;
}

size_t KolviGeoStream::Write(const void* data, size_t elementSize, size_t count)
{
    uint64_t bytes;
    if (!ByteCount(elementSize, count, bytes) || m_Position > UINT64_MAX - bytes)
    {
        m_Ok = false;
        return 0;
    }
    if (FitsWriteBuffer(bytes))
    {
        BufferWrite(data, bytes);
        return count;
    }
    if (!FlushWrites())
        return 0;
    if (bytes <= kPageSize)
    {
        BufferWrite(data, bytes);
        return count;
    }
    uint64_t written = 0;
    if (!m_Accessor->WriteAt(m_Position, bytes, data, &written) || written != bytes)
    {
        m_Ok = false;
        return 0;
    }
    m_Position += bytes;
    return count;
}
