/*
 * Presents memory as numbered blocks: a lock turns an index into a start and end pointer, and null
 * pointers mean there is no such block. Pointers from the writer go straight into its array, so
 * they hold only until the array next grows.
 */
#include "Runtime/Serialize/Transfer/MemoryCacheProviders.h"

#include <algorithm>
#include <cstring>

// Fails only if the resize does; when the trimming copy cannot be made, the larger array stays and
// the data is still complete.
bool MemoryCacheWriter::CompleteWriting(uint64_t size)
{
    if (!m_Data.resize(size_t(size)))
        return false;
    if (m_Data.owns_data() && m_Data.capacity() != m_Data.size())
    {
        dynamic_array<uint8_t> trimmed(m_Data.get_memory_label());
        if (trimmed.assign(m_Data.begin(), m_Data.end()))
            m_Data.swap(trimmed);
    }
    return true;
}

void MemoryCacheWriter::LockBlock(int32_t index, uint8_t*& start, uint8_t*& end)
{
    const size_t needed = (size_t(index) + 1) * kMemoryCacheBlockSize;
    if (m_Data.size() < needed)
    {
        // For block 2 with a capacity of 512, 768 bytes are needed and 1024 are reserved.
        if (m_Data.capacity() < needed && !m_Data.reserve(std::max(m_Data.capacity() * 2, needed)))
        {
            start = end = nullptr;
            return;
        }
        m_Data.resize(needed);
    }
    ++m_LockCount;
    start = m_Data.data() + size_t(index) * kMemoryCacheBlockSize;
    end = start + kMemoryCacheBlockSize;
}

void MemoryCacheReader::ReadDirect(void* destination, uint64_t position, uint64_t size)
{
    // Bytes past the array read as zeros; the reader keeps its requests inside anyway.
    const uint64_t available = position < m_Data.size() ? std::min<uint64_t>(size, m_Data.size() - position) : 0;
    if (available > 0)
        std::memcpy(destination, m_Data.data() + position, available);
    std::memset(static_cast<uint8_t*>(destination) + available, 0, size - available);
}

void MemoryCacheReader::LockBlock(int32_t index, const uint8_t*& start, const uint8_t*& end)
{
    ++m_LockCount;
    const uint64_t blockPosition = uint64_t(index) * kMemoryCacheBlockSize;
    if (blockPosition >= m_Data.size())
    {
        start = end = nullptr;
        return;
    }
    start = m_Data.data() + blockPosition;
    // The last block may be short: with 300 bytes, block 1 has 44 and block 2 is null.
    end = start + std::min<uint64_t>(kMemoryCacheBlockSize, m_Data.size() - blockPosition);
}

void MemoryCacherReadBlocks::LockBlock(int32_t index, const uint8_t*& start, const uint8_t*& end)
{
    const uint64_t blockPosition = uint64_t(index) * m_BlockSize;
    if (blockPosition >= m_Length)
    {
        start = end = nullptr;
        return;
    }
    start = m_Blocks[index];
    end = start + std::min(m_BlockSize, m_Length - blockPosition);
}
