/*
 * Carries out the reads that do not fit in the locked block, by checking the range, moving the
 * lock and copying piece by piece. The reader has either a locked block with a cursor in it or a
 * bare position; Detach leads to the second state and LockBlockAt back to the first. InitRead has
 * to come before any read, and the provider has to stay alive while a block is locked, because
 * unlocking calls back into it.
 */
#include "Runtime/Serialize/Transfer/CachedReader.h"

#include <algorithm>
#include <string>

#include "Runtime/Core/Utilities/LogAssert.h"

CachedReader::~CachedReader()
{
    UnlockCurrent();
}

void CachedReader::InitRead(CacheReaderBase& provider, uint64_t position, uint64_t size)
{
    // The old block goes back to the old provider, so this has to precede the new m_Provider.
    UnlockCurrent();
    m_Provider = &provider;
    m_BlockSize = provider.GetBlockSize();
    // A read never changes its provider: the length is asked once, not at every block and end.
    m_ProviderLength = provider.GetLength();
    m_MinPosition = position;
    m_MaxPosition = position + size;
    m_OutOfBounds = false;
    // Clears the block pointers; otherwise LockBlockAt could take an equal block index for the
    // block it needs, though that one belongs to the previous provider.
    Detach(position);
    LockBlockAt(position);
}

void CachedReader::UnlockCurrent()
{
    if (m_BlockLocked)
        m_Provider->UnlockBlock(m_BlockIndex);
    m_BlockLocked = false;
}

void CachedReader::Detach(uint64_t position)
{
    UnlockCurrent();
    m_Cursor = m_BlockStart = m_BlockEnd = nullptr;
    m_DetachedPosition = position;
}

void CachedReader::MoveTo(uint64_t position)
{
    if (m_BlockStart)
    {
        const uint64_t blockPosition = uint64_t(m_BlockIndex) * m_BlockSize;
        // The block's end counts as inside: the cursor may rest there with zero bytes left, and
        // the next read then locks the following block.
        if (position >= blockPosition && position - blockPosition <= uint64_t(m_BlockEnd - m_BlockStart))
        {
            m_Cursor = m_BlockStart + (position - blockPosition);
            return;
        }
    }
    Detach(position);
}

void CachedReader::ReportOutOfBounds()
{
    KV_LOG_ERROR(std::string("The file '") + m_Provider->GetSourceName() +
                 "' is corrupted! Remove it and launch kolvi again!\n[Position out of bounds!]");
    m_OutOfBounds = true;
}

// Size is compared first so that the subtraction cannot wrap. With length and range end both 16, 4
// bytes at 14 fail twice, since 14 > 12, and log two messages; after that the sticky flag returns
// early without logging.
bool CachedReader::CheckBounds(uint64_t position, uint64_t size)
{
    if (m_OutOfBounds)
        return false;
    // Every failing test reports, as the file's users have always seen it.
    const uint64_t length = m_ProviderLength;
    if (size > length || position > length - size)
        ReportOutOfBounds();
    if (size > m_MaxPosition || position > m_MaxPosition - size)
        ReportOutOfBounds();
    if (position < m_MinPosition)
        ReportOutOfBounds();
    return !m_OutOfBounds;
}

void CachedReader::LockBlockAt(uint64_t position)
{
    if (!CheckBounds(position, 0))
        return;
    const int32_t block = int32_t(position / m_BlockSize);
    const uint64_t blockPosition = uint64_t(block) * m_BlockSize;
    if (!m_BlockStart || block != m_BlockIndex)
    {
        UnlockCurrent();
        const uint8_t* start = nullptr;
        const uint8_t* end = nullptr;
        m_Provider->LockBlock(block, start, end);
        m_BlockIndex = block;
        // Recorded even for a null block, so the LockBlock call still gets its UnlockBlock.
        m_BlockLocked = true;
        // The block never reaches past the object's range, so the hot path cannot read beyond it.
        const uint64_t usable = start ? std::min<uint64_t>(uint64_t(end - start), m_MaxPosition - blockPosition) : 0;
        m_BlockStart = start;
        m_BlockEnd = start ? start + usable : nullptr;
    }
    const uint64_t offset = position - blockPosition;
    if (m_BlockStart && offset <= uint64_t(m_BlockEnd - m_BlockStart))
        m_Cursor = m_BlockStart + offset;
    else
        Detach(position);
}

void CachedReader::ReadSlow(void* destination, size_t size)
{
    uint64_t position = GetPosition();
    uint8_t* out = static_cast<uint8_t*>(destination);
    // The whole request is checked before anything is copied, so a read that is only partly in
    // range gives zeros throughout and leaves the position alone.
    if (!CheckBounds(position, size))
    {
        std::memset(out, 0, size);
        return;
    }
    while (size > 0)
    {
        LockBlockAt(position);
        const size_t available = m_BlockStart ? size_t(m_BlockEnd - m_Cursor) : 0;
        if (available == 0)
        {
            // The provider delivered fewer bytes than its length promised (a short file read).
            std::memset(out, 0, size);
            ReportOutOfBounds();
            return;
        }
        const size_t count = std::min(available, size);
        std::memcpy(out, m_Cursor, count);
        m_Cursor += count;
        out += count;
        position += count;
        size -= count;
    }
}

void CachedReader::ReadBytes(void* destination, uint64_t size)
{
    if (size == 0)
        return;
    if (m_BlockStart && size <= uint64_t(m_BlockEnd - m_Cursor))
    {
        std::memcpy(destination, m_Cursor, size);
        m_Cursor += size;
        return;
    }
    uint64_t position = GetPosition();
    uint8_t* out = static_cast<uint8_t*>(destination);
    if (!CheckBounds(position, size))
    {
        std::memset(out, 0, size);
        return;
    }
    const uint64_t offsetInBlock = position % m_BlockSize;
    if (offsetInBlock != 0)
    {
        // Brings the position to a block boundary, so the direct read covers whole blocks only.
        // With blocks of 8, 32 bytes from position 4 split into 4 through the cache, 24 direct and
        // 4 through the cache.
        const uint64_t head = std::min(size, m_BlockSize - offsetInBlock);
        ReadSlow(out, size_t(head));
        out += head;
        position += head;
        size -= head;
    }
    const uint64_t wholeBlocks = size / m_BlockSize;
    if (wholeBlocks > 0)
    {
        const uint64_t direct = wholeBlocks * m_BlockSize;
        m_Provider->ReadDirect(out, position, direct);
        out += direct;
        position += direct;
        size -= direct;
        // ReadDirect does not move the cursor, so the new position is set here; the tail below
        // reads from it.
        Detach(position);
    }
    while (size > 0)
    {
        const uint64_t count = std::min(size, m_BlockSize);
        ReadSlow(out, size_t(count));
        out += count;
        size -= count;
    }
}

uint64_t CachedReader::End()
{
    const uint64_t position = GetPosition();
    if (m_Provider)
        CheckBounds(position, 0);
    Detach(position);
    m_BlockIndex = -1;
    return position;
}
