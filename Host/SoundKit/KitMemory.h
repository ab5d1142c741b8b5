#pragma once
// Where the kit's own memory comes from: the samples, the streams' rings and the mixer's DSP
// blocks are allocated through the callbacks installed when they were made (the C heap without
// any), each tagged with what it is for, so the engine can file each kind under its own label.
// A block goes back through the callbacks that gave it, even after others were installed.
// Installing is for start-up (the main thread, before the system); allocating is any thread's.
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <vector>

namespace soundkit {

enum MemoryType : uint32_t
{
    kMemoryNormal = 0,
    kMemoryStream = 1,
    kMemorySample = 2,
    kMemoryDSP = 3,
};

struct MemoryCallbacks
{
    // Null when there is no memory.
    void* (*allocate)(size_t bytes, MemoryType type);
    void (*release)(void* block, MemoryType type);
};

// The callbacks must outlive every block they give (static storage); null restores the C heap.
void SetMemoryCallbacks(const MemoryCallbacks* callbacks);
const MemoryCallbacks& CurrentMemoryCallbacks();

template <class T, MemoryType Type>
class KitAllocator
{
public:
    using value_type = T;
    using propagate_on_container_copy_assignment = std::true_type;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;
    template <class U>
    struct rebind
    {
        using other = KitAllocator<U, Type>;
    };

    KitAllocator() noexcept : m_Callbacks(&CurrentMemoryCallbacks()) {}
    template <class U>
    KitAllocator(const KitAllocator<U, Type>& other) noexcept : m_Callbacks(other.Callbacks())
    {
    }

    T* allocate(size_t count)
    {
        if (count > SIZE_MAX / sizeof(T))
            throw std::bad_array_new_length();
        void* block = m_Callbacks->allocate(count * sizeof(T), Type);
        if (!block)
            throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* block, size_t) noexcept { m_Callbacks->release(block, Type); }

    const MemoryCallbacks* Callbacks() const { return m_Callbacks; }
    friend bool operator==(const KitAllocator& a, const KitAllocator& b) { return a.m_Callbacks == b.m_Callbacks; }

private:
    const MemoryCallbacks* m_Callbacks;
};

// A sound's samples or encoded bytes.
using SampleBytes = std::vector<uint8_t, KitAllocator<uint8_t, kMemorySample>>;
// A stream's ring.
using StreamBytes = std::vector<uint8_t, KitAllocator<uint8_t, kMemoryStream>>;
// The mixer's blocks.
using DspBlock = std::vector<float, KitAllocator<float, kMemoryDSP>>;

} // namespace soundkit
