#pragma once
// A standard-container allocator on the C library's malloc. A benchmark's peer takes it so it
// allocates as a plain program would, not through the engine's replaced new and delete.
#include <cstddef>
#include <cstdlib>
#include <new>

template<typename T>
struct PlainAllocator
{
    using value_type = T;

    PlainAllocator() = default;
    template<typename U>
    PlainAllocator(const PlainAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t count)
    {
        if (count > std::size_t(-1) / sizeof(T))
            throw std::bad_array_new_length();
        if (void* block = std::malloc(count * sizeof(T)))
            return static_cast<T*>(block);
        throw std::bad_alloc();
    }
    void deallocate(T* block, std::size_t) noexcept { std::free(block); }

    template<typename U>
    bool operator==(const PlainAllocator<U>&) const noexcept
    {
        return true;
    }
};
