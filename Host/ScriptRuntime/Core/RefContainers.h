#pragma once
// Containers that may hold references: the standard containers over the runtime's allocator.
// The allocator tells the coverage check where it lies, so a container of references inside a
// script object that is not a traced member (`b.Trace`) fails the check at the class's first
// instantiation, as an unregistered Ref does. The standard containers of Ref with the standard
// allocator do not compile at all (Object.h), so no container of references escapes the
// tracer, the cycle collector or the liveness walk unnoticed.
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <new>
#include <unordered_map>
#include <vector>

#include "Host/ScriptRuntime/Core/Object.h"

namespace sr {

template <class T>
class RefAllocator
{
public:
    using value_type = T;

    RefAllocator() noexcept { detail::NoteRef(this); }
    RefAllocator(const RefAllocator&) noexcept { detail::NoteRef(this); }
    template <class U>
    RefAllocator(const RefAllocator<U>&) noexcept
    {
        detail::NoteRef(this);
    }
    RefAllocator& operator=(const RefAllocator&) = default;

    T* allocate(size_t count) { return static_cast<T*>(::operator new(count * sizeof(T), std::align_val_t(alignof(T)))); }
    // The unsized form: clang does not declare the sized one unless asked to.
    void deallocate(T* memory, size_t) noexcept { ::operator delete(memory, std::align_val_t(alignof(T))); }

    template <class U>
    bool operator==(const RefAllocator<U>&) const noexcept
    {
        return true;
    }
};

template <class T>
using Vector = std::vector<T, RefAllocator<T>>;
template <class T>
using Deque = std::deque<T, RefAllocator<T>>;
template <class K, class V, class Less = std::less<K>>
using Map = std::map<K, V, Less, RefAllocator<std::pair<const K, V>>>;
template <class K, class V, class Hash = std::hash<K>, class Equal = std::equal_to<K>>
using UnorderedMap = std::unordered_map<K, V, Hash, Equal, RefAllocator<std::pair<const K, V>>>;

} // namespace sr
