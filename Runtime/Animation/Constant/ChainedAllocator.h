#pragma once
// Blob memory that is released as a whole with its owner (an asset's constant): pieces are cut
// from a chain of blocks by bumping a cursor; giving one piece back does nothing. Reserve makes a
// block of exactly the size a stored constant says it takes, so a right size costs one block.
#include <cstddef>
#include <cstdint>

#include "Runtime/Animator/Evaluation/Allocator.h"

namespace pelvaro::memory
{
// The data bytes of an ordinary block.
inline constexpr size_t AnimationDataBlockSize = 4096;

class ChainedAllocator final : public Allocator
{
public:
    explicit ChainedAllocator(MemoryLabel label = kMemAnimation, size_t blockSize = AnimationDataBlockSize)
        : m_Label(label), m_BlockSize(blockSize)
    {
    }
    ~ChainedAllocator() override { Release(); }
    ChainedAllocator(const ChainedAllocator&) = delete;
    ChainedAllocator& operator=(const ChainedAllocator&) = delete;

    // A piece never spans two blocks: one that does not fit the tail once aligned opens a block
    // of max(block size, size + alignment - 1) bytes; null when that block cannot be had. A size
    // of 0 answers the aligned cursor and moves nothing.
    void* Allocate(size_t size, size_t alignment) override;
    void Deallocate(void*) override {}
    // One new tail block of exactly size data bytes (nothing for 0), filled by what follows.
    void Reserve(size_t size);
    // Frees every block; the allocator stays usable.
    void Release();

    // Data bytes of all blocks, their number, and the tail's data start and capacity.
    size_t GetReservedBytes() const { return m_ReservedBytes; }
    size_t GetBlockCount() const { return m_BlockCount; }
    const uint8_t* GetTailData() const { return m_Tail ? m_Tail->data : nullptr; }
    size_t GetTailCapacity() const { return m_Tail ? m_Tail->capacity : 0; }
    size_t GetTailUsedBytes() const { return m_Tail ? size_t(m_Cursor - m_Tail->data) : 0; }

private:
    // The header of a block; its data begins at the first 16-byte boundary after it.
    struct Block
    {
        Block* next;
        uint8_t* data;
        uint64_t capacity;
    };
    bool AppendBlock(size_t capacity);
    uint8_t* AlignedCursor(size_t alignment) const;

    MemoryLabel m_Label;
    Block* m_Head = nullptr;
    Block* m_Tail = nullptr;
    uint8_t* m_Cursor = nullptr;
    size_t m_BlockSize;
    size_t m_ReservedBytes = 0;
    size_t m_BlockCount = 0;
};
} // namespace pelvaro::memory
