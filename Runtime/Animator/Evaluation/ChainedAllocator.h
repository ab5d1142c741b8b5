#pragma once
// Blob memory that is released as a whole with its owner (an asset's constant): pieces are cut
// from a chain of blocks, the first one sized by Reserve; giving one piece back does nothing.
#include <vector>

#include "Runtime/Animator/Evaluation/Allocator.h"

namespace pelvaro::memory
{
class ChainedAllocator final : public Allocator
{
public:
    explicit ChainedAllocator(MemoryLabel label = kMemAnimation, size_t blockSize = 4096)
        : m_Label(label), m_BlockSize(blockSize)
    {
    }
    ~ChainedAllocator() override { Release(); }
    ChainedAllocator(const ChainedAllocator&) = delete;
    ChainedAllocator& operator=(const ChainedAllocator&) = delete;

    // Makes the next block hold at least size bytes.
    void Reserve(size_t size);
    void* Allocate(size_t size, size_t alignment) override;
    void Deallocate(void*) override {}
    // Frees every block.
    void Release();
    // Bytes of all blocks taken from the memory manager.
    size_t GetReservedBytes() const { return m_ReservedBytes; }

private:
    struct Block
    {
        uint8_t* data;
        size_t size;
        size_t used;
    };
    bool AddBlock(size_t size);

    MemoryLabel m_Label;
    size_t m_BlockSize;
    size_t m_ReservedBytes = 0;
    std::vector<Block> m_Blocks;
};
} // namespace pelvaro::memory
