#pragma once
// The block providers behind CachedReader and CachedWriter. A provider sees its data as equal
// blocks of GetBlockSize() bytes; the reader or writer keeps one block locked at a time and
// asks for the next one only when its cursor leaves the current block.
#include <cstdint>

class CacheReaderBase
{
public:
    CacheReaderBase() = default;
    CacheReaderBase(const CacheReaderBase&) = delete;
    CacheReaderBase& operator=(const CacheReaderBase&) = delete;
    virtual ~CacheReaderBase() = default;

    // Copies bytes without going through the blocks; the caller keeps the range inside GetLength().
    virtual void ReadDirect(void* destination, uint64_t position, uint64_t size) = 0;
    // Makes the block available; end - start is its size (shorter for the last block, zero
    // with both null for a block past the end).
    virtual void LockBlock(int32_t index, const uint8_t*& start, const uint8_t*& end) = 0;
    virtual void UnlockBlock(int32_t index) = 0;
    virtual uint64_t GetBlockSize() const = 0;
    virtual const char* GetSourceName() const = 0;
    virtual uint64_t GetLength() const = 0;
    // The whole data as one address where the provider has one; the base logs and answers null.
    virtual const uint8_t* GetAddressOfMemory();
};

class CacheWriterBase
{
public:
    CacheWriterBase() = default;
    CacheWriterBase(const CacheWriterBase&) = delete;
    CacheWriterBase& operator=(const CacheWriterBase&) = delete;
    virtual ~CacheWriterBase() = default;

    // Fixes the final size; false when the data could not be kept.
    virtual bool CompleteWriting(uint64_t size) = 0;
    // No writer here supports writing around the blocks.
    virtual bool WriteDirect(const void*, uint64_t, uint64_t) { return false; }
    // Always a whole block of GetBlockSize() bytes.
    virtual void LockBlock(int32_t index, uint8_t*& start, uint8_t*& end) = 0;
    virtual void UnlockBlock(int32_t index) = 0;
    virtual uint64_t GetBlockSize() const = 0;
    virtual const char* GetSourceName() const = 0;
    virtual uint64_t GetLength() const = 0;
    virtual uint8_t* GetAddressOfMemory();
};

// Copies [position, position + size) block by block through the provider's locks; bytes past
// the provider's end read as zeros.
void ReadThroughCache(CacheReaderBase& provider, void* destination, uint64_t position, uint64_t size);
