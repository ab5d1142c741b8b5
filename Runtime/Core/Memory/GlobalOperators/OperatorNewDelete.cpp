// The language's allocation operators, replaced so that plain new and delete go through the
// memory manager under label 8 "NewDelete" with alignment 16. None of them throws: a failed
// allocation produces the out-of-memory report and returns null. Linked into every executable
// except sanitizer builds, whose own allocator must see every block.
#include <cstddef>
#include <new>

#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
constexpr int32_t kNewAlignment = 16;

void* NewBlock(size_t size, int32_t alignment, const char* file)
{
    return AllocateMemory(size, alignment, kMemNewDelete, kAllocateOptionNone, file, 0);
}

int32_t AlignmentOf(std::align_val_t alignment)
{
    const size_t value = static_cast<size_t>(alignment);
    return value > size_t(kNewAlignment) ? int32_t(value) : kNewAlignment;
}
}

void* operator new(size_t size)
{
    return NewBlock(size == 0 ? 4 : size, kNewAlignment, "Overloaded New");
}

void* operator new[](size_t size)
{
    return NewBlock(size == 0 ? 4 : size, kNewAlignment, "Overloaded New[]");
}

void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return NewBlock(size, kNewAlignment, "Overloaded New");
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return NewBlock(size, kNewAlignment, "Overloaded New[]");
}

void* operator new(size_t size, std::align_val_t alignment)
{
    return NewBlock(size == 0 ? 4 : size, AlignmentOf(alignment), "Overloaded New");
}

void* operator new[](size_t size, std::align_val_t alignment)
{
    return NewBlock(size == 0 ? 4 : size, AlignmentOf(alignment), "Overloaded New[]");
}

void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return NewBlock(size, AlignmentOf(alignment), "Overloaded New");
}

void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return NewBlock(size, AlignmentOf(alignment), "Overloaded New[]");
}

void operator delete(void* block) noexcept
{
    FreeMemoryNoThrow(block, kMemNewDelete);
}

void operator delete[](void* block) noexcept
{
    FreeMemoryNoThrow(block, kMemNewDelete);
}

void operator delete(void* block, const std::nothrow_t&) noexcept
{
    FreeMemoryNoThrow(block, kMemNewDelete);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    FreeMemoryNoThrow(block, kMemNewDelete);
}

void operator delete(void* block, size_t) noexcept
{
    FreeMemoryNoThrow(block, kMemNewDelete);
}

void operator delete[](void* block, size_t) noexcept
{
    FreeMemoryNoThrow(block, kMemNewDelete);
}

void operator delete(void* block, std::align_val_t) noexcept
{
    FreeMemoryNoThrow(block, kMemNewDelete);
}

void operator delete[](void* block, std::align_val_t) noexcept
{
    FreeMemoryNoThrow(block, kMemNewDelete);
}

void operator delete(void* block, size_t, std::align_val_t) noexcept
{
    FreeMemoryNoThrow(block, kMemNewDelete);
}

void operator delete[](void* block, size_t, std::align_val_t) noexcept
{
    FreeMemoryNoThrow(block, kMemNewDelete);
}

void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept
{
    FreeMemoryNoThrow(block, kMemNewDelete);
}

void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept
{
    FreeMemoryNoThrow(block, kMemNewDelete);
}
