/*
 * Cuts aligned pieces from the newest block of a chain and adds a block when that one is too full.
 * Earlier blocks are not searched again, so their unused ends stay idle until Release frees the
 * whole chain.
 */
#include "Runtime/Animator/Evaluation/ChainedAllocator.h"

#include <algorithm>

#include "Runtime/Core/Memory/MemoryManager.h"

namespace pelvaro::memory
{
namespace
{
constexpr size_t kBlockAlignment = 16;
}

bool ChainedAllocator::AddBlock(size_t size)
{
    void* data = AllocateMemory(size, kBlockAlignment, m_Label, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
    if (!data)
        return false;
    m_Blocks.push_back({static_cast<uint8_t*>(data), size, 0});
    m_ReservedBytes += size;
    return true;
}

void ChainedAllocator::Reserve(size_t size)
{
    if (m_Blocks.empty() || m_Blocks.back().size - m_Blocks.back().used < size)
        AddBlock(std::max(size, m_BlockSize));
}

void* ChainedAllocator::Allocate(size_t size, size_t alignment)
{
    if (!m_Blocks.empty())
    {
        Block& block = m_Blocks.back();
        // Rounds up to a power-of-two alignment: 10 used bytes at alignment 8 start at 16.
        const size_t start = (block.used + alignment - 1) & ~(alignment - 1);
        if (start <= block.size && size <= block.size - start)
        {
            block.used = start + size;
            return block.data + start;
        }
    }
    // The extra alignment bytes guarantee that the retry fits the new block, so it recurses only
    // once.
    if (size > SIZE_MAX - alignment || !AddBlock(std::max(size + alignment, m_BlockSize)))
        return nullptr;
    return Allocate(size, alignment);
}

void ChainedAllocator::Release()
{
    for (const Block& block : m_Blocks)
        FreeMemory(block.data, m_Label);
    m_Blocks.clear();
    m_ReservedBytes = 0;
}
} // namespace pelvaro::memory
