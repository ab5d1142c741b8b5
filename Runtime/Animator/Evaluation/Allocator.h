#pragma once
// The animation runtime's allocator interface: every create and destroy operation of the
// runtime receives the allocator to use and uses nothing else.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Memory/MemoryLabels.h"

namespace pelvaro::memory
{
class Allocator
{
public:
    virtual ~Allocator() = default;
    // size bytes aligned to alignment (a power of two), or null.
    virtual void* Allocate(size_t size, size_t alignment) = 0;
    virtual void Deallocate(void* block) = 0;

    // A default-constructed T, or null.
    template <class T>
    T* Construct()
    {
        void* block = Allocate(sizeof(T), alignof(T));
        return block ? new (block) T() : nullptr;
    }
    // count default-constructed T (null for 0 or a failed allocation).
    template <class T>
    T* ConstructArray(size_t count)
    {
        if (count == 0)
            return nullptr;
        if (count > SIZE_MAX / sizeof(T))
            return nullptr;
        void* block = Allocate(count * sizeof(T), alignof(T));
        if (!block)
            return nullptr;
        T* elements = static_cast<T*>(block);
        for (size_t i = 0; i < count; ++i)
            new (elements + i) T();
        return elements;
    }
};

// The engine's memory manager under one label.
class PelvaroAllocator final : public Allocator
{
public:
    explicit PelvaroAllocator(MemoryLabel label = kMemAnimation) : m_Label(label) {}
    void* Allocate(size_t size, size_t alignment) override;
    void Deallocate(void* block) override;

private:
    MemoryLabel m_Label;
};
} // namespace pelvaro::memory
