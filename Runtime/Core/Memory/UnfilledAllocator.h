#pragma once
// The standard allocator, but growing a container leaves the new elements default-initialised:
// for the byte buffers whose every added byte is written at once (a copy, a read), where the
// zero-fill of a plain vector would be work thrown away. Elements given a value still get it.
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

template <class T>
struct UnfilledAllocator : std::allocator<T>
{
    template <class U>
    struct rebind
    {
        using other = UnfilledAllocator<U>;
    };
    UnfilledAllocator() = default;
    template <class U>
    UnfilledAllocator(const UnfilledAllocator<U>&) noexcept
    {
    }
    template <class U>
    void construct(U* place) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void*>(place)) U;
    }
    template <class U, class... Args>
    void construct(U* place, Args&&... args)
    {
        ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
    }
};
