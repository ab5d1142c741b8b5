#pragma once
// Hands out consecutive pieces of one fixed block (a blob image copied over an older one). One
// thread's at a time; giving a piece back does nothing, the block is reused as a whole.
#include "Runtime/Animator/Evaluation/Allocator.h"

namespace pelvaro::memory
{
class InPlaceAllocator final : public Allocator
{
public:
    InPlaceAllocator(void* block, size_t size) : m_Block(static_cast<uint8_t*>(block)), m_Size(size) {}
    // Null, the position unchanged, when the aligned piece does not fit in what is left.
    void* Allocate(size_t size, size_t alignment) override;
    void Deallocate(void*) override {}
    size_t GetPosition() const { return m_Position; }

private:
    uint8_t* m_Block;
    size_t m_Size;
    size_t m_Position = 0;
};
} // namespace pelvaro::memory
