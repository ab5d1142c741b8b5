#pragma once
// An allocator for the standard containers that allocates under a memory label chosen at run
// time. Two allocators compare equal when their labels do; a failed allocation returns null
// after the out-of-memory report (the memory layer throws nothing).
#include <cstddef>

#include "Runtime/Core/Memory/MemoryManager.h"

template <class T>
class stl_allocator
{
public:
    using value_type = T;
    using size_type = size_t;
    using difference_type = ptrdiff_t;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_copy_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;
    template <class U>
    struct rebind
    {
        using other = stl_allocator<U>;
    };

    stl_allocator() noexcept : m_Label(kMemSTL) {}
    explicit stl_allocator(MemoryLabel label) noexcept : m_Label(label) {}
    template <class U>
    stl_allocator(const stl_allocator<U>& other) noexcept : m_Label(other.GetLabel())
    {
    }

    T* allocate(size_t count)
    {
        constexpr int32_t alignment = alignof(T) > kDefaultMemoryAlignment ? int32_t(alignof(T)) : kDefaultMemoryAlignment;
        if (count > ~uint64_t(0) / sizeof(T))
            count = ~size_t(0) / sizeof(T); // the manager reports the overflow
        return static_cast<T*>(AllocateMemory(uint64_t(count) * sizeof(T), alignment, m_Label, kAllocateOptionNone,
                                              __FILE__, __LINE__));
    }
    void deallocate(T* block, size_t) noexcept { FreeMemoryNoThrow(block, m_Label); }

    MemoryLabel GetLabel() const noexcept { return m_Label; }

    template <class U>
    bool operator==(const stl_allocator<U>& other) const noexcept
    {
        return m_Label == other.GetLabel();
    }
    template <class U>
    bool operator!=(const stl_allocator<U>& other) const noexcept
    {
        return m_Label != other.GetLabel();
    }

private:
    MemoryLabel m_Label;
};
