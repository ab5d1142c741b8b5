#pragma once
// Tests that every destroy gives back what its create took: an allocator that counts the blocks
// it has handed out and not yet taken back.
#include <cstdint>

#include "Runtime/Animator/Evaluation/Allocator.h"

namespace pelvaro::animation::testing
{
class LiveBlockAllocator final : public memory::Allocator
{
public:
    void* Allocate(size_t size, size_t alignment) override
    {
        void* block = m_Allocator.Allocate(size, alignment);
        m_Live += block ? 1 : 0;
        return block;
    }
    void Deallocate(void* block) override
    {
        m_Live -= block ? 1 : 0;
        m_Allocator.Deallocate(block);
    }
    int32_t Live() const { return m_Live; }

private:
    memory::PelvaroAllocator m_Allocator;
    int32_t m_Live = 0;
};
} // namespace pelvaro::animation::testing
