#pragma once
// Per-call scratch of a few elements: on the stack up to N, a temporary heap block beyond, freed
// on return. The elements are trivially copyable and left unconstructed.
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "Runtime/Core/Memory/MemoryManager.h"

template <class T, int32_t N>
class ScratchArray
{
    static_assert(std::is_trivially_copyable_v<T>);

public:
    explicit ScratchArray(int32_t count)
    {
        if (count > N)
            m_Heap = static_cast<T*>(
                KV_MALLOC_ALIGNED(kMemTempAlloc, sizeof(T) * size_t(count), alignof(T) < 16 ? 16 : alignof(T)));
    }
    ~ScratchArray()
    {
        if (m_Heap)
            KV_FREE(kMemTempAlloc, m_Heap);
    }
    ScratchArray(const ScratchArray&) = delete;
    ScratchArray& operator=(const ScratchArray&) = delete;

    T* Data() { return m_Heap ? m_Heap : reinterpret_cast<T*>(m_Stack); }
    bool IsOnHeap() const { return m_Heap != nullptr; }

private:
    alignas(T) alignas(16) unsigned char m_Stack[sizeof(T) * N];
    T* m_Heap = nullptr;
};
