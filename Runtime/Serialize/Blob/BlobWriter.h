#pragma once
// Writes a graph of plain structures into one contiguous byte array that stays valid when
// copied elsewhere: each structure gets an aligned region of the array, and a pointer between
// structures is stored as an offset from the pointer's own position (OffsetPtr). The writer
// keeps a stack of open regions; a writer function stores values at the current region's
// cursor, opens a region for each pointee right after writing its offset pointer, and pops the
// region when it is done.
#include <cstdint>
#include <cstring>
#include <deque>
#include <type_traits>

#include "Runtime/Core/Memory/DynamicArray.h"

class BlobWriter
{
public:
    // The options bit that asks for the other byte order.
    static constexpr uint32_t kSwapEndianOption = 0x200;
    // Reported by BeginOffsetPtr for a pointer without a target.
    static constexpr uint64_t kNoTarget = 0xfffff;

    struct Region
    {
        uint64_t offset; // start of the region in the array
        uint64_t cursor; // bytes of the region written so far
        const void* source;
        uint64_t size;
    };
    // Where an offset pointer was written and where its pointee starts, with the array's
    // length at that moment (the length ReduceCopy cuts back to).
    struct PointerRecord
    {
        uint64_t position;
        uint64_t target;
        uint64_t length;
    };

    BlobWriter(dynamic_array<uint8_t>& output, uint32_t options, int32_t targetPlatform);

    static bool Is64BitTarget(int32_t targetPlatform);

    // Opens a region of size bytes (zero-filled, alignment a power of two) and makes it current.
    void Push(uint64_t size, const void* source, uint32_t alignment);
    // Closes the current region.
    void Pop();
    // Writes an offset pointer at the current cursor to where the next pushed region of the
    // given alignment will start (0 without a target) and advances the cursor past it.
    void BeginOffsetPtr(bool hasTarget, PointerRecord* record, uint32_t alignment);
    // Stores a pointer-sized value (the low half for 4-byte targets) at a position of the array.
    void WritePointer(uint64_t position, int64_t value);
    // With de-duplication on: replaces the region just written after the pointer of the record
    // by an equal earlier run of final bytes (none that an open region has yet to write), when
    // there is one, and points the pointer there.
    void ReduceCopy(const PointerRecord& record, uint32_t alignment);

    // Stores a plain value at the current cursor (in the target byte order) and advances it.
    template <class T>
    void Write(T value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        if (m_Swap)
            SwapBytes(&value, sizeof(T));
        Region& region = m_Regions.back();
        std::memcpy(m_Output.data() + region.offset + region.cursor, &value, sizeof(T));
        region.cursor += sizeof(T);
    }

    void SetDeduplication(bool enabled) { m_Deduplicate = enabled; }
    bool IsRegionExpected() const { return m_RegionExpected; }
    uint32_t GetPointerSize() const { return m_PointerSize; }
    const Region& GetCurrentRegion() const { return m_Regions.back(); }
    size_t GetRegionDepth() const { return m_Regions.size(); }

private:
    static void SwapBytes(void* data, size_t size);
    uint64_t AlignedLength(uint32_t alignment) const;

    dynamic_array<uint8_t>& m_Output;
    bool m_RegionExpected = true;
    bool m_Deduplicate = false;
    uint32_t m_PointerSize;
    bool m_Swap;
    std::deque<Region> m_Regions;
};
