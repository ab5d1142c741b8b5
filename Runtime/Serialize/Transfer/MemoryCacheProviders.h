#pragma once
// Block providers over memory: a growable byte array written and read in 256-byte blocks (the
// stream of an object copied through memory), and a list of equal blocks someone else owns.
#include <cstdint>

#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Serialize/Transfer/CacheProviders.h"

constexpr uint64_t kMemoryCacheBlockSize = 256;

class MemoryCacheWriter : public CacheWriterBase
{
public:
    explicit MemoryCacheWriter(dynamic_array<uint8_t>& data) : m_Data(data) {}
    ~MemoryCacheWriter() override = default;

    // Sets the array's length to the written size and trims its capacity.
    bool CompleteWriting(uint64_t size) override;
    // Grows the array to cover the block (doubling its capacity at least); null when out of memory.
    void LockBlock(int32_t index, uint8_t*& start, uint8_t*& end) override;
    void UnlockBlock(int32_t) override { --m_LockCount; }
    uint64_t GetBlockSize() const override { return kMemoryCacheBlockSize; }
    const char* GetSourceName() const override { return "MemoryStream"; }
    uint64_t GetLength() const override { return m_Data.size(); }
    int32_t GetLockCount() const { return m_LockCount; }

private:
    dynamic_array<uint8_t>& m_Data;
    int32_t m_LockCount = 0;
};

class MemoryCacheReader : public CacheReaderBase
{
public:
    explicit MemoryCacheReader(const dynamic_array<uint8_t>& data) : m_Data(data) {}
    ~MemoryCacheReader() override = default;

    void ReadDirect(void* destination, uint64_t position, uint64_t size) override;
    void LockBlock(int32_t index, const uint8_t*& start, const uint8_t*& end) override;
    void UnlockBlock(int32_t) override { --m_LockCount; }
    uint64_t GetBlockSize() const override { return kMemoryCacheBlockSize; }
    const char* GetSourceName() const override { return "MemoryStream"; }
    uint64_t GetLength() const override { return m_Data.size(); }
    const uint8_t* GetAddressOfMemory() override { return m_Data.data(); }
    int32_t GetLockCount() const { return m_LockCount; }

private:
    const dynamic_array<uint8_t>& m_Data;
    int32_t m_LockCount = 0;
};

// Equal blocks of memory owned elsewhere (the blocks of a memory writer during cloning).
class MemoryCacherReadBlocks : public CacheReaderBase
{
public:
    MemoryCacherReadBlocks(const uint8_t* const* blocks, uint64_t length, uint64_t blockSize)
        : m_Blocks(blocks), m_Length(length), m_BlockSize(blockSize)
    {
    }
    ~MemoryCacherReadBlocks() override = default;

    void ReadDirect(void* destination, uint64_t position, uint64_t size) override
    {
        ReadThroughCache(*this, destination, position, size);
    }
    void LockBlock(int32_t index, const uint8_t*& start, const uint8_t*& end) override;
    void UnlockBlock(int32_t) override {}
    uint64_t GetBlockSize() const override { return m_BlockSize; }
    const char* GetSourceName() const override { return "none"; }
    uint64_t GetLength() const override { return m_Length; }
    // Valid when the data is one contiguous block.
    const uint8_t* GetAddressOfMemory() override { return m_Blocks[0]; }

private:
    const uint8_t* const* m_Blocks;
    uint64_t m_Length;
    uint64_t m_BlockSize;
};
