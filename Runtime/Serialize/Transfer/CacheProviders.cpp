/*
 * Gives the block providers their default answer for a missing memory address, and a copy that
 * needs nothing but block locks. ReadThroughCache holds one block at a time and unlocks it before
 * moving on or giving up.
 */
#include "Runtime/Serialize/Transfer/CacheProviders.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Utilities/LogAssert.h"

const uint8_t* CacheReaderBase::GetAddressOfMemory()
{
    KV_LOG_ERROR("GetAddressOfMemory called on CacheReaderBase which does not support it");
    return nullptr;
}

uint8_t* CacheWriterBase::GetAddressOfMemory()
{
    KV_LOG_ERROR("GetAddressOfMemory called on CacheWriterBase which does not support it");
    return nullptr;
}

void ReadThroughCache(CacheReaderBase& provider, void* destination, uint64_t position, uint64_t size)
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    const uint64_t blockSize = provider.GetBlockSize();
    while (size > 0)
    {
        const int32_t block = int32_t(position / blockSize);
        const uint64_t offset = position - uint64_t(block) * blockSize;
        const uint8_t* start = nullptr;
        const uint8_t* end = nullptr;
        provider.LockBlock(block, start, end);
        // Comparing before subtracting keeps the unsigned difference from wrapping when the block
        // is shorter than offset. With 10 bytes in blocks of 8, reading 6 from position 6 copies
        // 2, then 2, then finds 0 and zeroes the last 2.
        const uint64_t available = start && uint64_t(end - start) > offset ? uint64_t(end - start) - offset : 0;
        const uint64_t count = std::min(available, size);
        if (count > 0)
            std::memcpy(out, start + offset, count);
        provider.UnlockBlock(block);
        if (count == 0)
        {
            std::memset(out, 0, size);
            return;
        }
        out += count;
        position += count;
        size -= count;
    }
}
