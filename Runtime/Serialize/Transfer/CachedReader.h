#pragma once
// The cursor every binary read goes through. It holds one block of its provider locked; the hot
// path of a read is one comparison against the block end and one memcpy, block crossings and
// out-of-range reads go out of line. The allowed range [minimum, maximum) is the byte range of
// the object being read: a read outside it, or past the provider's end, logs the corruption
// message once, yields zeros and leaves the reader in its sticky out-of-bounds state.
//
// When the cursor leaves the locked block (a direct read of whole blocks, a skip or an
// alignment past the block) the reader is "detached": no block pointers, only the position,
// and the next read locks the block it needs.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Serialize/Transfer/CacheProviders.h"

class CachedReader
{
public:
    CachedReader() = default;
    CachedReader(const CachedReader&) = delete;
    CachedReader& operator=(const CachedReader&) = delete;
    ~CachedReader();

    void InitRead(CacheReaderBase& provider, uint64_t position, uint64_t size);

    // Cursor read of a small value (1 to 8 bytes).
    void Read(void* destination, size_t size)
    {
        if (size <= size_t(m_BlockEnd - m_Cursor))
        {
            std::memcpy(destination, m_Cursor, size);
            m_Cursor += size;
        }
        else
        {
            ReadSlow(destination, size);
        }
    }
    template <class T>
    void Read(T& value)
    {
        Read(&value, sizeof(T));
    }
    // Positioned read: the cursor moves to position, then past the value.
    void ReadAt(void* destination, size_t size, uint64_t position)
    {
        MoveTo(position);
        Read(destination, size);
    }
    // 16-bit value at an absolute position (the caller swaps when the file needs it).
    void ReadValueAt16(uint16_t& value, uint64_t position) { ReadAt(&value, sizeof(value), position); }

    // Any length: the head through the cache, whole blocks straight from the provider, the rest
    // through the cache.
    void ReadBytes(void* destination, uint64_t size);
    // The same from an absolute position (a packed array's run of elements).
    void ReadBytesAt(void* destination, uint64_t size, uint64_t position)
    {
        MoveTo(position);
        ReadBytes(destination, size);
    }
    void Skip(uint64_t size) { MoveTo(GetPosition() + size); }
    // To the next multiple of 4 from the stream start.
    void Align() { MoveTo((GetPosition() + 3) & ~uint64_t(3)); }

    uint64_t GetPosition() const
    {
        return m_BlockStart ? uint64_t(m_BlockIndex) * m_BlockSize + uint64_t(m_Cursor - m_BlockStart) : m_DetachedPosition;
    }
    // Checks the position, releases the block and answers the position reached.
    uint64_t End();

    bool IsOutOfBounds() const { return m_OutOfBounds; }
    // For callers that find the data itself inconsistent: the same message and sticky state as
    // a read out of range (once).
    void ReportCorruption()
    {
        if (!m_OutOfBounds)
            ReportOutOfBounds();
    }
    CacheReaderBase* GetProvider() const { return m_Provider; }
    uint64_t GetMinimumPosition() const { return m_MinPosition; }
    uint64_t GetMaximumPosition() const { return m_MaxPosition; }

private:
    void ReadSlow(void* destination, size_t size);
    void MoveTo(uint64_t position);
    void LockBlockAt(uint64_t position);
    void Detach(uint64_t position);
    void UnlockCurrent();
    bool CheckBounds(uint64_t position, uint64_t size);
    void ReportOutOfBounds();

    const uint8_t* m_Cursor = nullptr;
    const uint8_t* m_BlockStart = nullptr;
    const uint8_t* m_BlockEnd = nullptr;
    CacheReaderBase* m_Provider = nullptr;
    int32_t m_BlockIndex = -1;
    bool m_BlockLocked = false;
    bool m_OutOfBounds = false;
    uint64_t m_BlockSize = 0;
    uint64_t m_ProviderLength = 0;
    uint64_t m_MinPosition = 0;
    uint64_t m_MaxPosition = 0;
    uint64_t m_DetachedPosition = 0;
};
