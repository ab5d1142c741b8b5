#pragma once
// The kit's allocator: every kit object and buffer comes from the one installed allocator, which
// counts its live blocks so that a release that forgets one shows.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

namespace gikit
{
class AnsiAllocator
{
public:
    // Null when size is 0 or the memory cannot be had; alignment is a power of two.
    void* Allocate(size_t size, size_t alignment);
    void Free(void* block);
    int64_t GetBlockCount() const { return m_BlockCount.load(); }
    // The largest block handed out, so that a caller can see no buffer of an untrusted size was
    // taken.
    size_t GetLargestBlockSize() const { return m_LargestBlock.load(); }

private:
    std::atomic<int64_t> m_BlockCount{0};
    std::atomic<size_t> m_LargestBlock{0};
};

// Installed before the first kit object and removed (null) after the last.
void SetGlobalAllocator(AnsiAllocator* allocator);
AnsiAllocator* GetGlobalAllocator();

// Through the installed allocator; null without one.
void* GeoAlloc(size_t size, size_t alignment = 16);
void GeoFree(void* block);

template <typename T, typename... Arguments>
T* GeoNew(Arguments&&... arguments)
{
    void* memory = GeoAlloc(sizeof(T), alignof(T) > 16 ? alignof(T) : 16);
    return memory ? new (memory) T(std::forward<Arguments>(arguments)...) : nullptr;
}

template <typename T>
void GeoDelete(T* object)
{
    if (!object)
        return;
    object->~T();
    GeoFree(object);
}
} // namespace gikit
