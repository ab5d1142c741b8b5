#pragma once
// The cursor every binary write goes through: one block of the provider locked, the hot path one
// comparison and one memcpy. A write that exactly fills a block moves on to the next block, so
// the cursor never rests on a block end. A provider that cannot give a block (out of memory)
// makes the writer drop the rest and CompleteWriting answer false.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Serialize/Transfer/CacheProviders.h"

class CachedWriter
{
public:
    CachedWriter() = default;
    CachedWriter(const CachedWriter&) = delete;
    CachedWriter& operator=(const CachedWriter&) = delete;
    ~CachedWriter();

    void InitWrite(CacheWriterBase& provider);

    void Write(const void* source, size_t size)
    {
        if (size < size_t(m_BlockEnd - m_Cursor))
        {
            std::memcpy(m_Cursor, source, size);
            m_Cursor += size;
        }
        else
        {
            WriteSlow(source, size);
        }
    }
    template <class T>
    void Write(const T& value)
    {
        Write(&value, sizeof(T));
    }
    void WriteBytes(const void* source, uint64_t size);
    // Zero bytes up to the next multiple of 4 from the stream start.
    void Align();

    uint64_t GetPosition() const { return uint64_t(m_BlockIndex) * m_BlockSize + uint64_t(m_Cursor - m_BlockStart); }
    bool CompleteWriting();
    bool HasFailed() const { return m_Failed; }

private:
    void WriteSlow(const void* source, size_t size);
    void LockBlock(int32_t index);

    uint8_t* m_Cursor = nullptr;
    uint8_t* m_BlockStart = nullptr;
    uint8_t* m_BlockEnd = nullptr;
    int32_t m_BlockIndex = 0;
    bool m_BlockLocked = false;
    bool m_Failed = false;
    uint64_t m_BlockSize = 0;
    CacheWriterBase* m_Provider = nullptr;
};
