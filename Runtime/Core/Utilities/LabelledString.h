#pragma once
// Strings in the standard layout whose heap block comes from a chosen memory label:
// TempString for short-lived text (label TempAlloc, so it does not churn the general heap) and
// EngineString for the names the engine keeps (label String). Plain std::string takes its block
// from the global allocation operators (label NewDelete).
#include <cstddef>
#include <new>
#include <string>

#include "Runtime/Core/Memory/MemoryManager.h"

// The longest text such a string holds.
constexpr size_t kMaxLabelledStringLength = 0x7FFFFFEF;

template <class T, MemoryLabel Label>
class LabelledStringAllocator
{
public:
    using value_type = T;
    template <class U>
    struct rebind
    {
        using other = LabelledStringAllocator<U, Label>;
    };

    LabelledStringAllocator() = default;
    template <class U>
    LabelledStringAllocator(const LabelledStringAllocator<U, Label>&) noexcept
    {
    }

    // The string cannot live with a null block: a failed allocation (already reported by the
    // memory manager) ends the string operation the standard way.
    T* allocate(size_t count)
    {
        void* block = AllocateMemory(uint64_t(count) * sizeof(T), kDefaultMemoryAlignment, Label, kAllocateOptionNone,
                                     __FILE__, __LINE__);
        if (!block)
            throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* block, size_t) noexcept { FreeMemoryNoThrow(block, Label); }

    // basic_string allows (max_size() - 1) / 2 characters.
    size_t max_size() const noexcept { return (2 * kMaxLabelledStringLength + 1) / sizeof(T); }

    template <class U>
    bool operator==(const LabelledStringAllocator<U, Label>&) const noexcept
    {
        return true;
    }
};

using TempString = std::basic_string<char, std::char_traits<char>, LabelledStringAllocator<char, kMemTempAlloc>>;
using EngineString = std::basic_string<char, std::char_traits<char>, LabelledStringAllocator<char, kMemString>>;

// Frees a block held in a pointer slot under label TempAlloc and clears the slot.
inline void FreeTempBuffer(char*& slot)
{
    FreeMemory(slot, kMemTempAlloc);
    slot = nullptr;
}
