#include "Runtime/Serialize/Blob/BlobWriter.h"

#include <algorithm>

BlobWriter::BlobWriter(dynamic_array<uint8_t>& output, uint32_t options, int32_t targetPlatform)
    : m_Output(output), m_PointerSize(Is64BitTarget(targetPlatform) ? 8 : 4),
      m_Swap((options & kSwapEndianOption) != 0)
{
}

bool BlobWriter::Is64BitTarget(int32_t targetPlatform)
{
    return targetPlatform == -2 || targetPlatform == 19 || targetPlatform == 20 || targetPlatform == 25;
}

uint64_t BlobWriter::AlignedLength(uint32_t alignment) const
{
    const uint64_t mask = uint64_t(alignment) - 1;
    return (uint64_t(m_Output.size()) + mask) & ~mask;
}

void BlobWriter::Push(uint64_t size, const void* source, uint32_t alignment)
{
    const uint64_t start = AlignedLength(alignment);
    m_Regions.push_back(Region{start, 0, source, size});
    m_Output.resize(size_t(start + size), uint8_t(0));
    m_RegionExpected = false;
}

void BlobWriter::Pop()
{
    m_Regions.pop_back();
}

void BlobWriter::BeginOffsetPtr(bool hasTarget, PointerRecord* record, uint32_t alignment)
{
    m_RegionExpected = hasTarget;
    const uint64_t target = AlignedLength(alignment);
    Region& region = m_Regions.back();
    const uint64_t at = region.offset + region.cursor;
    WritePointer(at, hasTarget ? int64_t(target - at) : 0);
    if (record)
        *record = hasTarget ? PointerRecord{at, target, m_Output.size()} : PointerRecord{kNoTarget, kNoTarget, kNoTarget};
    region.cursor += m_PointerSize;
}

void BlobWriter::SwapBytes(void* data, size_t size)
{
    uint8_t* bytes = static_cast<uint8_t*>(data);
    std::reverse(bytes, bytes + size);
}

void BlobWriter::WritePointer(uint64_t position, int64_t value)
{
    if (m_PointerSize == 8)
    {
        if (m_Swap)
            SwapBytes(&value, sizeof(value));
        std::memcpy(m_Output.data() + position, &value, sizeof(value));
    }
    else
    {
        int32_t low = int32_t(value);
        if (m_Swap)
            SwapBytes(&low, sizeof(low));
        std::memcpy(m_Output.data() + position, &low, sizeof(low));
    }
}

void BlobWriter::ReduceCopy(const PointerRecord& record, uint32_t alignment)
{
    if (!m_Deduplicate || record.target == kNoTarget || record.target == 0 || record.target > m_Output.size())
        return;
    const uint8_t* bytes = m_Output.data();
    const uint64_t size = m_Output.size() - record.target;
    // The bytes the open regions have yet to write are no match: they change afterwards.
    const auto overlapsUnwritten = [&](uint64_t candidate) {
        for (const Region& open : m_Regions)
            if (candidate < open.offset + open.size && open.offset + open.cursor < candidate + size)
                return true;
        return false;
    };
    // Only runs that end before the written region qualify: the region is cut away afterwards,
    // so a match overlapping it would point into bytes that no longer exist.
    for (uint64_t candidate = 0; candidate + size <= record.target; candidate += alignment)
    {
        if (!overlapsUnwritten(candidate) && std::memcmp(bytes + candidate, bytes + record.target, size_t(size)) == 0)
        {
            WritePointer(record.position, int64_t(candidate) - int64_t(record.position));
            m_Output.resize(size_t(record.length));
            return;
        }
    }
}
