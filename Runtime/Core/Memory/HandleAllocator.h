#pragma once
// Hands out 32-bit handles made of a reusable index (low 24 bits) and a version byte (top 8
// bits). A slot in use holds its own handle; a free slot holds the index of the next free slot
// and keeps the version it had, so every reuse of an index yields a new handle and old handles
// stop being valid. Slot 0 is reserved: a handle of 0 never names anything. No lock: one
// thread uses an allocator at a time.
#include <cstdint>

#include "Runtime/Core/Memory/DynamicArray.h"

class HandleAllocator
{
public:
    static constexpr uint32_t kIndexMask = 0x00FFFFFF;
    static constexpr uint32_t kVersionShift = 24;

    explicit HandleAllocator(MemoryLabel label);

    // 0 when the index space (2^24 - 1 handles) is used up or no memory was left.
    uint32_t Allocate();
    uint32_t AllocateIndex() { return Allocate() & kIndexMask; }
    // Takes an index or a whole handle; indices that were never handed out are ignored.
    void Free(uint32_t indexOrHandle);
    bool IsValid(uint32_t handle) const;
    // Frees every index in use, in increasing order.
    void FreeAll();

    static uint32_t GetIndex(uint32_t handle) { return handle & kIndexMask; }
    static uint32_t GetVersion(uint32_t handle) { return handle >> kVersionShift; }

private:
    void FreeIndex(uint32_t index);

    dynamic_array<uint32_t> m_Slots;
    uint32_t m_FreeHead = 1;
};
