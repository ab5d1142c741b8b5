#pragma once
// Fixed-size block allocator. Blocks are carved out of large chunks taken from the memory
// manager; free blocks form a singly linked list through their first machine word, so
// allocation and release are constant time and touch the memory manager only when a chunk is
// added. Chunks go back only in DeallocateAll or the destructor. A pool has no lock: one thread
// uses it at a time.
#include <cstdint>

#include "Runtime/Core/Memory/DynamicArray.h"

class MemoryPool
{
public:
    // The thread-safety flag and the name are accepted for the callers' sake and not kept.
    // Blocks are at least 8 bytes (a free block holds a pointer); the chunk size is raised to
    // the block size when smaller, then rounded up to a multiple of 4096.
    MemoryPool(bool threadSafe, const char* name, int32_t blockSize, int32_t chunkSize, MemoryLabel label,
               int32_t alignment = kDefaultMemoryAlignment);
    ~MemoryPool();
    MemoryPool(const MemoryPool&) = delete;
    MemoryPool& operator=(const MemoryPool&) = delete;

    // A request larger than the block size is logged and refused with null.
    void* Allocate(uint32_t size);
    void* Allocate() { return Allocate(m_BlockSize); }
    // Null is ignored. The block becomes the first to be handed out again.
    void Deallocate(void* block);
    // Frees every chunk; blocks handed out earlier become invalid.
    void DeallocateAll();

    int32_t GetBlockSize() const { return m_BlockSize; }
    int32_t GetChunkSize() const { return m_ChunkSize; }
    int32_t GetBlocksPerChunk() const { return m_BlocksPerChunk; }
    size_t GetChunkCount() const { return m_Chunks.size(); }

private:
    void AddChunk();

    int32_t m_BlockSize;
    int32_t m_ChunkSize;
    int32_t m_BlocksPerChunk;
    dynamic_array<void*> m_Chunks;
    void* m_FreeList = nullptr;
    int32_t m_Alignment;
    MemoryLabel m_Label;
};

// Owner of the process-wide pools handed over with RegisterMemoryPool: destroying it destroys
// and frees each of them (label PoolAlloc).
class MemoryPoolRegistry
{
public:
    MemoryPoolRegistry() = default;
    ~MemoryPoolRegistry();
    MemoryPoolRegistry(const MemoryPoolRegistry&) = delete;
    MemoryPoolRegistry& operator=(const MemoryPoolRegistry&) = delete;

    // The pool must have been made with KV_NEW under kMemPoolAlloc.
    void Register(MemoryPool* pool);
    size_t GetCount() const { return m_Pools.size(); }

private:
    dynamic_array<MemoryPool*> m_Pools{kMemPoolAlloc};
};

// The usual parameters of a registered pool.
constexpr int32_t kRegisteredPoolChunkSize = 0x8000;
constexpr const char* kRegisteredPoolName = "mempoolalloc";

// The process-wide registry lives from the start-up run of the callback list to its clean-up.
MemoryPoolRegistry& GetMemoryPoolRegistry();
void RegisterMemoryPool(MemoryPool* pool);
