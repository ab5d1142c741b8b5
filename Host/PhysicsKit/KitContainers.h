#pragma once
// Standard containers whose storage comes from the foundation's allocator, so that the kit's own
// lists count with every other block of the kit.
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "Host/PhysicsKit/Foundation.h"

namespace physicskit
{
template <class T>
struct KitStdAllocator
{
    using value_type = T;
    KitStdAllocator() = default;
    template <class U>
    KitStdAllocator(const KitStdAllocator<U>&)
    {
    }
    T* allocate(size_t count)
    {
        void* block = GetFoundation()->getAllocatorCallback().allocate(count * sizeof(T), "container", __FILE__,
                                                                       __LINE__);
        if (!block)
            throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* block, size_t) { GetFoundation()->getAllocatorCallback().deallocate(block); }
    template <class U>
    bool operator==(const KitStdAllocator<U>&) const
    {
        return true;
    }
};

template <class T>
using KitVector = std::vector<T, KitStdAllocator<T>>;
// An unordered list whose items keep their place in it (the member Slot), so that an item leaves
// in constant time: the last item takes its place.
template <class T, uint32_t T::*Slot>
void AddToSlotList(KitVector<T*>& list, T& item)
{
    item.*Slot = uint32_t(list.size());
    list.push_back(&item);
}
template <class T, uint32_t T::*Slot>
void RemoveFromSlotList(KitVector<T*>& list, T& item)
{
    T* last = list.back();
    list[item.*Slot] = last;
    last->*Slot = item.*Slot;
    list.pop_back();
}
} // namespace physicskit
