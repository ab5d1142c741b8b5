/*
 * Serves pieces by bumping a cursor through the tail of a linked chain of blocks. Allocate opens a
 * block through AppendBlock when the tail cannot hold the aligned piece, and Reserve does so ahead
 * of time. Earlier blocks are not filled further once a new tail is linked; Release frees the
 * chain from its head.
 */
#include "Runtime/Animation/Constant/ChainedAllocator.h"

#include <algorithm>

#include "Runtime/Core/Memory/MemoryManager.h"

namespace pelvaro::memory
{
namespace
{
constexpr size_t kBlockAlignment = 16;
}

bool ChainedAllocator::AppendBlock(size_t capacity)
{
    // Rounded up to 16, so a 24-byte header puts the data at offset 32.
    constexpr size_t header = (sizeof(Block) + kBlockAlignment - 1) & ~(kBlockAlignment - 1);
    if (capacity > SIZE_MAX - header)
        return false;
    void* memory = AllocateMemory(header + capacity, kBlockAlignment, m_Label, kAllocateOptionReturnNullIfOutOfMemory,
                                  __FILE__, __LINE__);
    if (!memory)
        return false;
    Block* block = static_cast<Block*>(memory);
    block->next = nullptr;
    block->data = static_cast<uint8_t*>(memory) + header;
    block->capacity = capacity;
    if (m_Tail)
        m_Tail->next = block;
    else
        m_Head = block;
    m_Tail = block;
    m_Cursor = block->data;
    m_ReservedBytes += capacity;
    ++m_BlockCount;
    return true;
}

void ChainedAllocator::Reserve(size_t size)
{
    if (size)
        AppendBlock(size);
}

uint8_t* ChainedAllocator::AlignedCursor(size_t alignment) const
{
    const uintptr_t cursor = reinterpret_cast<uintptr_t>(m_Cursor);
    // Alignment must be a power of two: a cursor at 8 with alignment 16 gives (8 + 15) & ~15 = 16,
    // a step of 8.
    return m_Cursor + (((cursor + alignment - 1) & ~uintptr_t(alignment - 1)) - cursor);
}

void* ChainedAllocator::Allocate(size_t size, size_t alignment)
{
    // Keeping both below half the range stops size + alignment - 1 from wrapping.
    if (size > SIZE_MAX / 2 || alignment > SIZE_MAX / 2)
        return nullptr;
    if (!m_Tail && !AppendBlock(m_BlockSize))
        return nullptr;
    // A piece that fits once aligned stays in the tail, so a block reserved with the exact size
    // of what follows takes all of it.
    const uint8_t* end = m_Tail->data + m_Tail->capacity;
    const size_t padding = size_t(AlignedCursor(alignment) - m_Cursor);
    // Padding is compared first, so the subtraction after it cannot go below zero.
    if (padding > size_t(end - m_Cursor) || size > size_t(end - m_Cursor) - padding)
        if (!AppendBlock(std::max(m_BlockSize, size + alignment - 1)))
            return nullptr;
    uint8_t* result = AlignedCursor(alignment);
    if (size)
        m_Cursor = result + size;
    return result;
}

void ChainedAllocator::Release()
{
    for (Block* block = m_Head; block;)
    {
        // Read before the free, since the link lives inside the block.
        Block* next = block->next;
        FreeMemory(block, m_Label);
        block = next;
    }
    m_Head = m_Tail = nullptr;
    m_Cursor = nullptr;
    m_ReservedBytes = 0;
    m_BlockCount = 0;
}
} // namespace pelvaro::memory
