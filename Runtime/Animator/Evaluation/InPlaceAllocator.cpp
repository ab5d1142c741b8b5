#include "Runtime/Animator/Evaluation/InPlaceAllocator.h"

namespace pelvaro::memory
{
void* InPlaceAllocator::Allocate(size_t size, size_t alignment)
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(m_Block) + m_Position;
    const uintptr_t aligned = (address + alignment - 1) & ~uintptr_t(alignment - 1);
    const size_t start = m_Position + size_t(aligned - address);
    if (start > m_Size || size > m_Size - start)
        return nullptr;
    m_Position = start + size;
    return m_Block + start;
}
} // namespace pelvaro::memory
