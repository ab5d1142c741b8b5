/*
 * Serves equal-sized blocks from a last-in, first-out list threaded through the free blocks
 * themselves, and takes a new chunk when that list runs empty. The chunk array records what must
 * be given back, while the list only tracks which blocks are free, so the two are reset together.
 * A registry at the end owns pools that live as long as the process-wide static.
 */
#include "Runtime/Core/Memory/MemoryPool.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/RuntimeStatic.h"
#include "Runtime/Core/Utilities/StringUtilities.h"

namespace
{
constexpr int32_t kMinimumBlockSize = 8;
constexpr int32_t kChunkGranularity = 4096;

// Free blocks need not be pointer-aligned (block sizes are arbitrary), so the link is copied.
void* ReadLink(const void* block)
{
    void* next;
    std::memcpy(&next, block, sizeof(next));
    return next;
}

void WriteLink(void* block, void* next)
{
    std::memcpy(block, &next, sizeof(next));
}
} // namespace

MemoryPool::MemoryPool(bool, const char*, int32_t blockSize, int32_t chunkSize, MemoryLabel label, int32_t alignment)
    : m_BlockSize(std::max(blockSize, kMinimumBlockSize)),
      m_ChunkSize(std::max(chunkSize, m_BlockSize)),
      m_Chunks(label),
      m_Alignment(alignment),
      m_Label(label)
{
    // With blocks of 48 and a requested chunk of 5000, the chunk becomes 8192 and holds 170
    // blocks; the last 32 bytes stay unused.
    m_ChunkSize = (m_ChunkSize + kChunkGranularity - 1) / kChunkGranularity * kChunkGranularity;
    m_BlocksPerChunk = m_ChunkSize / m_BlockSize;
}

MemoryPool::~MemoryPool()
{
    DeallocateAll();
}

void* MemoryPool::Allocate(uint32_t size)
{
    if (size > uint32_t(m_BlockSize))
    {
        KV_LOG_ERROR(FormatString("requested larger amount than block size! requested: %d, blocksize: %d", int(size),
                                  m_BlockSize));
        return nullptr;
    }
    if (!m_FreeList)
        AddChunk();
    if (!m_FreeList)
        return nullptr;
    void* block = m_FreeList;
    // The link must be read before the caller gets the block and overwrites it. The block is not
    // cleared.
    m_FreeList = ReadLink(block);
    return block;
}

void MemoryPool::Deallocate(void* block)
{
    if (!block)
        return;
    // Overwrites the first pointer-sized bytes of the block, so its old contents are lost on
    // release.
    WriteLink(block, m_FreeList);
    m_FreeList = block;
}

void MemoryPool::DeallocateAll()
{
    for (void* chunk : m_Chunks)
        KV_FREE(m_Label, chunk);
    // Dropping the old pointers keeps the destructor from freeing them again, and the pool can be
    // used afresh.
    m_Chunks = dynamic_array<void*>(m_Label);
    m_FreeList = nullptr;
}

void MemoryPool::AddChunk()
{
    // Only the chunk start gets this alignment; later blocks share it only if the block size is a
    // multiple of it.
    char* chunk = static_cast<char*>(KV_MALLOC_ALIGNED(m_Label, uint64_t(m_ChunkSize), m_Alignment));
    if (chunk && m_Chunks.push_back(chunk))
    {
        // Blocks are threaded in address order in front of the older free blocks.
        for (int32_t k = 0; k + 1 < m_BlocksPerChunk; ++k)
            WriteLink(chunk + size_t(k) * size_t(m_BlockSize), chunk + size_t(k + 1) * size_t(m_BlockSize));
        // At least one block always fits, because the chunk is never smaller than a block.
        WriteLink(chunk + size_t(m_BlocksPerChunk - 1) * size_t(m_BlockSize), m_FreeList);
        m_FreeList = chunk;
    }
    else if (chunk)
    {
        // An unrecorded chunk would never be freed by DeallocateAll, so it is returned at once.
        KV_FREE(m_Label, chunk);
    }
    if (!m_FreeList)
        KV_LOG_ERROR("out of memory!");
}

MemoryPoolRegistry::~MemoryPoolRegistry()
{
    for (MemoryPool* pool : m_Pools)
        KV_DELETE(pool, kMemPoolAlloc);
}

void MemoryPoolRegistry::Register(MemoryPool* pool)
{
    // Ownership passes with the call: if the array cannot grow, the pool is destroyed here and the
    // caller's pointer dangles.
    if (pool && !m_Pools.push_back(pool))
        KV_DELETE(pool, kMemPoolAlloc);
}

namespace
{
constinit RuntimeStatic<MemoryPoolRegistry> g_MemoryPoolRegistry(kMemPoolAlloc);
// The comma expression exists to run Initialize during static initialization; the stored value is
// just true.
[[maybe_unused]] const bool g_MemoryPoolRegistryListed =
    (g_MemoryPoolRegistry.Initialize("Memory", "MemoryPoolRegistry", kRuntimeStaticConstructAtInitialize, 0), true);
} // namespace

MemoryPoolRegistry& GetMemoryPoolRegistry()
{
    return *g_MemoryPoolRegistry.Get();
}

void RegisterMemoryPool(MemoryPool* pool)
{
    GetMemoryPoolRegistry().Register(pool);
}
