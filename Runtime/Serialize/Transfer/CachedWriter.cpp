/*
 * Moves the write cursor from block to block and splits data that crosses a block end. InitWrite
 * locks block 0, writes advance the cursor, and CompleteWriting, called last, hands the provider
 * the final size. Once a block cannot be locked, m_Failed makes later writes do nothing.
 */
#include "Runtime/Serialize/Transfer/CachedWriter.h"

#include <algorithm>

CachedWriter::~CachedWriter()
{
    if (m_BlockLocked)
        m_Provider->UnlockBlock(m_BlockIndex);
}

void CachedWriter::InitWrite(CacheWriterBase& provider)
{
    m_Provider = &provider;
    m_BlockSize = provider.GetBlockSize();
    m_Failed = false;
    LockBlock(0);
}

void CachedWriter::LockBlock(int32_t index)
{
    if (m_BlockLocked)
        m_Provider->UnlockBlock(m_BlockIndex);
    m_BlockIndex = index;
    uint8_t* start = nullptr;
    uint8_t* end = nullptr;
    m_Provider->LockBlock(index, start, end);
    m_BlockLocked = start != nullptr;
    if (!start)
        m_Failed = true;
    m_Cursor = m_BlockStart = start;
    m_BlockEnd = end;
}

void CachedWriter::WriteSlow(const void* source, size_t size)
{
    if (m_Failed || size > m_BlockSize)
        return;
    const uint8_t* in = static_cast<const uint8_t*>(source);
    const size_t head = std::min(size, size_t(m_BlockEnd - m_Cursor));
    std::memcpy(m_Cursor, in, head);
    m_Cursor += head;
    if (m_Cursor != m_BlockEnd)
        return;
    // Runs also when the data ended exactly at the block end; the copy below then has length 0.
    // Since size is at most one block, the remainder fits in the new one.
    LockBlock(m_BlockIndex + 1);
    if (m_Failed)
        return;
    std::memcpy(m_Cursor, in + head, size - head);
    m_Cursor += size - head;
}

void CachedWriter::WriteBytes(const void* source, uint64_t size)
{
    const uint8_t* in = static_cast<const uint8_t*>(source);
    while (size > 0 && !m_Failed)
    {
        const size_t count = size_t(std::min(size, m_BlockSize));
        Write(in, count);
        in += count;
        size -= count;
    }
}

void CachedWriter::Align()
{
    const uint8_t zero = 0;
    while (!m_Failed && (GetPosition() & 3) != 0)
        Write(zero);
}

bool CachedWriter::CompleteWriting()
{
    // Taken before the unlock. After a failure the provider is still told to complete, with size
    // 0, because its call stands first in the condition below.
    const uint64_t position = m_Failed ? 0 : GetPosition();
    if (m_BlockLocked)
        m_Provider->UnlockBlock(m_BlockIndex);
    m_BlockLocked = false;
    return m_Provider->CompleteWriting(position) && !m_Failed;
}
